// The batch check over real sources: one small source per kind of problem
// (text, .xlsx, .xls made by LibreOffice, sequence), a sound source of each
// kind that reports nothing, the sources it cannot read, and the copies cell.

#include "BatchCheck.h"
#include "CopiesCell.h"
#include "FileBytes.h"
#include "SymbologyTable.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <climits>
#include <functional>

using namespace bc;
using Kind = BatchCheckProblem::Kind;

namespace {

// Fixture paths are joined at compile time from a directory macro; the committed directory holds
// the .xls files saved by LibreOffice, and the generated directory holds the .xlsx workbooks.
QString committed(const char* name) { return QStringLiteral(BATCH_FIXTURE_DIR "/") + QString::fromUtf8(name); }
QString generated(const char* name)
{
    return QStringLiteral(BATCH_GENERATED_FIXTURE_DIR "/") + QString::fromUtf8(name);
}

// Only the code type is set. memo1 is cleared so that the design's own data field cannot start the
// run as CODE-128; the last BatchCheck test shows that letters in it do exactly that.
LabelSettings design(int codeIndex)
{
    LabelSettings d;
    d.cb_codetype = codeIndex;
    d.memo1.clear();
    return d;
}

// Holds the text sources that cases write on demand. The temporary directory removes its files
// when a Sources goes out of scope, so it must outlive every lambda that captures it.
struct Sources {
    QTemporaryDir dir;
    int files = 0;
    // When nameFromData is false, picture names do not come from the data. The sound-sources test
    // relies on this: repeated data there is no repeated name.
    SourceChoice text(const QByteArray& lines, bool nameFromData = true)
    {
        SourceChoice c;
        // The pre-increment numbers the files from one (data1.txt, data2.txt, and so on), so each
        // case gets a file of its own and never overwrites another's.
        c.textPath = dir.filePath(QStringLiteral("data%1.txt").arg(++files));
        bctest::writeAll(c.textPath, lines);
        c.nameFromData = nameFromData;
        return c;
    }
    static SourceChoice workbook(const QString& path)
    {
        SourceChoice c;
        c.workbookPath = path;
        return c;
    }
    // Start code and quantity stay text, as a user would type them. Refusing a bad start code is
    // left to checkBatch.
    static SourceChoice sequence(const char* start, const char* qty)
    {
        SourceChoice c;
        c.autoadd = true;
        c.startCode = QString::fromUtf8(start);
        c.quantity = QString::fromUtf8(qty);
        return c;
    }
};

// A problem's place is its record number and its source row. The expected values show row equal to
// record in text files, one more than the record in these workbooks (record 2 is row 3), and 0 for
// a sequence.
struct Where {
    int record;
    int row;
    bool operator==(const Where& o) const { return record == o.record && row == o.row; }
};

// Problems of the kind are collected in the order the result lists them. Comparing with a whole
// expected vector checks both where the kind occurs and that it occurs nowhere else.
std::vector<Where> placesOf(const BatchCheckResult& r, Kind kind)
{
    std::vector<Where> out;
    for (const BatchCheckProblem& p : r.problems)
        if (p.kind == kind)
            out.push_back({p.record, p.row});
    return out;
}

// The pointer points into r.problems, so it is valid only while r lives.
const BatchCheckProblem* firstOf(const BatchCheckResult& r, Kind kind)
{
    for (const BatchCheckProblem& p : r.problems)
        if (p.kind == kind)
            return &p;
    return nullptr;
}

} // namespace

