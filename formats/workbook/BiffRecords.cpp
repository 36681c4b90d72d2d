#include "BiffRecords.h"

#include "CompoundFile.h"
#include "LittleEndian.h"
#include "NumberFormat.h"

#include <QStringDecoder>

#include <cstring>
#include <string_view>

namespace bc {

namespace {

constexpr uint16_t kBof = 0x0809;
constexpr uint16_t kEof = 0x000A;
constexpr uint16_t kContinue = 0x003C;
// The calculation engine of Excel 2019 and Microsoft 365 (the calcId they
// write): a file whose results come from an older engine is recalculated
// when current Excel opens it.
constexpr uint32_t kCurrentCalcEngine = 191029;

struct Record {
    uint16_t type = 0;
    const char* data = nullptr;
    uint16_t length = 0;
};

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

    // The data of the CONTINUE records that follow, consumed.
    void continuations(std::vector<std::string_view>* parts)
    {
        for (;;) {
            RecordReader peek(s_, at_);
            Record r;
            if (!peek.next(&r) || r.type != kContinue)
                return;
            parts->emplace_back(r.data, r.length);
            at_ = peek.at_;
        }
    }

private:
    const std::string& s_;
    size_t at_;
};

// Bytes of one record and its CONTINUE records, read as one run; a string's
// characters may break at a record border, where a new flag byte starts.
class Segments {
public:
    explicit Segments(std::vector<std::string_view> parts) : parts_(std::move(parts)) {}

    // Bytes left in the current segment (0 at its end).
    size_t left() const { return part_ < parts_.size() ? parts_[part_].size() - at_ : 0; }
    // Steps into the next segment when the current one is used up.
    bool advance()
    {
        while (part_ < parts_.size() && at_ == parts_[part_].size()) {
            ++part_;
            at_ = 0;
        }
        return part_ < parts_.size();
    }
    bool read(void* dst, size_t n)
    {
        char* d = static_cast<char*>(dst);
        while (n > 0) {
            if (!advance())
                return false;
            const size_t k = std::min(n, left());
            if (d) {
                std::memcpy(d, parts_[part_].data() + at_, k);
                d += k;
            }
            at_ += k;
            n -= k;
        }
        return true;
    }
    bool skip(size_t n) { return read(nullptr, n); }
    bool byte(uint8_t* v) { return read(v, 1); }
    bool word(uint16_t* v)
    {
        char b[2];
        if (!read(b, 2))
            return false;
        *v = u16(b);
        return true;
    }
    bool dword(uint32_t* v)
    {
        char b[4];
        if (!read(b, 4))
            return false;
        *v = u32(b);
        return true;
    }
    const char* here() const { return parts_[part_].data() + at_; }
    void take(size_t n) { at_ += n; }
    bool done() { return !advance(); }

private:
    std::vector<std::string_view> parts_;
    size_t part_ = 0;
    size_t at_ = 0;
};

// XLUnicodeString, or with `richExtended` XLUnicodeRichExtendedString (the
// shared strings): a character count, flags, the characters in 8 bits (the
// high byte dropped) or UTF-16, and for the latter formatting runs and
// phonetic data that are skipped.
bool readUnicodeString(Segments& s, bool richExtended, std::string* utf8)
{
    uint16_t count = 0;
    uint8_t flags = 0;
    if (!s.word(&count) || !s.byte(&flags))
        return false;
    uint16_t runs = 0;
    uint32_t extended = 0;
    if (richExtended) {
        if ((flags & 0x08) && !s.word(&runs))
            return false;
        if ((flags & 0x04) && !s.dword(&extended))
            return false;
    }
    bool wide = flags & 0x01;
    QString text;
    text.reserve(count);
    size_t remaining = count;
    while (remaining > 0) {
        if (s.left() == 0) {
            // The characters go on in a CONTINUE record, after a flag byte of its own.
            if (!s.advance() || !s.byte(&flags))
                return false;
            wide = flags & 0x01;
            continue;
        }
        const size_t per = wide ? 2 : 1;
        const size_t n = std::min(remaining, s.left() / per);
        if (n == 0)
            return false; // half a character at a record's end
        const char* p = s.here();
        for (size_t i = 0; i < n; ++i)
            text += wide ? QChar(u16(p + 2 * i)) : QChar(uchar(p[i]));
        s.take(n * per);
        remaining -= n;
    }
    if (!s.skip(size_t(runs) * 4 + extended))
        return false;
    *utf8 = text.toStdString();
    return true;
}

// Bytes in a named code page; Latin-1 when Qt has no converter for it.
QString decodeWith(const QString& name, std::string_view bytes)
{
    QStringDecoder decoder(name.toLatin1().constData());
    if (!decoder.isValid())
        return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
    return decoder.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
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
    default: return "#N/A";
    }
}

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

