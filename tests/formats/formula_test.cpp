// The formula evaluator over a small book of cells: a table of formulas and
// the texts they give, how relative references move with a shared formula,
// and the refusals (cycles, deep chains, long formulas, functions it cannot
// evaluate without a stored result, too much work).

#include "Formula.h"
#include "FormulaBook.h"

#include <QFile>
#include <QMap>
#include <QStringList>
#include <gtest/gtest.h>

#include <cmath>

using namespace bc;
using formula::Value;

void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

struct Book {
    FormulaBook book;
    int data, other;

    explicit Book(const FormulaBook::Limits& limits = FormulaBook::Limits())
        : book(QStringLiteral("book.xlsx"), DateSystem::Days1900, limits)
    {
        data = book.addSheet(QStringLiteral("数据"));
        other = book.addSheet(QStringLiteral("Other Sheet"));
        book.putValue(data, 1, 1, Value::num(10));
        book.putValue(data, 2, 1, Value::str(QStringLiteral("abc")));
        book.putValue(data, 3, 1, Value::boolean_(true));
        book.putValue(data, 1, 2, Value::num(1.5));
        book.putValue(data, 2, 2, Value::num(2.5));
        book.putValue(data, 3, 2, Value::str(QStringLiteral("7")));
        book.putValue(data, 6, 1, Value::str(QStringLiteral("3")));
        book.putValue(other, 1, 1, Value::str(QStringLiteral("X")));
        book.putValue(other, 2, 1, Value::num(45356)); // 2024-03-05
    }
    // Parses `text` as written in (row, column) of the data sheet.
    formula::ParseResult put(int row, int column, const QString& text, std::optional<Value> stored = std::nullopt,
                             const formula::ParseLimits& limits = {})
    {
        formula::Program p;
        const formula::ParseResult r = formula::parseFormula(
            text, row, column, [this](QStringView n) { return book.sheetIndex(n); }, &p, limits);
        if (r == formula::ParseResult::TooLong)
            book.putRefused(data, row, column, r, stored);
        else
            book.putFormula(data, row, column, book.addProgram(std::move(p)), stored);
        return r;
    }
    QString eval(const QString& text, int row = 5, int column = 3)
    {
        put(row, column, text);
        Value v;
        if (!book.result(data, row, column, &v))
            return QStringLiteral("refused: ") + book.error();
        return formula::valueText(v);
    }
};

} // namespace

