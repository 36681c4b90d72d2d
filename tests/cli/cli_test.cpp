// barcode-cli as scripts use it: a real process, real files, exit codes.

#include "CliRunner.h"
#include "Decoders.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using bctest::CliRun;
// Every test here goes through bctest::runCli and reads back the CliRun it returns: the exit code
// and the error text.
CliRun cli(const QStringList& args) { return bctest::runCli(args); }

} // namespace

// With no --size the picture comes out 1200x720 in each of the four formats. ZXing must read the
// same 13 digits back from every one, the lossy JPEG included.
TEST(Cli, RendersTheDefaultLabelInEveryRasterFormat)
{
    QTemporaryDir dir;
    for (const char* ext : {"png", "jpg", "bmp", "gif"}) {
        const QString out = dir.filePath(QString("label.%1").arg(ext));
        const CliRun r = cli({"render", "--type", "7", "--data", "6971234567895", "-o", out});
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        const QImage img(out);
        ASSERT_EQ(img.size(), QSize(1200, 720)) << ext;
        EXPECT_EQ(bctest::zxingDecode(img).text, "6971234567895") << ext;
    }
}

TEST(Cli, TitleAndSizeAreApplied)
{
    QTemporaryDir dir;
    const QString out = dir.filePath("l.png");
    // The --size value is width x height, so 800x300 must give QSize(800, 300).
    const CliRun r = cli({"render", "--type", "4", "--data", "数据 ABC", "--title", "标题", "--size", "800x300", "-o", out});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(QImage(out).size(), QSize(800, 300));

    // The title is drawn above the bars: another title changes ink in the
    // rows above them and not one pixel from the bars down.
    const QString other = dir.filePath("other.png");
    const CliRun again = cli({"render", "--type", "4", "--data", "数据 ABC", "--title", "另一行字", "--size", "800x300", "-o", other});
    ASSERT_EQ(again.code, 0) << again.err.toStdString();
    const QImage titled = QImage(out).convertToFormat(QImage::Format_RGB32);
    const QImage retitled = QImage(other).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(retitled.size(), titled.size());
    // Copies a whole scan line, padding bytes included, so two rows count as equal only when they
    // match byte for byte.
    auto row = [](const QImage& image, int y) {
        return QByteArray(reinterpret_cast<const char*>(image.constScanLine(y)), image.bytesPerLine());
    };
    // Any pixel with a gray value below 128 counts as ink.
    auto inked = [](const QImage& image, int y) {
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                return true;
        return false;
    };
    // The bars begin at the first row that is the same as the middle one.
    const QByteArray bars = row(titled, titled.height() / 2);
    // Walks down from row 0 to the first row equal to the middle one. If rows 0 to 119 hold the
    // title, barTop ends at 120. With no title room it stays 0 and fails the first assert; a
    // search that never matches stops at the middle and fails the second.
    int barTop = 0;
    while (barTop < titled.height() / 2 && row(titled, barTop) != bars)
        ++barTop;
    ASSERT_GT(barTop, 0) << "no room above the bars";
    ASSERT_LT(barTop, titled.height() / 2);
    bool inkAbove = false, changedAbove = false;
    for (int y = 0; y < barTop; ++y) {
        inkAbove = inkAbove || inked(titled, y);
        changedAbove = changedAbove || row(titled, y) != row(retitled, y);
    }
    EXPECT_TRUE(inkAbove) << "nothing drawn above the bars";
    EXPECT_TRUE(changedAbove) << "the title does not show";
    // From barTop down, both pictures must agree byte for byte, so a different title may not move
    // or resize the bars.
    for (int y = barTop; y < titled.height(); ++y)
        ASSERT_EQ(row(titled, y), row(retitled, y)) << "row " << y;
}

TEST(Cli, RejectedDataStillWritesTheLabelAndExitsOne)
{
    QTemporaryDir dir;
    const QString out = dir.filePath("bad.png");
    // UPC-E takes digits only.
    const CliRun r = cli({"render", "--type", "18", "--data", "ABCDEFG", "-o", out});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains("源码格式有错误，请仔细检查")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("UPC-E")) << r.err.toStdString();
    EXPECT_TRUE(QFile::exists(out));
}

TEST(Cli, BadArgumentsExitTwoWithUsage)
{
    QTemporaryDir dir;
    const QString out = dir.filePath("x.png");
    // Each case lacks or spoils one thing: the command, the type, the data, the output, its
    // extension or the size. Each must exit 2 with the usage text and leave x.png unwritten.
    const QStringList cases[] = {
        {},
        {"frobnicate"},
        {"render"},
        {"render", "--type", "19", "--data", "1", "-o", out},
        {"render", "--type", "x", "--data", "1", "-o", out},
        {"render", "--type", "7", "-o", out},
        {"render", "--type", "7", "--data", "1"},
        {"render", "--type", "7", "--data", "1", "-o", dir.filePath("x.tiff")},
        {"render", "--type", "7", "--data", "1", "--size", "12 00x5", "-o", out},
        {"render", "--type", "7", "--data", "1", "--size", "9999999x720", "-o", out},
        {"render", "--type", "7", "--data"},
    };
    for (const QStringList& args : cases) {
        const CliRun r = cli(args);
        EXPECT_EQ(r.code, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("用法："))) << args.join(' ').toStdString();
    }
    EXPECT_FALSE(QFile::exists(out));
}

TEST(Cli, HelpPrintsUsageAndSucceeds)
{
    for (const QStringList& args : {QStringList{"--help"}, QStringList{"render", "--help"}}) {
        QProcess p;
        // Help is read from standard output rather than standard error, so this test runs the
        // program with its own QProcess.
        p.start(QStringLiteral(BARCODE_PROGRAM_DIR "/barcode-cli"), args);
        p.waitForFinished(60000);
        EXPECT_EQ(p.exitCode(), 0) << args.join(' ').toStdString();
        EXPECT_TRUE(QString::fromUtf8(p.readAllStandardOutput()).contains(QStringLiteral("用法："))) << args.join(' ').toStdString();
    }
}

TEST(Cli, UnwritableOutputExitsThree)
{
    // The folder does not exist, so the write fails: the run exits 3 and the message names the
    // path.
    const CliRun r = cli({"render", "--type", "7", "--data", "6971234567895", "-o", "/nonexistent-dir/x.png"});
    EXPECT_EQ(r.code, 3);
    EXPECT_TRUE(r.err.contains("/nonexistent-dir/x.png"));
}