// The cell records of one sheet, one at a time, into cells.
class SheetCells {
public:
    using Cell = BiffRecords::Cell;

    SheetCells(const BiffRecords& book, RecordReader& reader, int maxColumn, std::vector<Cell>* out,
               std::vector<BiffRecords::SharedFormula>* shared)
        : book_(book), reader_(reader), maxColumn_(maxColumn), out_(out), shared_(shared)
    {
    }

    // False for a damaged record.
    bool take(const Record& r)
    {
        const char* d = r.data;
        switch (r.type) {
        case 0x0203: // NUMBER
            if (r.length < 14)
                return false;
            if (Cell* c = place(d, u16(d + 2), u16(d + 4), Cell::Kind::Number))
                std::memcpy(&c->number, d + 6, 8);
            return true;
        case 0x027E: // RK
            if (r.length < 10)
                return false;
            if (Cell* c = place(d, u16(d + 2), u16(d + 4), Cell::Kind::Number))
                c->number = rkNumber(u32(d + 6));
            return true;
        case 0x00BD: return multipleRk(d, r.length);
        case 0x0006: return formula(d, r.length);
        case 0x04BC: return sharedFormula(d, r.length);
        case 0x0207: // STRING: the text result of the formula before it
            if (pending_) {
                pending_ = false;
                return text(std::string_view(d, r.length), &(*out_)[pendingIndex_]);
            }
            return true;
        case 0x0205: { // BOOLERR
            if (r.length < 8)
                return false;
            const bool isError = d[7] != 0;
            if (Cell* c = place(d, u16(d + 2), u16(d + 4), isError ? Cell::Kind::Error : Cell::Kind::Boolean))
                c->text = isError ? errorText(uint8_t(d[6])) : (d[6] ? "TRUE" : "FALSE");
            return true;
        }
        case 0x00FD: // LABELSST
            if (r.length < 10)
                return false;
            if (Cell* c = place(d, u16(d + 2), u16(d + 4), Cell::Kind::Shared)) {
                c->shared = u32(d + 6);
                if (c->shared >= book_.sharedCount())
                    return false;
            }
            return true;
        case 0x0204: // LABEL
        case 0x00D6: // RSTRING: a label with formatting runs after it
            if (r.length < (book_.biff8() ? 9 : 8))
                return false;
            if (Cell* c = place(d, u16(d + 2), u16(d + 4), Cell::Kind::Text))
                return text(std::string_view(d + 6, r.length - 6u), c);
            return true;
        default:
            return true;
        }
    }

private:
    // A cell at the row and column of the record's first four bytes, unless
    // it lies beyond the columns kept.
    Cell* place(const char* d, uint16_t column, uint16_t xf, Cell::Kind kind)
    {
        if (column + 1 > maxColumn_)
            return nullptr;
        Cell c;
        c.row = u16(d) + 1;
        c.column = column + 1;
        c.xf = xf;
        c.kind = kind;
        out_->push_back(c);
        return &out_->back();
    }

    bool text(std::string_view first, Cell* c)
    {
        std::vector<std::string_view> parts{first};
        reader_.continuations(&parts);
        if (!book_.biff8()) {
            // A count of bytes in the code page; a text longer than a record
            // goes on in CONTINUE records byte for byte (a double-byte
            // character may break between two of them).
            std::string joined;
            if (parts.size() > 1) {
                for (std::string_view p : parts)
                    joined.append(p);
                first = joined;
            }
            if (first.size() < 2 || 2u + u16(first.data()) > first.size())
                return false;
            c->text = book_.decode(first.substr(2, u16(first.data()))).toStdString();
            return true;
        }
        Segments s(std::move(parts));
        return readUnicodeString(s, false, &c->text);
    }

    // MULRK: RK cells side by side in one row.
    bool multipleRk(const char* d, uint16_t length)
    {
        if (length < 6)
            return false;
        const int count = (length - 6) / 6;
        for (int k = 0; k < count; ++k) {
            const char* e = d + 4 + 6 * k;
            if (Cell* c = place(d, uint16_t(u16(d + 2) + k), u16(e), Cell::Kind::Number))
                c->number = rkNumber(u32(e + 2));
        }
        return true;
    }

