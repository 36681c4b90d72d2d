// Formulas from other people's workbooks, straight to the evaluator. The
// first byte picks the form: formula text (as an .xlsx holds it), or the
// parsed tokens of an .xls FORMULA record in BIFF8 or BIFF5. Text input is
// cut into lines, one formula per cell of column 1 of a small book whose
// other cells hold values, so that formulas read each other (chains,
// cycles, ranges); every cell is then evaluated. A refusal must say why.
#include "BiffFormula.h"
#include "Formula.h"
#include "FormulaBook.h"

#include <QStringList>

namespace {

QString decodeLatin1(std::string_view bytes, const void*)
{
    return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace bc;
    if (size < 1)
        return 0;
    const uint8_t mode = data[0] % 3;
    const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);

    FormulaBook::Limits limits;
    limits.maxCellReads = 20000; // enough for every path, few enough for many runs a second
    FormulaBook book(QStringLiteral("fuzz.xlsx"), (data[0] & 4) ? DateSystem::Days1904 : DateSystem::Days1900,
                     limits);
    // Stored results trusted, placeholders or stale: the cells without a
    // value to trust become problems through every path.
    book.setStoredResults(FormulaBook::Stored((data[0] >> 3) % 3));
    // TODAY and NOW the same on every run, so a crash reproduces.
    static const bool clockSet = [] {
        formula::setFormulaClock([] { return QDateTime(QDate(2024, 3, 5), QTime(12, 0)); });
        return true;
    }();
    (void)clockSet;
    const int sheet = book.addSheet(QStringLiteral("S"));
    const int other = book.addSheet(QStringLiteral("O"));
    for (int r = 1; r <= 4; ++r) {
        book.putValue(sheet, r, 2, formula::Value::num(r * 1.5));
        book.putValue(sheet, r, 3, formula::Value::str(QStringLiteral("t%1").arg(r)));
        book.putValue(other, r, 1, formula::Value::num(-r));
    }
    int rows = 0;
    if (mode == 0) {
        const QStringList lines = QString::fromUtf8(rest.data(), qsizetype(rest.size())).split(u'\n');
        for (const QString& line : lines) {
            if (++rows > 16)
                break;
            formula::Program p;
            const formula::ParseResult r = formula::parseFormula(
                line, rows, 1, [&book](QStringView n) { return book.sheetIndex(n); }, &p);
            if (r == formula::ParseResult::TooLong)
                book.putRefused(sheet, rows, 1, r, std::nullopt);
            else
                book.putFormula(sheet, rows, 1, book.addProgram(std::move(p)),
                                (rows & 1) ? std::optional(formula::Value::num(rows)) : std::nullopt);
        }
    } else {
        static const std::vector<BiffFormulaContext::Extern> externs = {{0, 0}, {1, 1}, {-1, -1}, {0, 1}};
        BiffFormulaContext context;
        context.biff8 = mode == 1;
        context.externs = &externs;
        context.decode8bit = decodeLatin1;
        // As a cell's own formula at A1 and as a shared one moved to A2.
        book.putFormula(sheet, 1, 1, book.addProgram(biffFormulaProgram(rest, 1, 1, false, context)), std::nullopt);
        book.putFormula(sheet, 2, 1, book.addProgram(biffFormulaProgram(rest, 2, 1, true, context)),
                        formula::Value::str(QStringLiteral("stored")));
        int r = 0, c = 0;
        biffFormulaAnchor(rest, context.biff8, &r, &c);
        rows = 2;
    }
    for (int r = 1; r <= rows; ++r) {
        formula::Value v;
        QString problem;
        if (!book.result(sheet, r, 1, &v, &problem)) {
            if (book.error().isEmpty())
                __builtin_trap();
            break;
        }
        formula::valueText(v);
    }
    return 0;
}
