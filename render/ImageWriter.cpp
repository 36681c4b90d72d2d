/*
 * Turns a composed label into PNG, JPG, BMP or GIF bytes, building each output completely before
 * the target path is replaced. writeRasterImage picks the writer from the format index, and PNG
 * goes to writePng. JPG and GIF encode into an in-memory QByteArray that replaceFile puts in
 * place, while BMP streams its header and rows into a ReplacingFile that it commits itself. Each
 * writer reads scan lines as QRgb words after asRgb32. The GIF path builds a palette and an index
 * buffer, lets giflib write the descriptors, and feeds it code blocks from gifLzwBlocks.
 */
#include "ImageWriter.h"

#include "GifLzw.h"
#include "LabelPalette.h"
#include "LabelSettings.h"
#include "PngWriter.h"
#include "ReplacingFile.h"

#include <QBuffer>
#include <QImageWriter>

#include <gif_lib.h>

#include <cstring>
#include <memory>
#include <vector>

namespace bc {

QString picTypeExtension(int picType)
{
    // Negative or too large indexes give an empty extension, and writeRasterImage then reaches its
    // error because no case matches.
    if (picType < 0 || picType >= kPicTypeCount)
        return {};
    return QLatin1Char('.') + QString::fromLatin1(kPicTypeEntries[picType]).toLower();
}

bool writeRasterImage(const QImage& image, const QString& pathWithoutExtension, int picType, QString* error)
{
    const QString path = pathWithoutExtension + picTypeExtension(picType);
    // An out-of-range index matches no case and falls through to the error below, as the vector
    // formats do.
    switch (static_cast<PicType>(picType)) {
    case PicType::Png: return writePng(image, path, error);
    case PicType::Jpg: return writeJpeg(image, path, error);
    case PicType::Bmp: return writeBmp(image, path, error);
    case PicType::Gif: return writeGif(image, path, error);
    case PicType::Eps:
    case PicType::Svg:
    case PicType::Pcx:
        break;   // written by the zint program, not here
    }
    if (error)
        *error = QStringLiteral("不支持的图片格式");
    return false;
}

namespace {

bool fail(QString* error, const QString& why)
{
    if (error)
        *error = why;
    return false;
}

// The label is composed as Format_RGB32; anything else is converted once.
QImage asRgb32(const QImage& image)
{
    // QImage is implicitly shared, so an image already in RGB32 costs no pixel copy.
    return image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
}

} // namespace

bool replaceFile(const QString& path, QByteArrayView bytes, QString* error)
{
    return ReplacingFile::replaceWith(path, bytes.data(), size_t(bytes.size()), error);
}

bool writeJpeg(const QImage& image, const QString& path, QString* error)
{
    if (image.isNull())
        return fail(error, QStringLiteral("图片为空"));
    // The whole JPEG is encoded in memory first, so an encoder failure returns before the target
    // file is touched.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Qt's JPEG writer reads 32-bit RGB rows as they are: no converted copy.
    QImageWriter writer(&buffer, "JPG");
    if (!writer.write(asRgb32(image)))
        return fail(error, writer.errorString());
    return replaceFile(path, bytes, error);
}

bool writeBmp(const QImage& image, const QString& path, QString* error)
{
    if (image.isNull())
        return fail(error, QStringLiteral("图片为空"));
    const QImage rgb = asRgb32(image);
    const int w = rgb.width(), h = rgb.height();
    // Rows are padded to a multiple of 4 bytes: width 5 has 15 pixel bytes and (120 + 31) / 32 * 4
    // = 16, while width 1200 gives exactly 3600.
    const qint64 rowBytes = (qint64(w) * 24 + 31) / 32 * 4;
    const qint64 imageBytes = rowBytes * h;
    constexpr int kHeaderBytes = 14 + 40;
    // The size fields in the header are 32-bit, so an image that does not fit them is refused
    // before anything is written.
    if (imageBytes + kHeaderBytes > 0xFFFFFFFFll)
        return fail(error, QStringLiteral("图片太大"));

    // Bytes not set below stay zero, including the compression field at offset 30, where 0 means
    // none.
    uint8_t header[kHeaderBytes] = {'B', 'M'};
    auto put32 = [&](int at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            header[at + i] = uint8_t(v >> (8 * i));
    };
    put32(2, quint32(imageBytes + kHeaderBytes));   // file size
    put32(10, kHeaderBytes);                        // offset of the pixels
    put32(14, 40);                                  // BITMAPINFOHEADER
    put32(18, quint32(w));
    put32(22, quint32(h));                          // positive: rows bottom-up
    header[26] = 1;                                 // planes
    header[28] = 24;                                // bits a pixel; 0: no compression
    put32(34, quint32(imageBytes));
    // A negative resolution is written as 0 instead of wrapping to a huge unsigned value.
    put32(38, quint32(qMax(0, rgb.dotsPerMeterX())));
    put32(42, quint32(qMax(0, rgb.dotsPerMeterY())));

    ReplacingFile file(path);
    if (!file.open() || !file.write(header, kHeaderBytes))
        return fail(error, file.errorString());
    // Rows go out in blocks of about 256 KiB that stay in the cache.
    const int rowsPerBlock = int(qMax<qint64>(1, (256 << 10) / rowBytes));
    // The block is zero-filled once, and the pixel loop writes only 3 * w bytes of each row, so
    // every padding byte stays 0.
    std::vector<uint8_t> block(size_t(rowBytes) * rowsPerBlock, 0);
    // y walks from the bottom row up, as the positive height requires; the inner loop decrements
    // it, and the last block takes the remaining y + 1 rows.
    for (int y = h - 1; y >= 0;) {
        const int n = qMin(rowsPerBlock, y + 1);
        for (int k = 0; k < n; ++k, --y) {
            const auto* in = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
            uint8_t* out = block.data() + size_t(rowBytes) * k;
            for (int x = 0; x < w; ++x, out += 3) {
                const QRgb p = in[x];
                // QRgb is 0xAARRGGBB, so the low byte is blue; BMP stores blue, green, red, and
                // alpha is dropped.
                out[0] = uint8_t(p);
                out[1] = uint8_t(p >> 8);
                out[2] = uint8_t(p >> 16);
            }
        }
        if (!file.write(block.data(), size_t(rowBytes) * n))
            return fail(error, file.errorString());
    }
    if (!file.commit())
        return fail(error, file.errorString());
    return true;
}

namespace {

// Deleter that closes the giflib handle on every early return; the close error is ignored because
// those paths already report a failure.
struct GifCloser {
    void operator()(GifFileType* g) const
    {
        int err = 0;
        EGifCloseFile(g, &err);
    }
};

// Output callback for EGifOpen, whose UserData is the QByteArray passed there; returning the full
// length tells giflib that every byte was taken.
int appendToBuffer(GifFileType* gif, const GifByteType* data, int length)
{
    auto* bytes = static_cast<QByteArray*>(gif->UserData);
    bytes->append(reinterpret_cast<const char*>(data), length);
    return length;
}

// Labels are mostly white, the bar colour and the anti-aliased edges of the
// text, which fit an exact palette. Richer images fall back to a fixed
// 3-3-2 palette that still holds pure black and pure white.
void buildPalette(const QImage& img, std::vector<GifColorType>& palette, std::vector<uint8_t>& indexes)
{
    const int w = img.width(), h = img.height();
    indexes.resize(static_cast<size_t>(w) * h);
    LabelPalette exact;
    // collect fails as soon as more than 256 colours appear, and the fixed palette below is used
    // instead.
    if (exact.collect(img)) {
        for (int i = 0; i < exact.size(); ++i) {
            const QRgb c = exact.colours()[i];
            palette.push_back({GifByteType(qRed(c)), GifByteType(qGreen(c)), GifByteType(qBlue(c))});
        }
        for (int y = 0; y < h; ++y) {
            uint8_t* out = indexes.data() + static_cast<size_t>(y) * w;
            const auto* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
            // Row 0 is never marked as repeating, so out - w always points at the indexes of the
            // previous row.
            if (exact.repeatsPrevious(y))
                std::memcpy(out, out - w, size_t(w));
            else
                exact.indexRow(row, w, out);
        }
        return;
    }

    // Index bits are rrrgggbb, and each level is spread over 0..255, so the top level gives 255
    // and level 0 gives 0, which keeps pure black and white.
    for (int i = 0; i < 256; ++i)
        palette.push_back({GifByteType(((i >> 5) & 7) * 255 / 7), GifByteType(((i >> 2) & 7) * 255 / 7),
                           GifByteType((i & 3) * 255 / 3)});
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        uint8_t* out = indexes.data() + static_cast<size_t>(y) * w;
        for (int x = 0; x < w; ++x) {
            // Each channel rounds to the nearest level: white gives (255*7+127)/255 = 7 and 3 for
            // blue, index 0xFF, while red 128 gives 1023/255 = 4.
            const int r = (qRed(row[x]) * 7 + 127) / 255, g = (qGreen(row[x]) * 7 + 127) / 255,
                      b = (qBlue(row[x]) * 3 + 127) / 255;
            out[x] = uint8_t((r << 5) | (g << 2) | b);
        }
    }
}

} // namespace

