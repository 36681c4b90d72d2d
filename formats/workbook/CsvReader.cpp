#include "CsvReader.h"

#include "ReaderMessages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <cstring>
#include <string>

namespace bc {

using reader_text::csvMissing;
using reader_text::csvUnreadable;
using reader_text::csvTooLarge;
using reader_text::csvBadBytes;
using reader_text::csvOpenQuote;
using reader_text::csvTooManyRows;
using reader_text::csvScientific;

namespace {

constexpr size_t kNoError = size_t(-1);

// The line (1-based) the byte at `offset` is on.
qint64 lineAt(std::string_view bytes, size_t offset)
{
    return 1 + std::count(bytes.begin(), bytes.begin() + qsizetype(std::min(offset, bytes.size())), '\n');
}

// The offset of the first byte that does not begin a well-formed UTF-8
// sequence (overlong forms, surrogates and values beyond U+10FFFF are not
// well-formed); kNoError when there is none. A NUL is no character of a
// text file either.
size_t firstBadUtf8(std::string_view s)
{
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const size_t n = s.size();
    size_t i = 0;
    while (i < n) {
        const unsigned c = p[i];
        if (c >= 0x01 && c < 0x80) {
            ++i;
            continue;
        }
        size_t len = 0;
        unsigned lo = 0x80, hi = 0xBF; // the range of the second byte
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            if (c == 0xE0)
                lo = 0xA0;
            else if (c == 0xED)
                hi = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            if (c == 0xF0)
                lo = 0x90;
            else if (c == 0xF4)
                hi = 0x8F;
        } else {
            return i;
        }
        if (i + len > n || p[i + 1] < lo || p[i + 1] > hi)
            return i;
        for (size_t k = 2; k < len; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return i;
        }
        i += len;
    }
    return kNoError;
}

// The same for GB18030: one byte below 0x80, two bytes (lead 0x81-0xFE,
// trail 0x40-0x7E or 0x80-0xFE) or four (0x81-0xFE, 0x30-0x39, 0x81-0xFE,
// 0x30-0x39).
size_t firstBadGb18030(std::string_view s)
{
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const size_t n = s.size();
    size_t i = 0;
    auto lead = [](unsigned b) { return b >= 0x81 && b <= 0xFE; };
    auto digit = [](unsigned b) { return b >= 0x30 && b <= 0x39; };
    while (i < n) {
        const unsigned c = p[i];
        if (c >= 0x01 && c < 0x80) {
            ++i;
            continue;
        }
        if (!lead(c) || i + 1 >= n)
            return i;
        const unsigned b = p[i + 1];
        if ((b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFE)) {
            i += 2;
        } else if (digit(b) && i + 3 < n && lead(p[i + 2]) && digit(p[i + 3])) {
            i += 4;
        } else {
            return i;
        }
    }
    return kNoError;
}

// UTF-16 code units: an odd byte count, a surrogate without its partner or a
// NUL is not text. The offset of the first bad unit, or kNoError; `line` is
// the line it is on.
size_t firstBadUtf16(std::string_view s, bool bigEndian, qint64* line)
{
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const size_t n = s.size() & ~size_t(1);
    *line = 1;
    auto unit = [&](size_t i) -> unsigned {
        return bigEndian ? (unsigned(p[i]) << 8 | p[i + 1]) : (unsigned(p[i + 1]) << 8 | p[i]);
    };
    for (size_t i = 0; i < n; i += 2) {
        const unsigned u = unit(i);
        if (u == 0x0A)
            ++*line;
        else if (u == 0)
            return i;
        else if (u >= 0xDC00 && u <= 0xDFFF)
            return i;
        else if (u >= 0xD800 && u <= 0xDBFF) {
            if (i + 2 >= n || unit(i + 2) < 0xDC00 || unit(i + 2) > 0xDFFF)
                return i;
            i += 2;
        }
    }
    return s.size() % 2 ? n : kNoError;
}

std::string toUtf8(QStringDecoder& decoder, std::string_view bytes)
{
    const QString text = decoder.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    const QByteArray utf8 = text.toUtf8();
    return std::string(utf8.constData(), size_t(utf8.size()));
}

// The delimiter the header line uses most, outside quotes: a tab or a
// semicolon only where it outnumbers the commas.
char findDelimiter(std::string_view text)
{
    size_t commas = 0, tabs = 0, semicolons = 0;
    bool quoted = false;
    for (const char c : text) {
        if (c == '"')
            quoted = !quoted;
        else if (quoted)
            continue;
        else if (c == '\n' || c == '\r')
            break;
        else if (c == ',')
            ++commas;
        else if (c == '\t')
            ++tabs;
        else if (c == ';')
            ++semicolons;
    }
    if (tabs > commas && tabs >= semicolons)
        return '\t';
    if (semicolons > commas && semicolons > tabs)
        return ';';
    return ',';
}

} // namespace

bool isScientificNotation(QStringView text)
{
    text = text.trimmed();
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto digits = [&] {
        const qsizetype from = i;
        while (i < n && text[i] >= u'0' && text[i] <= u'9')
            ++i;
        return i > from;
    };
    if (i < n && (text[i] == u'-' || text[i] == u'+'))
        ++i;
    if (!digits())
        return false;
    if (i < n && text[i] == u'.') {
        ++i;
        if (!digits())
            return false;
    }
    if (i >= n || (text[i] != u'E' && text[i] != u'e'))
        return false;
    ++i;
    if (i >= n || (text[i] != u'+' && text[i] != u'-'))
        return false;
    ++i;
    return digits() && i == n;
}

