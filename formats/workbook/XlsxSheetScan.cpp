#include "XlsxSheetScan.h"

#include "ReaderMessages.h"

#include <charconv>

namespace bc {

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

std::string_view xmlTrimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

namespace {

constexpr int kMaxRow = 1048576;
constexpr int kMaxColumn = 16384; // XFD

// "AB12" → column 28, row 12. Strict: letters then a row number without a
// leading zero, inside the sheet's bounds.
bool parseCellReference(std::string_view ref, int* row, int* column)
{
    size_t i = 0;
    int col = 0;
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

bool scanXlsxSheet(XmlScanner& scanner, int maxColumn, const QString& path, const QString& part,
                   const std::function<bool(const XlsxCell&)>& onCell, QString* error)
{
    auto fail = [&](const QString& message) {
        *error = message;
        return false;
    };
    enum class Collect { None, Value, InlineText, Formula };
    Collect collect = Collect::None;
    bool inSheetData = false, inRow = false, inCell = false;
    int inInline = 0, phonetic = 0;
    int rowNumber = 0, column = 0;
    std::string formulaType; // owned here: the view in the cell points into it
    XlsxCell cell;

    auto cellRef = [&] { return xlsxColumnLetters(cell.column) + QString::number(cell.row); };

    for (;;) {
        const XmlScanner::Token tok = scanner.next();
        if (tok == XmlScanner::Token::End)
            return true;
        if (tok == XmlScanner::Token::Error)
            return fail(reader_text::xlsxPartMalformed(path, part, qint64(scanner.errorOffset()),
                                                       QString::fromStdString(scanner.error())));
        const std::string_view name = scanner.name();
        if (tok == XmlScanner::Token::StartElement) {
            if (!inSheetData) {
                inSheetData = name == "sheetData";
            } else if (!inRow) {
                if (name != "row")
                    continue;
                inRow = true;
                const std::string_view r = scanner.attribute("r");
                if (r.data()) {
                    const auto n = wholeNumber(r);
                    if (!n || *n < 1 || *n > kMaxRow)
                        return fail(reader_text::xlsxBadRowNumber(path, utf8Text(r)));
                    rowNumber = int(*n);
                } else {
                    // Rows without a number follow the one before.
                    if (rowNumber >= kMaxRow)
                        return fail(reader_text::xlsxBadRowNumber(path, QString::number(rowNumber + 1)));
                    ++rowNumber;
                }
                column = 0;
            } else if (!inCell) {
                if (name != "c")
                    continue;
                inCell = true;
                const std::string_view r = scanner.attribute("r");
                if (r.data()) {
                    if (!parseCellReference(r, &cell.row, &column))
                        return fail(reader_text::xlsxBadCellReference(path, utf8Text(r)));
                } else {
                    // Cells without a reference follow the one before in their row.
                    if (column >= kMaxColumn)
                        return fail(reader_text::xlsxBadCellReference(
                            path, xlsxColumnLetters(kMaxColumn + 1) + QString::number(rowNumber)));
                    cell.row = rowNumber;
                    ++column;
                }
                cell.column = column;
                cell.kept = column <= maxColumn;
                cell.type = cellType(scanner.attribute("t"));
                const std::string_view s = scanner.attribute("s");
                cell.style = s.data() ? wholeNumber(s).value_or(-1) : 0;
                cell.text.clear();
                cell.formula.clear();
                cell.hasValue = cell.hasInline = cell.hasFormula = cell.sharedMaster = false;
                cell.sharedIndex.reset();
                formulaType.clear();
                cell.formulaType = formulaType;
                inInline = phonetic = 0;
                collect = Collect::None;
            } else if (name == "f" && inInline == 0) {
                formulaType = std::string(scanner.attribute("t"));
                cell.formulaType = formulaType;
                const std::string_view si = scanner.attribute("si");
                if (si.data())
                    cell.sharedIndex = wholeNumber(si);
                cell.sharedMaster = formulaType == "shared" && scanner.attribute("ref").data() != nullptr;
                // Outside the kept columns only a shared formula's master matters.
                if (cell.kept || cell.sharedMaster) {
                    cell.hasFormula = true;
                    collect = Collect::Formula;
                }
            } else if (cell.kept) {
                if (name == "v" && inInline == 0) {
                    collect = Collect::Value;
                    cell.hasValue = true;
                    cell.text.clear();
                } else if (name == "is") {
                    ++inInline;
                    cell.hasInline = true;
                    cell.text.clear();
                } else if (name == "rPh") {
                    ++phonetic;
                } else if (name == "t" && inInline > 0 && phonetic == 0) {
                    collect = Collect::InlineText;
                }
            }
        } else if (tok == XmlScanner::Token::EndElement) {
            if (inCell) {
                if (name == "c") {
                    inCell = false;
                    if (cell.kept || cell.sharedMaster) {
                        if (cell.hasInline)
                            resolveOoxmlEscapes(&cell.text);
                        if (!onCell(cell))
                            return false;
                    }
                } else if (name == "v" || name == "t" || name == "f") {
                    collect = Collect::None;
                } else if (name == "is") {
                    --inInline;
                } else if (name == "rPh") {
                    --phonetic;
                }
            } else if (inRow && name == "row") {
                inRow = false;
            } else if (inSheetData && name == "sheetData") {
                // The rest of the sheet (merged cells, page setup) is not needed.
                return true;
            }
        } else if (tok == XmlScanner::Token::Text && collect != Collect::None) {
            std::string* into = collect == Collect::Formula ? &cell.formula : &cell.text;
            if (scanner.cdata())
                into->append(scanner.text());
            else if (!appendXmlText(scanner.text(), into))
                return fail(reader_text::xlsxBadCellValue(path, cellRef(), utf8Text(scanner.text())));
        }
    }
}

} // namespace bc
