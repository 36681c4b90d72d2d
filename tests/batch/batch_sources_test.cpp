// The three batch sources: the sequence's counting rules, the workbook's
// row, name and copies rules over a reader of fixed cells, and the text
// source over real files.

#include "BatchSource.h"
#include "FileBytes.h"
#include "SequenceSource.h"
#include "TextLinesSource.h"
#include "WorkbookSource.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>

using namespace bc;

namespace {

// Runs a sequence source to the end and collects its data. A refused start returns an empty list
// and puts the start's message in error. A failing record returns the codes gathered so far with
// that record's error. Every record is checked for its data as its name, no title and one copy.
QStringList sequenceCodes(const QString& start, const QString& qty, QString* error = nullptr)
{
    SequenceSource source(start, qty);
    const SourceStart s = source.start();
    if (s.outcome != SourceStart::Outcome::Ready) {
        if (error)
            *error = s.message;
        return {};
    }
    QStringList codes;
    for (int j = 0; j < s.count; ++j) {
        BatchRecord r;
        QString e;
        if (!source.record(j, &r, &e)) {
            if (error)
                *error = e;
            return codes;
        }
        EXPECT_EQ(r.name, r.data);
        EXPECT_FALSE(r.title.has_value());
        EXPECT_EQ(r.copies, 1);
        codes << r.data;
    }
    return codes;
}

} // namespace

