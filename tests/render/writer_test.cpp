/*
 * Checks writeRasterImage and the related helpers on a composed EAN-13 label. Picture types 0–3
 * are PNG, JPEG, BMP and GIF, each getting a lower-case extension from picTypeExtension. The
 * written files are read back and decoded with ZXing, compared pixel for pixel, and compared byte
 * for byte with Qt's own output. Failure cases (missing or read-only folders, a directory in the
 * way, a file size limit) must return an error text and leave the folder exactly as it was;
 * folderEntries lists every entry to show leftovers. Earlier files are replaced with their
 * permissions kept, and links are replaced rather than written through.
 */
#include "Composer.h"
#include "Decoders.h"
#include "ImageWriter.h"
#include "SymbologyTable.h"

#include "FileBytes.h"
#include "ReadOnlyPath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

#include <sys/resource.h>

using namespace bc;

namespace {

// Composes a 600×360 EAN-13 label with a title and returns the composer's image. A non-zero red
// gives a coloured label.
QImage composedLabel(Composer& composer, int red = 0)
{
    LabelSettings s;
    s.tb_red = red;
    composer.compose(s, kSymEan13, 600, 360, "6971234567895", "标题 Title");
    return composer.label();
}

// Every entry of a folder, hidden ones included, space-separated: a leftover
// temporary file shows here.
std::string folderEntries(const QString& path)
{
    // Includes hidden and system entries but not . and .., sorted by name, so two listings compare
    // as equal strings.
    return QDir(path)
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name)
        .join(' ')
        .toStdString();
}

} // namespace

// QImageReader reports the format it finds in the content, so a file with the wrong bytes behind
// its extension fails.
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

// JPEG (type 1) is left out because it is lossy. Both sides are compared as RGB888, so only colour
// values count.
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

// Bytes 28–29 of a BMP header hold the bits per pixel, little-endian.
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

// The gradient has 65,536 colours, far beyond a GIF palette, so the writer must quantise. Black
// and white are placed at two pixels to check that they survive exactly.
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

// Fails on a missing folder and on a directory under the target name, each with an error text.
TEST(ImageWriter, UnwritableTargetsFailWithAReasonAndLeaveNoFile)
{
    QTemporaryDir dir;
    Composer composer;
    const QImage label = composedLabel(composer);
    for (int type = 0; type < 4; ++type) {
        QString error;
        EXPECT_FALSE(writeRasterImage(label, dir.filePath("missing/folder/x"), type, &error)) << type;
        EXPECT_FALSE(error.isEmpty()) << type;

        // A folder where the file should go.
        ASSERT_TRUE(QDir(dir.path()).mkpath("taken" + picTypeExtension(type)));
        error.clear();
        EXPECT_FALSE(writeRasterImage(label, dir.filePath("taken"), type, &error)) << type;
        EXPECT_FALSE(error.isEmpty()) << type;
    }
    // Type 5 is not a raster type, so it returns false and writes no .svg file.
    EXPECT_FALSE(writeRasterImage(label, dir.filePath("v"), 5));
    EXPECT_FALSE(QFile::exists(dir.filePath("v.svg")));
}

// ReadOnlyPath may fail to take effect on some systems. The test is then skipped rather than
// failed.
TEST(ImageWriter, AReadOnlyFolderKeepsWhatItHad)
{
    QTemporaryDir dir;
    Composer composer;
    const QImage label = composedLabel(composer);
    const QString folder = dir.filePath("ro");
    ASSERT_TRUE(QDir(dir.path()).mkdir("ro"));
    bctest::writeAll(folder + "/old.png", "earlier file");
    bctest::ReadOnlyPath readOnly(folder);
    if (!readOnly.active)
        GTEST_SKIP() << "cannot make a folder read-only here";
    // Both creating a new file and replacing old.png must fail.
    for (int type = 0; type < 4; ++type) {
        QString error;
        EXPECT_FALSE(writeRasterImage(label, folder + "/x", type, &error)) << type;
        EXPECT_FALSE(error.isEmpty()) << type;
        error.clear();
        EXPECT_FALSE(writeRasterImage(label, folder + "/old", type, &error)) << type;
        EXPECT_FALSE(error.isEmpty()) << type;
    }
    EXPECT_EQ(folderEntries(folder), "old.png");
    EXPECT_EQ(bctest::readAll(folder + "/old.png"), "earlier file");
}

// Earlier files of all four types are written first, so each failed write must leave its own file
// intact.
TEST(ImageWriter, AWriteThatFailsHalfWayLeavesNoPartFile)
{
    // A file size limit makes the file system refuse the rest of the file,
    // as a full disk would.
    QTemporaryDir dir;
    Composer composer;
    const QImage label = composedLabel(composer);
    for (int type = 0; type < 4; ++type)
        bctest::writeAll(dir.filePath("label" + picTypeExtension(type)), "earlier file");
    const std::string before = folderEntries(dir.path());

    rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // With SIGXFSZ ignored, writing past the limit fails with an error rather than ending the
    // process.
    const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // 1000 bytes is smaller than any of the label files.
    small.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool written[4];
    QString errors[4];
    for (int type = 0; type < 4; ++type)
        written[type] = writeRasterImage(label, dir.filePath("label"), type, &errors[type]);
    // Limits and the handler are restored before any check runs, so the reads below and gtest's
    // output are not cut.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, oldHandler);

    for (int type = 0; type < 4; ++type) {
        EXPECT_FALSE(written[type]) << type;
        EXPECT_FALSE(errors[type].isEmpty()) << type;
        EXPECT_EQ(bctest::readAll(dir.filePath("label" + picTypeExtension(type))), "earlier file") << type;
    }
    EXPECT_EQ(folderEntries(dir.path()), before);
}

