#include "PngWriter.h"

#include "ImageWriter.h"
#include "LabelPalette.h"

#include <isa-l/igzip_lib.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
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

size_t packedRowBytes(const PngJob& job)
{
    const size_t w = size_t(job.image->width());
    return job.palette ? (w * size_t(job.bitDepth) + 7) / 8 : w * 3;
}

// Whether row `y` holds the same pixels as the row above it.
bool repeatsAbove(const PngJob& job, int y)
{
    if (y == 0)
        return false;
    if (job.palette)
        return job.palette->repeatsPrevious(y);
    const QImage& img = *job.image;
    return std::memcmp(img.constScanLine(y), img.constScanLine(y - 1), size_t(img.width()) * sizeof(QRgb)) == 0;
}

// Row `y` as PNG stores it: packed palette indexes or 8-bit RGB.
void packRow(const PngJob& job, int y, uint8_t* out)
{
    const int w = job.image->width();
    const auto* row = reinterpret_cast<const QRgb*>(job.image->constScanLine(y));
    if (!job.palette) {
        rgb32ToRgb888(row, w, out);
    } else if (job.bitDepth == 8) {
        job.palette->indexRow(row, w, out);
    } else {
        job.palette->indexRow(row, w, job.indexRow);
        packIndexes(job.indexRow, w, job.bitDepth, out);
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

    // A row like the one before is still converted in the buffer.
    for (int y = 0; y < h; ++y) {
        if (!repeatsAbove(*job, y))
            packRow(*job, y, job->packedRow);
        png_write_row(png, job->packedRow);
    }
    png_write_end(png, info);
    return true;
}

// ---- Rows filtered here, the stream compressed in one call ----

// zlib's stream, kept a thread: initialising one allocates and faults in a
// quarter of a megabyte, more than some labels cost to compress.
struct ZlibStream {
    z_stream stream{};
    bool ready = false;
    int level = -1;
    int strategy = -1;
    ~ZlibStream()
    {
        if (ready)
            deflateEnd(&stream);
    }
    z_stream* take(int wantLevel, int wantStrategy)
    {
        if (ready && level == wantLevel && strategy == wantStrategy && deflateReset(&stream) == Z_OK)
            return &stream;
        if (ready)
            deflateEnd(&stream);
        stream = z_stream{};
        ready = deflateInit2(&stream, wantLevel, Z_DEFLATED, 15, 8, wantStrategy) == Z_OK;
        level = ready ? wantLevel : -1;
        strategy = ready ? wantStrategy : -1;
        return ready ? &stream : nullptr;
    }
};

// Grow without giving memory back: the next label of the same size on this
// thread finds its buffers in place.
struct DirectBuffers {
    ZlibStream zlib;
    std::vector<uint8_t> filtered;
    std::vector<uint8_t> deflated;
    std::vector<uint8_t> isalLevel;   // ISA-L's work area for levels above 0
};

thread_local DirectBuffers direct;

void putU32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

// Appends one chunk: length, type, data, CRC of type and data.
void appendChunk(QByteArray* out, const char type[4], const uint8_t* data, size_t size)
{
    uint8_t head[8];
    putU32(head, uint32_t(size));
    std::memcpy(head + 4, type, 4);
    uLong crc = crc32(0, head + 4, 4);
    if (size)
        crc = crc32_z(crc, data, size);
    uint8_t tail[4];
    putU32(tail, uint32_t(crc));
    out->append(reinterpret_cast<const char*>(head), 8);
    if (size)
        out->append(reinterpret_cast<const char*>(data), qsizetype(size));
    out->append(reinterpret_cast<const char*>(tail), 4);
}

// The Up filter as byte differences the compiler can vectorise.
void subtractRow(const uint8_t* __restrict cur, const uint8_t* __restrict above, size_t n,
                 uint8_t* __restrict out)
{
    for (size_t i = 0; i < n; ++i)
        out[i] = uint8_t(cur[i] - above[i]);
}

bool failJob(PngJob* job, const char* why)
{
    std::strncpy(job->message, why, sizeof job->message - 1);
    return false;
}

// Fills direct.filtered with the image as PNG filters it: a filter byte and
// the packed row, each row. A row equal to the one above is all zeros under
// Up and is written without reading a pixel.
void filterRows(PngJob* job, size_t rowBytes, uint8_t* previousRow)
{
    const int h = job->image->height();
    const size_t stride = rowBytes + 1;
    const bool up = job->compression.filter == PngFilter::Up;
    uint8_t* cur = job->packedRow;
    uint8_t* prev = previousRow;
    for (int y = 0; y < h; ++y) {
        uint8_t* line = direct.filtered.data() + stride * size_t(y);
        if (repeatsAbove(*job, y)) {
            if (up) {
                line[0] = 2;
                std::memset(line + 1, 0, rowBytes);
            } else {
                line[0] = 0;
                std::memcpy(line + 1, prev, rowBytes);
            }
            continue;
        }
        packRow(*job, y, cur);
        if (up && y > 0) {
            line[0] = 2;
            subtractRow(cur, prev, rowBytes, line + 1);
        } else {
            line[0] = 0;
            std::memcpy(line + 1, cur, rowBytes);
        }
        std::swap(cur, prev);
    }
}

// Compresses `size` filtered bytes into direct.deflated as a zlib stream.
// Returns its length, 0 on failure.
size_t compressWithZlib(PngJob* job, size_t size)
{
    z_stream* z = direct.zlib.take(std::clamp(job->compression.level, 0, 9), zlibStrategy(job->compression.strategy));
    if (!z)
        return 0;
    z->next_in = direct.filtered.data();
    z->avail_in = uInt(size);
    z->next_out = direct.deflated.data();
    z->avail_out = uInt(direct.deflated.size());
    return deflate(z, Z_FINISH) == Z_STREAM_END ? size_t(z->total_out) : 0;
}

size_t compressWithIsal(PngJob* job, size_t size)
{
    static const uint32_t levelBufferSizes[] = {0, ISAL_DEF_LVL1_DEFAULT, ISAL_DEF_LVL2_DEFAULT,
                                                ISAL_DEF_LVL3_DEFAULT};
    const int level = std::clamp(job->compression.level, 0, int(ISAL_DEF_MAX_LEVEL));
    isal_zstream z;
    isal_deflate_stateless_init(&z);
    z.level = uint32_t(level);
    if (level > 0) {
        if (direct.isalLevel.size() < levelBufferSizes[level])
            direct.isalLevel.resize(levelBufferSizes[level]);
        z.level_buf = direct.isalLevel.data();
        z.level_buf_size = levelBufferSizes[level];
    }
    z.gzip_flag = IGZIP_ZLIB;
    z.end_of_stream = 1;
    z.flush = NO_FLUSH;
    z.next_in = direct.filtered.data();
    z.avail_in = uint32_t(size);
    z.next_out = direct.deflated.data();
    z.avail_out = uint32_t(direct.deflated.size());
    return isal_deflate_stateless(&z) == COMP_OK ? size_t(z.total_out) : 0;
}

// Builds the whole PNG in `out` around one compressed stream.
bool encodeDirect(PngJob* job, std::vector<uint8_t>& previousRow)
{
    const QImage& img = *job->image;
    const int w = img.width(), h = img.height();
    const size_t rowBytes = packedRowBytes(*job);
    const size_t filteredSize = (rowBytes + 1) * size_t(h);
    if (filteredSize > UINT32_MAX / 2)
        return failJob(job, "image too large");
    try {
        if (direct.filtered.size() < filteredSize)
            direct.filtered.resize(filteredSize);
        // Room for the stored blocks of incompressible data, a zlib header
        // and trailer, for both compressors.
        const size_t bound = filteredSize + filteredSize / 1000 + 5 * (filteredSize / 16383 + 1) + 1024;
        if (direct.deflated.size() < bound)
            direct.deflated.resize(bound);
    } catch (const std::bad_alloc&) {
        return failJob(job, "out of memory");
    }
    filterRows(job, rowBytes, previousRow.data());

    size_t streamSize = 0;
    try {
        streamSize = job->compression.engine == PngEngine::Isal ? compressWithIsal(job, filteredSize)
                                                                : compressWithZlib(job, filteredSize);
    } catch (const std::bad_alloc&) {
        return failJob(job, "out of memory");
    }
    if (streamSize == 0)
        return failJob(job, "compression failed");

    try {
        QByteArray& out = *job->out;
        out.reserve(qsizetype(streamSize + 1024));
        static const char signature[8] = {char(0x89), 'P', 'N', 'G', '\r', '\n', char(0x1a), '\n'};
        out.append(signature, 8);
        uint8_t ihdr[13];
        putU32(ihdr, uint32_t(w));
        putU32(ihdr + 4, uint32_t(h));
        ihdr[8] = uint8_t(job->palette ? job->bitDepth : 8);
        ihdr[9] = job->palette ? 3 : 2;   // palette : truecolour
        ihdr[10] = ihdr[11] = ihdr[12] = 0;
        appendChunk(&out, "IHDR", ihdr, sizeof ihdr);
        if (job->palette) {
            uint8_t plte[256 * 3];
            const int n = job->palette->size();
            for (int i = 0; i < n; ++i) {
                const QRgb c = job->palette->colours()[i];
                plte[3 * i] = uint8_t(qRed(c));
                plte[3 * i + 1] = uint8_t(qGreen(c));
                plte[3 * i + 2] = uint8_t(qBlue(c));
            }
            appendChunk(&out, "PLTE", plte, size_t(n) * 3);
        }
        if (img.dotsPerMeterX() > 0 && img.dotsPerMeterY() > 0) {
            uint8_t phys[9];
            putU32(phys, uint32_t(img.dotsPerMeterX()));
            putU32(phys + 4, uint32_t(img.dotsPerMeterY()));
            phys[8] = 1;   // metres
            appendChunk(&out, "pHYs", phys, sizeof phys);
        }
        // Chunks of at most 1 MiB: readers that hold a chunk whole stay small.
        constexpr size_t kChunk = size_t(1) << 20;
        const uint8_t* stream = direct.deflated.data();
        for (size_t at = 0; at < streamSize; at += kChunk)
            appendChunk(&out, "IDAT", stream + at, std::min(kChunk, streamSize - at));
        appendChunk(&out, "IEND", nullptr, 0);
    } catch (const std::bad_alloc&) {
        return failJob(job, "out of memory");
    }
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
        packedRow.resize(packedRowBytes(job));
        if (job.palette && job.bitDepth < 8)
            indexRow.resize(w);
    } catch (const std::bad_alloc&) {
        return fail(QStringLiteral("内存不足"));
    }
    job.indexRow = indexRow.data();
    job.packedRow = packedRow.data();

    out->clear();
    if (job.compression.engine != PngEngine::Libpng
        && (job.compression.filter == PngFilter::Up || job.compression.filter == PngFilter::None)) {
        std::vector<uint8_t> previousRow;
        try {
            previousRow.resize(packedRow.size());
        } catch (const std::bad_alloc&) {
            return fail(QStringLiteral("内存不足"));
        }
        if (!encodeDirect(&job, previousRow)) {
            out->clear();
            return fail(QString::fromUtf8(job.message));
        }
        return true;
    }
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
