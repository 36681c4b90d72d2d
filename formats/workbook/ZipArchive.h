#pragma once
// A zip archive opened read-only through libzip, for the parts of a .xlsx
// workbook. Each method names the libzip calls it makes; the archive and
// each opened entry are owned by unique_ptrs and closed on every way out
// (nothing is ever written back).

#include <QString>

#include <memory>
#include <string>

struct zip;
struct zip_file;

namespace bc {

class ZipArchive {
public:
    enum class OpenResult { Ok, NotZip, Damaged, Unreadable };
    enum class ReadResult { Ok, TooLarge, Damaged };

    // zip_open(path, ZIP_RDONLY)
    OpenResult open(const QString& path);

    // zip_name_locate(name, 0), then with ZIP_FL_NOCASE: part names of a
    // package compare without regard to case. -1 when absent.
    qint64 locate(const std::string& name) const;

    // zip_stat_index: the uncompressed size the archive declares for the
    // entry; -1 when it declares none.
    qint64 declaredSize(qint64 index) const;

    // One entry read piece by piece, never more than `limit` bytes in all,
    // whatever size the archive declared.
    class Entry {
    public:
        // zip_fread: appends up to `bytes` to `out`. Ok with nothing appended
        // at the end of the entry; TooLarge as soon as the entry gives more
        // than the limit; Damaged for a read, inflate or CRC error.
        ReadResult readSome(size_t bytes, std::string* out);

    private:
        friend class ZipArchive;
        struct Close {
            void operator()(zip_file* f) const; // zip_fclose
        };
        std::unique_ptr<zip_file, Close> file_;
        qint64 limit_ = 0;
        qint64 total_ = 0;
    };

    // zip_fopen_index; null when the entry cannot be opened.
    std::unique_ptr<Entry> openEntry(qint64 index, qint64 limit) const;

    // The whole entry into `out`, through openEntry and readSome.
    ReadResult read(qint64 index, qint64 limit, std::string* out) const;

private:
    struct Discard {
        void operator()(zip* archive) const; // zip_discard
    };
    std::unique_ptr<zip, Discard> archive_;
};

} // namespace bc