// Each kind of problem, found where it is and nowhere else.
TEST(BatchCheck, FindsEachKindOfProblemWhereItIs)
{
    // The cases below capture s by reference. Each text file is written only when its lambda runs
    // inside the loop.
    Sources s;
    struct Case {
        const char* what;
        std::function<SourceChoice()> source;
        int codeIndex;
        Kind kind;
        // An empty list means the check must not report this kind at all.
        std::vector<Where> where;
        const char* textHas;   // a part of the first such problem's text
    };
    // One workbook serves several cases; each case looks only at its own kind of problem.
    const QString problemsXlsx = generated("check_problems.xlsx");
    const QString problemsXls = committed("check_problems.xls");
    // Worked values from the expectations: UPC-E 12345678 keeps seven characters plus a check
    // digit and becomes 12345670. ITF-14 8026490278917328 is cut to 80264902789173, while 123 on
    // row 3 is padded. The wrong EAN-13 digit in 6971234567891 gives 6971234567895.
    const Case cases[] = {
        {"text: UPC-E takes 7 characters; the 8th is replaced by the check digit",
         [&] { return s.text("1234567\n12345678\n"); }, kUpcE, Kind::CheckDigitReplaced, {{2, 2}},
         " 源码超长，UPC-E 最长为8位，第8位是自动生成的校验码，无需输入；标签上将是 12345670"},
        {"text: UPC-E data longer still is cut", [&] { return s.text("123456789\n"); }, kUpcE, Kind::BreaksRule,
         {{1, 1}}, " 源码超长，UPC-E 最长为8位"},
        {"text: CODABAR letters", [&] { return s.text("A1234B\nA12-4B\n"); }, kCodabar, Kind::BreaksRule,
         {{2, 2}}, "CODABAR 只支持数字和ABCD"},
        {".xlsx: a wrong EAN-13 check digit and the one the label carries",
         [&] { return Sources::workbook(problemsXlsx); }, kEan13, Kind::CheckDigitReplaced, {{2, 3}},
         "应该是 5；标签上将是 6971234567895"},
        {".xls: the same row of the LibreOffice twin", [&] { return Sources::workbook(problemsXls); }, kEan13,
         Kind::CheckDigitReplaced, {{2, 3}}, "标签上将是 6971234567895"},
        {"text: ITF-14's 14th digit", [&] { return s.text("12345678901231\n12345678901234\n"); }, kItf14,
         Kind::CheckDigitReplaced, {{2, 2}}, "标签上将是 12345678901231"},
        {"text: EAN-13 data longer than 13 characters",
         [&] { return s.text("69712345678951\n6971234567895\n"); }, kEan13, Kind::LongEan13, {{1, 1}},
         "选“否”只保留前13位 6971234567895"},
        {"text: the first record EAN-13 cannot carry switches the rest of the run",
         [&] { return s.text("6971234567895\nABC12\n6971234567901\n12345\n"); }, kEan13,
         Kind::FallsBackToCode128, {{2, 2}}, "改用 CODE-128"},
        {"text: after the switch a wrong EAN-13 check digit is CODE-128 data",
         [&] { return s.text("ABC12\n6971234567891\n"); }, kEan13, Kind::CheckDigitReplaced, {}, ""},
        {"text: ITF-14 data cut and padded, naming what the label carries",
         [&] { return s.text("8026490278917328\n8026490278917\n123\n"); }, kItf14, Kind::DataCutOrPadded,
         {{1, 1}, {3, 3}}, "数据超长，多出的数字不会编码；标签上将是 80264902789173"},
        {"text: empty ITF-14 data gives no symbol", [&] { return s.text("A\n\n"); }, kItf14, Kind::EmptyData,
         {{2, 2}}, "数据为空，这一条不会有条码"},
        {"sequence: CHANNEL CODE beyond its largest value",
         [&] { return Sources::sequence("7742861", "3"); }, kChannelCode, Kind::EncoderRefused, {{3, 0}},
         "条码库拒绝了这条数据（zint 错误 "},
        {"text: a blank among EAN-13 digits", [&] { return s.text("697 123456789\n"); }, kEan13,
         Kind::EncoderRefused, {{1, 1}}, "数字之间不能有空格"},
        {"text: an empty line", [&] { return s.text("A\n\nB\n"); }, kCode128, Kind::EmptyData, {{2, 2}},
         "数据为空，这一条不会有条码"},
        {"text: a name with a slash, checked before trimming",
         [&] { return s.text("A1\nA/1\nB:2 \n"); }, kCode128, Kind::RefusedName, {{2, 2}, {3, 3}},
         "不能用的字符 /，制作到这一条时会停止"},
        {".xls: a name with a slash", [&] { return Sources::workbook(problemsXls); }, kEan13, Kind::RefusedName,
         {{3, 4}}, "/"},
        {".xlsx: a name longer than a file name", [&] { return Sources::workbook(problemsXlsx); }, kEan13,
         Kind::NameTooLong, {{5, 6}}, "图片名太长（254 字节），最多 242 字节，这一条不保存图片，其余照常制作"},
        {".xlsx: a blank name", [&] { return Sources::workbook(problemsXlsx); }, kEan13, Kind::EmptyName,
         {{6, 7}}, "图片名为空，这一条不保存图片"},
        {"text: names repeated, each naming the picture it replaces",
         [&] { return s.text("A\nB\nA\nA\n"); }, kCode128, Kind::RepeatedName, {{3, 3}, {4, 4}},
         "图片名与第 1 条相同"},
        {".xls: a repeated name", [&] { return Sources::workbook(problemsXls); }, kEan13, Kind::RepeatedName,
         {{4, 5}}, "图片名与第 1 条相同"},
        {".xlsx: copies abc, 2.5, -1, 0 and 99999999999", [&] { return Sources::workbook(problemsXlsx); },
         kEan13, Kind::CopiesCell, {{7, 8}, {8, 9}, {9, 10}, {10, 11}, {11, 12}}, "份数 “abc” 不是整数，按 1 份制作"},
        {".xls: the same copies", [&] { return Sources::workbook(problemsXls); }, kEan13, Kind::CopiesCell,
         {{7, 8}, {8, 9}, {9, 10}, {10, 11}, {11, 12}}, "份数 “abc”"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The source is built here, so a text case's file exists only from this point on.
        const BatchCheckResult r = checkBatch(design(c.codeIndex), c.source());
        // ASSERT leaves the whole test function, not just this case, so a source that cannot be
        // checked ends every later case too.
        ASSERT_EQ(r.end, BatchCheckResult::End::Checked) << r.message.toStdString();
        EXPECT_EQ(placesOf(r, c.kind), c.where);
        // With nothing expected there is no first problem whose text could be checked.
        if (c.where.empty())
            continue;
        // The match above may have failed, so the pointer can still be null here. The ASSERT keeps
        // the dereference below from running in that case.
        const BatchCheckProblem* first = firstOf(r, c.kind);
        ASSERT_NE(first, nullptr);
        // Only a substring is required, so textHas can name the telling part of a long message.
        EXPECT_TRUE(first->text.contains(QString::fromUtf8(c.textHas))) << first->text.toStdString();
    }
}

// What each problem of the workbook says about its record, and that one
// problem does not drag in others.
TEST(BatchCheck, WorkbookProblemsCarryTheirRecord)
{
    const BatchCheckResult r = checkBatch(design(kEan13), Sources::workbook(generated("check_problems.xlsx")));
    ASSERT_EQ(r.end, BatchCheckResult::End::Checked);
    // Twelve records in rows 2 to 13, and all of them are checked.
    EXPECT_EQ(r.total, 12);
    EXPECT_EQ(r.checked, 12);
    // Rows 2 and 13 are sound; every other row has exactly one problem.
    ASSERT_EQ(r.problems.size(), 10u);
    // Records 1 and 12 are sound and every other record has one problem. In record order,
    // problems[k] therefore belongs to record k + 2: index 0 is record 2 and index 2 is record 4.
    const BatchCheckProblem& digit = r.problems[0];
    EXPECT_EQ(digit.data, QStringLiteral("6971234567891"));
    EXPECT_EQ(digit.name, QStringLiteral("p-digit"));
    EXPECT_EQ(digit.text, QStringLiteral("6971234567891 EAN-13 最长为13位，第13位是自动校验码，应该是 5；"
                                         "标签上将是 6971234567895"));
    const BatchCheckProblem& repeated = r.problems[2];
    EXPECT_EQ(repeated.kind, Kind::RepeatedName);
    // earlierRecord names the record whose picture would be overwritten; problemLine repeats it in
    // its text.
    EXPECT_EQ(repeated.earlierRecord, 1);
    // problemLine puts the record, the row, the data and the name in front of the problem's own
    // text.
    EXPECT_EQ(problemLine(repeated),
              QStringLiteral("第 4 条（第 5 行） 数据“6971234567895” 图片名“p-ok”：图片名与第 1 条相同，会覆盖那一条的图片"));
    EXPECT_EQ(checkSummary(r), QStringLiteral("检查了 12 条记录，发现 10 个问题"));
}

TEST(BatchCheck, SoundSourcesOfEveryKindReportNothing)
{
    Sources s;
    struct Case {
        const char* what;
        std::function<SourceChoice()> source;
        int codeIndex;
        int records;
    };
    // The first text uses CRLF line ends and no final newline, and still yields three records.
    const Case cases[] = {
        {"text", [&] { return s.text("6971234567895\r\n6971234567901\r\n6971234567918"); }, kEan13, 3},
        {"text, numbered: the same data twice is no repeated name",
         [&] { return s.text("A1\nA1\nB2\n", false); }, kCode128, 3},
        {".xlsx", [&] { return Sources::workbook(generated("check_clean.xlsx")); }, kEan13, 3},
        {".xls", [&] { return Sources::workbook(committed("check_clean.xls")); }, kEan13, 3},
        {"sequence of EAN-13 codes", [&] { return Sources::sequence("697123456789", "500"); }, kEan13, 500},
        {"sequence of CODE-128 codes", [&] { return Sources::sequence("ABC0000000000001", "100"); }, kCode128,
         100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const BatchCheckResult r = checkBatch(design(c.codeIndex), c.source());
        ASSERT_EQ(r.end, BatchCheckResult::End::Checked) << r.message.toStdString();
        // For a sound source, every record counts as checked.
        EXPECT_EQ(r.checked, c.records);
        // The first problem's line is built only when there is one, so a failure shows what was
        // reported.
        EXPECT_TRUE(r.problems.empty()) << (r.problems.empty() ? "" : problemLine(r.problems.front()).toStdString());
        EXPECT_EQ(checkSummary(r), QStringLiteral("检查了 %1 条记录，没有发现问题").arg(c.records));
    }
}

TEST(BatchCheck, SourcesThatCannotBeCheckedSaySo)
{
    Sources s;
    // An empty SourceChoice has no text path, no workbook and no autoadd, so there is nothing to
    // read.
    const BatchCheckResult none = checkBatch(design(kCode128), SourceChoice{});
    EXPECT_EQ(none.end, BatchCheckResult::End::NoSource);
    EXPECT_EQ(none.message, QString::fromUtf8(check_text::kNoSourceChosen));

    // This password-protected workbook comes from a different fixture directory. It is refused,
    // and the message names the password.
    const BatchCheckResult locked = checkBatch(design(kCode128), Sources::workbook(QStringLiteral(WORKBOOK_FIXTURE_DIR "/password.xls")));
    EXPECT_EQ(locked.end, BatchCheckResult::End::SourceRefused);
    EXPECT_TRUE(locked.message.contains(QStringLiteral("设置了密码"))) << locked.message.toStdString();

    // An empty file is a chosen source with no records, which differs from no source at all.
    const BatchCheckResult empty = checkBatch(design(kCode128), s.text(""));
    EXPECT_EQ(empty.end, BatchCheckResult::End::NoRecords);

    // A start code without a counting tail fails at its first record, as the run does.
    const BatchCheckResult noTail = checkBatch(design(kCode128), Sources::sequence("ABC", "3"));
    EXPECT_EQ(noTail.end, BatchCheckResult::End::SourceRefused);
    EXPECT_EQ(noTail.message, QStringLiteral("出错了"));
}

TEST(BatchCheck, StopsWhenTheProgressSaysSo)
{
    BatchCheckOptions options;
    std::vector<int> seen;
    // Trace: the callback is called before any record and then every 512 records. At 0 and 512 it
    // returns true. At 1024, 1024 < 1000 is false, so the check stops having checked 1024 of the
    // 2000 records.
    options.progress = [&](int done, int total) {
        EXPECT_EQ(total, 2000);
        seen.push_back(done);
        return done < 1000;
    };
    const BatchCheckResult r = checkBatch(design(kCode128), Sources::sequence("A0001", "2000"), options);
    EXPECT_EQ(r.end, BatchCheckResult::End::Stopped);
    EXPECT_EQ(seen, (std::vector<int>{0, 512, 1024}));
    EXPECT_EQ(r.checked, 1024);
}

// An EAN-13 design with letters in the data field: the run starts as CODE-128
// (after its message), and so is every record judged.
TEST(BatchCheck, ARunThatStartsAsCode128IsJudgedSo)
{
    Sources s;
    LabelSettings d = design(kEan13);
    d.memo1 = QStringLiteral("ABC");
    // The second record's wrong EAN-13 check digit raises nothing, because the run is judged as
    // CODE-128 from the start.
    const BatchCheckResult r = checkBatch(d, s.text("XYZ\n6971234567891\n"));
    EXPECT_FALSE(r.codeTypeNotice.isEmpty());
    EXPECT_TRUE(r.problems.empty());
}

TEST(CopiesCell, WholeNumbersInRangeCountOthersAreOne)
{
    struct Case {
        const char* cell;
        int copies;
        CopiesCellProblem problem;
    };
    // Only a whole number from 0 to INT_MAX counts as itself. Zero is the one problem that keeps
    // its value of 0 copies; every other problem gives 1. Blanks around the number and leading
    // zeros are accepted, but an inner blank is not. 3.00 is still a fraction, and 2147483648 is
    // INT_MAX + 1.
    const Case cases[] = {
        {"", 1, CopiesCellProblem::None},
        {"3", 3, CopiesCellProblem::None},
        {" 03 ", 3, CopiesCellProblem::None},
        {"2147483647", INT_MAX, CopiesCellProblem::None},
        {"0", 0, CopiesCellProblem::Zero},
        {"abc", 1, CopiesCellProblem::NotANumber},
        {"1 000", 1, CopiesCellProblem::NotANumber},
        {"2.5", 1, CopiesCellProblem::Fraction},
        {"3.00", 1, CopiesCellProblem::Fraction},
        {"-1", 1, CopiesCellProblem::OutOfRange},
        {"2147483648", 1, CopiesCellProblem::OutOfRange},
        {"99999999999999999999", 1, CopiesCellProblem::OutOfRange},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cell);
        // The cell arrives as text, which is why a numeric cell's formatting, such as 3.00,
        // matters.
        const CopiesCell cell = copiesFromCell(QString::fromUtf8(c.cell));
        EXPECT_EQ(cell.copies, c.copies);
        EXPECT_EQ(cell.problem, c.problem);
    }
}
