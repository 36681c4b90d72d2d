#pragma once
// A zip archive opened read-only through libzip, for the parts of a .xlsx
// workbook. Each method names the libzip calls it makes; the archive handle
// is owned by a unique_ptr and discarded on every way out (nothing is ever
// written back).

#include <QString>

#include <memory>
#include <string>

struct zip;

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

    // zip_fopen_index, zip_fread, zip_fclose: the whole entry into `out`,
    // refused as TooLarge as soon as more than `limit` bytes come out,
    // whatever size was declared. Damaged for a read or CRC error.
    ReadResult read(qint64 index, qint64 limit, std::string* out) const;

private:
    struct Discard {
        void operator()(zip* archive) const; // zip_discard
    };
    std::unique_ptr<zip, Discard> archive_;
};

} // namespace bc
