/*
 * Opens an archive read-only, finds entries by name, and reads one entry whole into a string under
 * a byte limit. Every query uses the handle held by `open`, so `open` must succeed first; a failed
 * `open` leaves no handle held.
 */
#include "ZipArchive.h"

#include <QFile>

#include <zip.h>

namespace bc {

namespace {

struct FileCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

} // namespace

void ZipArchive::Discard::operator()(zip* archive) const
{
    zip_discard(archive);
}

ZipArchive::OpenResult ZipArchive::open(const QString& path)
{
    // The previous archive is discarded before opening, so a failure never leaves an old one in
    // use.
    archive_.reset();
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (archive) {
        archive_.reset(archive);
        return OpenResult::Ok;
    }
    // `ZIP_ER_NOZIP` maps to NotZip, failures to open, find, read, seek or allocate map to
    // Unreadable, and any other code maps to Damaged.
    switch (error) {
    case ZIP_ER_NOZIP:
        return OpenResult::NotZip;
    case ZIP_ER_OPEN:
    case ZIP_ER_NOENT:
    case ZIP_ER_READ:
    case ZIP_ER_SEEK:
    case ZIP_ER_MEMORY:
        return OpenResult::Unreadable;
    default:
        return OpenResult::Damaged;
    }
}

qint64 ZipArchive::locate(const std::string& name) const
{
    zip_int64_t index = zip_name_locate(archive_.get(), name.c_str(), 0);
    // The case-insensitive lookup runs only when no exact name matches.
    if (index < 0)
        index = zip_name_locate(archive_.get(), name.c_str(), ZIP_FL_NOCASE);
    return index;
}

qint64 ZipArchive::declaredSize(qint64 index) const
{
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(archive_.get(), zip_uint64_t(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
        return -1;
    // Sizes above `INT64_MAX` are clamped rather than wrapped negative.
    return st.size > zip_uint64_t(INT64_MAX) ? INT64_MAX : qint64(st.size);
}

ZipArchive::ReadResult ZipArchive::read(qint64 index, qint64 limit, std::string* out) const
{
    out->clear();
    std::unique_ptr<zip_file_t, FileCloser> file(zip_fopen_index(archive_.get(), zip_uint64_t(index), 0));
    if (!file)
        return ReadResult::Damaged;
    // One block past the declared size (capped at the limit) is allocated up
    // front, so an honest entry is read without moving; a lying one grows
    // only up to the limit.
    const qint64 declared = declaredSize(index);
    // Example: limit 1000 and declared 300 give capacity 301. The spare byte lets an entry longer
    // than declared show up without a resize. A missing size (-1) gives capacity 1.
    qint64 capacity = std::min(limit, declared >= 0 ? declared : 0) + 1;
    out->resize(size_t(capacity));
    qint64 filled = 0;
    for (;;) {
        if (filled == capacity) {
            if (filled > limit)
                return ReadResult::TooLarge;
            // Example: 301 bytes filled, limit 1000: min(1001, max(602, 65536)) = 1001. Capping at
            // limit+1 means one byte past the limit proves TooLarge.
            capacity = std::min(limit + 1, std::max<qint64>(capacity * 2, 64 * 1024));
            out->resize(size_t(capacity));
        }
        const zip_int64_t got = zip_fread(file.get(), out->data() + filled, zip_uint64_t(capacity - filled));
        if (got < 0)
            return ReadResult::Damaged;
        // A zero-byte read marks the end of the entry.
        if (got == 0)
            break;
        filled += got;
        if (filled > limit)
            return ReadResult::TooLarge;
    }
    // Trims the spare capacity back to the bytes actually read.
    out->resize(size_t(filled));
    return ReadResult::Ok;
}

} // namespace bc
