// The PNG writer: every pixel reads back unchanged through Qt and through
// ImageMagick, the smallest exact pixel format is chosen, the file carries the
// label's resolution, and the symbol in it scans.

#include "Composer.h"
#include "Decoders.h"
#include "FileBytes.h"
#include "PngWriter.h"
#include "SymbologyTable.h"

#include <QColor>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace bc;

namespace {

// The image as packed 8-bit RGB rows, as ImageMagick's rgb: output has them.
QByteArray packedRgb(const QImage& image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    QByteArray out;
    for (int y = 0; y < rgb.height(); ++y)
        out.append(reinterpret_cast<const char*>(rgb.constScanLine(y)), rgb.width() * 3);
    return out;
}

// Where two images differ, for a readable failure; empty when they are equal.
std::string firstDifference(const QImage& expected, const QImage& actual)
{
    if (expected.size() != actual.size())
        return "size differs";
    const QImage a = expected.convertToFormat(QImage::Format_RGB32), b = actual.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return QString("pixel (%1, %2): expected %3, got %4")
                    .arg(x)
                    .arg(y)
                    .arg(QColor(a.pixel(x, y)).name(), QColor(b.pixel(x, y)).name())
                    .toStdString();
    return {};
}

// Pixels of a PNG file decoded by ImageMagick, independent of Qt's reader.
QByteArray magickPixels(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("convert"), {QStringLiteral("png:") + path, QStringLiteral("-depth"), QStringLiteral("8"),
                                        QStringLiteral("rgb:-")});
    p.waitForFinished(60000);
    return p.exitCode() == 0 ? p.readAllStandardOutput() : QByteArray();
}

struct Ihdr {
    int width = 0, height = 0, bitDepth = 0, colourType = -1;
};

Ihdr readIhdr(const QByteArray& png)
{
    Ihdr h;
    if (png.size() < 33 || png.mid(12, 4) != "IHDR")
        return h;
    auto be32 = [&](int at) {
        return int((uchar(png[at]) << 24) | (uchar(png[at + 1]) << 16) | (uchar(png[at + 2]) << 8) | uchar(png[at + 3]));
    };
    h.width = be32(16);
    h.height = be32(20);
    h.bitDepth = uchar(png[24]);
    h.colourType = uchar(png[25]);
    return h;
}

// An image of exactly `colours` distinct colours, no two rows alike.
QImage withColours(int w, int h, int colours)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int i = (x + y * w + y) % colours;
            img.setPixel(x, y, qRgb(i & 0xff, (i >> 8) * 40, 255 - (i & 0xff)));
        }
    img.setDotsPerMeterX(3780);
    img.setDotsPerMeterY(3780);
    return img;
}

QImage composed(int symbology, int width, int height, const char* data, int red = 0, int green = 0, int blue = 0)
{
    Composer composer;
    LabelSettings s;
    s.tb_red = red;
    s.tb_green = green;
    s.tb_blue = blue;
    composer.compose(s, symbology, width, height, data, s.edt_note);
    return composer.label();
}

constexpr int kPalette = 3, kRgb = 2;

struct LosslessCase {
    const char* name;
    QImage image;
    int bitDepth;
    int colourType;
};

} // namespace

TEST(PngWriter, EveryPixelReadsBackInTheSmallestExactFormat)
{
    QImage gradient(300, 40, QImage::Format_RGB32);   // thousands of colours
    for (int y = 0; y < gradient.height(); ++y)
        for (int x = 0; x < gradient.width(); ++x)
            gradient.setPixel(x, y, qRgb(x % 256, y * 6, (x * y) % 256));
    QImage onePixel(1, 1, QImage::Format_RGB32);
    onePixel.fill(qRgb(12, 34, 56));
    // Noise does not compress: its stream spans several IDAT chunks.
    QImage noise(800, 600, QImage::Format_RGB32);
    uint32_t seed = 12345;
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            noise.setPixel(x, y, 0xff000000u | (seed >> 8));
        }

    const LosslessCase cases[] = {
        {"default EAN-13 label", composed(kSymEan13, 1200, 720, "6971234567895"), 8, kPalette},
        {"coloured CODE-128 label", composed(kSymCode128, 1200, 720, "SHIP-2024-000123", 200, 30, 90), 8, kPalette},
        {"odd-width label", composed(kSymEan13, 333, 161, "6971234567895", 0, 0, 160), 8, kPalette},
        {"one pixel", onePixel, 1, kPalette},
        {"two colours, 1 bit, width not a multiple of 8", withColours(13, 5, 2), 1, kPalette},
        {"three colours, 2 bits", withColours(7, 3, 3), 2, kPalette},
        {"four colours, 2 bits", withColours(9, 4, 4), 2, kPalette},
        {"five colours, 4 bits, odd width", withColours(11, 4, 5), 4, kPalette},
        {"sixteen colours, 4 bits", withColours(17, 3, 16), 4, kPalette},
        {"seventeen colours, 8 bits", withColours(17, 3, 17), 8, kPalette},
        {"256 colours, the most a palette holds", withColours(301, 20, 256), 8, kPalette},
        {"257 colours go 24-bit", withColours(301, 20, 257), 8, kRgb},
        {"gradient", gradient, 8, kRgb},
        {"noise, more than a megabyte of stream", noise, 8, kRgb},
        {"24-bit input", composed(kSymEan13, 600, 360, "6971234567895").convertToFormat(QImage::Format_RGB888), 8,
         kPalette},
    };
    QTemporaryDir dir;
    int n = 0;
    for (const LosslessCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString("case%1.png").arg(n++));
        QString error;
        ASSERT_TRUE(writePng(c.image, path, &error)) << error.toStdString();

        const QByteArray file = bctest::readAll(path);
        const Ihdr ihdr = readIhdr(file);
        EXPECT_EQ(ihdr.width, c.image.width());
        EXPECT_EQ(ihdr.height, c.image.height());
        EXPECT_EQ(ihdr.bitDepth, c.bitDepth);
        EXPECT_EQ(ihdr.colourType, c.colourType);

        QImageReader reader(path);
        EXPECT_EQ(reader.format(), "png");
        const QImage back = reader.read();
        ASSERT_FALSE(back.isNull()) << reader.errorString().toStdString();
        EXPECT_EQ(firstDifference(c.image, back), "");
        EXPECT_EQ(back.dotsPerMeterX(), c.image.dotsPerMeterX());
        EXPECT_EQ(back.dotsPerMeterY(), c.image.dotsPerMeterY());

        EXPECT_TRUE(magickPixels(path) == packedRgb(c.image)) << "ImageMagick reads other pixels";
    }
}

