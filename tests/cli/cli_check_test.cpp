// barcode-cli check as a real process: the lines and the JSON it prints,
// its exit status, and that it writes nothing.

#include "CliBatchFixture.h"
#include "FileBytes.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <xlsxwriter.h>

namespace {

struct Output {
    int code = -1;
    QString out;
    QString err;
};

// Runs the program with "check" put before the given arguments, waits up to 60 s, and reads both
// streams as UTF-8. The code is the exit code only after a normal exit. A crash gives -1, so it
// can never match any status a test expects.
Output check(const QStringList& args)
{
    QProcess p;
    p.start(bctest::cliProgram(), QStringList{QStringLiteral("check")} + args);
    p.waitForFinished(60000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// Tests set fields of design before they build arguments that call settings(). Every file they
// write goes into tmp, which entries() watches.
class CliCheckTest : public clitest::CliBatchTest {
protected:
    // Writes the bytes under tmp and returns the full path, so the result can go straight into a
    // command line.
    QString file(const char* name, const QByteArray& bytes)
    {
        const QString path = tmp.filePath(QString::fromUtf8(name));
        bctest::writeAll(path, bytes);
        return path;
    }
    // The usual source for these tests: a text file plus the settings database.
    QStringList txt(const QString& path) { return {QStringLiteral("--txt"), path, QStringLiteral("--settings"), settings()}; }
    // Lists everything in tmp, hidden entries included but not "." and "..". A listing taken
    // before and after a run shows that check created no file, not even a hidden temporary one.
    QStringList entries() const { return QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden); }
};

// The four lines are a valid EAN-13, the same code with a wrong last digit, a repeat of the first
// line, and a quoted non-digit line. The check counts all four records, and the last three each
// give at least one problem.
TEST_F(CliCheckTest, JsonHasOneEntryPerProblemInTheGivenShape)
{
    // Set before txt() calls settings(), so the run checks against EAN-13.
    design.cb_codetype = bc::kEan13;
    const QString data = file("codes.txt", "6971234567895\n6971234567891\n6971234567895\n\"q\"\n");
    const QStringList args = txt(data) + QStringList{QStringLiteral("--json")};
    const QStringList before = entries();
    const Output r = check(args);
    EXPECT_EQ(r.code, 1) << r.err.toStdString();
    EXPECT_EQ(entries(), before);   // nothing written

    const QJsonDocument doc = QJsonDocument::fromJson(r.out.toUtf8());
    ASSERT_TRUE(doc.isObject()) << r.out.toStdString();
    // QJsonObject::keys() comes back sorted, so this proves that exactly these two keys exist, not
    // their order. The order is checked on the raw text further down.
    EXPECT_EQ(doc.object().keys(), (QStringList{"checked", "problems"}));
    EXPECT_EQ(doc.object().value(QStringLiteral("checked")).toInt(), 4);
    const QJsonArray problems = doc.object().value(QStringLiteral("problems")).toArray();
    // Asserted rather than expected, so the at(0) and at(1) calls below can't reach past the end.
    ASSERT_GE(problems.size(), 3);
    const QJsonObject digit = problems.at(0).toObject();
    // In a text file record n is line n, so both numbers are 2 for the second line.
    EXPECT_EQ(digit.value(QStringLiteral("record")).toInt(), 2);
    EXPECT_EQ(digit.value(QStringLiteral("row")).toInt(), 2);
    EXPECT_EQ(digit.value(QStringLiteral("data")).toString(), QStringLiteral("6971234567891"));
    EXPECT_EQ(digit.value(QStringLiteral("name")).toString(), QStringLiteral("6971234567891"));
    // The message ends with the code the label will really carry, with its last digit corrected.
    EXPECT_TRUE(digit.value(QStringLiteral("problem")).toString().endsWith(QStringLiteral("标签上将是 6971234567895")));
    // The second problem belongs to record 3, whose data repeats record 1.
    EXPECT_EQ(problems.at(1).toObject().value(QStringLiteral("record")).toInt(), 3);
    // Quotes in the data are escaped, and a name with them is refused.
    bool quoted = false;
    // The quoted line's place in the array isn't fixed, so every entry is searched. Matching the
    // parsed value "\"q\"" shows that the raw text escaped the quotes.
    for (const QJsonValue& v : problems)
        quoted = quoted || v.toObject().value(QStringLiteral("data")).toString() == QStringLiteral("\"q\"");
    EXPECT_TRUE(quoted);
    // The keys of every entry, in this order.
    const QRegularExpression entry(QStringLiteral(R"(\{"record": \d+, "row": \d+, "data": "(?:[^"\\]|\\.)*", )"
                                                  R"("name": "(?:[^"\\]|\\.)*", "problem": "(?:[^"\\]|\\.)*"\})"));
    // Each match is one entry with exactly these keys, in this order, with ": " and ", " spacing.
    // A string may hold backslash escapes. The match count must equal the parsed count, so no
    // entry can have another shape.
    EXPECT_EQ(r.out.count(entry), problems.size()) << r.out.toStdString();
    // Pins the exact opening: "checked" comes before "problems", and the first entry starts with
    // record 2.
    EXPECT_TRUE(r.out.startsWith(QStringLiteral("{\"checked\": 4, \"problems\": [{\"record\": 2, \"row\": 2, ")));
}

// A POI workbook whose formula cannot be evaluated and whose stored result
// is a placeholder: that record is a problem naming the cell and the
// function (exit 1), not a refused workbook (exit 4); the rest is checked.
TEST_F(CliCheckTest, AFormulaWithoutAValueIsAProblemOfItsRecordOnly)
{
    // The directory comes from a build-time macro. The workbook's third row holds a SQRT formula
    // with no value it can use.
    const QString xls = QStringLiteral(WORKBOOK_FIXTURE_DIR "/poi/poi_formulas.xls");
    // Pictures wide enough for the workbook's longest code.
    design.edt_w = QStringLiteral("1200");
    design.edt_h = QStringLiteral("720");
    const Output r = check({QStringLiteral("--xls"), xls, QStringLiteral("--settings"), settings(),
                            QStringLiteral("--json")});
    // Exit 1 means records had problems. Exit 4 would mean the workbook was refused as a whole.
    EXPECT_EQ(r.code, 1) << r.err.toStdString() << r.out.toStdString();
    const QJsonObject doc = QJsonDocument::fromJson(r.out.toUtf8()).object();
    // All six records are counted, the formula's record included. Only that record becomes a
    // problem.
    EXPECT_EQ(doc.value(QStringLiteral("checked")).toInt(), 6) << r.out.toStdString();
    const QJsonArray problems = doc.value(QStringLiteral("problems")).toArray();
    ASSERT_GE(problems.size(), 1) << r.out.toStdString();
    const QJsonObject first = problems.at(0).toObject();
    // Row 3 is the sheet row of cell A3, named in the message.
    EXPECT_EQ(first.value(QStringLiteral("row")).toInt(), 3);
    const QString text = first.value(QStringLiteral("problem")).toString();
    EXPECT_TRUE(text.contains(QStringLiteral("单元格 A3 是公式（SQRT）"))) << text.toStdString();
    // The stored placeholder result must not show up as if it were the data.
    EXPECT_FALSE(r.out.contains(QStringLiteral("1900年1月0日")));
}

TEST_F(CliCheckTest, LinesAndExitStatus)
{
    design.cb_codetype = bc::kEan13;
    // CRLF line endings. Both codes are valid EAN-13, so the \r must be stripped and leave no
    // problem behind.
    const QString clean = file("clean.txt", "6971234567895\r\n6971234567901\r\n");
    Output r = check(txt(clean));
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    // With no problems the only output is the summary line, and the status is 0.
    EXPECT_EQ(r.out, QStringLiteral("检查了 2 条记录，没有发现问题\n"));
    r = check(txt(clean) + QStringList{QStringLiteral("--json")});
    // Even with no problems the JSON carries an empty array and ends with a newline.
    EXPECT_EQ(r.out, QStringLiteral("{\"checked\": 2, \"problems\": []}\n"));

    const QString bad = file("bad.txt", "6971234567895\nABC\n");
    r = check(txt(bad));
    EXPECT_EQ(r.code, 1);
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // One bad record gives two problems, which are the broken rule and the switch to CODE-128. The
    // summary line then counts 2 problems across 2 records.
    ASSERT_EQ(lines.size(), 3);   // the rule, the switch to CODE-128, the summary
    // A line starts with the record number, then the row, the data and the picture name, then the
    // message.
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("第 2 条（第 2 行） 数据“ABC” 图片名“ABC”：ABC 源码错误，EAN-13 只支持数字")));
    EXPECT_TRUE(lines[1].contains(QStringLiteral("改用 CODE-128")));
    EXPECT_EQ(lines[2], QStringLiteral("检查了 2 条记录，发现 2 个问题"));

    // --ean13-long decides what data longer than 13 characters becomes.
    const QString longer = file("long.txt", "69712345678951\n");
    r = check(txt(longer));
    EXPECT_TRUE(r.out.contains(QStringLiteral("超过13位：制作时只保留前13位 6971234567895"))) << r.out.toStdString();
    // With --ean13-long code128 the same record switches to CODE-128 instead of being cut.
    r = check(txt(longer) + QStringList{QStringLiteral("--ean13-long"), QStringLiteral("code128")});
    EXPECT_TRUE(r.out.contains(QStringLiteral("从这一条起改用 CODE-128"))) << r.out.toStdString();
}

TEST_F(CliCheckTest, SequencesHaveNoRowAndWorkbooksTheirRow)
{
    // The sequence 7742861 with --qty 3 gives 7742861, 7742862 and 7742863. Only the third is
    // refused, so it is the first and only problem.
    design.cb_codetype = bc::kChannelCode;
    Output r = check({QStringLiteral("--sequence"), QStringLiteral("7742861"), QStringLiteral("--qty"),
                      QStringLiteral("3"), QStringLiteral("--settings"), settings(), QStringLiteral("--json")});
    EXPECT_EQ(r.code, 1) << r.err.toStdString();
    // A sequence has no rows, so "row" is JSON null, not a number.
    EXPECT_TRUE(r.out.startsWith(QStringLiteral("{\"checked\": 3, \"problems\": [{\"record\": 3, \"row\": null, "
                                                "\"data\": \"7742863\", \"name\": \"7742863\"")))
        << r.out.toStdString();

    design.cb_codetype = bc::kCode128;
    // Builds the workbook with libxlsxwriter: a header row and two records. The second record's
    // copies cell is "abc".
    const QString book = tmp.filePath(QStringLiteral("book.xlsx"));
    lxw_workbook* wb = workbook_new(QFile::encodeName(book).constData());
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    const char* rows[][4] = {{"条码", "图片名", "标题", "份数"}, {"A1", "a", "", "2"}, {"B2", "b", "", "abc"}};
    // Every cell is written as a string, "2" included, so the copies column arrives as text.
    for (lxw_row_t i = 0; i < 3; ++i)
        for (lxw_col_t c = 0; c < 4; ++c)
            worksheet_write_string(ws, i, c, rows[i][c], nullptr);
    // workbook_close is what writes the file. It must succeed before the program can read it.
    ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);
    r = check({QStringLiteral("--xlsx"), book, QStringLiteral("--settings"), settings()});
    EXPECT_EQ(r.code, 1);
    // The header takes sheet row 1, so record 2 sits on row 3. A copies value that isn't a whole
    // number gives one problem, and the record is made once, so the status is 1.
    EXPECT_EQ(r.out, QStringLiteral("第 2 条（第 3 行） 数据“B2” 图片名“b”：份数 “abc” 不是整数，按 1 份制作\n"
                                    "检查了 2 条记录，发现 1 个问题\n"));
}