// Only the counted tail is incremented. For "12345678901" the tail is 5678901, which becomes
// 5678902 after the prefix 1234. For "X99", 99+1 gives 100, one character wider than the start.
// For "007", 8 is padded back to the width of 3, giving "008".
TEST(Sequence, CountsTheTrailingDigitsOnly)
{
    const struct {
        const char* start;
        const char* qty;
        QStringList codes;
    } cases[] = {
        {"ABC0000000000001", "3", {"ABC0000000000001", "ABC0000000000002", "ABC0000000000003"}},
        {"X99", "2", {"X99", "X100"}},                  // the count grows the code, no carry
        {"12345678901", "2", {"12345678901", "12345678902"}},   // 7-digit tail, prefix 1234
        {"A9999999", "2", {"A9999999", "A10000000"}},
        {"007", "3", {"007", "008", "009"}},            // leading zeros kept by padding
        {"AB 12", "2", {"AB012", "AB013"}},            // a blank before the digits pads as a zero
        {"5", "0", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sequenceCodes(QString::fromUtf8(c.start), QString::fromUtf8(c.qty)), c.codes) << c.start;
}

// Starts with no trailing digits, an empty start, and digits split by a blank all still start
// Ready with a count of 2. The failure appears only when record 0 is built, with the same message
// a bad quantity gives.
TEST(Sequence, AStartWithoutACountingTailFailsAtTheFirstRecord)
{
    for (const char* start : {"ABC", "", "1 2"}) {
        SequenceSource source(QString::fromUtf8(start), QStringLiteral("2"));
        ASSERT_EQ(source.start().outcome, SourceStart::Outcome::Ready) << start;
        BatchRecord r;
        QString error;
        EXPECT_FALSE(source.record(0, &r, &error)) << start;
        EXPECT_EQ(error, QStringLiteral("出错了"));
    }
}

// An empty quantity defaults to ten records and reports its text as "10". An inner blank, letters
// or a minus sign refuse the start.
TEST(Sequence, QuantityRules)
{
    SequenceSource empty(QStringLiteral("A1"), QString());
    EXPECT_EQ(empty.start().count, 10);
    EXPECT_EQ(empty.quantityText(), QStringLiteral("10"));

    for (const char* qty : {"1 2", "x", "-3"}) {
        SequenceSource bad(QStringLiteral("A1"), QString::fromUtf8(qty));
        const SourceStart s = bad.start();
        EXPECT_EQ(s.outcome, SourceStart::Outcome::Refused) << qty;
        EXPECT_EQ(s.message, QStringLiteral("出错了"));
    }
}

TEST(Sequence, Helpers)
{
    // padLeftZeros only lengthens: "1000" at width 3 stays four characters.
    EXPECT_EQ(padLeftZeros(QStringLiteral("7"), 3), QStringLiteral("007"));
    EXPECT_EQ(padLeftZeros(QStringLiteral("1000"), 3), QStringLiteral("1000"));
    // Both the 13-digit tail here and the 11-digit start above give a width of 7. A start with no
    // digits gives 0.
    EXPECT_EQ(sequenceTailWidth(QStringLiteral("ABC0000000000001")), 7);
    EXPECT_EQ(sequenceTailWidth(QStringLiteral("ABC")), 0);

    // Leading blanks and zeros are accepted. Trailing or inner blanks, a plus sign, empty or
    // all-blank text, and a value beyond qint64 are refused. v is compared only when conversion
    // succeeds.
    const struct { const char* text; bool ok; qint64 value; } conversions[] = {
        {"42", true, 42}, {"  42", true, 42}, {"0007", true, 7}, {"", false, 0}, {"   ", false, 0},
        {"4 2", false, 0}, {"42 ", false, 0}, {"4a", false, 0}, {"+4", false, 0},
        {"99999999999999999999999", false, 0},
    };
    for (const auto& c : conversions) {
        qint64 v = -1;
        EXPECT_EQ(convertBatchInteger(QString::fromUtf8(c.text), &v), c.ok) << c.text;
        if (c.ok)
            EXPECT_EQ(v, c.value) << c.text;
    }
}

namespace {

// A workbook with fixed cells; value and text are the same unless a test
// says otherwise.
class FixedReader : public WorkbookReader {
public:
    // Keyed by (row, column). Each entry holds what value() returns first and what text() returns
    // second.
    std::map<std::pair<int, int>, std::pair<QString, QString>> cells;
    void set(int row, int column, const QString& text) { cells[{row, column}] = {text, text}; }
    // Opening always succeeds, so the workbook source's start depends only on the cells set.
    bool open(const QString&, int, QString*) override { return true; }
    QString value(int row, int column) const override
    {
        auto it = cells.find({row, column});
        // A missing cell reads as an empty string, which is what ends column counting in the tests
        // below.
        return it == cells.end() ? QString() : it->second.first;
    }
    QString text(int row, int column) const override
    {
        auto it = cells.find({row, column});
        return it == cells.end() ? QString() : it->second.second;
    }
    int lastRow() const override
    {
        // The largest row number of any set cell, or 0 when none is set. Gaps below it are not
        // seen here.
        int last = 0;
        for (const auto& [key, v] : cells)
            last = std::max(last, key.first);
        return last;
    }
};

// Starts the source and reads each record by index. A non-Ready start yields no records. started
// receives the outcome so a test can check a refusal message.
std::vector<BatchRecord> readAllRecords(BatchSource& source, SourceStart* started = nullptr)
{
    const SourceStart s = source.start();
    if (started)
        *started = s;
    std::vector<BatchRecord> out;
    for (int j = 0; s.outcome == SourceStart::Outcome::Ready && j < s.count; ++j) {
        BatchRecord r;
        // A null error pointer is passed, so a failing record shows only as a failed expectation.
        EXPECT_TRUE(source.record(j, &r, nullptr));
        out.push_back(r);
    }
    return out;
}

} // namespace

TEST(WorkbookRows, NamesComeFromColumnTwoUnlessItRunsOutFirst)
{
    // Header and three rows, column 2 filled in the header and the first two
    // rows: every record is named after its data.
    auto shortNames = std::make_unique<FixedReader>();
    shortNames->set(1, 1, QStringLiteral("条码"));
    shortNames->set(1, 2, QStringLiteral("名称"));
    for (int r = 2; r <= 4; ++r)
        shortNames->set(r, 1, QStringLiteral(" C%1 ").arg(r));
    shortNames->set(2, 2, QStringLiteral("n2"));
    shortNames->set(3, 2, QStringLiteral("n3"));
    WorkbookSource a(QStringLiteral("x.xlsx"), std::move(shortNames));
    // Column 1 is filled in rows 1 to 4 and column 2 in rows 1 to 3, header included, so the
    // counts are 4 and 3. Column 2 ends first, so all three data rows are named from their data.
    const auto ra = readAllRecords(a);
    ASSERT_EQ(ra.size(), 3u);
    EXPECT_EQ(a.columnOneCount(), 4);
    EXPECT_EQ(a.columnTwoCount(), 3);
    for (const auto& r : ra) {
        EXPECT_EQ(r.naming, BatchRecord::Naming::FromPlacedData);
        // The cells were written as " C2 " and so on, so this checks that the leading blank was
        // trimmed.
        EXPECT_TRUE(r.data.startsWith(u'C'));   // trimmed
    }

    // Column 2 longer than column 1: the rows below column 1 are records with
    // empty data, named from column 2.
    auto longNames = std::make_unique<FixedReader>();
    longNames->set(1, 1, QStringLiteral("条码"));
    longNames->set(2, 1, QStringLiteral("A"));
    for (int r = 1; r <= 4; ++r)
        longNames->set(r, 2, QStringLiteral("name%1").arg(r));
    longNames->set(4, 3, QStringLiteral("标题"));
    WorkbookSource b(QStringLiteral("x.xlsx"), std::move(longNames));
    // Column 2 reaches row 4 while column 1 stops at row 2, so rows 2, 3 and 4 become records. Row
    // 4's title comes from column 3.
    const auto rb = readAllRecords(b);
    ASSERT_EQ(rb.size(), 3u);
    EXPECT_EQ(rb[0].data, QStringLiteral("A"));
    EXPECT_EQ(rb[2].data, QString());
    EXPECT_EQ(rb[2].naming, BatchRecord::Naming::Given);
    EXPECT_EQ(rb[2].name, QStringLiteral("name4"));
    // The workbook always sets a title; an empty cell empties the field.
    EXPECT_EQ(rb[0].title, QString());
    EXPECT_EQ(rb[2].title, QStringLiteral("标题"));
}

TEST(WorkbookRows, CountingStopsAtTheFirstEmptyValueAndNeedsTwoRows)
{
    auto gap = std::make_unique<FixedReader>();
    gap->set(1, 1, QStringLiteral("h"));
    // Row 3 holds a blank and row 4 nothing, so counting ends at row 4. Row 5 is never reached,
    // and the records are rows 2 and 3.
    gap->set(2, 1, QStringLiteral("a"));
    gap->set(3, 1, QStringLiteral(" "));   // blanks count as filled
    gap->set(5, 1, QStringLiteral("after the gap"));
    WorkbookSource a(QStringLiteral("x.xlsx"), std::move(gap));
    EXPECT_EQ(readAllRecords(a).size(), 2u);

    // A header alone leaves no data row, which refuses the start with the workbook's message.
    auto headerOnly = std::make_unique<FixedReader>();
    headerOnly->set(1, 1, QStringLiteral("h"));
    WorkbookSource b(QStringLiteral("x.xlsx"), std::move(headerOnly));
    SourceStart s;
    readAllRecords(b, &s);
    EXPECT_EQ(s.outcome, SourceStart::Outcome::Refused);
    EXPECT_EQ(s.message, QStringLiteral("无法生成条形码，请检查Excel文件。\nExcel的第一页，第一列为条形码内容，不能空，中间不能有空行。"));
}

// A cell that is no whole number in range gives one copy, as one that does
// not convert: a runaway number is not cut to two billion labels.
TEST(WorkbookRows, Copies)
{
    // 2147483647, the largest int, converts. 2147483648 is one past it and falls back to one copy
    // with ok false, as do decimals, exponents, negatives and inner blanks. An empty cell is one
    // copy and ok, and zero stays zero copies.
    const struct { const char* cell; int copies; bool ok; } cases[] = {
        {"3", 3, true},           {"", 1, true},          {"0", 0, true},
        {" 2 ", 2, true},         {"2147483647", 2147483647, true},
        {"abc", 1, false},        {"1 2", 1, false},      {"-5", 1, false},
        {"2.5", 1, false},        {"1E+11", 1, false},    {"2147483648", 1, false},
        {"99999999999", 1, false}, {"999999999999999999999999", 1, false},
    };
    for (const auto& c : cases) {
        const CopiesCell cell = copiesFromCell(QString::fromUtf8(c.cell));
        EXPECT_EQ(cell.copies, c.copies) << c.cell;
        EXPECT_EQ(cell.ok, c.ok) << c.cell;
    }
}

TEST(TextLines, TitlesPairLineByLineAndNamesFollowTheChoice)
{
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("data.txt"));
    const QString titles = dir.filePath(QStringLiteral("titles.txt"));
    // The data has CRLF endings and an empty middle line. The title file has one line, so only
    // record 0 gets a title.
    bctest::writeAll(data, "A1\r\n\r\nA3\r\n");
    bctest::writeAll(titles, "T1\n");

    TextLinesSource named(data, titles, true);
    const auto r = readAllRecords(named);
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[1].data, QString());               // an empty line is a record
    EXPECT_EQ(r[0].title, QStringLiteral("T1"));
    EXPECT_EQ(r[1].title, QString());              // past the title file: empty, not kept
    EXPECT_EQ(r[2].naming, BatchRecord::Naming::FromPlacedData);

    // A title path that does not exist, with naming off: records are numbered from 1, so the third
    // is named "3".
    TextLinesSource numbered(data, dir.filePath(QStringLiteral("missing.txt")), false);
    const auto n = readAllRecords(numbered);
    ASSERT_EQ(n.size(), 3u);
    EXPECT_FALSE(n[0].title.has_value());          // no title file: keep
    EXPECT_EQ(n[2].naming, BatchRecord::Naming::RecordNumber);
    EXPECT_EQ(n[2].name, QStringLiteral("3"));

    // Once the data file is rewritten empty, start() is Silent rather than Refused.
    bctest::writeAll(data, "");
    TextLinesSource empty(data, QString(), true);
    EXPECT_EQ(empty.start().outcome, SourceStart::Outcome::Silent);
}

