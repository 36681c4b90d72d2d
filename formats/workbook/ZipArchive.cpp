#include "ZipArchive.h"

#include <algorithm>

#include <QFile>

#include <zip.h>

namespace bc {

void ZipArchive::Discard::operator()(zip* archive) const
{
    zip_discard(archive);
}

void ZipArchive::Entry::Close::operator()(zip_file* f) const
{
    zip_fclose(f);
}

ZipArchive::OpenResult ZipArchive::open(const QString& path)
{
    archive_.reset();
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (archive) {
        archive_.reset(archive);
        return OpenResult::Ok;
    }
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
    return st.size > zip_uint64_t(INT64_MAX) ? INT64_MAX : qint64(st.size);
}

std::unique_ptr<ZipArchive::Entry> ZipArchive::openEntry(qint64 index, qint64 limit) const
{
    zip_file_t* f = zip_fopen_index(archive_.get(), zip_uint64_t(index), 0);
    if (!f)
        return nullptr;
    auto entry = std::make_unique<Entry>();
    entry->file_.reset(f);
    entry->limit_ = limit;
    return entry;
}

ZipArchive::ReadResult ZipArchive::Entry::readSome(size_t bytes, std::string* out)
{
    // One byte more than the limit allows is asked for, so that an entry
    // of exactly the limit still ends cleanly.
    const qint64 room = limit_ + 1 - total_;
    size_t want = size_t(std::min<qint64>(qint64(bytes), room));
    // Inflated through a small buffer and appended as it comes: growing `out`
    // by the whole request first zero-filled a quarter of a megabyte for
    // every part, however small the part turned out to be.
    char piece[32 * 1024];
    while (want > 0) {
        const size_t ask = std::min(want, sizeof piece);
        const zip_int64_t got = zip_fread(file_.get(), piece, zip_uint64_t(ask));
        if (got < 0)
            return ReadResult::Damaged;
        out->append(piece, size_t(got));
        total_ += got;
        want -= size_t(got);
        if (size_t(got) < ask)
            break;
    }
    return total_ > limit_ ? ReadResult::TooLarge : ReadResult::Ok;
}

ZipArchive::ReadResult ZipArchive::read(qint64 index, qint64 limit, std::string* out) const
{
    out->clear();
    const std::unique_ptr<Entry> entry = openEntry(index, limit);
    if (!entry)
        return ReadResult::Damaged;
    // The declared size is reserved up front, so that an honest entry is
    // read without moving; the file says it, so not beyond a few megabytes.
    const qint64 declared = declaredSize(index);
    constexpr qint64 kMostReserved = 4 * 1024 * 1024;
    out->reserve(size_t(std::min({limit, std::max<qint64>(declared, 0), kMostReserved}) + 1));
    for (;;) {
        const size_t before = out->size();
        const ReadResult r = entry->readSome(std::max<size_t>(out->capacity() - before, 64 * 1024), out);
        if (r != ReadResult::Ok)
            return r;
        if (out->size() == before)
            return ReadResult::Ok;
    }
}

} // namespace bc
