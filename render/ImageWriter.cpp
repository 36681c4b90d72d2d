#include "ImageWriter.h"

#include "LabelSettings.h"

#include <QFile>
#include <QHash>
#include <QImageWriter>

#include <gif_lib.h>

#include <memory>
#include <vector>

namespace bc {

QString picTypeExtension(int picType)
{
    if (picType < 0 || picType >= kPicTypeCount)
        return {};
    return QLatin1Char('.') + QString::fromLatin1(kPicTypeEntries[picType]).toLower();
}

bool writeRasterImage(const QImage& image, const QString& pathWithoutExtension, int picType, QString* error)
{
    static const char* const kFormats[] = {"PNG", "JPG", "BMP"};
    const QString path = pathWithoutExtension + picTypeExtension(picType);
    if (picType == 3)
        return writeGif(image, path, error);
    if (picType < 0 || picType > 2) {
        if (error)
            *error = QStringLiteral("不支持的图片格式");
        return false;
    }
    QImageWriter writer(path, kFormats[picType]);
    // PNG and BMP hold 24-bit colour; the label has no alpha to carry.
    const QImage rgb = image.format() == QImage::Format_RGB888 ? image : image.convertToFormat(QImage::Format_RGB888);
    if (writer.write(rgb))
        return true;
    if (error)
        *error = writer.errorString();
    QFile::remove(path);
    return false;
}

namespace {

struct GifCloser {
    void operator()(GifFileType* g) const
    {
        int err = 0;
        EGifCloseFile(g, &err);
    }
};

// Labels are mostly white, the bar colour and the anti-aliased edges of the
// text, which fit an exact palette. Richer images fall back to a fixed
// 3-3-2 palette that still holds pure black and pure white.
void buildPalette(const QImage& img, std::vector<GifColorType>& palette, std::vector<uint8_t>& indexes)
{
    const int w = img.width(), h = img.height();
    indexes.resize(static_cast<size_t>(w) * h);
    QHash<uint32_t, uint8_t> exact;
    bool fits = true;
    for (int y = 0; y < h && fits; ++y) {
        const uchar* row = img.constScanLine(y);
        uint8_t* out = indexes.data() + static_cast<size_t>(y) * w;
        uint32_t last = 0xFFFFFFFF;
        uint8_t lastIndex = 0;
        for (int x = 0; x < w; ++x, row += 3) {
            const uint32_t key = (uint32_t(row[0]) << 16) | (uint32_t(row[1]) << 8) | row[2];
            if (key == last) {
                out[x] = lastIndex;
                continue;
            }
            auto it = exact.constFind(key);
            if (it == exact.constEnd()) {
                if (exact.size() == 256) {
                    fits = false;
                    break;
                }
                it = exact.insert(key, uint8_t(exact.size()));
                palette.push_back({row[0], row[1], row[2]});
            }
            last = key;
            lastIndex = out[x] = it.value();
        }
    }
    if (fits)
        return;

    palette.clear();
    for (int i = 0; i < 256; ++i)
        palette.push_back({GifByteType(((i >> 5) & 7) * 255 / 7), GifByteType(((i >> 2) & 7) * 255 / 7),
                           GifByteType((i & 3) * 255 / 3)});
    for (int y = 0; y < h; ++y) {
        const uchar* row = img.constScanLine(y);
        uint8_t* out = indexes.data() + static_cast<size_t>(y) * w;
        for (int x = 0; x < w; ++x, row += 3) {
            const int r = (row[0] * 7 + 127) / 255, g = (row[1] * 7 + 127) / 255, b = (row[2] * 3 + 127) / 255;
            out[x] = uint8_t((r << 5) | (g << 2) | b);
        }
    }
}

} // namespace

bool writeGif(const QImage& image, const QString& path, QString* error)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        QFile::remove(path);
        return false;
    };
    if (image.isNull())
        return fail(QStringLiteral("图片为空"));
    const QImage rgb = image.format() == QImage::Format_RGB888 ? image : image.convertToFormat(QImage::Format_RGB888);

    std::vector<GifColorType> palette;
    std::vector<uint8_t> indexes;
    buildPalette(rgb, palette, indexes);
    // The colour map size must be a power of two.
    int mapSize = 2;
    while (mapSize < int(palette.size()))
        mapSize *= 2;
    palette.resize(mapSize, GifColorType{255, 255, 255});

    int err = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(EGifOpenFileName(QFile::encodeName(path).constData(), false, &err));
    if (!gif)
        return fail(QString::fromUtf8(GifErrorString(err)));
    ColorMapObject* map = GifMakeMapObject(mapSize, palette.data());
    if (!map)
        return fail(QStringLiteral("内存不足"));
    const int w = rgb.width(), h = rgb.height();
    int colorRes = 1;
    while ((1 << colorRes) < mapSize)
        ++colorRes;
    const bool ok = EGifPutScreenDesc(gif.get(), w, h, colorRes, 0, map) == GIF_OK
        && EGifPutImageDesc(gif.get(), 0, 0, w, h, false, nullptr) == GIF_OK;
    GifFreeMapObject(map);
    if (!ok)
        return fail(QString::fromUtf8(GifErrorString(gif->Error)));
    for (int y = 0; y < h; ++y) {
        if (EGifPutLine(gif.get(), indexes.data() + static_cast<size_t>(y) * w, w) != GIF_OK)
            return fail(QString::fromUtf8(GifErrorString(gif->Error)));
    }
    GifFileType* raw = gif.release();
    if (EGifCloseFile(raw, &err) != GIF_OK)
        return fail(QString::fromUtf8(GifErrorString(err)));
    return true;
}

} // namespace bc
