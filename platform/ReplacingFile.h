#pragma once
// A file written under a temporary name in the target's folder and renamed
// over the target only when complete. A write that fails half-way (disk
// full, folder gone) therefore never leaves a partial image, and an earlier
// file of the same name stays as it was until the new one is whole.
//
// A symbolic link found under the target's name is replaced by the new file
// and never written through: a link planted in an output folder must not
// send a picture, a PDF or a copy anywhere else. The temporary file is made
// with O_EXCL | O_NOFOLLOW, so no link can stand in for it either.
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
    explicit ReplacingFile(const QString& path);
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
    // Settings and their copies are few and precious: they reach the disk
    // before the rename, as QSaveFile's would.
    void setSyncBeforeCommit(bool sync) { sync_ = sync; }

    // The whole of `bytes` as the file `path`, in one step; false with the
    // reason in `error`.
    static bool replaceWith(const QString& path, const char* bytes, size_t length, QString* error = nullptr);
    // The same for a small file of settings beside the program (color.dll,
    // folder.dll, print.dll): what a killed writer left of it is cleared
    // first, and the file reaches the disk before the rename.
    static bool replaceSettingsFile(const QString& path, const char* bytes, size_t length, QString* error = nullptr);

    // Files whose order matters (a batch's pictures, written on worker
    // threads, take their names in record order) pass a gate set for the
    // writing thread: commit() asks it right before the rename and waits for
    // its answer; a gate that refuses leaves the target as it was and the
    // temporary file is removed. An empty gate (the default) lets all pass.
    static void setThreadCommitGate(std::function<bool()> gate);

    // The temporary file is named ".<target>.~<pid>.<random>.tmp", pid and
    // random number in base 36. Picture names leave this many bytes of a
    // file name free besides ".tmp"; the target's part of the temporary
    // name is shortened where the rest would not fit.
    static constexpr int kTemporaryNameExtra = 9;

    // Removes the temporary files that writers killed before their commit
    // (a SIGKILL, a power cut) left beside `target`: only files of this
    // class's name pattern, owned by this user, that no process holds open
    // for writing and whose writer is gone (its pid no longer runs, or runs
    // a process started after the file was last written). Returns how many
    // were removed.
    static int removeLeftovers(const QString& target);
    // The same for every target in `folder`.
    static int removeLeftoversIn(const QString& folder);

    // The temporary file, once open() has made it.
    QString temporaryPath() const;

    // Why the last step failed (systemErrorText).
    QString errorString() const { return error_; }

private:
    bool fail(int err);

    QString path_;
    QByteArray target_;
    QByteArray temp_;
    int fd_ = -1;
    bool sync_ = false;
    QString error_;
};

} // namespace bc
