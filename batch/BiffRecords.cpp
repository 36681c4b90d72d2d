/*
 * Reads an .xls workbook in two stages. CompoundFile finds the Workbook (or Book) stream inside
 * the compound file through its FAT, DIFAT and mini FAT. read() then walks that stream's global
 * records, and cells() walks one sheet's records from its BOUNDSHEET offset. RecordReader hands
 * out each length-checked record, and the little-endian helpers decode its fields. read() must run
 * first, since it fills the stream, sheets and format tables that cells() and formatCode() use.
 */
#include "BiffRecords.h"

#include "NumberFormat.h"

#include <cstring>

namespace bc {

namespace {

// Little-endian: the bytes 0x34, 0x12 give 0x1234. Each byte passes through uint8_t first, so a
// negative char does not spread its sign.
uint16_t u16(const char* p)
{
    return uint16_t(uint8_t(p[0]) | (uint8_t(p[1]) << 8));
}

uint32_t u32(const char* p)
{
    return uint32_t(u16(p)) | (uint32_t(u16(p + 2)) << 16);
}

// Neither marker is a sector number: chain() stops at the end marker and rejects the free marker
// as out of range.
constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr uint32_t kFreeSector = 0xFFFFFFFF;

// The compound file: sectors chained through the FAT, small streams in
// 64-byte mini sectors of the mini stream.
class CompoundFile {
public:
    bool open(const QByteArray& file);
    // The stream named `name` (any case); false when absent or damaged.
    bool stream(const char16_t* name, std::string* out) const;

private:
    bool chain(uint32_t start, uint64_t bytes, std::string* out) const;
    bool miniChain(uint32_t start, uint64_t bytes, std::string* out) const;
    // Sectors are counted from one sector past the file's start, because the header comes first:
    // with 512-byte sectors, sector 0 begins at byte 512.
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

bool CompoundFile::open(const QByteArray& file)
{
    file_ = &file;
    // Anything shorter than a 512-byte header, or without the 8-byte signature, is refused.
    if (file.size() < 512 || std::memcmp(file.constData(), "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) != 0)
        return false;
    const char* h = file.constData();
    const uint16_t shift = u16(h + 0x1E);
    // Only shifts 9 and 12 are taken, giving 512- or 4096-byte sectors. The field at 0x20 must be
    // 6, matching the 64-byte mini sectors that miniChain reads.
    if ((shift != 9 && shift != 12) || u16(h + 0x20) != 6)
        return false;
    sectorSize_ = 1u << shift;
    if (uint64_t(file.size()) < sectorSize_)
        return false;
    // Whole sectors after the header: a 2048-byte file with 512-byte sectors has (2048 − 512) /
    // 512 = 3.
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
    // Each DIFAT sector gives perSector − 1 FAT sector numbers (127 with 512-byte sectors), and
    // its last entry names the next DIFAT sector. n bounds the walk, so a DIFAT cycle fails
    // instead of looping.
    for (uint32_t n = 0; fatList.size() < fatSectors; ++n) {
        if (difat >= sectorCount_ || n > sectorCount_)
            return false;
        const char* d = sector(difat);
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

    // The directory chain is read to its end, so it comes in whole sectors. Fewer than 128 bytes
    // means there is not even a root entry.
    if (!chain(u32(h + 0x30), UINT64_MAX, &directory_) || directory_.size() < 128)
        return false;
    // The root entry holds the mini stream; the mini FAT is a chain of its own.
    const uint32_t miniFatStart = u32(h + 0x3C);
    // Without a mini FAT, miniFat_ and miniStream_ stay empty, so any small stream later fails in
    // miniChain.
    if (miniFatStart != kEndOfChain && miniFatStart != kFreeSector) {
        std::string bytes;
        if (!chain(miniFatStart, UINT64_MAX, &bytes))
            return false;
        for (size_t i = 0; i + 4 <= bytes.size(); i += 4)
            miniFat_.push_back(u32(bytes.data() + i));
        // The root entry is the first 128-byte directory entry; its start and size give the mini
        // stream's chain in the regular FAT.
        const uint32_t rootStart = u32(directory_.data() + 0x74);
        const uint32_t rootSize = u32(directory_.data() + 0x78);
        if (rootStart != kEndOfChain && !chain(rootStart, rootSize, &miniStream_))
            return false;
    }
    return true;
}

// Appends whole sectors along the FAT links until the end marker or until enough bytes are in.
// UINT64_MAX reads the chain to its end untrimmed; any other size must be reached, and the rest of
// the last sector is cut. steps ends a cyclic chain.
bool CompoundFile::chain(uint32_t start, uint64_t bytes, std::string* out) const
{
    out->clear();
    uint32_t s = start;
    for (uint32_t steps = 0; s != kEndOfChain && out->size() < bytes; ++steps) {
        if (s >= sectorCount_ || s >= fat_.size() || steps > sectorCount_)
            return false;
        out->append(sector(s), sectorSize_);
        s = fat_[s];
    }
    if (bytes != UINT64_MAX) {
        if (out->size() < bytes)
            return false;
        out->resize(size_t(bytes));
    }
    return true;
}

// The same walk over 64-byte mini sectors inside miniStream_, stopping by size only. Each link is
// bounds-checked, so an end marker met before `bytes` are read fails. A size of 0 gives an empty
// string.
bool CompoundFile::miniChain(uint32_t start, uint64_t bytes, std::string* out) const
{
    out->clear();
    uint32_t s = start;
    for (uint32_t steps = 0; out->size() < bytes; ++steps) {
        if (s >= miniFat_.size() || steps > miniFat_.size() || (uint64_t(s) + 1) * 64 > miniStream_.size())
            return false;
        out->append(miniStream_.data() + uint64_t(s) * 64, 64);
        s = miniFat_[s];
    }
    out->resize(size_t(bytes));
    return true;
}

// Scans the 128-byte directory entries for one of type 2 whose name matches. A size larger than
// the whole file fails at once; otherwise streams below the cutoff come from the mini stream.
bool CompoundFile::stream(const char16_t* name, std::string* out) const
{
    const QString wanted = QString::fromUtf16(name);
    for (size_t at = 0; at + 128 <= directory_.size(); at += 128) {
        const char* e = directory_.data() + at;
        const uint16_t nameBytes = u16(e + 0x40);
        if (e[0x42] != 2 || nameBytes < 2 || nameBytes > 64)
            continue;
        QString entryName;
        // The stored length counts bytes including the terminator: 18 bytes for "Workbook" gives 8
        // characters.
        for (int i = 0; i + 1 < nameBytes / 2; ++i)
            entryName += QChar(u16(e + 2 * i));
        if (entryName.compare(wanted, Qt::CaseInsensitive) != 0)
            continue;
        const uint32_t start = u32(e + 0x74);
        const uint64_t size = u32(e + 0x78);
        if (size > uint64_t(file_->size()))
            return false;
        return size < cutoff_ ? miniChain(start, size, out) : chain(start, size, out);
    }
    return false;
}

// ---------------------------------------------------------------------------
// BIFF records

struct Record {
    uint16_t type = 0;
    const char* data = nullptr;
    uint16_t length = 0;
};

// Each record is a 2-byte type, a 2-byte length, then the body. data points into the stream, so a
// Record is valid only while that string lives.
class RecordReader {
public:
    RecordReader(const std::string& stream, size_t at) : s_(stream), at_(at) {}
    // False at the end of the stream or for a record running past it.
    bool next(Record* r)
    {
        if (at_ + 4 > s_.size())
            return false;
        r->type = u16(s_.data() + at_);
        r->length = u16(s_.data() + at_ + 2);
        if (at_ + 4 + r->length > s_.size())
            return false;
        r->data = s_.data() + at_ + 4;
        at_ += 4 + size_t(r->length);
        return true;
    }
    // Reads the next record through a copy and leaves the position unchanged. STRING uses this to
    // consume a CONTINUE only when one actually follows.
    bool peek(Record* r) const
    {
        RecordReader copy(s_, at_);
        return copy.next(r);
    }

private:
    const std::string& s_;
    size_t at_;
};

constexpr uint16_t kBof = 0x0809;
constexpr uint16_t kEof = 0x000A;
constexpr uint16_t kContinue = 0x003C;

QString latin1(const char* p, size_t n)
{
    return QString::fromLatin1(p, qsizetype(n));
}

// Characters of an XLUnicodeString body: 8-bit (high bytes dropped) or
// UTF-16LE by the flag; `available` bounds what is read.
QString unicodeChars(const char* p, size_t available, size_t count, bool wide, size_t* used)
{
    const size_t bytesPer = wide ? 2 : 1;
    // Reads only what fits: 10 wide characters asked for with 12 bytes available gives 6, and
    // *used reports that 6.
    const size_t n = std::min(count, available / bytesPer);
    QString s;
    s.reserve(qsizetype(n));
    for (size_t i = 0; i < n; ++i)
        s += wide ? QChar(u16(p + 2 * i)) : QChar(uchar(p[i]));
    *used = n;
    return s;
}

const char* errorText(uint8_t code)
{
    switch (code) {
    case 0x00: return "#NULL!";
    case 0x07: return "#DIV/0!";
    case 0x0F: return "#VALUE!";
    case 0x17: return "#REF!";
    case 0x1D: return "#NAME?";
    case 0x24: return "#NUM!";
    case 0x2A: return "#N/A";
    default: return "#N/A";
    }
}

// With bit 1 set, the top 30 bits are a signed integer; otherwise they are the high bits of a
// double whose low half is zero. Bit 0 divides by 100: rk 402 gives 100, and rk 403 gives 1.
double rkNumber(uint32_t rk)
{
    double v;
    if (rk & 2) {
        v = double(int32_t(rk) >> 2);
    } else {
        const uint64_t bits = uint64_t(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&v, &bits, sizeof v);
    }
    return (rk & 1) ? v / 100 : v;
}

} // namespace

// Prefers the Workbook stream (BIFF8) and falls back to Book. It needs a leading BOF whose version
// matches that choice, then reads global records up to the first EOF; a stream that runs out first
// gives Damaged.
BiffRecords::Result BiffRecords::read(const QByteArray& file)
{
    CompoundFile cf;
    if (!cf.open(file))
        return Result::Damaged;
    if (cf.stream(u"Workbook", &stream_)) {
        biff8_ = true;
    } else if (cf.stream(u"Book", &stream_)) {
        biff8_ = false;
    } else {
        return Result::Damaged;
    }

    RecordReader reader(stream_, 0);
    Record r;
    if (!reader.next(&r) || r.type != kBof || r.length < 4)
        return Result::Damaged;
    const uint16_t version = u16(r.data);
    if (version != (biff8_ ? 0x0600 : 0x0500))
        return Result::Unsupported;

    bool windowSeen = false;
    while (reader.next(&r) && r.type != kEof) {
        const char* d = r.data;
        switch (r.type) {
        case 0x002F: // FILEPASS: everything after it is encrypted
            return Result::Encrypted;
        case 0x0022: // DATEMODE
            if (r.length >= 2)
                date1904_ = u16(d) != 0;
            break;
        case 0x003D: // WINDOW1: itabCur, the selected tab
            // Only the first WINDOW1 counts; the selected tab is its 2-byte field at offset 10.
            if (r.length >= 12 && !windowSeen) {
                activeSheet_ = u16(d + 10);
                windowSeen = true;
            }
            break;
        case 0x0085: { // BOUNDSHEET
            if (r.length < 8)
                break;
            // Layout: a 4-byte offset of the sheet's BOF, the type at byte 5 and the name length
            // at byte 6. BIFF8 adds a flag byte at 7 before the characters; older streams hold
            // Latin-1 from byte 7.
            Sheet s;
            s.offset = u32(d);
            s.type = uint8_t(d[5]);
            const size_t count = uint8_t(d[6]);
            size_t used = 0;
            if (biff8_ && r.length >= 8)
                s.name = unicodeChars(d + 8, r.length - 8u, count, d[7] & 1, &used);
            else
                s.name = latin1(d + 7, std::min<size_t>(count, r.length - 7u));
            sheets_.push_back(s);
            break;
        }
        case 0x041E: { // FORMAT
            if (r.length < 3)
                break;
            // After the id, BIFF8 has a 16-bit length, a flag byte and characters from byte 5;
            // older streams have an 8-bit length and Latin-1 from byte 3.
            const uint16_t id = u16(d);
            QString code;
            size_t used = 0;
            if (biff8_ && r.length >= 5)
                code = unicodeChars(d + 5, r.length - 5u, u16(d + 2), d[4] & 1, &used);
            else if (!biff8_)
                code = latin1(d + 3, std::min<size_t>(uint8_t(d[2]), r.length - 3u));
            formats_.emplace_back(id, code);
            break;
        }
        case 0x00E0: // XF: the format index is the second field
            // XF records are kept in stream order, so a cell's XF number indexes xfFormat_
            // directly.
            if (r.length >= 4)
                xfFormat_.push_back(u16(d + 2));
            break;
        default:
            break;
        }
    }
    if (r.type != kEof)
        return Result::Damaged;
    return Result::Ok;
}

// The workbook's own FORMAT records are searched before the built-in codes, so the workbook's code
// for an id wins.
QString BiffRecords::formatCode(uint16_t xf) const
{
    if (xf >= xfFormat_.size())
        return QString(); // General
    const uint16_t id = xfFormat_[xf];
    for (const auto& [fid, code] : formats_)
        if (fid == id)
            return code;
    return NumberFormat::builtInCode(id);
}

// Starts at the sheet's BOF and counts BOF and EOF records to track nesting. Depth 1 is the sheet
// itself, deeper levels are embedded substreams that are skipped, and the EOF that brings depth
// back to 0 ends the sheet.
bool BiffRecords::cells(int index, int maxColumn, std::vector<Cell>* out) const
{
    out->clear();
    if (index < 0 || size_t(index) >= sheets_.size() || sheets_[size_t(index)].offset >= stream_.size())
        return false;
    RecordReader reader(stream_, sheets_[size_t(index)].offset);
    Record r;
    int depth = 0;
    bool pending = false; // out->at(pendingIndex) is a formula whose text comes next
    // Kept as an index rather than a pointer, because later push_backs can move the vector's
    // elements before the STRING record arrives.
    size_t pendingIndex = 0;
    // Records give a 0-based row, then a 0-based column. A cell past maxColumn is dropped and
    // yields null, so callers fill in values only for the cells that are kept.
    auto place = [&](const char* d, uint16_t xf, Cell::Kind kind) -> Cell* {
        Cell c;
        c.row = u16(d) + 1;
        c.column = u16(d + 2) + 1;
        if (c.column > maxColumn)
            return nullptr;
        c.xf = xf;
        c.kind = kind;
        out->push_back(c);
        return &out->back();
    };
    while (reader.next(&r)) {
        const char* d = r.data;
        if (r.type == kBof) {
            ++depth;
            continue;
        }
        if (r.type == kEof) {
            if (--depth == 0)
                return true;
            continue;
        }
        if (depth != 1) // an embedded chart's records
            continue;
        switch (r.type) {
        case 0x0203: // NUMBER
            if (r.length >= 14) {
                if (Cell* c = place(d, u16(d + 4), Cell::Kind::Number))
                    std::memcpy(&c->number, d + 6, 8);
            }
            break;
        case 0x027E: // RK
            if (r.length >= 10) {
                if (Cell* c = place(d, u16(d + 4), Cell::Kind::Number))
                    c->number = rkNumber(u32(d + 6));
            }
            break;
        case 0x00BD: { // MULRK: a run of RK cells in one row
            if (r.length < 6)
                break;
            // Row, first column and a 2-byte trailing field take 6 bytes, then 6 bytes per cell:
            // an 18-byte record holds (18 − 6) / 6 = 2 cells.
            const int count = (r.length - 6) / 6;
            const uint16_t first = u16(d + 2);
            for (int k = 0; k < count; ++k) {
                const char* e = d + 4 + 6 * k;
                // The place of the k-th cell: the record's row, column first + k.
                const uint16_t column = uint16_t(first + k);
                // Builds a 4-byte row/column header so place() reads the k-th cell like any other
                // record.
                const char place4[4] = {d[0], d[1], char(column & 0xFF), char(column >> 8)};
                if (Cell* c = place(place4, u16(e), Cell::Kind::Number))
                    c->number = rkNumber(u32(e + 2));
            }
            break;
        }
        case 0x0006: { // FORMULA: the cached result
            if (r.length < 20)
                break;
            const char* v = d + 6;
            // The 8-byte result is a double unless its last two bytes are both 0xFF. In that case
            // its first byte gives the kind: text to follow, boolean, error or empty text.
            if (uint8_t(v[6]) == 0xFF && uint8_t(v[7]) == 0xFF) {
                switch (uint8_t(v[0])) {
                case 0:
                    // The text follows in a STRING record.
                    pending = place(d, u16(d + 4), Cell::Kind::String) != nullptr;
                    // If the cell was dropped, pending is false and this index is never read.
                    pendingIndex = out->size() - 1;
                    break;
                case 1:
                    if (Cell* c = place(d, u16(d + 4), Cell::Kind::Boolean))
                        c->text = v[2] ? "TRUE" : "FALSE";
                    break;
                case 2:
                    if (Cell* c = place(d, u16(d + 4), Cell::Kind::Error))
                        c->text = errorText(uint8_t(v[2]));
                    break;
                default: // 3: an empty text
                    place(d, u16(d + 4), Cell::Kind::String);
                    break;
                }
            } else if (Cell* c = place(d, u16(d + 4), Cell::Kind::Number)) {
                std::memcpy(&c->number, v, 8);
            }
            break;
        }
        case 0x0207: { // STRING: the text result of the formula before it
            if (!pending || r.length < 3)
                break;
            pending = false;
            const size_t count = u16(d);
            QString s;
            if (biff8_) {
                size_t used = 0;
                s = unicodeChars(d + 3, r.length - 3u, count, d[2] & 1, &used);
                // A long text goes on in CONTINUE records, each with its own flag byte.
                Record more;
                // Each CONTINUE starts with its own flag byte, so the width can change midway.
                // Reading stops once count characters are in, or when no CONTINUE follows.
                while (size_t(s.size()) < count && reader.peek(&more) && more.type == kContinue && more.length >= 1) {
                    reader.next(&more);
                    s += unicodeChars(more.data + 1, more.length - 1u, count - size_t(s.size()), more.data[0] & 1, &used);
                }
            } else {
                s = latin1(d + 2, std::min<size_t>(count, r.length - 2u));
            }
            (*out)[pendingIndex].text = s.toStdString();
            break;
        }
        case 0x0205: // BOOLERR
            if (r.length >= 8) {
                const bool isError = d[7] != 0;
                if (Cell* c = place(d, u16(d + 4), isError ? Cell::Kind::Error : Cell::Kind::Boolean))
                    c->text = isError ? errorText(uint8_t(d[6])) : (d[6] ? "TRUE" : "FALSE");
            }
            break;
        case 0x00FD: // LABELSST
        case 0x0204: // LABEL
        case 0x00D6: // RSTRING
            if (r.length >= 8)
                place(d, u16(d + 4), Cell::Kind::Label);
            break;
        default:
            break;
        }
    }
    return false; // the sheet's EOF never came
}

} // namespace bc