bool CsvReader::open(const QString& path, int maxColumn, QString* error)
{
    cells_.clear();
    const QFileInfo info(path);
    if (!info.exists()) {
        *error = csvMissing(path);
        return false;
    }
    if (info.size() > limits_.fileBytes) {
        *error = csvTooLarge(path, reader_text::sizeLimitText(limits_.fileBytes));
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = csvUnreadable(path);
        return false;
    }
    // Read, not mapped: a file another program is writing could shrink under
    // a mapping.
    const QByteArray bytes = file.read(limits_.fileBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        *error = csvUnreadable(path);
        return false;
    }
    if (bytes.size() > limits_.fileBytes) {
        *error = csvTooLarge(path, reader_text::sizeLimitText(limits_.fileBytes));
        return false;
    }
    return read(std::string_view(bytes.constData(), size_t(bytes.size())), path, maxColumn, error);
}

bool CsvReader::read(std::string_view bytes, const QString& path, int maxColumn, QString* error)
{
    cells_.clear();
    if (bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF") {
        const bool bigEndian = bytes[0] == '\xFE';
        const std::string_view body = bytes.substr(2);
        qint64 line = 0;
        if (firstBadUtf16(body, bigEndian, &line) != kNoError) {
            *error = csvBadBytes(path, line);
            return false;
        }
        QStringDecoder decoder(bigEndian ? QStringConverter::Utf16BE : QStringConverter::Utf16LE,
                               QStringConverter::Flag::ConvertInitialBom);
        return parse(toUtf8(decoder, body), path, maxColumn, error);
    }
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        const std::string_view body = bytes.substr(3);
        const size_t bad = firstBadUtf8(body);
        if (bad != kNoError) {
            *error = csvBadBytes(path, lineAt(body, bad));
            return false;
        }
        return parse(body, path, maxColumn, error);
    }
    const size_t badUtf8 = firstBadUtf8(bytes);
    if (badUtf8 == kNoError)
        return parse(bytes, path, maxColumn, error);
    const size_t badGb = firstBadGb18030(bytes);
    if (badGb != kNoError) {
        // A UTF-8 file with one damaged byte can pass for GB18030 up to that
        // byte, and a GB18030 file fails as UTF-8 at its first Chinese
        // character: the later failure is the one in the file's own encoding.
        *error = csvBadBytes(path, lineAt(bytes, std::max(badUtf8, badGb)));
        return false;
    }
    QStringDecoder decoder("GB18030");
    if (!decoder.isValid()) {
        *error = csvBadBytes(path, lineAt(bytes, badUtf8));
        return false;
    }
    return parse(toUtf8(decoder, bytes), path, maxColumn, error);
}

bool CsvReader::parse(std::string_view text, const QString& path, int maxColumn, QString* error)
{
    delimiter_ = findDelimiter(text);
    const char delimiter = delimiter_;
    const size_t n = text.size();
    const char* s = text.data();
    std::string quotedField; // reused: a quoted field is copied only for its doubled quotes and line breaks
    int row = 1;
    int column = 1;
    qint64 line = 1;
    size_t i = 0;
    auto endRow = [&]() -> bool {
        if (row >= limits_.rows && i < n) {
            *error = csvTooManyRows(path, limits_.rows);
            cells_.clear();
            return false;
        }
        ++row;
        column = 1;
        return true;
    };
    // A line break at the very end adds no row.
    while (i < n) {
        std::string_view field;
        if (s[i] == '"') {
            const qint64 openedOn = line;
            quotedField.clear();
            ++i;
            for (;;) {
                const char* quote = static_cast<const char*>(memchr(s + i, '"', n - i));
                if (!quote) {
                    *error = csvOpenQuote(path, openedOn);
                    cells_.clear();
                    return false;
                }
                const size_t q = size_t(quote - s);
                // Line breaks inside a cell are LF, as a workbook keeps them.
                for (size_t k = i; k < q; ++k) {
                    if (s[k] == '\r') {
                        if (k + 1 < q && s[k + 1] == '\n')
                            continue;
                        quotedField += '\n';
                        ++line;
                    } else {
                        if (s[k] == '\n')
                            ++line;
                        quotedField += s[k];
                    }
                }
                i = q + 1;
                if (i < n && s[i] == '"') {
                    quotedField += '"';
                    ++i;
                    continue;
                }
                break;
            }
            // Text after the closing quote belongs to the field, as
            // spreadsheets read it.
            const size_t from = i;
            while (i < n && s[i] != delimiter && s[i] != '\n' && s[i] != '\r')
                ++i;
            quotedField.append(s + from, i - from);
            field = quotedField;
        } else {
            const size_t from = i;
            while (i < n && s[i] != delimiter && s[i] != '\n' && s[i] != '\r')
                ++i;
            field = std::string_view(s + from, i - from);
        }
        if (column <= maxColumn)
            cells_.add(row, column, field, field);
        if (i >= n)
            break;
        if (s[i] == delimiter) {
            ++i;
            ++column;
            if (i >= n && column <= maxColumn) // a delimiter at the very end: one more empty field
                break;
            continue;
        }
        // CR LF, LF or CR ends the row.
        if (s[i] == '\r' && i + 1 < n && s[i + 1] == '\n')
            ++i;
        ++i;
        ++line;
        if (!endRow())
            return false;
    }
    cells_.finish();
    return true;
}

QString CsvReader::problem(int row, int column) const
{
    const QString t = cells_.text(row, column);
    if (isScientificNotation(t))
        return csvScientific(t.trimmed());
    return {};
}

} // namespace bc
