#include "Composer.h"
#include "Decoders.h"
#include "ImageWriter.h"
#include "SymbologyTable.h"

#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace bc;

namespace {

QImage composedLabel(Composer& composer, int red = 0)
{
    LabelSettings s;
    s.tb_red = red;
    composer.compose(s, kSymEan13, 600, 360, "6971234567895", "标题 Title");
    return composer.label();
}

} // namespace

TEST(ImageWriter, EveryRasterFormatWritesAFileThatScans)
{
    QTemporaryDir dir;
    Composer composer;
    const QImage label = composedLabel(composer);
    const char* const formats[] = {"png", "jpeg", "bmp", "gif"};
    for (int type = 0; type < 4; ++type) {
        const QString base = dir.filePath("labels-6971234567895");
        QString error;
        ASSERT_TRUE(writeRasterImage(label, base, type, &error)) << error.toStdString();
        const QString path = base + picTypeExtension(type);
        QImageReader reader(path);
        EXPECT_EQ(reader.format(), formats[type]) << path.toStdString();
        const QImage back = reader.read();
        ASSERT_EQ(back.size(), label.size()) << path.toStdString();
        EXPECT_EQ(bctest::zxingDecode(back).text, "6971234567895") << path.toStdString();
    }
}

TEST(ImageWriter, LosslessFormatsKeepEveryPixel)
{
    QTemporaryDir dir;
    Composer composer;
    // A coloured label: anti-aliased text in a colour still fits a GIF palette exactly.
    const QImage label = composedLabel(composer, 200);
    for (int type : {0, 2, 3}) {
        const QString base = dir.filePath(QString("exact%1").arg(type));
        ASSERT_TRUE(writeRasterImage(label, base, type));
        const QImage back = QImage(base + picTypeExtension(type)).convertToFormat(QImage::Format_RGB888);
        EXPECT_EQ(back, label.convertToFormat(QImage::Format_RGB888)) << type;
    }
}

TEST(ImageWriter, BmpIsTwentyFourBit)
{
    QTemporaryDir dir;
    Composer composer;
    ASSERT_TRUE(writeRasterImage(composedLabel(composer), dir.filePath("b"), 2));
    QFile f(dir.filePath("b.bmp"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray header = f.read(30);
    EXPECT_EQ(header.left(2), "BM");
    EXPECT_EQ(uchar(header[28]) | (uchar(header[29]) << 8), 24);
}

TEST(ImageWriter, GifOfARichImageFallsBackToAFixedPalette)
{
    QImage img(256, 256, QImage::Format_RGB888);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            img.setPixel(x, y, qRgb(x, y, (x + y) / 2));
    img.setPixel(0, 0, qRgb(0, 0, 0));
    img.setPixel(1, 0, qRgb(255, 255, 255));
    QTemporaryDir dir;
    ASSERT_TRUE(writeGif(img, dir.filePath("rich.gif")));
    const QImage back = QImage(dir.filePath("rich.gif")).convertToFormat(QImage::Format_RGB888);
    ASSERT_EQ(back.size(), img.size());
    EXPECT_EQ(back.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(back.pixel(1, 0), qRgb(255, 255, 255));
    // Every pixel lands near its colour.
    for (int y = 0; y < 256; y += 17)
        for (int x = 0; x < 256; x += 13) {
            EXPECT_NEAR(qRed(back.pixel(x, y)), qRed(img.pixel(x, y)), 20);
            EXPECT_NEAR(qBlue(back.pixel(x, y)), qBlue(img.pixel(x, y)), 45);
        }
}

TEST(ImageWriter, UnwritableTargetsFailWithAReasonAndLeaveNoFile)
{
    QTemporaryDir dir;
    Composer composer;
    const QImage label = composedLabel(composer);
    for (int type = 0; type < 4; ++type) {
        QString error;
        EXPECT_FALSE(writeRasterImage(label, dir.filePath("missing/folder/x"), type, &error)) << type;
        EXPECT_FALSE(error.isEmpty()) << type;
    }
    if (geteuid() != 0) {   // root writes through permission bits
        const QString ro = dir.filePath("ro");
        ASSERT_EQ(mkdir(ro.toLocal8Bit().constData(), 0555), 0);
        for (int type = 0; type < 4; ++type)
            EXPECT_FALSE(writeRasterImage(label, ro + "/x", type)) << type;
    }
    EXPECT_FALSE(writeRasterImage(label, dir.filePath("v"), 5));
    EXPECT_FALSE(QFile::exists(dir.filePath("v.svg")));
}

TEST(ImageWriter, ExtensionIsAlwaysAppendedInLowerCase)
{
    EXPECT_EQ(picTypeExtension(0), ".png");
    EXPECT_EQ(picTypeExtension(3), ".gif");
    EXPECT_EQ(picTypeExtension(6), ".pcx");
    EXPECT_EQ(picTypeExtension(7), "");
    QTemporaryDir dir;
    Composer composer;
    ASSERT_TRUE(writeRasterImage(composedLabel(composer), dir.filePath("label.jpg"), 0));
    EXPECT_TRUE(QFile::exists(dir.filePath("label.jpg.png")));
}
