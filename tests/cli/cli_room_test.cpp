// barcode-cli with labels that have no room for a symbol that scans: print
// prints nothing of such a label (exit 1, the size that would hold it on
// standard error) and a printing batch goes on without a hole; check --print
// names exactly those records in the same words, check of pictures judges
// the pictures' size; render and batch write the picture without a symbol
// and exit 1 in the room's words. Pages are written as PDF, without a spooler.

#include "CliPrintFixture.h"

#include "Composer.h"
#include "FileBytes.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

using clitest::CliResult;
using clitest::decodedAt;
using printtest::pageCount;
using printtest::rasterise;

// 40 letters of CODE-128: too wide for a 40 mm label at 2 dots a module.
const QString kLong = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMN");

class CliRoom : public clitest::CliPrintTest {
protected:
    void SetUp() override
    {
        CliPrintTest::SetUp();
        env.insert(QStringLiteral("CUPS_SERVER"), tmp.filePath(QStringLiteral("no-spooler.sock")));
        // A 40 x 30 mm roll label, two a strip; the picture size follows it.
        print.edt_print_w = QStringLiteral("40");
        print.edt_print_h = QStringLiteral("30");
        print.cb_cols = 1;
        design.cb_ratio = 0;
        design.memo1 = kLong;
    }

    QString file(const char* name) const { return tmp.filePath(QString::fromLatin1(name)); }
    QString records(const QStringList& lines)
    {
        const QString path = file("records.txt");
        bctest::writeAll(path, (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
        return path;
    }
    CliResult command(const QString& name, const QStringList& args)
    {
        return clitest::runCli(QStringList{name, QStringLiteral("--settings"), settings()} + args, env);
    }

    // What the composer says of `data` on this design's label of the size a
    // print's summary names, for the printer's dots at 203 dpi.
    QString roomOnPaper(const CliResult& r, const QString& data)
    {
        static const QRegularExpression size(QStringLiteral("标签 (\\d+)x(\\d+) 像素"));
        const QRegularExpressionMatch m = size.match(r.err);
        EXPECT_TRUE(m.hasMatch()) << r.describe();
        bc::LabelSettings d = design;
        bc::Composer composer;
        composer.setTarget(bc::LabelTarget::paper(203, true));
        const bc::ComposeResult judged =
            composer.judge(d, bc::symbologyAt(bc::kCode128).symbology, m.captured(1).toInt(), m.captured(2).toInt(),
                           data, d.edt_note);
        EXPECT_TRUE(judged.noRoom);
        return judged.roomMessage;
    }
};

TEST_F(CliRoom, ASinglePrintWithoutRoomWritesNoPageAndNamesTheWidthThatWouldDo)
{
    const QString pdf = file("x.pdf");
    const CliResult r = command(QStringLiteral("print"), {"--pdf", pdf, "--dpi", "203", "--copies", "1"});
    EXPECT_EQ(r.code, 1) << r.describe();
    EXPECT_FALSE(QFileInfo::exists(pdf));
    EXPECT_TRUE(r.out.trimmed().isEmpty()) << r.describe();
    const QString words = roomOnPaper(r, kLong);
    ASSERT_FALSE(words.isEmpty());
    EXPECT_TRUE(r.err.contains(words)) << r.describe();
    // Said once, in the room's words, and counted as nothing printed.
    EXPECT_EQ(r.err.count(words), 1) << r.describe();
    EXPECT_FALSE(r.err.contains(QStringLiteral("条码库拒绝"))) << r.describe();
    EXPECT_TRUE(r.err.contains(QStringLiteral("完成 0 / 1 份"))) << r.describe();

    // The same label with short data prints.
    const CliResult fits =
        command(QStringLiteral("print"), {"--pdf", pdf, "--dpi", "203", "--copies", "1", "--data", "R-1"});
    ASSERT_EQ(fits.code, 0) << fits.describe();
    EXPECT_EQ(pageCount(pdf), 1);
}

// Record 2 has no room: records 1 and 3 are side by side on the one strip
// printed, record 2 is named in the composer's words, the summary counts
// two records and names the problem; check --print foretells exactly record
// 2 in the same words, and check of pictures (1200 x 720) finds nothing.
TEST_F(CliRoom, ABatchPrintGoesOnWithoutAHoleAndCheckPrintForetellsIt)
{
    const QString txt = records({QStringLiteral("R-1"), kLong, QStringLiteral("R-3")});
    const QString pdf = file("batch.pdf");
    const CliResult r = command(QStringLiteral("print"), {"--txt", txt, "--pdf", pdf, "--dpi", "203"});
    EXPECT_EQ(r.code, 1) << r.describe();
    ASSERT_EQ(pageCount(pdf), 1) << r.describe();
    const QString words = roomOnPaper(r, kLong);
    const QImage page = rasterise(pdf, 203, 1);
    const int w = page.width() / 2;
    EXPECT_EQ(decodedAt(page, {0, 0, w, page.height()}), QStringLiteral("R-1"));
    EXPECT_EQ(decodedAt(page, {w, 0, w, page.height()}), QStringLiteral("R-3"));
    EXPECT_TRUE(r.err.contains(QStringLiteral("第 2 条 “%1”：%2").arg(kLong, words))) << r.describe();
    EXPECT_TRUE(r.err.contains(QStringLiteral("完成 2 / 3 条记录，2 张标签"))) << r.describe();
    EXPECT_TRUE(r.err.contains(QStringLiteral("1 个问题，在第 2 条 “%1”：%2").arg(kLong, words))) << r.describe();

    const CliResult check = command(QStringLiteral("check"), {"--txt", txt, "--print", "--dpi", "203"});
    EXPECT_EQ(check.code, 1) << check.describe();
    const QStringList lines = check.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << check.describe();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("第 2 条"))) << check.describe();
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("：") + words)) << check.describe();

    const CliResult json = command(QStringLiteral("check"), {"--txt", txt, "--print", "--dpi", "203", "--json"});
    EXPECT_EQ(json.code, 1) << json.describe();
    EXPECT_TRUE(json.out.contains(QStringLiteral("\"record\": 2,"))) << json.describe();
    EXPECT_FALSE(json.out.contains(QStringLiteral("\"record\": 1,"))) << json.describe();

    // Pictures of the stored size have room for all three.
    design.cb_ratio = 1;
    design.edt_w = QStringLiteral("1200");
    design.edt_h = QStringLiteral("720");
    const CliResult pictures = command(QStringLiteral("check"), {"--txt", txt});
    EXPECT_EQ(pictures.code, 0) << pictures.describe();
}

