/*
 * Streams one worksheet part through an XmlScanner and hands each cell of sheetData to a callback.
 * scanXlsxSheet builds a fresh SheetScan, whose run loop sends each token to a start, end or text
 * handler. These handlers share flags for where the scan stands: inside sheetData, a row, a cell,
 * an inline string or a phonetic run. They also share one XlsxCell, which is reset at each <c> and
 * filled in as that cell's children stream past. Rows and cells without an r attribute take the
 * number after the one before.
 */
#include "XlsxSheetScan.h"

#include "ReaderMessages.h"

#include <charconv>

namespace bc {

// from_chars takes a leading minus but no plus or blanks. So "-3" gives -3, while " 12", "12a" and
// any value too large for long long give nullopt.
std::optional<long long> wholeNumber(std::string_view s)
{
    long long v = 0;
    const auto res = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || res.ec != std::errc() || res.ptr != s.data() + s.size())
        return std::nullopt;
    return v;
}

QString utf8Text(std::string_view s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// An all-blank string comes back empty.
std::string_view xmlTrimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

namespace {

// A row or column past these bounds makes the sheet malformed; it is never clamped.
constexpr int kMaxRow = 1048576;
constexpr int kMaxColumn = 16384; // XFD

// "AB12" → column 28, row 12. Strict: letters then a row number without a
// leading zero, inside the sheet's bounds.
bool parseCellReference(std::string_view ref, int* row, int* column)
{
    size_t i = 0;
    int col = 0;
    // Up to four characters are read as letters, so a fourth letter is seen and refused below.
    // Each letter is folded to upper case and added in base 26 with A as 1: "XFD" gives 24*676 +
    // 6*26 + 4 = 16384.
    while (i < ref.size() && i < 4) {
        char c = ref[i];
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
        if (c < 'A' || c > 'Z')
            break;
        col = col * 26 + (c - 'A' + 1);
        ++i;
    }
    if (i == 0 || i > 3 || col > kMaxColumn)
        return false;
    const std::string_view digits = ref.substr(i);
    // Seven digits are enough for 1048576. "A01" is refused for its leading zero, and "A1B" for
    // the letter inside the row number.
    if (digits.empty() || digits.size() > 7 || digits[0] == '0')
        return false;
    int r = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return false;
        r = r * 10 + (c - '0');
    }
    if (r > kMaxRow)
        return false;
    *row = r;
    *column = col;
    return true;
}

// An absent or unknown t falls through to Number, since a null view equals none of the names.
XlsxCellType cellType(std::string_view t)
{
    if (t == "s")
        return XlsxCellType::Shared;
    if (t == "inlineStr")
        return XlsxCellType::Inline;
    if (t == "str")
        return XlsxCellType::FormulaText;
    if (t == "b")
        return XlsxCellType::Boolean;
    if (t == "e")
        return XlsxCellType::Error;
    if (t == "d")
        return XlsxCellType::Date;
    return XlsxCellType::Number;
}

} // namespace

// Base 26 without a zero digit: each round takes (column-1)%26 as the next letter from the right.
// For 703 this gives A three times, so "AAA". A column of zero or less gives an empty string.
QString xlsxColumnLetters(int column)
{
    QString s;
    while (column > 0) {
        const int rem = (column - 1) % 26;
        s.prepend(QChar('A' + rem));
        column = (column - 1) / 26;
    }
    return s;
}

namespace {

// One pass over a sheet's XML: the rows and cells of sheetData, each cell
// handed on when it ends. Every step returns false with `error` set when the
// sheet is malformed, or when the receiver of the cells asks to stop.
class SheetScan {
public:
    SheetScan(XmlScanner& scanner, int maxColumn, const QString& path,
              const std::function<bool(const XlsxCell&)>& onCell, QString* error)
        : scanner_(scanner), maxColumn_(maxColumn), path_(path), onCell_(onCell), error_(error)
    {
    }

    // Stops at the scanner's end, at an error, at a false from a handler, or when sheetData
    // closes. `part` is used only in the scanner's error message.
    bool run(const QString& part)
    {
        for (;;) {
            const XmlScanner::Token tok = scanner_.next();
            if (tok == XmlScanner::Token::End)
                return true;
            if (tok == XmlScanner::Token::Error)
                return fail(reader_text::xlsxPartMalformed(path_, part, qint64(scanner_.errorOffset()),
                                                           QString::fromStdString(scanner_.error())));
            const std::string_view name = scanner_.name();
            bool ok = true;
            if (tok == XmlScanner::Token::StartElement) {
                ok = startElement(name);
            } else if (tok == XmlScanner::Token::EndElement) {
                // The rest of the sheet (merged cells, page setup) is not needed.
                if (!inCell_ && inSheetData_ && name == "sheetData")
                    return true;
                ok = endElement(name);
            } else if (tok == XmlScanner::Token::Text && collect_ != Collect::None) {
                ok = text();
            }
            if (!ok)
                return false;
        }
    }

private:
    enum class Collect { None, Value, InlineText, Formula };

    bool fail(const QString& message)
    {
        *error_ = message;
        return false;
    }

    // Before sheetData, every start tag is skipped until sheetData itself. Inside it, only <row>
    // matters outside a row, and only <c> outside a cell. <f> is read even in cells outside the
    // kept columns, so a shared formula's master there is still found.
    bool startElement(std::string_view name)
    {
        if (!inSheetData_) {
            inSheetData_ = name == "sheetData";
            return true;
        }
        if (!inRow_)
            return name == "row" ? startRow() : true;
        if (!inCell_)
            return name == "c" ? startCell() : true;
        if (name == "f" && inInline_ == 0)
            startFormula();
        else if (cell_.kept)
            startInCell(name);
        return true;
    }