// The filters and the two engines only change how the file is packed.
TEST(PngWriter, EveryEngineAndFilterGivesTheSamePixels)
{
    struct Setting {
        const char* name;
        PngCompression compression;
    };
    const Setting settings[] = {
        {"libpng, Up, runs", {1, PngFilter::Up, PngStrategy::Rle, PngEngine::Libpng}},
        {"libpng, Paeth", {3, PngFilter::Paeth, PngStrategy::Default, PngEngine::Libpng}},
        {"zlib, Up, runs", {1, PngFilter::Up, PngStrategy::Rle, PngEngine::Zlib}},
        {"zlib, None, level 6", {6, PngFilter::None, PngStrategy::Default, PngEngine::Zlib}},
        {"igzip, Up, level 0", {0, PngFilter::Up, PngStrategy::Default, PngEngine::Isal}},
        {"igzip, None, level 3", {3, PngFilter::None, PngStrategy::Default, PngEngine::Isal}},
        {"igzip asked for Paeth goes through libpng", {1, PngFilter::Paeth, PngStrategy::Default, PngEngine::Isal}},
    };
    const QImage images[] = {
        composed(kSymEan13, 1200, 720, "6971234567895"),
        composed(kSymCode128, 401, 233, "SHIP-2024-000123", 200, 30, 90),
        withColours(97, 31, 5),
        withColours(64, 40, 300),
    };
    for (const Setting& setting : settings) {
        SCOPED_TRACE(setting.name);
        PngOptions options;
        options.indexed = options.rgb = setting.compression;
        for (const QImage& image : images) {
            QByteArray png;
            ASSERT_TRUE(encodePng(image, &png, options));
            const QImage back = QImage::fromData(png, "PNG");
            ASSERT_FALSE(back.isNull());
            EXPECT_EQ(firstDifference(image, back), "");
        }
    }
}

TEST(PngWriter, KeepsTheResolutionQtWrites)
{
    // The label is 96 dpi so that text measures the same everywhere; the
    // file says so, as Qt's own writer says it.
    const QImage label = composed(kSymEan13, 500, 200, "6971234567895");
    ASSERT_EQ(label.dotsPerMeterX(), 3780);
    QTemporaryDir dir;
    ASSERT_TRUE(writePng(label, dir.filePath("ours.png")));
    ASSERT_TRUE(label.save(dir.filePath("qt.png"), "PNG"));
    auto phys = [](const QByteArray& png) {
        const int at = png.indexOf("pHYs");
        return at < 0 || png.indexOf("IDAT") < at ? QByteArray() : png.mid(at, 4 + 9);
    };
    const QByteArray ours = phys(bctest::readAll(dir.filePath("ours.png")));
    EXPECT_FALSE(ours.isEmpty()) << "no pHYs chunk before the image data";
    EXPECT_EQ(ours, phys(bctest::readAll(dir.filePath("qt.png"))));
}

TEST(PngWriter, TheSymbolInTheFileScans)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("6971234567895.png");
    ASSERT_TRUE(writePng(composed(kSymEan13, 1200, 720, "6971234567895", 0, 90, 0), path));
    EXPECT_EQ(bctest::zxingDecode(QImage(path)).text, "6971234567895");
    // zbarimg opens the file itself, through ImageMagick.
    EXPECT_EQ(bctest::zbarDecodeFile(path).text, "6971234567895");
}

TEST(PngWriter, IsSmallerThanQtsWriterOnLabels)
{
    // The reason for the palette: the same pixels in fewer bytes.
    QTemporaryDir dir;
    for (const QImage& label : {composed(kSymEan13, 1200, 720, "6971234567895"),
                                composed(kSymCode128, 1200, 720, "SHIP-2024-000123", 200)}) {
        QByteArray ours;
        ASSERT_TRUE(encodePng(label, &ours));
        ASSERT_TRUE(label.convertToFormat(QImage::Format_RGB888).save(dir.filePath("qt.png"), "PNG"));
        EXPECT_LT(ours.size(), bctest::readAll(dir.filePath("qt.png")).size());
    }
}

TEST(PngWriter, ANullImageIsRefused)
{
    QTemporaryDir dir;
    QString error;
    EXPECT_FALSE(writePng(QImage(), dir.filePath("null.png"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(dir.filePath("null.png")));
}