TEST_F(CliRoom, CheckDpiWithoutPrintIsAUsageError)
{
    const QString txt = records({QStringLiteral("R-1")});
    const CliResult r = command(QStringLiteral("check"), {"--txt", txt, "--dpi", "203"});
    EXPECT_EQ(r.code, 2) << r.describe();
    EXPECT_TRUE(r.err.contains(QStringLiteral("--dpi 只与 --print 一起用"))) << r.describe();
}

// Pictures without room: render writes the label without a symbol and
// exits 1 in the room's words; a batch does the same for the record and
// does not count it.
TEST_F(CliRoom, PicturesWithoutRoomExitOneInTheRoomsWords)
{
    bc::LabelSettings d;
    d.cb_codetype = bc::kCode128;
    bc::Composer composer;
    const QString words = composer.judge(d, bc::symbologyAt(bc::kCode128).symbology, 300, 150, kLong, d.edt_note)
                              .roomMessage;
    ASSERT_FALSE(words.isEmpty());

    const QString png = file("one.png");
    const CliResult r = clitest::runCli(
        {"render", "--type", "4", "--data", kLong, "--size", "300x150", "-o", png}, env);
    EXPECT_EQ(r.code, 1) << r.describe();
    EXPECT_TRUE(r.err.contains(words)) << r.describe();
    EXPECT_FALSE(r.err.contains(QStringLiteral("条码库拒绝"))) << r.describe();
    EXPECT_TRUE(QFileInfo::exists(png));

    design.cb_ratio = 1;
    design.edt_w = QStringLiteral("300");
    design.edt_h = QStringLiteral("150");
    const QString txt = records({QStringLiteral("P-1"), kLong, QStringLiteral("P-3")});
    const QString out = file("out");
    const CliResult batch = command(QStringLiteral("batch"), {"--txt", txt, "--out", out, "--format", "png"});
    EXPECT_EQ(batch.code, 1) << batch.describe();
    EXPECT_TRUE(batch.err.contains(words)) << batch.describe();
    EXPECT_TRUE(batch.err.contains(QStringLiteral("完成 2 / 3 条记录"))) << batch.describe();
}

TEST(CliRoomHelp, TheHelpTextsSayWhatChanged)
{
    const struct {
        const char* command;
        std::vector<const char*> needles;
    } cases[] = {
        {"render", {"每个模块至少", "退出状态：0 已写入，1"}},
        {"batch", {"每个模块至少"}},
        {"check", {"--print", "--dpi N[xM]", "整数个点", "0.17 毫米"}},
        {"print", {"整数个点", "0.17 毫米", "5 毫米", "最后一台"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        QProcess p;
        p.start(clitest::kProgram, {QString::fromLatin1(c.command), "--help"});
        p.waitForFinished(60000);
        EXPECT_EQ(p.exitCode(), 0);
        const QString help = QString::fromUtf8(p.readAllStandardOutput());
        for (const char* needle : c.needles)
            EXPECT_TRUE(help.contains(QString::fromUtf8(needle))) << needle;
    }
}

} // namespace