    // A row's r must be 1 to 1048576. Without r the row is the previous one plus one, so the first
    // unnumbered row is 1 and one after row 5 is 6.
    bool startRow()
    {
        inRow_ = true;
        const std::string_view r = scanner_.attribute("r");
        if (r.data()) {
            const auto n = wholeNumber(r);
            if (!n || *n < 1 || *n > kMaxRow)
                return fail(reader_text::xlsxBadRowNumber(path_, utf8Text(r)));
            rowNumber_ = int(*n);
        } else {
            // Rows without a number follow the one before.
            if (rowNumber_ >= kMaxRow)
                return fail(reader_text::xlsxBadRowNumber(path_, QString::number(rowNumber_ + 1)));
            ++rowNumber_;
        }
        // This reset makes an unreferenced first cell land in column 1.
        column_ = 0;
        return true;
    }

    bool startCell()
    {
        inCell_ = true;
        const std::string_view r = scanner_.attribute("r");
        if (r.data()) {
            if (!parseCellReference(r, &cell_.row, &column_))
                return fail(reader_text::xlsxBadCellReference(path_, utf8Text(r)));
        } else {
            // Cells without a reference follow the one before in their row.
            if (column_ >= kMaxColumn)
                return fail(reader_text::xlsxBadCellReference(
                    path_, xlsxColumnLetters(kMaxColumn + 1) + QString::number(rowNumber_)));
            cell_.row = rowNumber_;
            ++column_;
        }
        cell_.column = column_;
        // With maxColumn_ 10, a cell in column K (11) is scanned but not kept.
        cell_.kept = column_ <= maxColumn_;
        cell_.type = cellType(scanner_.attribute("t"));
        const std::string_view s = scanner_.attribute("s");
        // Without s the style is 0; an s that is not a whole number gives -1.
        cell_.style = s.data() ? wholeNumber(s).value_or(-1) : 0;
        cell_.text.clear();
        cell_.formula.clear();
        cell_.hasValue = cell_.hasInline = cell_.hasFormula = cell_.sharedMaster = false;
        cell_.sharedIndex.reset();
        formulaType_.clear();
        // The cell's formulaType views formulaType_, so it is pointed again at the emptied string
        // for each new cell.
        cell_.formulaType = formulaType_;
        inInline_ = phonetic_ = 0;
        collect_ = Collect::None;
        return true;
    }

    void startFormula()
    {
        formulaType_ = std::string(scanner_.attribute("t"));
        // Assigning formulaType_ can move its characters, so the view is taken again.
        cell_.formulaType = formulaType_;
        const std::string_view si = scanner_.attribute("si");
        if (si.data())
            cell_.sharedIndex = wholeNumber(si);
        cell_.sharedMaster = formulaType_ == "shared" && scanner_.attribute("ref").data() != nullptr;
        // Outside the kept columns only a shared formula's master matters.
        if (cell_.kept || cell_.sharedMaster) {
            cell_.hasFormula = true;
            collect_ = Collect::Formula;
        }
    }

    // Only kept cells come here. A <t> is collected only inside <is> and outside any <rPh>, so
    // phonetic runs are left out of the text. A <v> inside <is> is not taken as the value.
    void startInCell(std::string_view name)
    {
        if (name == "v" && inInline_ == 0) {
            collect_ = Collect::Value;
            cell_.hasValue = true;
            cell_.text.clear();
        } else if (name == "is") {
            ++inInline_;
            cell_.hasInline = true;
            cell_.text.clear();
        } else if (name == "rPh") {
            ++phonetic_;
        } else if (name == "t" && inInline_ > 0 && phonetic_ == 0) {
            collect_ = Collect::InlineText;
        }
    }

    // Closing <c> passes the cell on if it is kept or a shared master. onCell_'s result becomes
    // the scan's, so false ends the run with onCell_'s message. Inline text also has its _xHHHH_
    // escapes resolved.
    bool endElement(std::string_view name)
    {
        if (!inCell_) {
            if (inRow_ && name == "row")
                inRow_ = false;
            return true;
        }
        if (name == "c") {
            inCell_ = false;
            if (cell_.kept || cell_.sharedMaster) {
                if (cell_.hasInline)
                    resolveOoxmlEscapes(&cell_.text);
                return onCell_(cell_);
            }
        } else if (name == "v" || name == "t" || name == "f") {
            collect_ = Collect::None;
        } else if (name == "is") {
            --inInline_;
        } else if (name == "rPh") {
            --phonetic_;
        }
        return true;
    }

    bool text()
    {
        // Several text tokens of one element, such as text around a CDATA section, are appended in
        // turn.
        std::string* into = collect_ == Collect::Formula ? &cell_.formula : &cell_.text;
        if (scanner_.cdata())
            into->append(scanner_.text());
        else if (!appendXmlText(scanner_.text(), into))
            return fail(reader_text::xlsxBadCellValue(
                path_, xlsxColumnLetters(cell_.column) + QString::number(cell_.row), utf8Text(scanner_.text())));
        return true;
    }

    XmlScanner& scanner_;
    const int maxColumn_;
    const QString& path_;
    const std::function<bool(const XlsxCell&)>& onCell_;
    QString* error_;

    Collect collect_ = Collect::None;
    bool inSheetData_ = false, inRow_ = false, inCell_ = false;
    int inInline_ = 0, phonetic_ = 0;
    int rowNumber_ = 0, column_ = 0;
    std::string formulaType_; // owned here: the view in the cell points into it
    XlsxCell cell_;
};

} // namespace

bool scanXlsxSheet(XmlScanner& scanner, int maxColumn, const QString& path, const QString& part,
                   const std::function<bool(const XlsxCell&)>& onCell, QString* error)
{
    return SheetScan(scanner, maxColumn, path, onCell, error).run(part);
}

} // namespace bc
