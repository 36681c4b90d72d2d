// barcode-cli's --workbook: .xlsx, .xls, .ods and .csv through one option,
// the reader chosen by the file's content, in batch and check.

#include "CliBatchFixture.h"
#include "FileBytes.h"

#include <QDir>

namespace {

struct Output {
    int code = -1;
    QString out;
    QString err;
};

Output cli(const QStringList& args)
{
    QProcess p;
    p.start(bctest::cliProgram(), args);
    p.waitForFinished(60000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

class CliWorkbookTest : public clitest::CliBatchTest {
protected:
    QString file(const char* name, const QByteArray& bytes)
    {
        const QString path = tmp.filePath(QString::fromUtf8(name));
        bctest::writeAll(path, bytes);
        return path;
    }
};

// GBK, as a platform's export from a Chinese Windows machine: 条码,名称.
const QByteArray kOrdersGbk("\xCC\xF5\xC2\xEB,\xC3\xFB\xB3\xC6\r\nA1,a\r\n6.97123E+12,b\r\nC3,c\r\n");

TEST_F(CliWorkbookTest, CheckNamesTheCodeExcelTurnedIntoScientificNotation)
{
    const QString csv = file("orders.csv", kOrdersGbk);
    const Output r = cli({QStringLiteral("check"), QStringLiteral("--workbook"), csv, QStringLiteral("--settings"),
                          settings()});
    EXPECT_EQ(r.code, 1) << r.err.toStdString();
    const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << r.out.toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("第 2 条（第 3 行） 数据“6.97123E+12” 图片名“b”："))) << r.out.toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral("科学计数法"))) << r.out.toStdString();
    EXPECT_EQ(lines[1], QStringLiteral("检查了 3 条记录，发现 1 个问题"));
}

TEST_F(CliWorkbookTest, BatchReadsEveryKindByContentAndLeavesOutTheLostCode)
{
    const QString out = tmp.filePath(QStringLiteral("out"));
    // A CSV, and the same CSV under a workbook's name: a text file is read
    // by the reader its suffix names, a zip or compound file by its content.
    Output r = cli({QStringLiteral("batch"), QStringLiteral("--workbook"), file("orders.csv", kOrdersGbk),
                    QStringLiteral("--out"), out, QStringLiteral("--settings"), settings()});
    EXPECT_EQ(r.code, 1) << r.err.toStdString();   // the record left out is a problem
    EXPECT_EQ(QDir(out).entryList(QDir::Files, QDir::Name), QStringList({"a.png", "c.png"}));
    EXPECT_TRUE(r.err.contains(QStringLiteral("6.97123E+12"))) << r.err.toStdString();

    const QString ods = QStringLiteral(WORKBOOK_FIXTURE_DIR "/ods/libreoffice_sheet.ods");
    r = cli({QStringLiteral("check"), QStringLiteral("--workbook"), file("sheet.xlsx", bctest::readAll(ods)),
             QStringLiteral("--settings"), settings()});
    EXPECT_TRUE(r.out.contains(QStringLiteral("第 3 条（第 4 行） 数据“2024年3月5日”"))) << r.out.toStdString();
    // The date's CODE-128 is wider than the design's picture holds at one
    // pixel a module: the check names that too, as the run would.
    EXPECT_TRUE(r.out.contains(QStringLiteral("数据“2024年3月5日” 图片名“2024年3月5日”：图片太窄"))) << r.out.toStdString();
    EXPECT_TRUE(r.out.endsWith(QStringLiteral("检查了 9 条记录，发现 4 个问题\n"))) << r.out.toStdString() << r.err.toStdString();
}

TEST_F(CliWorkbookTest, WorkbookTakesOnlyTheFourKinds)
{
    const Output r = cli({QStringLiteral("check"), QStringLiteral("--workbook"), file("codes.txt", "A1\n"),
                          QStringLiteral("--settings"), settings()});
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(r.err.contains(QStringLiteral("--workbook 取 .xlsx、.xls、.ods 或 .csv 文件"))) << r.err.toStdString();
    const Output two = cli({QStringLiteral("check"), QStringLiteral("--workbook"), file("a.csv", "h\nA1\n"),
                            QStringLiteral("--xlsx"), file("b.xlsx", ""), QStringLiteral("--settings"), settings()});
    EXPECT_EQ(two.code, 2);
    EXPECT_TRUE(two.err.contains(QStringLiteral("--workbook"))) << two.err.toStdString();
}

} // namespace