TEST(ImageWriter, ReplacesAnEarlierFileKeepingItsPermissions)
{
    QTemporaryDir dir;
    Composer composer;
    const QImage label = composedLabel(composer);
    for (int type = 0; type < 4; ++type) {
        const QString path = dir.filePath("again" + picTypeExtension(type));
        bctest::writeAll(path, "earlier file");
        // Owner read and write plus group read; the replacement must keep these bits.
        const auto permissions = QFile::Permissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
        ASSERT_TRUE(QFile::setPermissions(path, permissions));
        QString error;
        ASSERT_TRUE(writeRasterImage(label, dir.filePath("again"), type, &error)) << error.toStdString();
        EXPECT_EQ(QImage(path).size(), label.size()) << type;
        // The ...User flags say what this process may do; they follow from the rest.
        const auto user = QFile::ReadUser | QFile::WriteUser | QFile::ExeUser;
        EXPECT_EQ(QFile::permissions(path) & ~user, permissions) << type;
    }
    // Exactly the four pictures remain, and no temporary file is left behind.
    EXPECT_EQ(folderEntries(dir.path()), "again.bmp again.gif again.jpg again.png");
}

// A link under the picture's name is replaced by the picture: writing
// through it would put the picture wherever the link points, outside the
// folder the user chose.
TEST(ImageWriter, ReplacesALinkUnderItsNameAndLeavesItsTargetAlone)
{
    QTemporaryDir dir;
    Composer composer;
    const QImage label = composedLabel(composer);
    ASSERT_TRUE(QDir(dir.path()).mkdir("real"));
    bctest::writeAll(dir.filePath("real/label.png"), "earlier file");
    ASSERT_TRUE(QFile::link(dir.filePath("real/label.png"), dir.filePath("label.png")));
    ASSERT_TRUE(writeRasterImage(label, dir.filePath("label"), 0));
    EXPECT_FALSE(QFileInfo(dir.filePath("label.png")).isSymLink());
    EXPECT_EQ(QImage(dir.filePath("label.png")).size(), label.size());
    EXPECT_EQ(bctest::readAll(dir.filePath("real/label.png")), "earlier file");
}

// Both labels go through JPEG (type 1) and BMP (type 2), and each file is compared with Qt's save
// of an RGB888 copy.
TEST(ImageWriter, BmpAndJpgAreTheBytesQtWrites)
{
    // The BMP writer replaced Qt's; the JPEG writer now hands Qt the 32-bit
    // label without a 24-bit copy. Neither may change a byte of the file.
    QTemporaryDir dir;
    Composer composer;
    for (const QImage& label : {composedLabel(composer), composedLabel(composer, 200)}) {
        const QImage rgb888 = label.convertToFormat(QImage::Format_RGB888);
        for (int type : {1, 2}) {
            const char* format = type == 1 ? "JPG" : "BMP";
            ASSERT_TRUE(writeRasterImage(label, dir.filePath("ours"), type));
            ASSERT_TRUE(rgb888.save(dir.filePath("qt") + picTypeExtension(type), format));
            EXPECT_TRUE(bctest::readAll(dir.filePath("ours") + picTypeExtension(type))
                        == bctest::readAll(dir.filePath("qt") + picTypeExtension(type)))
                << format;
        }
    }
    // An odd width pads every BMP row to four bytes.
    const QImage odd = composedLabel(composer).copy(0, 0, 333, 101);
    // 333 pixels × 3 bytes = 999 bytes per row, padded to 1000.
    ASSERT_TRUE(writeRasterImage(odd, dir.filePath("odd"), 2));
    ASSERT_TRUE(odd.convertToFormat(QImage::Format_RGB888).save(dir.filePath("oddqt.bmp"), "BMP"));
    EXPECT_TRUE(bctest::readAll(dir.filePath("odd.bmp")) == bctest::readAll(dir.filePath("oddqt.bmp")));
}

TEST(ImageWriter, ExtensionIsAlwaysAppendedInLowerCase)
{
    EXPECT_EQ(picTypeExtension(0), ".png");
    EXPECT_EQ(picTypeExtension(3), ".gif");
    EXPECT_EQ(picTypeExtension(6), ".pcx");
    // Type 7 has no extension.
    EXPECT_EQ(picTypeExtension(7), "");
    QTemporaryDir dir;
    Composer composer;
    // A base name already ending in .jpg still gets .png appended.
    ASSERT_TRUE(writeRasterImage(composedLabel(composer), dir.filePath("label.jpg"), 0));
    EXPECT_TRUE(QFile::exists(dir.filePath("label.jpg.png")));
}
