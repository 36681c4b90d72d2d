#include "PngWriter.h"

#include "ImageWriter.h"
#include "LabelPalette.h"

#include <png.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace bc {

namespace {

// libpng and zlib ask for the same dozen blocks, about 300 KiB in all, for
// every label. Handed back to the C library after each label, that memory
// went back to the system and was faulted in again for the next one, which
// cost a fifth of the writer's time. The blocks are kept for the next label
// written on the same thread instead.
class BlockCache {
public:
    BlockCache() = default;
    BlockCache(const BlockCache&) = delete;
    BlockCache& operator=(const BlockCache&) = delete;
    ~BlockCache()
    {
        for (int i = 0; i < count_; ++i)
            std::free(free_[i]);
    }

    void* take(size_t size)
    {
        for (int i = 0; i < count_; ++i) {
            if (sizeOf(free_[i]) == size) {
                void* raw = free_[i];
                free_[i] = free_[--count_];
                return static_cast<char*>(raw) + kHeader;
            }
        }
        void* raw = std::malloc(size + kHeader);
        if (!raw)
            return nullptr;
        *static_cast<size_t*>(raw) = size;
        return static_cast<char*>(raw) + kHeader;
    }

    void give(void* p)
    {
        if (!p)
            return;
        void* raw = static_cast<char*>(p) - kHeader;
        if (count_ < kMaxBlocks && sizeOf(raw) <= kLargestKept)
            free_[count_++] = raw;
        else
            std::free(raw);
    }

private:
    static constexpr size_t kHeader = alignof(std::max_align_t);   // holds the block's size
    static constexpr int kMaxBlocks = 32;
    static constexpr size_t kLargestKept = size_t(1) << 20;
    static size_t sizeOf(void* raw) { return *static_cast<size_t*>(raw); }

    void* free_[kMaxBlocks] = {};
    int count_ = 0;
};

thread_local BlockCache blockCache;

png_voidp pngMalloc(png_structp, png_alloc_size_t size)
{
    return blockCache.take(size);
}

void pngFree(png_structp, png_voidp p)
{
    blockCache.give(p);
}

// What libpng's callbacks reach through their user pointers.
struct PngJob {
    const QImage* image = nullptr;      // Format_RGB32
    const LabelPalette* palette = nullptr;   // null: 24-bit RGB
    int bitDepth = 8;
    PngCompression compression{};
    QByteArray* out = nullptr;
    uint8_t* indexRow = nullptr;        // width bytes
    uint8_t* packedRow = nullptr;       // one row as libpng takes it
    char message[200] = {};
};

void onPngError(png_structp png, png_const_charp message)
{
    auto* job = static_cast<PngJob*>(png_get_error_ptr(png));
    std::strncpy(job->message, message, sizeof job->message - 1);
    png_longjmp(png, 1);
}

void onPngWarning(png_structp, png_const_charp) {}

void onPngWrite(png_structp png, png_bytep data, size_t length)
{
    auto* job = static_cast<PngJob*>(png_get_io_ptr(png));
    bool grown = true;
    try {
        job->out->append(reinterpret_cast<const char*>(data), qsizetype(length));
    } catch (...) {
        grown = false;
    }
    if (!grown)
        png_error(png, "out of memory");
}

void onPngFlush(png_structp) {}

int filterMask(PngFilter f)
{
    switch (f) {
    case PngFilter::None: return PNG_FILTER_NONE;
    case PngFilter::Sub: return PNG_FILTER_SUB;
    case PngFilter::Up: return PNG_FILTER_UP;
    case PngFilter::Average: return PNG_FILTER_AVG;
    case PngFilter::Paeth: return PNG_FILTER_PAETH;
    case PngFilter::All: return PNG_ALL_FILTERS;
    }
    return PNG_FILTER_NONE;
}

int zlibStrategy(PngStrategy s)
{
    switch (s) {
    case PngStrategy::Default: return 0;       // Z_DEFAULT_STRATEGY
    case PngStrategy::Filtered: return 1;      // Z_FILTERED
    case PngStrategy::HuffmanOnly: return 2;   // Z_HUFFMAN_ONLY
    case PngStrategy::Rle: return 3;           // Z_RLE
    }
    return 0;
}

// Packs 8-bit palette indexes into `bits` (1, 2 or 4) a pixel, the leftmost
// pixel in the high bits as PNG orders them.
void packIndexes(const uint8_t* in, int width, int bits, uint8_t* out)
{
    const int perByte = 8 / bits;
    const int full = width / perByte;
    for (int i = 0; i < full; ++i, in += perByte) {
        unsigned b = 0;
        for (int k = 0; k < perByte; ++k)
            b = (b << bits) | in[k];
        out[i] = uint8_t(b);
    }
    const int rest = width - full * perByte;
    if (rest) {
        unsigned b = 0;
        for (int k = 0; k < rest; ++k)
            b = (b << bits) | in[k];
        out[full] = uint8_t(b << (bits * (perByte - rest)));
    }
}

void rgb32ToRgb888(const QRgb* in, int width, uint8_t* out)
{
    for (int x = 0; x < width; ++x, out += 3) {
        const QRgb p = in[x];
        out[0] = uint8_t(p >> 16);
        out[1] = uint8_t(p >> 8);
        out[2] = uint8_t(p);
    }
}

// Runs libpng over the whole image. libpng reports errors by longjmp, so
// nothing here may need a destructor: the buffers belong to the caller.
bool runPng(png_structp png, png_infop info, PngJob* job)
{
    if (setjmp(png_jmpbuf(png)))
        return false;

    const QImage& img = *job->image;
    const int w = img.width(), h = img.height();
    png_set_write_fn(png, job, onPngWrite, onPngFlush);
    png_set_compression_level(png, job->compression.level);
    png_set_compression_strategy(png, zlibStrategy(job->compression.strategy));
    png_set_filter(png, PNG_FILTER_TYPE_BASE, filterMask(job->compression.filter));
    // Larger IDAT chunks: fewer chunk headers and checksums.
    png_set_compression_buffer_size(png, 1 << 16);

    if (job->palette) {
        png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), job->bitDepth, PNG_COLOR_TYPE_PALETTE,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
        png_color colours[256];
        const int n = job->palette->size();
        for (int i = 0; i < n; ++i) {
            const QRgb c = job->palette->colours()[i];
            colours[i] = png_color{png_byte(qRed(c)), png_byte(qGreen(c)), png_byte(qBlue(c))};
        }
        png_set_PLTE(png, info, colours, n);
    } else {
        png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    }
    if (img.dotsPerMeterX() > 0 && img.dotsPerMeterY() > 0)
        png_set_pHYs(png, info, png_uint_32(img.dotsPerMeterX()), png_uint_32(img.dotsPerMeterY()),
                     PNG_RESOLUTION_METER);
    png_write_info(png, info);

