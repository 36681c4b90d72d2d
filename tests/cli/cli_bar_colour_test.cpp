// The bar colour of color.dll beside the settings database, as barcode-cli
// takes it in every command that composes labels from stored settings:
// render --settings, batch (raster and vector pictures) and print (roll
// strips and A4 sheets, read back from the PDF). A run that ignored the
// file would print black.

#include "CliPrintFixture.h"
#include "ColorFile.h"

#include <QDir>
#include <QImage>

namespace {

using clitest::CliResult;

const bc::BarColor kColour{180, 20, 40};
const QRgb kRgb = qRgb(180, 20, 40);

struct Pixels {
    int coloured = 0;
    int black = 0;
};

Pixels count(const QImage& image)
{
    Pixels n;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb p = rgb.pixel(x, y);
            n.coloured += p == kRgb;
            n.black += p == qRgb(0, 0, 0);
        }
    }
    return n;
}

class CliBarColour : public clitest::CliPrintTest {
protected:
    void SetUp() override
    {
        CliPrintTest::SetUp();
        design.cb_note = true;
        design.edt_note = QStringLiteral("颜色");
        design.edt_w = QStringLiteral("400");
        design.edt_h = QStringLiteral("240");
        env.insert(QStringLiteral("CUPS_SERVER"), tmp.filePath(QStringLiteral("no-spooler.sock")));
        ASSERT_TRUE(bc::saveBarColor(bc::colorFilePath(tmp.path()), kColour));
    }
    QString path(const char* name) const { return tmp.filePath(QString::fromLatin1(name)); }

    // Bars, title and text all in the colour, nothing black.
    static void expectInColour(const QImage& label, const char* what)
    {
        ASSERT_FALSE(label.isNull()) << what;
        const Pixels n = count(label);
        EXPECT_GT(n.coloured, 2000) << what;
        EXPECT_EQ(n.black, 0) << what;
    }
};

TEST_F(CliBarColour, RenderFromStoredSettings)
{
    const CliResult r = clitest::runCli({"render", "--settings", settings(), "-o", path("r.png")}, env);
    ASSERT_EQ(r.code, 0) << r.describe();
    expectInColour(QImage(path("r.png")), "render --settings");
}

TEST_F(CliBarColour, BatchPicturesRasterAndVector)
{
    const CliResult r = clitest::runCli({"batch", "--settings", settings(), "--sequence", "C1", "--qty", "2", "--out",
                                         path("out")},
                                        env);
    ASSERT_EQ(r.code, 0) << r.describe();
    for (const char* name : {"out/C1.png", "out/C2.png"})
        expectInColour(QImage(path(name)), name);

    // Pictures through the zint program carry the colour as their foreground.
    const CliResult svg = clitest::runCli({"batch", "--settings", settings(), "--sequence", "V1", "--qty", "1",
                                           "--format", "svg", "--out", path("svg")},
                                          env);
    ASSERT_EQ(svg.code, 0) << svg.describe();
    QFile file(path("svg/V1.svg"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll().toUpper();
    EXPECT_TRUE(text.contains("B41428")) << "the SVG has no fill of the bar colour";
    EXPECT_FALSE(text.contains("\"#000000\"")) << "the SVG still has black";
}

TEST_F(CliBarColour, PrintOnARollAndOnASheet)
{
    {
        const CliResult r = clitest::runCli(
            {"print", "--settings", settings(), "--copies", "1", "--pdf", path("roll.pdf"), "--dpi", "203"}, env);
        ASSERT_EQ(r.code, 0) << r.describe();
        const QImage page = printtest::rasterise(path("roll.pdf"), 203, 1);
        expectInColour(page, "roll");
    }
    {
        print.cb_a4 = true;
        print.cb_a4_rows = 1;   // 2 rows
        print.cb_a4_cols = 1;   // 2 columns
        const CliResult r = clitest::runCli({"print", "--settings", settings(), "--sequence", "S1", "--qty", "3",
                                             "--pdf", path("sheet.pdf"), "--dpi", "203"},
                                            env);
        ASSERT_EQ(r.code, 0) << r.describe();
        const QImage page = printtest::rasterise(path("sheet.pdf"), 203, 1);
        expectInColour(page, "sheet");
    }
}

} // namespace