TEST(Formula, EvaluatesWhatLabelSheetsUse)
{
    const struct {
        const char* formula;
        const char* text;
    } cases[] = {
        {R"("SKU-"&TEXT(ROW(),"0000"))", "SKU-0005"},
        {"2+3*4", "14"}, {"-2^2", "4"}, {"2^3^2", "64"}, {"(1+2)*3", "9"}, {"50%", "0.5"}, {"-A1", "-10"},
        {R"("a"&1+1)", "a2"}, {R"("say ""hi""")", R"(say "hi")"}, {"1/3", "0.333333333333333"},
        {"0.1+0.2", "0.3"}, {"1E+20*10", "1E+21"},
        {"A1>9", "TRUE"}, {R"("abc"="ABC")", "TRUE"}, {R"("b">"A")", "TRUE"}, {"A1<>10", "FALSE"},
        {R"(1<"1")", "TRUE"}, {"A4=0", "TRUE"}, {R"(A4="")", "TRUE"},
        {"A1", "10"}, {"A4", "0"}, {"$A$1+A$1+$A1", "30"}, {"B3+1", "8"}, {"A2+1", "#VALUE!"},
        {"数据!A1*2", "20"}, {"'Other Sheet'!A1&\"-\"&ROW()", "X-5"}, {"Nowhere!A1", "#REF!"},
        {"SUM(A1:B3)", "14"}, {"SUM(B:B)", "4"}, {"SUM(A1,\"2\",TRUE)", "13"}, {"SUM(A1:A2,1/0)", "#DIV/0!"},
        {"ROW(B7)", "7"}, {"COLUMN()", "3"}, {"COLUMN(D1:F2)", "4"},
        {R"(CONCATENATE("A",1,TRUE))", "A1TRUE"}, {"CONCAT(A1:B2)", "101.5abc2.5"},
        {R"(_xlfn.CONCAT("x",A1))", "x10"},
        {R"(TEXT(A1,"000.0"))", "010.0"}, {R"(TEXT('Other Sheet'!A2,"yyyy年m月d日"))", "2024年3月5日"},
        {R"(TEXT(123,"[DBNum1][$-804]General"))", "一百二十三"}, {R"(TEXT("ab","@!"))", "ab!"},
        // Numbers stored or made as text are numbers to TEXT, as to the spreadsheet.
        {R"(TEXT("12","0.0"))", "12.0"}, {R"(TEXT(A1&"","000"))", "010"}, {R"(TEXT(B3,"000"))", "007"},
        {R"(LEFT("条码标签",2))", "条码"}, {R"(LEFT("abc"))", "a"}, {R"(RIGHT("abc",5))", "abc"},
        {R"(MID("ABC123",2,3))", "BC1"}, {R"(MID("abc",5,1))", ""}, {R"(MID("abc",0,1))", "#VALUE!"},
        {R"(LEN("条码"))", "2"}, {R"(UPPER("aB")&LOWER("Cd"))", "ABcd"}, {R"(TRIM("  a   b  "))", "a b"},
        {R"(SUBSTITUTE("a-b-c","-","/"))", "a/b/c"}, {R"(SUBSTITUTE("a-b-c","-","/",2))", "a-b/c"},
        {R"(REPT("ab",3))", "ababab"}, {R"(REPT("ab",20000))", "#VALUE!"},
        {R"(VALUE(" 12.5 ")*2)", "25"}, {R"(VALUE("x"))", "#VALUE!"},
        {R"(IF(A1>5,"big","small"))", "big"}, {"IF(FALSE,1)", "FALSE"}, {"IF(A2,1,2)", "#VALUE!"},
        {R"(IFERROR(1/0,"err"))", "err"}, {"IFERROR(A1,0)", "10"},
        {"AND(TRUE,1)", "TRUE"}, {"AND(A1:A3)", "TRUE"}, {"OR(FALSE,0)", "FALSE"}, {"NOT(A1)", "FALSE"},
        {"ROUND(2.675,2)", "2.68"}, {"ROUND(-2.5,0)", "-3"}, {"ROUND(1234,-2)", "1200"},
        {"INT(-2.5)", "-3"}, {"MOD(-7,3)", "2"}, {"MOD(7,-3)", "-2"}, {"MOD(1,0)", "#DIV/0!"}, {"ABS(-4)", "4"},
        {"NA()", "#N/A"}, {"1/0", "#DIV/0!"}, {"1/0+NA()", "#DIV/0!"}, {"#N/A&\"x\"", "#N/A"},
        {"FOO(1)", "#NAME?"}, {"_xludf.ROW()", "#NAME?"}, {"0^-1", "#DIV/0!"}, {"TRUE+TRUE", "2"},
        {"A6*2", "6"},
    };
    for (const auto& c : cases) {
        Book b;
        EXPECT_EQ(b.eval(QString::fromUtf8(c.formula)), QString::fromUtf8(c.text)) << c.formula;
    }
}

TEST(Formula, ASharedFormulaMovesItsRelativeReferencesWithTheCell)
{
    Book b;
    formula::Program p;
    ASSERT_EQ(formula::parseFormula(u"B1*2&\"-\"&$A$1&ROW()", 1, 3, [](QStringView) { return -1; }, &p),
              formula::ParseResult::Ok);
    const uint32_t shared = b.book.addProgram(std::move(p));
    for (int row = 1; row <= 3; ++row)
        b.book.putFormula(b.data, row, 3, shared, std::nullopt);
    QStringList texts;
    for (int row = 1; row <= 3; ++row) {
        Value v;
        ASSERT_TRUE(b.book.result(b.data, row, 3, &v));
        texts << formula::valueText(v);
    }
    EXPECT_EQ(texts, QStringList({"3-101", "5-102", "14-103"}));
}

TEST(Formula, FormulasThatCannotBeEvaluatedAreRefusedWithTheirCell)
{
    {   // A cycle through two cells.
        Book b;
        b.put(2, 4, QStringLiteral("E2+1"));
        b.put(2, 5, QStringLiteral("D2&\"x\""));
        const QString r = b.eval(QStringLiteral("D2"), 9, 1);
        EXPECT_TRUE(r.contains(QStringLiteral("循环"))) << r.toStdString();
        EXPECT_TRUE(r.contains(QStringLiteral("数据"))) << r.toStdString();
    }
    {   // A formula reading itself.
        Book b;
        EXPECT_TRUE(b.eval(QStringLiteral("C5+1")).contains(QStringLiteral("C5")));
    }
    {   // A chain deeper than the limit; the same chain read from its end
        // upwards stays within it, one formula at a time.
        FormulaBook::Limits limits;
        limits.maxDepth = 10;
        Book b(limits);
        for (int row = 1; row <= 30; ++row)
            b.put(row, 8, row == 30 ? QStringLiteral("1") : QStringLiteral("H%1+1").arg(row + 1));
        const QString r = b.eval(QStringLiteral("H1"), 1, 9);
        EXPECT_TRUE(r.contains(QStringLiteral("10 层"))) << r.toStdString();
        Book up(limits);
        for (int row = 1; row <= 30; ++row)
            up.put(row, 8, row == 1 ? QStringLiteral("1") : QStringLiteral("H%1+1").arg(row - 1));
        for (int row = 1; row <= 30; ++row) {
            Value v;
            ASSERT_TRUE(up.book.result(up.data, row, 8, &v)) << up.book.error().toStdString();
            EXPECT_EQ(v.number, row);
        }
    }
    {   // Longer than the limit, or nested deeper: refused, never parsed.
        Book b;
        formula::ParseLimits limits;
        limits.maxLength = 100;
        EXPECT_EQ(b.put(5, 3, QStringLiteral("1+").repeated(60) + QStringLiteral("1"), std::nullopt, limits),
                  formula::ParseResult::TooLong);
        Value v;
        EXPECT_FALSE(b.book.result(b.data, 5, 3, &v));
        EXPECT_TRUE(b.book.error().contains(QStringLiteral("C5")));
        Book deep;
        EXPECT_EQ(deep.put(5, 3, QStringLiteral("(").repeated(5000) + QStringLiteral("1") + QStringLiteral(")").repeated(5000)),
                  formula::ParseResult::TooLong);
    }
    {   // INDIRECT keeps its stored result. Without one, its cell and a
        // formula reading it have a problem naming the cell and the
        // function; the book goes on.
        Book b;
        b.put(2, 3, QStringLiteral("INDIRECT(\"A1\")"), Value::num(45356));
        b.put(3, 3, QStringLiteral("INDIRECT(\"A1\")+1"));
        b.put(4, 3, QStringLiteral("C3*2"));
        Value v;
        QString problem;
        ASSERT_TRUE(b.book.result(b.data, 2, 3, &v, &problem));
        EXPECT_EQ(v.number, 45356);
        EXPECT_TRUE(problem.isEmpty());
        for (int row : {4, 3}) {
            ASSERT_TRUE(b.book.result(b.data, row, 3, &v, &problem)) << b.book.error().toStdString();
            EXPECT_TRUE(problem.contains(QStringLiteral("INDIRECT"))) << problem.toStdString();
            EXPECT_TRUE(problem.contains(QStringLiteral("C3 "))) << problem.toStdString();
            EXPECT_TRUE(problem.contains(QStringLiteral("保存"))) << problem.toStdString();
        }
        EXPECT_EQ(b.eval(QStringLiteral("A1*2")), QStringLiteral("20"));
    }
    {   // A file that asks to be recalculated: its stale results are never
        // shown; one whose writers may store 0 for every formula loses its 0s.
        Book stale;
        stale.book.setStoredResults(FormulaBook::Stored::Stale);
        stale.put(2, 3, QStringLiteral("INDIRECT(\"A1\")"), Value::num(7));
        Value v;
        QString problem;
        ASSERT_TRUE(stale.book.result(stale.data, 2, 3, &v, &problem));
        EXPECT_TRUE(problem.contains(QStringLiteral("过期"))) << problem.toStdString();
        Book zeros;
        zeros.book.setStoredResults(FormulaBook::Stored::Placeholders);
        zeros.put(2, 3, QStringLiteral("INDIRECT(\"A1\")"), Value::num(0));
        zeros.put(3, 3, QStringLiteral("INDIRECT(\"A1\")"), Value::num(7));
        ASSERT_TRUE(zeros.book.result(zeros.data, 2, 3, &v, &problem));
        EXPECT_TRUE(problem.contains(QStringLiteral("C2"))) << problem.toStdString();
        ASSERT_TRUE(zeros.book.result(zeros.data, 3, 3, &v, &problem));
        EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
        EXPECT_EQ(v.number, 7);
    }
    {   // A whole sheet summed by every cell: bounded work.
        FormulaBook::Limits limits;
        limits.maxCellReads = 100000;
        Book b(limits);
        const QString r = b.eval(QStringLiteral("SUM(D:Z)"));
        EXPECT_TRUE(r.contains(QStringLiteral("计算量"))) << r.toStdString();
    }
}

namespace {

// The fixture's results where Excel's documented result differs from the
// one LibreOffice computed: LibreOffice's "invalid argument" (Err:502,
// stored as #VALUE!) where Excel names #NUM! or #REF!, and the places where
// LibreOffice departs from Excel on purpose.
const struct {
    const char* formula;
    const char* excel;
} kExcelDiffers[] = {
    {"DATE(24,3,5)", "8831"},             // years 0-1899 count from 1900, not a two-digit-year window
    {"DATE(10000,1,1)", "#NUM!"},         // past 9999-12-31
    {"DATE(-1,1,1)", "#NUM!"},
    {"TIME(0,-30,0)", "#NUM!"},           // a negative time
    {"TIME(-1,0,0)", "#NUM!"},
    {"DATEVALUE(\"2024/3/5\")", "45356"}, // a date as Chinese Excel reads it
    {"MONTH(-1)", "#NUM!"},               // serials below 0
    {"HOUR(-0.5)", "#NUM!"},
    {"WEEKDAY(-1)", "#NUM!"},
    {"WEEKDAY(45356,4)", "#NUM!"},        // no such return type
    {"EOMONTH(-1,0)", "#NUM!"},
    {"VLOOKUP(40,G1:I4,4,FALSE)", "#REF!"}, // a column beyond the table
    {"HLOOKUP(10,G1:I4,5,FALSE)", "#REF!"},
    {"MATCH(25,G1:I4,0)", "#N/A"},        // a table of rows and columns
    {"INDEX(G1:I4,5,1)", "#REF!"},        // beyond the table
    {"INDEX(G1:I4,1,4)", "#REF!"},
    {"OFFSET(G1,-1,0)", "#REF!"},         // above the sheet
    {"OFFSET(G1,0,0,0,1)", "#REF!"},      // no height
    {"MIN(\"3\",20)", "3"},               // numbers typed as text are counted
    {"AVERAGE(G1:G4,\"5\")", "21"},
    {"VALUE(TRUE)", "#VALUE!"},           // VALUE takes text and numbers only
    {"FIND(\"\",\"abc\")", "1"},          // empty text is found at the start
    {"CEILING(2.5,-2)", "#NUM!"},         // signs that differ
    {"FLOOR(2.5,-2)", "#NUM!"},
    {"FLOOR(5,0)", "#DIV/0!"},
    // LibreOffice holds TRUE as the number 1; Excel keeps it a logical value.
    {"COUNT(A1:B3)", "3"},
    {"AVERAGE(A2:A3)", "#DIV/0!"},
    {"CONCAT(\"a\",G1:G2,TRUE)", "a1020TRUE"},
};

QString cellText(const QString& kind, const QString& text)
{
    return kind == QLatin1String("n") ? formula::valueText(Value::num(text.toDouble())) : text;
}

} // namespace

// Each function with its error cases, against the results LibreOffice
// computed for the same formulas (fixtures/formulas, with the script that
// made them), Excel's result where the two differ.
TEST(Formula, FunctionsGiveWhatTheSpreadsheetComputes)
{
    QFile file(QStringLiteral(WORKBOOK_FIXTURE_DIR "/formulas/formula_results.tsv"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    QMap<QString, QString> excel;
    for (const auto& d : kExcelDiffers)
        excel.insert(QString::fromUtf8(d.formula), QString::fromUtf8(d.excel));
    Book b;
    int row = 20, cases = 0, overridden = 0;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList f = line.split(QLatin1Char('\t'));
        ASSERT_EQ(f.size(), 3) << line.toStdString();
        if (line.startsWith(QLatin1Char('@'))) {
            const QString ref = f[0].mid(1);
            const int column = ref[0].unicode() - u'A' + 1;
            const int r = ref.mid(1).toInt();
            const Value v = f[1] == QLatin1String("n") ? Value::num(f[2].toDouble())
                            : f[1] == QLatin1String("b") ? Value::boolean_(f[2] == QLatin1String("TRUE"))
                                                         : Value::str(f[2]);
            b.book.putValue(b.data, r, column, v);
            continue;
        }
        QString expected = cellText(f[1], f[2]);
        if (excel.contains(f[0])) {
            expected = excel.take(f[0]);
            ++overridden;
        }
        const QString got = b.eval(f[0], row++, 5);
        bool same = got == expected;
        if (!same && f[1] == QLatin1String("n") && !excel.contains(f[0])) {
            bool ok = false;
            const double d = got.toDouble(&ok);
            same = ok && std::fabs(d - expected.toDouble()) <= 1e-12 * std::max(1.0, std::fabs(d));
        }
        EXPECT_TRUE(same) << f[0].toStdString() << " gave " << got.toStdString() << ", expected "
                          << expected.toStdString();
        ++cases;
    }
    EXPECT_GT(cases, 250);
    EXPECT_TRUE(excel.isEmpty()) << "differences for formulas the fixture no longer has: "
                                 << excel.keys().join(u' ').toStdString();
}

// TODAY and NOW read the program's one clock, which a test sets.
TEST(Formula, TodayAndNowReadTheClock)
{
    formula::setFormulaClock([] { return QDateTime(QDate(2024, 3, 5), QTime(18, 0)); });
    Book b;
    EXPECT_EQ(b.eval(QStringLiteral("TODAY()")), QStringLiteral("45356"));
    EXPECT_EQ(b.eval(QStringLiteral("NOW()"), 6, 3), QStringLiteral("45356.75"));
    EXPECT_EQ(b.eval(QStringLiteral("TEXT(TODAY()+1,\"yyyy-mm-dd\")"), 7, 3), QStringLiteral("2024-03-06"));
    EXPECT_EQ(b.eval(QStringLiteral("TODAY(1)"), 8, 3), QStringLiteral("#VALUE!"));
    formula::setFormulaClock({});
    Book now;
    EXPECT_EQ(now.eval(QStringLiteral("YEAR(TODAY())")), QString::number(QDate::currentDate().year()));
}

// Serials of the 1900 system around the leap day that never was, as Excel
// counts them (LibreOffice counts these days differently).
TEST(Formula, The1900LeapDayIsCountedAsExcelCountsIt)
{
    const struct {
        const char* formula;
        const char* text;
    } cases[] = {
        {"DATE(1900,1,1)", "1"}, {"DATE(1900,2,28)", "59"}, {"DATE(1900,2,29)", "60"}, {"DATE(1900,3,1)", "61"},
        {"DATE(1900,1,0)", "0"}, {"DAY(60)&\"/\"&MONTH(60)", "29/2"}, {"DAY(0)", "0"}, {"YEAR(0)", "1900"},
        {"WEEKDAY(1)", "1"}, {"WEEKDAY(61)", "5"}, {"DATEVALUE(\"1900-02-29\")", "60"},
        {"TEXT(60,\"yyyy-m-d\")", "1900-2-29"}, {"DATE(1900,1,-1)", "#NUM!"},
    };
    for (const auto& c : cases) {
        Book b;
        EXPECT_EQ(b.eval(QString::fromUtf8(c.formula)), QString::fromUtf8(c.text)) << c.formula;
    }
}

// A defined name is read as the text it stands for: a constant, a cell or a
// range of any sheet. A name that stands for itself is refused; an unknown
// one cannot be evaluated.
TEST(Formula, DefinedNamesStandForTheirText)
{
    const formula::DefinedNames names = {
        {QStringLiteral("RATE"), QStringLiteral("0.5")},
        {QStringLiteral("CODES"), QStringLiteral("数据!$A$1:$B$3")},
        {QStringLiteral("标题"), QStringLiteral("'Other Sheet'!$A$1")},
        {QStringLiteral("TWICE"), QStringLiteral("RATE*2")},
        {QStringLiteral("LOOP"), QStringLiteral("LOOP+1")},
    };
    const struct {
        const char* formula;
        const char* text;
    } cases[] = {
        {"A1*rate", "5"}, {"SUM(CODES)", "14"}, {"标题&\"-\"&ROW()", "X-5"}, {"TWICE+1", "2"},
        {"INDEX(CODES,2,2)", "2.5"}, {"COUNTIF(CODES,\">2\")", "2"},
    };
    for (const auto& c : cases) {
        Book b;
        formula::Program p;
        ASSERT_EQ(formula::parseFormula(QString::fromUtf8(c.formula), 5, 3,
                                        [&b](QStringView n) { return b.book.sheetIndex(n); }, &names, &p),
                  formula::ParseResult::Ok)
            << c.formula;
        b.book.putFormula(b.data, 5, 3, b.book.addProgram(std::move(p)), std::nullopt);
        Value v;
        ASSERT_TRUE(b.book.result(b.data, 5, 3, &v)) << c.formula;
        EXPECT_EQ(formula::valueText(v), QString::fromUtf8(c.text)) << c.formula;
    }
    formula::Program loop;
    EXPECT_EQ(formula::parseFormula(u"LOOP", 1, 1, [](QStringView) { return 0; }, &names, &loop),
              formula::ParseResult::TooLong);
    formula::Program unknown;
    formula::parseFormula(u"PRICE*2", 1, 1, [](QStringView) { return 0; }, &names, &unknown);
    EXPECT_FALSE(unknown.supported);
    EXPECT_EQ(unknown.unsupported, QStringLiteral("PRICE"));
}

// A 3-D reference (Jan:Mar!B2) is read by SUM and its kin sheet after
// sheet; other functions and a single value take it as #VALUE!.
TEST(Formula, ThreeDReferencesReadEverySheetBetween)
{
    FormulaBook book(QStringLiteral("book.xlsx"), DateSystem::Days1900);
    const int jan = book.addSheet(QStringLiteral("Jan"));
    book.addSheet(QStringLiteral("Feb 二月"));
    book.addSheet(QStringLiteral("Mar"));
    for (int s = 0; s < 3; ++s) {
        book.putValue(s, 2, 2, Value::num(s + 1));
        book.putValue(s, 3, 2, Value::num(10 * (s + 1)));
    }
    const struct {
        const char* formula;
        const char* text;
    } cases[] = {
        {"SUM(Jan:Mar!B2)", "6"}, {"SUM('Jan:Mar'!B2:B3)", "66"}, {"SUM(Mar:Jan!B2)", "6"},
        {"COUNT(Jan:Mar!B2:B3)", "6"}, {"MAX(Jan:Mar!B3)", "30"}, {"AVERAGE('Feb 二月:Mar'!B2)", "2.5"},
        {"Jan:Mar!B2", "#VALUE!"}, {"VLOOKUP(1,Jan:Mar!B2:B3,1,FALSE)", "#VALUE!"}, {"SUM(Jan:Nowhere!B2)", "#REF!"},
        {"SUM(B2:B3)", "11"},
    };
    for (const auto& c : cases) {
        formula::Program p;
        ASSERT_EQ(formula::parseFormula(QString::fromUtf8(c.formula), 9, 9,
                                        [&book](QStringView n) { return book.sheetIndex(n); }, &p),
                  formula::ParseResult::Ok)
            << c.formula;
        const uint32_t program = book.addProgram(std::move(p));
        EXPECT_EQ(formula::valueText(formula::evaluate(book.program(program), jan, 9, 9, book)),
                  QString::fromUtf8(c.text))
            << c.formula;
    }
}