    const size_t rowBytes = size_t(w) * sizeof(QRgb);
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        // A row like the one before is still converted in the buffer.
        if (job->palette) {
            if (!job->palette->repeatsPrevious(y)) {
                if (job->bitDepth == 8) {
                    job->palette->indexRow(row, w, job->packedRow);
                } else {
                    job->palette->indexRow(row, w, job->indexRow);
                    packIndexes(job->indexRow, w, job->bitDepth, job->packedRow);
                }
            }
        } else if (y == 0 || std::memcmp(row, img.constScanLine(y - 1), rowBytes) != 0) {
            rgb32ToRgb888(row, w, job->packedRow);
        }
        png_write_row(png, job->packedRow);
    }
    png_write_end(png, info);
    return true;
}

int bitDepthFor(int colours)
{
    return colours <= 2 ? 1 : colours <= 4 ? 2 : colours <= 16 ? 4 : 8;
}

} // namespace

bool encodePng(const QImage& image, QByteArray* out, const PngOptions& options, QString* error)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (image.isNull())
        return fail(QStringLiteral("图片为空"));
    const QImage rgb = image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
    if (rgb.isNull())
        return fail(QStringLiteral("内存不足"));

    LabelPalette palette;
    PngJob job;
    job.image = &rgb;
    job.out = out;
    if (options.allowPalette && palette.collect(rgb)) {
        job.palette = &palette;
        job.bitDepth = bitDepthFor(palette.size());
        job.compression = options.indexed;
    } else {
        job.compression = options.rgb;
    }
    const size_t w = size_t(rgb.width());
    std::vector<uint8_t> indexRow, packedRow;
    try {
        packedRow.resize(job.palette ? (w * job.bitDepth + 7) / 8 : w * 3);
        if (job.palette && job.bitDepth < 8)
            indexRow.resize(w);
    } catch (const std::bad_alloc&) {
        return fail(QStringLiteral("内存不足"));
    }
    job.indexRow = indexRow.data();
    job.packedRow = packedRow.data();

    out->clear();
    png_structp png = png_create_write_struct_2(PNG_LIBPNG_VER_STRING, &job, onPngError, onPngWarning, nullptr,
                                                pngMalloc, pngFree);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return fail(QStringLiteral("内存不足"));
    }
    const bool ok = runPng(png, info, &job);
    png_destroy_write_struct(&png, &info);
    if (!ok) {
        out->clear();
        return fail(QString::fromUtf8(job.message));
    }
    return true;
}

bool writePng(const QImage& image, const QString& path, QString* error)
{
    QByteArray bytes;
    if (!encodePng(image, &bytes, {}, error))
        return false;
    return replaceFile(path, bytes, error);
}

} // namespace bc