TEST(SourceChoice, PrecedenceAndMissingFiles)
{
    QTemporaryDir dir;
    const QString txt = dir.filePath(QStringLiteral("a.txt"));
    const QString xlsx = dir.filePath(QStringLiteral("a.xlsx"));
    bctest::writeAll(txt, "1\n");
    bctest::writeAll(xlsx, "not really");

    SourceChoice c;
    c.textPath = txt;
    c.workbookPath = xlsx;
    c.autoadd = true;
    // With autoadd set, the sequence wins over both files. Without it, the workbook wins over the
    // text file even though its bytes are not a real workbook.
    EXPECT_EQ(chooseBatchSource(c)->kind(), BatchSource::Kind::Sequence);
    c.autoadd = false;
    EXPECT_EQ(chooseBatchSource(c)->kind(), BatchSource::Kind::Workbook);
    c.workbookPath = QStringLiteral("Excel 文件名");   // the placeholder
    // Once the workbook path is the placeholder text, the choice falls to the text file.
    EXPECT_EQ(chooseBatchSource(c)->kind(), BatchSource::Kind::TextLines);
    QFile::remove(txt);   // deleted between choosing and running
    // The text file is gone and the workbook path is still the placeholder, so no source is chosen
    // and a null pointer comes back.
    EXPECT_EQ(chooseBatchSource(c), nullptr);
}
