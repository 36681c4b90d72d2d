#pragma once
// A file written under a temporary name in the target's folder and renamed
// over the target only when complete. A write that fails half-way (disk
// full, folder gone) therefore never leaves a partial image, and an earlier
// file of the same name stays as it was until the new one is whole.
//
// Unlike QSaveFile it does not flush each file to the disk before the
// rename: a batch writes thousands of labels, and one flush per file costs
// many times the label itself. Readers still never see a partial file.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <functional>

namespace bc {

class ReplacingFile {
public:
    // The temporary file's name ends in `tempSuffix`; a program that picks
    // its output format by the extension (zint) can then write it itself.
    explicit ReplacingFile(const QString& path, const QByteArray& tempSuffix = QByteArrayLiteral(".tmp"));
    ~ReplacingFile();   // discards the temporary file unless committed
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Creates the temporary file. Fails like writing the target directly
    // would: missing folder, no permission, an unwritable existing file, a
    // folder of that name.
    bool open();
    bool write(const void* data, size_t length);
    // Closes the temporary file and renames it over the target.
    bool commit();

    // Files whose order matters (a batch's pictures, written on worker
    // threads, take their names in record order) pass a gate set for the
    // writing thread: commit() asks it right before the rename and waits for
    // its answer; a gate that refuses leaves the target as it was and the
    // temporary file is removed. An empty gate (the default) lets all pass.
    static void setThreadCommitGate(std::function<bool()> gate);

    // Bytes the temporary file's name adds to the target's, besides the
    // suffix: a leading dot, then a dot and at most seven characters of a
    // random number.
    static constexpr int kTemporaryNameExtra = 9;

    // The temporary file, once open() has made it.
    QString temporaryPath() const;

    // Why the last step failed (systemErrorText).
    QString errorString() const { return error_; }

private:
    bool fail(int err);

    QString path_;
    QByteArray suffix_;
    QByteArray target_;   // the file to replace, links resolved
    QByteArray temp_;
    int fd_ = -1;
    QString error_;
};

} // namespace bc