    // FORMULA: the cached result, and the tokens.
    bool formula(const char* d, uint16_t length)
    {
        if (length < 20)
            return false;
        const char* v = d + 6;
        pending_ = false;
        Cell* c = nullptr;
        if (uint8_t(v[6]) != 0xFF || uint8_t(v[7]) != 0xFF) {
            if ((c = place(d, u16(d + 2), u16(d + 4), Cell::Kind::Number)))
                std::memcpy(&c->number, v, 8);
        } else if (v[0] == 0) { // a text, in the STRING record that follows
            pending_ = (c = place(d, u16(d + 2), u16(d + 4), Cell::Kind::Text)) != nullptr;
            pendingIndex_ = out_->size() - 1;
        } else if (v[0] == 1) {
            if ((c = place(d, u16(d + 2), u16(d + 4), Cell::Kind::Boolean)))
                c->text = v[2] ? "TRUE" : "FALSE";
        } else if (v[0] == 2) {
            if ((c = place(d, u16(d + 2), u16(d + 4), Cell::Kind::Error)))
                c->text = errorText(uint8_t(v[2]));
        } else { // 3: an empty text
            c = place(d, u16(d + 2), u16(d + 4), Cell::Kind::Text);
        }
        if (c) {
            c->formula = true;
            if (length >= 22)
                c->tokens.assign(d + 22, std::min<size_t>(u16(d + 20), length - 22u));
        }
        return true;
    }

    // SHRFMLA: the tokens of the formulas of a range.
    bool sharedFormula(const char* d, uint16_t length)
    {
        if (length < 10)
            return false;
        if (shared_) {
            BiffRecords::SharedFormula f;
            f.firstRow = u16(d) + 1;
            f.lastRow = u16(d + 2) + 1;
            f.firstColumn = uint8_t(d[4]) + 1;
            f.lastColumn = uint8_t(d[5]) + 1;
            f.tokens.assign(d + 10, std::min<size_t>(u16(d + 8), length - 10u));
            shared_->push_back(std::move(f));
        }
        return true;
    }

    const BiffRecords& book_;
    RecordReader& reader_;
    const int maxColumn_;
    std::vector<Cell>* out_;
    std::vector<BiffRecords::SharedFormula>* shared_;
    bool pending_ = false; // (*out_)[pendingIndex_] is a formula whose text comes next
    size_t pendingIndex_ = 0;
};

} // namespace

BiffRecords::Result BiffRecords::read(const QByteArray& file)
{
    CompoundFile cf;
    if (!cf.open(file))
        return Result::Damaged;
    if (!cf.stream(u"Workbook", &stream_) && !cf.stream(u"Book", &stream_))
        return Result::Damaged;

    RecordReader reader(stream_, 0);
    Record r;
    if (!reader.next(&r) || r.type != kBof || r.length < 4) {
        // Excel 2.x to 4.0 begin with BOF records of other numbers.
        return r.type == 0x0009 || r.type == 0x0209 || r.type == 0x0409 ? Result::OldFormat : Result::Damaged;
    }
    if (u16(r.data) == 0x0500) // BIFF5, Excel 5.0/95
        biff8_ = false;
    else if (u16(r.data) != 0x0600) // BIFF8
        return Result::OldFormat;

    bool windowSeen = false;
    std::vector<bool> supbookInternal;
    while (reader.next(&r) && r.type != kEof) {
        const char* d = r.data;
        Result result = Result::Ok;
        switch (r.type) {
        case 0x002F: // FILEPASS: everything after it is encrypted
            return Result::Encrypted;
        case 0x0022: // DATEMODE
            if (r.length >= 2)
                date1904_ = u16(d) != 0;
            break;
        case 0x0042: // CODEPAGE of BIFF5 texts
            if (r.length >= 2)
                codePage_ = u16(d);
            break;
        case 0x01C1: // RECALCID: the engine that calculated the stored results
            if (r.length >= 8)
                recalculate_ = u32(d + 4) < kCurrentCalcEngine;
            break;
        case 0x01AE: // SUPBOOK: 0x0401 in place of a count marks this workbook
            supbookInternal.push_back(r.length >= 4 && u16(d + 2) == 0x0401);
            break;
        case 0x0017: // EXTERNSHEET (BIFF8): the sheets of 3-D references
            if (biff8_ && r.length >= 2)
                readExternSheets(d, r.length, supbookInternal);
            break;
        case 0x003D: // WINDOW1: itabCur is the selected tab
            if (r.length >= 12 && !windowSeen) {
                activeSheet_ = u16(d + 10);
                windowSeen = true;
            }
            break;
        case 0x0085: // BOUNDSHEET8: stream offset, visibility, type, name
            result = readBoundSheet(d, r.length);
            break;
        case 0x041E: // FORMAT: id and code
            result = readFormat(d, r.length);
            break;
        case 0x00E0: // XF: the format id is the second field
            if (r.length >= 4)
                xfFormat_.push_back(u16(d + 2));
            break;
        case 0x00FC: { // SST, going on in CONTINUE records
            if (r.length < 8)
                return Result::Damaged;
            std::vector<std::string_view> parts{std::string_view(d + 8, r.length - 8u)};
            reader.continuations(&parts);
            result = readSharedStrings(u32(d + 4), std::move(parts));
            break;
        }
        default:
            break;
        }
        if (result != Result::Ok)
            return result;
    }
    if (r.type != kEof)
        return Result::Damaged;
    return Result::Ok;
}