bool writeGif(const QImage& image, const QString& path, QString* error)
{
    if (image.isNull())
        return fail(error, QStringLiteral("图片为空"));
    const QImage rgb = asRgb32(image);

    std::vector<GifColorType> palette;
    std::vector<uint8_t> indexes;
    buildPalette(rgb, palette, indexes);
    // The colour map size must be a power of two.
    int mapSize = 2;
    while (mapSize < int(palette.size()))
        mapSize *= 2;
    palette.resize(mapSize, GifColorType{255, 255, 255});

    QByteArray bytes;
    int err = 0;
    // giflib writes through appendToBuffer into `bytes`, so the file reaches the path only through
    // replaceFile at the end.
    std::unique_ptr<GifFileType, GifCloser> gif(EGifOpen(&bytes, appendToBuffer, &err));
    if (!gif)
        return fail(error, QString::fromUtf8(GifErrorString(err)));
    ColorMapObject* map = GifMakeMapObject(mapSize, palette.data());
    if (!map)
        return fail(error, QStringLiteral("内存不足"));
    const int w = rgb.width(), h = rgb.height();
    // colorRes is the bit count of the map: 4 entries give 2 and 256 give 8. The same number sets
    // the LZW minimum code size.
    int colorRes = 1;
    while ((1 << colorRes) < mapSize)
        ++colorRes;
    const bool ok = EGifPutScreenDesc(gif.get(), w, h, colorRes, 0, map) == GIF_OK
        && EGifPutImageDesc(gif.get(), 0, 0, w, h, false, nullptr) == GIF_OK;
    // The map is freed whether or not the descriptors succeeded, before their result is checked.
    GifFreeMapObject(map);
    if (!ok)
        return fail(error, QString::fromUtf8(GifErrorString(gif->Error)));
    // giflib's own compressor (EGifPutLine) is the slow part of a GIF; the
    // same codes come from gifLzwBlocks and go out as raw code blocks.
    std::vector<uint8_t> blocks;
    // This is only an initial capacity; the vector grows when the data compresses less than that.
    blocks.reserve(indexes.size() / 8);
    gifLzwBlocks(indexes.data(), indexes.size(), gifMinCodeSize(colorRes), blocks);
    // Each sub-block starts with its length byte, so `at` steps over length + 1 bytes. The first
    // block goes through EGifPutCode, which also takes the code size, and the rest go through
    // EGifPutCodeNext.
    for (size_t at = 0; at < blocks.size(); at += size_t(blocks[at]) + 1) {
        const int put = at == 0 ? EGifPutCode(gif.get(), gifMinCodeSize(colorRes), &blocks[at])
                                : EGifPutCodeNext(gif.get(), &blocks[at]);
        if (put != GIF_OK)
            return fail(error, QString::fromUtf8(GifErrorString(gif->Error)));
    }
    // A null block ends the image data with the empty terminating sub-block.
    if (EGifPutCodeNext(gif.get(), nullptr) != GIF_OK)
        return fail(error, QString::fromUtf8(GifErrorString(gif->Error)));
    // The handle is released from the unique_ptr so the deleter does not close it a second time,
    // and so the result of the close, which finishes the GIF in `bytes`, can be checked.
    GifFileType* raw = gif.release();
    if (EGifCloseFile(raw, &err) != GIF_OK)
        return fail(error, QString::fromUtf8(GifErrorString(err)));
    return replaceFile(path, bytes, error);
}

} // namespace bc
