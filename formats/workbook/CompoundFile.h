#pragma once
// The compound (OLE) file that holds a .xls workbook's streams: sectors
// chained through the FAT, small streams in 64-byte mini sectors. Every
// sector number, chain length and stream size is checked against the file,
// so a damaged file gives false instead of a read outside it.

#include <QByteArray>

#include <cstdint>
#include <string>
#include <vector>

namespace bc {

class CompoundFile {
public:
    // `file` stays alive and unchanged while streams are read.
    bool open(const QByteArray& file);

    // The stream named `name` (any case) into `out`; false when there is
    // none or it is damaged.
    bool stream(const char16_t* name, std::string* out) const;

private:
    bool chain(uint32_t start, uint64_t bytes, std::string* out) const;
    bool miniChain(uint32_t start, uint64_t bytes, std::string* out) const;
    const char* sector(uint32_t s) const { return file_->constData() + (uint64_t(s) + 1) * sectorSize_; }

    const QByteArray* file_ = nullptr;
    uint32_t sectorSize_ = 512;
    uint32_t sectorCount_ = 0;
    uint32_t cutoff_ = 4096;
    std::vector<uint32_t> fat_;
    std::vector<uint32_t> miniFat_;
    std::string directory_;
    std::string miniStream_;
};

} // namespace bc
