/*
 * Turns a bitmap into what PdfDocument stores. The image is first brought to RGB888 or Grayscale8,
 * and every later step reads only those two formats, and only the pixel bytes of each scanline.
 * The rows are then cut into bands: runs of equal rows, and the rows between them. Each band is
 * stored in the fewest colours that hold it, packed row by row, and its digest lets a band met
 * before be stored once.
 */
#include "PdfImageRows.h"

#include <QPainter>

#include <cstring>

namespace bc::pdfrows {

namespace {

// Only the two extreme values count; a single 1 or 254 makes the band grey.
bool isBlackOrWhite(uchar v) { return v == 0 || v == 255; }

size_t rawRowBytes(const QImage& image)
{
    // Only the pixel bytes, without the padding that ends each scanline, so equal rows compare and
    // hash as equal. A 10-pixel RGB row is 30 bytes here, though 32 in memory.
    return size_t(image.width()) * (image.format() == QImage::Format_RGB888 ? 3 : 1);
}

// Eight RGB pixels (24 bytes) all black or all white: the common case on a
// label, passed over a block at a time.
bool uniformBlackOrWhite(const uchar* p)
{
    uint64_t a, b, c;
    std::memcpy(&a, p, 8);
    std::memcpy(&b, p + 8, 8);
    std::memcpy(&c, p + 16, 8);
    // All three words equal and each 0 or all ones, so every one of the 24 bytes is 0 or every one
    // is 255.
    return a == b && b == c && (a == 0 || a == ~uint64_t(0));
}

} // namespace

QImage readable(const QImage& image)
{
    if (image.format() == QImage::Format_RGB888 || image.format() == QImage::Format_Grayscale8)
        return image;
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_RGB888);
    // With alpha, the image is painted over white so that transparent pixels print as blank paper.
    QImage flat(image.size(), QImage::Format_RGB888);
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, image);
    painter.end();
    return flat;
}

PdfImageColour colourOf(const QImage& image, int top, int rows)
{
    PdfImageColour found = PdfImageColour::BlackWhite;
    const int w = image.width();
    const bool rgb = image.format() == QImage::Format_RGB888;
    for (int y = top; y < top + rows; ++y) {
        const uchar* row = image.constScanLine(y);
        if (rgb) {
            int x = 0;
            while (x < w) {
                // A block is skipped only when it is whole and uniform; a partial block at the
                // row's end, or one mixing black and white, goes to the pixel-by-pixel test below.
                if (x + 8 <= w && uniformBlackOrWhite(row + 3 * x)) {
                    x += 8;
                    continue;
                }
                const uchar* px = row + 3 * x;
                // Unequal channels need RGB, the widest form, so the scan stops at once.
                if (px[0] != px[1] || px[1] != px[2])
                    return PdfImageColour::Rgb;
                if (!isBlackOrWhite(px[0]))
                    found = PdfImageColour::Grey;
                ++x;
            }
        } else if (found == PdfImageColour::BlackWhite) {
            for (int x = 0; x < w; ++x) {
                if (!isBlackOrWhite(row[x])) {
                    found = PdfImageColour::Grey;
                    break;
                }
            }
        }
    }
    return found;
}

size_t storedRowBytes(int width, PdfImageColour colour)
{
    switch (colour) {
    case PdfImageColour::BlackWhite:
        // Eight pixels a byte, rounded up: 10 pixels take 2 bytes.
        return (size_t(width) + 7) / 8;
    case PdfImageColour::Grey:
        return size_t(width);
    case PdfImageColour::Rgb:
        return size_t(width) * 3;
    }
    return 0;
}

