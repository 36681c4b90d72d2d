/*
 * Opens a compound (OLE) file held in memory and reads named streams out of it. `open` checks the
 * header, then builds the FAT from the sector list in the header and the chained DIFAT sectors. It
 * then reads the directory, and when there is a mini FAT it also reads that and the root entry's
 * mini stream. `stream` finds a stream entry by name, ignoring case, and reads it through
 * `miniChain` when it is under the cutoff and through `chain` otherwise. Both readers depend on
 * the state that `open` fills, and `file_` must outlive every read.
 */
#include "CompoundFile.h"

#include "LittleEndian.h"

#include <QString>

#include <cstring>

namespace bc {

namespace {

constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr uint32_t kFreeSector = 0xFFFFFFFF;

} // namespace

bool CompoundFile::open(const QByteArray& file)
{
    file_ = &file;
    if (file.size() < 512 || std::memcmp(file.constData(), "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) != 0)
        return false;
    const char* h = file.constData();
    const uint16_t shift = u16(h + 0x1E);
    if ((shift != 9 && shift != 12) || u16(h + 0x20) != 6)
        return false;
    // A shift of 9 gives 512-byte sectors and 12 gives 4096-byte ones.
    sectorSize_ = 1u << shift;
    if (uint64_t(file.size()) < sectorSize_)
        return false;
    // The header fills the first sector, so sector s starts at (s+1)*sectorSize_. A 5120-byte file
    // with 512-byte sectors holds (5120-512)/512 = 9 sectors, and any partial sector at the end is
    // not counted.
    sectorCount_ = uint32_t((uint64_t(file.size()) - sectorSize_) / sectorSize_);
    cutoff_ = u32(h + 0x38);
    const uint32_t fatSectors = u32(h + 0x2C);
    const uint32_t perSector = sectorSize_ / 4;
    if (fatSectors > sectorCount_)
        return false;

    // The FAT's own sectors: 109 in the header, the rest in chained DIFAT sectors.
    std::vector<uint32_t> fatList;
    for (int i = 0; i < 109 && fatList.size() < fatSectors; ++i)
        fatList.push_back(u32(h + 0x4C + 4 * i));
    uint32_t difat = u32(h + 0x44);
    // `n` caps how many DIFAT sectors are followed, so a chain that loops back on itself fails
    // instead of running forever.
    for (uint32_t n = 0; fatList.size() < fatSectors; ++n) {
        if (difat >= sectorCount_ || n > sectorCount_)
            return false;
        const char* d = sector(difat);
        // The last entry of each DIFAT sector links to the next DIFAT sector, so a 512-byte sector
        // gives 127 FAT sector numbers.
        for (uint32_t i = 0; i + 1 < perSector && fatList.size() < fatSectors; ++i)
            fatList.push_back(u32(d + 4 * i));
        difat = u32(d + 4 * (perSector - 1));
    }
    fat_.reserve(size_t(fatSectors) * perSector);
    for (uint32_t s : fatList) {
        if (s >= sectorCount_)
            return false;
        const char* d = sector(s);
        for (uint32_t i = 0; i < perSector; ++i)
            fat_.push_back(u32(d + 4 * i));
    }

    // UINT64_MAX reads until the end-of-chain marker. At least one 128-byte entry, the root, must
    // be present.
    if (!chain(u32(h + 0x30), UINT64_MAX, &directory_) || directory_.size() < 128)
        return false;
    // The root entry holds the mini stream; the mini FAT is a chain of its own.
    const uint32_t miniFatStart = u32(h + 0x3C);
    if (miniFatStart != kEndOfChain && miniFatStart != kFreeSector) {
        std::string bytes;
        if (!chain(miniFatStart, UINT64_MAX, &bytes))
            return false;
        for (size_t i = 0; i + 4 <= bytes.size(); i += 4)
            miniFat_.push_back(u32(bytes.data() + i));
        // The root entry is the first directory entry, and its start sector and size locate the
        // mini stream.
        const uint32_t rootStart = u32(directory_.data() + 0x74);
        const uint32_t rootSize = u32(directory_.data() + 0x78);
        if (rootStart != kEndOfChain && !chain(rootStart, rootSize, &miniStream_))
            return false;
    }
    return true;
}

bool CompoundFile::chain(uint32_t start, uint64_t bytes, std::string* out) const
{
    out->clear();
    uint32_t s = start;
    // `steps` stops a chain that loops after sectorCount_ steps. The loop also ends once enough
    // bytes are read, even before the end marker.
    for (uint32_t steps = 0; s != kEndOfChain && out->size() < bytes; ++steps) {
        if (s >= sectorCount_ || s >= fat_.size() || steps > sectorCount_)
            return false;
        out->append(sector(s), sectorSize_);
        s = fat_[s];
    }
    // When a size is given, the chain must supply at least that many bytes, and the surplus in the
    // last sector is cut off.
    if (bytes != UINT64_MAX) {
        if (out->size() < bytes)
            return false;
        out->resize(size_t(bytes));
    }
    return true;
}

bool CompoundFile::miniChain(uint32_t start, uint64_t bytes, std::string* out) const
{
    out->clear();
    uint32_t s = start;
    // The loop ends only on length, so an end marker met early is out of miniFat_'s range and
    // fails. A 100-byte stream takes two 64-byte mini sectors and is trimmed to 100; a 0-byte
    // stream reads nothing.
    for (uint32_t steps = 0; out->size() < bytes; ++steps) {
        if (s >= miniFat_.size() || steps > miniFat_.size() || (uint64_t(s) + 1) * 64 > miniStream_.size())
            return false;
        out->append(miniStream_.data() + uint64_t(s) * 64, 64);
        s = miniFat_[s];
    }
    out->resize(size_t(bytes));
    return true;
}

bool CompoundFile::stream(const char16_t* name, std::string* out) const
{
    const QString wanted = QString::fromUtf16(name);
    for (size_t at = 0; at + 128 <= directory_.size(); at += 128) {
        const char* e = directory_.data() + at;
        const uint16_t nameBytes = u16(e + 0x40);
        // Only entries of type 2 are read. A name length counts bytes including the terminating
        // NUL, with at most 32 UTF-16 units.
        if (e[0x42] != 2 || nameBytes < 2 || nameBytes > 64)
            continue;
        QString entryName;
        // The terminator is dropped: a nameBytes value of 12 gives 5 characters.
        for (int i = 0; i + 1 < nameBytes / 2; ++i)
            entryName += QChar(u16(e + 2 * i));
        if (entryName.compare(wanted, Qt::CaseInsensitive) != 0)
            continue;
        const uint32_t start = u32(e + 0x74);
        const uint64_t size = u32(e + 0x78);
        if (size > uint64_t(file_->size()))
            return false;
        // Streams below the cutoff live in the mini stream: with a cutoff of 4096, a 4095-byte
        // stream is read from 64-byte mini sectors and a 4096-byte one from full sectors.
        return size < cutoff_ ? miniChain(start, size, out) : chain(start, size, out);
    }
    return false;
}

} // namespace bc
