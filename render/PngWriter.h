#pragma once
// PNG files of composed labels.
//
// Qt's own PNG writer stores every label as 24-bit RGB and tries every row
// filter at zlib's default level, which costs far more than composing the
// label. A label rarely holds more than 256 colours, so it is stored here as
// an exact palette image (1, 2, 4 or 8 bits a pixel as the colour count
// allows); a richer image is stored as 24-bit RGB. Either way every pixel
// reads back unchanged.
//
// By default the rows are filtered here, ISA-L's igzip compresses the whole
// image in one call, and the chunks around its stream are written here:
// libpng filtered every row again even when it only repeated the one above,
// and zlib's deflate went through the long zero runs of a bar code a byte at
// a time. libpng stays for the other row filters, zlib for the comparison in
// the benchmarks.

#include <QByteArray>
#include <QImage>
#include <QString>

namespace bc {

enum class PngFilter { None, Sub, Up, Average, Paeth, All };
enum class PngStrategy { Default, Filtered, Rle, HuffmanOnly };

// Libpng: libpng filters the rows and drives zlib. Zlib and Isal: the rows
// are filtered here (None or Up; other filters go through libpng) and the
// whole image is compressed in one call, by zlib or by ISA-L's igzip.
enum class PngEngine { Libpng, Zlib, Isal };

struct PngCompression {
    int level;               // zlib level 0-9; ISA-L 0-3
    PngFilter filter;
    PngStrategy strategy;    // zlib's
    PngEngine engine = PngEngine::Libpng;
};

struct PngOptions {
    // Chosen by BM_EncodePngSetting (bench/composer_bench.cpp). The Up filter
    // turns every row that repeats the one above (most rows of a bar code)
    // into zeros. igzip's fastest level compresses those four times faster
    // than zlib's run-length mode, for a file about a quarter larger (19 KB
    // for the default label, against 15 KB from zlib and 25 KB from Qt).
    PngCompression indexed{1, PngFilter::Up, PngStrategy::Default, PngEngine::Isal};
    // Richer images may be smooth; igzip still finds their matches at level 1
    // in a sixth of zlib's time.
    PngCompression rgb{1, PngFilter::Up, PngStrategy::Default, PngEngine::Isal};
    bool allowPalette = true;   // false: always 24-bit RGB
};

// Encodes `image` as a PNG file in memory. The image is read as opaque RGB;
// its dots per metre go into a pHYs chunk as Qt writes them. Returns false
// with a reason only when memory runs out or the image is null.
bool encodePng(const QImage& image, QByteArray* out, const PngOptions& options = {},
               QString* error = nullptr);

// Writes `image` to `path` through a temporary file in the same folder that
// replaces `path` only once it is complete: a failed write leaves no partial
// file and any earlier file as it was. Returns false with a reason otherwise.
bool writePng(const QImage& image, const QString& path, QString* error = nullptr);

} // namespace bc