// Exit 2 covers arguments the command refuses. Exit 4 covers inputs it can't use. In every case
// nothing goes to standard output and an explanation goes to standard error.
TEST_F(CliCheckTest, ArgumentsAndInputsItCannotUse)
{
    const QString data = file("codes.txt", "A1\n");
    struct Case {
        const char* what;
        QStringList args;
        int code;
    };
    // In the fourth case the text file is passed as the settings database.
    const Case cases[] = {
        {"no source", {QStringLiteral("--settings"), settings()}, 2},
        {"two sources", txt(data) + QStringList{QStringLiteral("--sequence"), QStringLiteral("A1"), QStringLiteral("--qty"), QStringLiteral("2")}, 2},
        {"an option of batch only", txt(data) + QStringList{QStringLiteral("--out"), tmp.path()}, 2},
        {"a settings database that is not one", {QStringLiteral("--txt"), data, QStringLiteral("--settings"), data}, 2},
        {"a data file that is missing", txt(tmp.filePath(QStringLiteral("missing.txt"))), 4},
        {"a data file without records", txt(file("empty.txt", "")), 4},
        {"a workbook that is no workbook", {QStringLiteral("--xlsx"), file("fake.xlsx", "not a zip"), QStringLiteral("--settings"), settings()}, 4},
    };
    for (const Case& c : cases) {
        // Names the case in any failure message, because every case runs in one test.
        SCOPED_TRACE(c.what);
        const Output r = check(c.args);
        EXPECT_EQ(r.code, c.code) << r.err.toStdString();
        // Standard output stays empty, so a script parsing it never sees a half result after a
        // failure.
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
        EXPECT_FALSE(r.err.isEmpty());
    }
}

TEST_F(CliCheckTest, HelpDescribesIt)
{
    const Output r = check({QStringLiteral("--help")});
    EXPECT_EQ(r.code, 0);
    // The usage text opens with the sequence form of the command.
    EXPECT_TRUE(r.out.startsWith(QStringLiteral("用法：barcode-cli check --sequence START --qty N")));
    EXPECT_TRUE(r.out.contains(QStringLiteral("--json")));
    // The top-level help must also list check's workbook form. It gets a shorter 30 s wait.
    QProcess all;
    all.start(bctest::cliProgram(), {QStringLiteral("--help")});
    all.waitForFinished(30000);
    EXPECT_TRUE(QString::fromUtf8(all.readAllStandardOutput()).contains(QStringLiteral("barcode-cli check --xlsx FILE")));
}

} // namespace
