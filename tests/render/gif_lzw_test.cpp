// GIF compression: the codes are exactly those giflib's own compressor
// emits, and images that fill the string table many times over read back
// unchanged.

#include "GifLzw.h"
#include "ImageWriter.h"

#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <vector>

using namespace bc;

namespace {

int toBuffer(GifFileType* gif, const GifByteType* data, int length)
{
    static_cast<std::vector<uint8_t>*>(gif->UserData)->insert(
        static_cast<std::vector<uint8_t>*>(gif->UserData)->end(), data, data + length);
    return length;
}

// The image data sub-blocks giflib's EGifPutLine writes for `indexes`, from
// after the code-size byte up to the empty block that ends them.
std::vector<uint8_t> giflibBlocks(const std::vector<uint8_t>& indexes, int width, int paletteBits)
{
    const int height = int(indexes.size()) / width;
    std::vector<uint8_t> file;
    int err = 0;
    GifFileType* gif = EGifOpen(&file, toBuffer, &err);
    std::vector<GifColorType> colours(size_t(1) << paletteBits, GifColorType{0, 0, 0});
    ColorMapObject* map = GifMakeMapObject(int(colours.size()), colours.data());
    EXPECT_EQ(EGifPutScreenDesc(gif, width, height, paletteBits, 0, map), GIF_OK);
    EXPECT_EQ(EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr), GIF_OK);
    GifFreeMapObject(map);
    for (int y = 0; y < height; ++y)
        EXPECT_EQ(EGifPutLine(gif, const_cast<uint8_t*>(indexes.data()) + size_t(y) * width, width), GIF_OK);
    EXPECT_EQ(EGifCloseFile(gif, &err), GIF_OK);

    // Header, screen descriptor, colour table, image descriptor, code size.
    size_t at = 6 + 7 + 3 * (size_t(1) << paletteBits) + 10;
    EXPECT_EQ(file.at(at), gifMinCodeSize(paletteBits));
    ++at;
    std::vector<uint8_t> blocks;
    while (at < file.size() && file[at] != 0) {
        blocks.insert(blocks.end(), file.begin() + long(at), file.begin() + long(at + file[at] + 1));
        at += file[at] + 1;
    }
    return blocks;
}

struct LzwCase {
    const char* name;
    int width;
    int paletteBits;
    std::vector<uint8_t> indexes;
};

std::vector<uint8_t> noise(size_t count, int colours, quint32 seed)
{
    QRandomGenerator random(seed);
    std::vector<uint8_t> v(count);
    for (auto& i : v)
        i = uint8_t(random.bounded(colours));
    return v;
}

// Rows of long runs that repeat, with a few odd rows, like the bars and
// text of a label.
std::vector<uint8_t> labelLike(int width, int height)
{
    std::vector<uint8_t> v;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            v.push_back(y % 37 == 5 ? uint8_t((x * 7 + y) % 16) : uint8_t((x / 9) % 3 == 0));
    return v;
}

} // namespace

TEST(GifLzw, EmitsTheCodesOfGiflib)
{
    const LzwCase cases[] = {
        {"one pixel", 1, 1, {0}},
        {"two colours, code size 2", 13, 1, noise(13 * 7, 2, 1)},
        {"one long run", 1000, 1, std::vector<uint8_t>(200000, 1)},
        {"sixteen colours", 99, 4, noise(99 * 50, 16, 2)},
        {"256-colour noise, many table clears", 700, 8, noise(700 * 300, 256, 3)},
        {"label-like rows", 1200, 4, labelLike(1200, 300)},
    };
    for (const LzwCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> ours;
        gifLzwBlocks(c.indexes.data(), c.indexes.size(), gifMinCodeSize(c.paletteBits), ours);
        const std::vector<uint8_t> reference = giflibBlocks(c.indexes, c.width, c.paletteBits);
        ASSERT_FALSE(reference.empty());
        EXPECT_TRUE(ours == reference) << "ours " << ours.size() << " bytes, giflib " << reference.size();
    }
}

TEST(GifLzw, ANoisyImageReadsBackExactly)
{
    // 256 colours in noise fill the string table again and again; Qt and
    // ImageMagick both decode every pixel.
    QImage img(640, 480, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const int i = int(random.bounded(256));
            img.setPixel(x, y, qRgb(i, 255 - i, (i * 3) & 0xff));
        }
    QTemporaryDir dir;
    const QString path = dir.filePath("noise.gif");
    QString error;
    ASSERT_TRUE(writeGif(img, path, &error)) << error.toStdString();
    EXPECT_EQ(QImage(path).convertToFormat(QImage::Format_RGB32), img);

    QProcess magick;
    magick.start("convert", {"gif:" + path, "-depth", "8", "rgb:-"});
    magick.waitForFinished(60000);
    const QByteArray pixels = magick.readAllStandardOutput();
    const QImage rgb = img.convertToFormat(QImage::Format_RGB888);
    QByteArray expected;
    for (int y = 0; y < rgb.height(); ++y)
        expected.append(reinterpret_cast<const char*>(rgb.constScanLine(y)), rgb.width() * 3);
    EXPECT_TRUE(pixels == expected) << "ImageMagick reads other pixels";
}