void BiffRecords::readExternSheets(const char* d, uint16_t length, const std::vector<bool>& supbookInternal)
{
    const size_t count = std::min<size_t>(u16(d), (length - 2u) / 6);
    for (size_t i = 0; i < count; ++i) {
        const char* e = d + 2 + 6 * i;
        const uint16_t book = u16(e), first = u16(e + 2), last = u16(e + 4);
        const bool internal = book < supbookInternal.size() && supbookInternal[book] && first < 0xFFFE;
        externs_.emplace_back(internal ? int(first) : -1, internal ? int(last) : -1);
    }
}

BiffRecords::Result BiffRecords::readBoundSheet(const char* d, uint16_t length)
{
    if (length < 8)
        return Result::Damaged;
    Sheet s;
    s.offset = u32(d);
    s.type = uint8_t(d[5]);
    const size_t count = uint8_t(d[6]);
    if (!biff8_) {
        if (7 + count > length)
            return Result::Damaged;
        s.name = decode(std::string_view(d + 7, count));
        sheets_.push_back(s);
        return Result::Ok;
    }
    const bool wide = d[7] & 1;
    if (8 + count * (wide ? 2 : 1) > length)
        return Result::Damaged;
    for (size_t i = 0; i < count; ++i)
        s.name += wide ? QChar(u16(d + 8 + 2 * i)) : QChar(uchar(d[8 + i]));
    sheets_.push_back(s);
    return Result::Ok;
}

BiffRecords::Result BiffRecords::readFormat(const char* d, uint16_t length)
{
    if (!biff8_) {
        if (length < 3 || 3u + uint8_t(d[2]) > length)
            return Result::Damaged;
        formats_.emplace_back(u16(d), decode(std::string_view(d + 3, uint8_t(d[2]))));
        return Result::Ok;
    }
    if (length < 5)
        return Result::Damaged;
    Segments s({std::string_view(d + 2, length - 2u)});
    std::string code;
    if (!readUnicodeString(s, false, &code))
        return Result::Damaged;
    formats_.emplace_back(u16(d), QString::fromStdString(code));
    return Result::Ok;
}

BiffRecords::Result BiffRecords::readSharedStrings(uint32_t unique, std::vector<std::string_view> parts)
{
    size_t bytes = 0;
    for (std::string_view p : parts)
        bytes += p.size();
    // Each string takes at least 3 bytes: the count is no more than a hint.
    shared_.reserve(std::min<size_t>(unique, bytes / 3));
    Segments s(std::move(parts));
    std::string text;
    for (uint32_t i = 0; i < unique && !s.done(); ++i) {
        if (!readUnicodeString(s, true, &text))
            return Result::Damaged;
        shared_.add(text);
    }
    sharedCount_ = shared_.size();
    return Result::Ok;
}

QString BiffRecords::decode(std::string_view bytes) const
{
    const char* name = nullptr;
    switch (codePage_) {
    case 936: name = "GB18030"; break; // GBK, of which GB18030 is the superset
    case 950: name = "Big5"; break;
    case 932: name = "Shift_JIS"; break;
    case 949: name = "windows-949"; break;
    case 1200: name = "UTF-16LE"; break;
    case 367: case 20127: return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
    case 10000: case 32768: name = "macintosh"; break;
    case 32769: case 1252: name = "windows-1252"; break;
    default:
        if (codePage_ >= 874 && codePage_ <= 1258)
            return decodeWith(QStringLiteral("windows-%1").arg(codePage_), bytes);
        break;
    }
    return decodeWith(name ? QString::fromLatin1(name) : QStringLiteral("windows-1252"), bytes);
}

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

bool BiffRecords::cells(int index, int maxColumn, std::vector<Cell>* out, std::vector<SharedFormula>* shared) const
{
    out->clear();
    if (shared)
        shared->clear();
    if (index < 0 || size_t(index) >= sheets_.size() || sheets_[size_t(index)].offset >= stream_.size())
        return false;
    RecordReader reader(stream_, sheets_[size_t(index)].offset);
    SheetCells sheet(*this, reader, maxColumn, out, shared);
    Record r;
    int depth = 0;
    while (reader.next(&r)) {
        if (r.type == kBof) {
            ++depth;
            continue;
        }
        if (r.type == kEof) {
            if (--depth <= 0)
                return true;
            continue;
        }
        if (depth != 1) // an embedded chart's records
            continue;
        if (!sheet.take(r))
            return false;
    }
    return false; // the sheet's EOF never came
}

} // namespace bc