void packRow(const QImage& image, int y, PdfImageColour colour, uint8_t* out)
{
    const uchar* row = image.constScanLine(y);
    const int w = image.width();
    const int step = image.format() == QImage::Format_RGB888 ? 3 : 1;
    switch (colour) {
    case PdfImageColour::Rgb:
        std::memcpy(out, row, size_t(w) * 3);
        return;
    case PdfImageColour::Grey:
        if (step == 1) {
            std::memcpy(out, row, size_t(w));
        } else {
            // From RGB888 the red byte stands for the pixel, as colourOf found all three equal.
            for (int x = 0; x < w; ++x)
                out[x] = row[x * 3];
        }
        return;
    case PdfImageColour::BlackWhite: {
        int x = 0;
        // The top bit of the byte gives the pixel: 0 or 1 for 0 or 255, so white is stored as 1.
        for (; x + 8 <= w; x += 8) {
            uint8_t byte = 0;
            for (int b = 0; b < 8; ++b)
                byte = uint8_t(byte << 1 | (row[(x + b) * step] >> 7));
            *out++ = byte;
        }
        // Leftover pixels go into the high bits and the rest are zeros: at width 10, the last byte
        // holds two pixels and six zero bits.
        if (x < w) {
            uint8_t byte = 0;
            int b = 0;
            for (; x < w; ++x, ++b)
                byte = uint8_t(byte << 1 | (row[x * step] >> 7));
            *out = uint8_t(byte << (8 - b));
        }
        return;
    }
    }
}

std::vector<Band> bandsOf(const QImage& image, int minRun)
{
    std::vector<Band> bands;
    const size_t bytes = rawRowBytes(image);
    const int h = image.height();
    int plainTop = 0;
    int y = 0;
    while (y < h) {
        const uchar* first = image.constScanLine(y);
        int run = 1;
        while (y + run < h && std::memcmp(image.constScanLine(y + run), first, bytes) == 0)
            ++run;
        // With minRun 8 on 20 rows, where rows 3 to 12 are equal: bands {0,3,plain},
        // {3,10,repeated}, {13,7,plain}. Shorter runs are passed over whole and stay in the plain
        // band.
        if (run >= minRun) {
            if (plainTop < y)
                bands.push_back({plainTop, y - plainTop, false});
            bands.push_back({y, run, true});
            plainTop = y + run;
        }
        y += run;
    }
    if (plainTop < h)
        bands.push_back({plainTop, h - plainTop, false});
    return bands;
}

namespace {

// Two independent 64-bit hashes over the same words, each word multiplied
// into its lane (the high and low halves of a 128-bit product folded): fast
// enough to run over every band of every page, and 128 bits wide, so that
// two different bands of one run share a digest with a chance far below
// that of a flipped bit in memory.
class BandHash {
public:
    void add(const uchar* data, size_t size)
    {
        size_t i = 0;
        for (; i + 8 <= size; i += 8) {
            uint64_t word;
            std::memcpy(&word, data + i, 8);
            word_(word);
        }
        uint64_t tail = 0;
        std::memcpy(&tail, data + i, size - i);
        // The tail is zero-padded and tagged with its length in the top byte, so data ending in
        // zero bytes does not hash like the same data cut shorter.
        word_(tail ^ (uint64_t(size - i) << 56));
    }
    QByteArray result() const
    {
        const uint64_t out[2] = {fold(a_ ^ count_, kA), fold(b_ ^ count_, kB)};
        return QByteArray(reinterpret_cast<const char*>(out), sizeof out);
    }

private:
    static constexpr uint64_t kA = 0x9E3779B97F4A7C15ull;
    static constexpr uint64_t kB = 0xD6E8FEB86659FD93ull;
    static uint64_t fold(uint64_t x, uint64_t k)
    {
        const __uint128_t product = __uint128_t(x) * k;
        return uint64_t(product) ^ uint64_t(product >> 64);
    }
    void word_(uint64_t w)
    {
        a_ = fold(a_ ^ w, kA) + w;
        b_ = fold(b_ + w, kB) ^ (w >> 29);
        ++count_;
    }
    uint64_t a_ = 0x243F6A8885A308D3ull;
    uint64_t b_ = 0x13198A2E03707344ull;
    uint64_t count_ = 0;
};

} // namespace

QByteArray digestOf(const QImage& image, int top, int rows)
{
    BandHash hash;
    // Shape goes in first, so the same bytes read as another shape give another digest: 30 bytes
    // as ten RGB pixels or as thirty grey ones.
    const qint32 shape[] = {image.width(), rows, qint32(image.format())};
    hash.add(reinterpret_cast<const uchar*>(shape), sizeof shape);
    const size_t bytes = rawRowBytes(image);
    for (int y = top; y < top + rows; ++y)
        hash.add(image.constScanLine(y), bytes);
    return hash.result();
}

} // namespace bc::pdfrows
