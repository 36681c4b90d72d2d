#include "PdfDocument.h"

#include "ReplacingFile.h"

#include <QHash>

#include <isa-l/igzip_lib.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace bc {

namespace {

constexpr double kPointsPerInch = 72.0;
constexpr double kMmPerInch = 25.4;
// Bytes gathered before each write to the file.
constexpr size_t kFileBuffer = size_t(1) << 18;
// igzip's level 2: within a few per cent of zlib's default on label rows,
// at several times its speed.
constexpr uint32_t kDeflateLevel = 2;
constexpr uint32_t kDeflateLevelBuffer = ISAL_DEF_LVL2_DEFAULT;
// The PNG predictor's row tag for "Up": each byte minus the one above it.
constexpr uint8_t kPngUp = 2;
// Fewer equal rows than this stay in the band around them: a band of its
// own costs a few hundred bytes of PDF.
constexpr int kMinRepeatedRows = 8;
// How far inside its dots an image is drawn, in dots.
constexpr double kInset = 0.01;

// A PDF number: fixed point, no exponent, no trailing zeros.
QByteArray number(double value, int decimals)
{
    QByteArray text = QByteArray::number(value, 'f', decimals);
    if (text.contains('.')) {
        while (text.endsWith('0'))
            text.chop(1);
        if (text.endsWith('.'))
            text.chop(1);
    }
    if (text == "-0")
        text = "0";
    return text;
}

} // namespace

PdfImageColour pdfImageColour(const QImage& image)
{
    const QImage readable = pdfrows::readable(image);
    return pdfrows::colourOf(readable, 0, readable.height());
}

// ---- the file ----------------------------------------------------------------

struct PdfDocument::Writer {
    QString path;
    ReplacingFile file;
    std::vector<char> buffer;
    size_t offset = 0;                 // bytes of the file so far, buffered or written
    std::vector<size_t> objectOffsets; // by object number; 0 for "not written yet"
    std::vector<int> pageObjects;
    bool opened = false;
    bool done = false;
    bool broken = false;
    QString error;
    // The compressor, kept from page to page: igzip's state is 80 KiB and
    // its level buffer 320 KiB.
    std::unique_ptr<isal_zstream> zstream;
    std::vector<uint8_t> levelBuffer;
    std::vector<uint8_t> deflated;

    explicit Writer(QString p) : path(std::move(p)), file(path) {}

    bool fail(const QString& why)
    {
        if (!broken)
            error = why;
        broken = true;
        return false;
    }

    bool flush()
    {
        if (buffer.empty())
            return true;
        if (!file.write(buffer.data(), buffer.size()))
            return fail(file.errorString());
        buffer.clear();
        return true;
    }

    bool put(const char* data, size_t size)
    {
        offset += size;
        if (buffer.size() + size > kFileBuffer && !flush())
            return false;
        if (size >= kFileBuffer)
            return file.write(data, size) || fail(file.errorString());
        buffer.insert(buffer.end(), data, data + size);
        return true;
    }
    bool put(const QByteArray& text) { return put(text.constData(), size_t(text.size())); }

    int newObject()
    {
        objectOffsets.push_back(0);
        return int(objectOffsets.size()) - 1;
    }
    bool beginObject(int number)
    {
        objectOffsets[size_t(number)] = offset;
        return put(QByteArray::number(number) + " 0 obj\n");
    }

    bool open()
    {
        if (opened)
            return true;
        // A run killed while writing this PDF left its part behind (tens
        // of megabytes, hidden): the next run to the same file clears it.
        ReplacingFile::removeLeftovers(path);
        if (!file.open())
            return fail(file.errorString());
        opened = true;
        buffer.reserve(kFileBuffer);
        objectOffsets.assign(1, 0);   // object 0 heads the free list
        newObject();                  // 1: catalog
        newObject();                  // 2: page tree
        newObject();                  // 3: document information
        // The second line's high bytes mark the file as binary to tools
        // that guess.
        return put(QByteArrayLiteral("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n"));
    }

    // Rows of the page's image stored as an image object (its length the
    // object after it).
    struct StoredRows {
        int object = 0;
        int top = 0;
        int rows = 0;
    };
    // Images already in the file, by the digest of their rows.
    QHash<QByteArray, int> storedImages;

    bool writeImageStream(const QImage& image, int top, int rows, PdfImageColour colour, size_t* streamLength);
    bool writeImage(const QImage& image, const StoredRows& stored);
    bool addPage(QSizeF pageMm, PrinterResolution dpi, const QImage& image, QPoint dots);
    bool finish();
};

// Rows [top, top + rows) of the image, predicted and compressed, as the body
// of a stream.
bool PdfDocument::Writer::writeImageStream(const QImage& image, int top, int rows, PdfImageColour colour,
                                           size_t* streamLength)
{
    const size_t rowBytes = pdfrows::storedRowBytes(image.width(), colour);
    if (!zstream) {
        zstream = std::make_unique<isal_zstream>();
        levelBuffer.resize(kDeflateLevelBuffer);
        deflated.resize(kFileBuffer);
    }
    isal_zstream& z = *zstream;
    isal_deflate_init(&z);
    z.level = kDeflateLevel;
    z.level_buf = levelBuffer.data();
    z.level_buf_size = uint32_t(levelBuffer.size());
    z.gzip_flag = IGZIP_ZLIB;   // FlateDecode reads a zlib stream
    z.flush = NO_FLUSH;

    // Two rows in the stored form, each after its predictor tag; the row
    // above starts as zeros.
    std::vector<uint8_t> buffers(2 * (rowBytes + 1), 0);
    uint8_t* current = buffers.data();
    uint8_t* above = buffers.data() + rowBytes + 1;
    std::vector<uint8_t> packed(rowBytes);
    *streamLength = 0;

    auto drain = [&](bool last) {
        do {
            z.next_out = deflated.data();
            z.avail_out = uint32_t(deflated.size());
            if (isal_deflate(&z) != COMP_OK)
                return fail(QStringLiteral("压缩图片失败"));
            const size_t produced = deflated.size() - z.avail_out;
            *streamLength += produced;
            if (produced && !put(reinterpret_cast<const char*>(deflated.data()), produced))
                return false;
        } while (z.avail_in > 0 || (last && z.internal_state.state != ZSTATE_END));
        return true;
    };

    for (int y = top; y < top + rows; ++y) {
        pdfrows::packRow(image, y, colour, packed.data());
        current[0] = kPngUp;
        for (size_t i = 0; i < rowBytes; ++i)
            current[i + 1] = uint8_t(packed[i] - above[i + 1]);
        // The next row is predicted from this one's stored bytes.
        std::memcpy(above + 1, packed.data(), rowBytes);
        z.next_in = current;
        z.avail_in = uint32_t(rowBytes + 1);
        if (!drain(false))
            return false;
    }
    z.end_of_stream = 1;
    z.next_in = nullptr;
    z.avail_in = 0;
    return drain(true);
}

bool PdfDocument::Writer::writeImage(const QImage& image, const StoredRows& stored)
{
    const PdfImageColour colour = pdfrows::colourOf(image, stored.top, stored.rows);
    const QByteArray colourSpace = colour == PdfImageColour::Rgb ? "/DeviceRGB" : "/DeviceGray";
    const QByteArray bits = colour == PdfImageColour::BlackWhite ? "1" : "8";
    const QByteArray colours = colour == PdfImageColour::Rgb ? "3" : "1";
    const QByteArray width = QByteArray::number(image.width());
    size_t streamLength = 0;
    return beginObject(stored.object)
        && put("<< /Type /XObject /Subtype /Image /Width " + width + " /Height " + QByteArray::number(stored.rows)
               + " /ColorSpace " + colourSpace + " /BitsPerComponent " + bits
               + "\n/Filter /FlateDecode /DecodeParms << /Predictor 12 /Colors " + colours + " /BitsPerComponent "
               + bits + " /Columns " + width + " >>\n/Length " + QByteArray::number(stored.object + 1)
               + " 0 R >>\nstream\n")
        && writeImageStream(image, stored.top, stored.rows, colour, &streamLength) && put("\nendstream\nendobj\n")
        && beginObject(stored.object + 1) && put(QByteArray::number(qulonglong(streamLength)) + "\nendobj\n");
}

bool PdfDocument::Writer::addPage(QSizeF pageMm, PrinterResolution dpi, const QImage& original, QPoint dots)
{
    if (broken)
        return false;
    if (done)
        return fail(QStringLiteral("文档已经写完"));
    if (dpi.x <= 0 || dpi.y <= 0)
        return fail(QStringLiteral("分辨率未知"));
    if (!(pageMm.width() > 0) || !(pageMm.height() > 0))
        return fail(QStringLiteral("页面为空"));
    if (original.isNull())
        return fail(QStringLiteral("没有图片"));
    if (!open())
        return false;

    const QImage image = pdfrows::readable(original);
    const QByteArray pageW = number(pageMm.width() / kMmPerInch * kPointsPerInch, 4);
    const QByteArray pageH = number(pageMm.height() / kMmPerInch * kPointsPerInch, 4);
    const double dotW = kPointsPerInch / dpi.x, dotH = kPointsPerInch / dpi.y;

    // Band by band, top to bottom. Each band but the last is drawn one row
    // taller, into the band below, which is drawn after it and covers that
    // row again dot for dot: on paper nothing changes, and a viewer that
    // scales the page shows no hairline between bands.
    const std::vector<pdfrows::Band> bands = pdfrows::bandsOf(image, kMinRepeatedRows);
    std::vector<StoredRows> toWrite;
    QByteArray resources;
    // Drawn in dots from the page's top left corner, y downwards.
    QByteArray drawing = "q " + number(dotW, 10) + " 0 0 " + number(-dotH, 10) + " 0 " + pageH + " cm\n";
    for (size_t i = 0; i < bands.size(); ++i) {
        const pdfrows::Band& band = bands[i];
        const int drawn = band.rows + (i + 1 < bands.size() ? 1 : 0);
        StoredRows stored{0, band.top, band.repeated ? 1 : drawn};
        const QByteArray digest = pdfrows::digestOf(image, stored.top, stored.rows);
        const auto known = storedImages.constFind(digest);
        if (known != storedImages.constEnd()) {
            stored.object = *known;
        } else {
            stored.object = newObject();
            newObject();   // its length
            storedImages.insert(digest, stored.object);
            toWrite.push_back(stored);
        }
        const QByteArray name = "/I" + QByteArray::number(stored.object);
        if (!resources.contains(name + ' '))
            resources += name + ' ' + QByteArray::number(stored.object) + " 0 R ";
        // The image a hair inside its dots on every side. A rasteriser that
        // takes the dots an image touches (poppler, which CUPS filters use)
        // then finds exactly its size and copies it pixel for pixel, where
        // an image that touched one dot more would be resampled and its
        // edges smeared; one that samples at dot centres finds the same.
        drawing += "q " + number(image.width() - 2 * kInset, 4) + " 0 0 " + number(-(drawn - 2 * kInset), 4) + ' '
            + number(dots.x() + kInset, 4) + ' ' + number(dots.y() + band.top + drawn - kInset, 4) + " cm " + name
            + " Do Q\n";
    }
    drawing += "Q\n";

    const int page = newObject(), contents = newObject();
    bool ok = beginObject(page)
        && put("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + pageW + ' ' + pageH
               + "]\n/Resources << /XObject << " + resources + ">> >>\n/Contents " + QByteArray::number(contents)
               + " 0 R >>\nendobj\n")
        && beginObject(contents)
        && put("<< /Length " + QByteArray::number(drawing.size()) + " >>\nstream\n" + drawing + "endstream\nendobj\n");
    for (const StoredRows& stored : toWrite)
        ok = ok && writeImage(image, stored);
    if (ok)
        pageObjects.push_back(page);
    return ok;
}

bool PdfDocument::Writer::finish()
{
    if (broken)
        return false;
    if (done)
        return true;
    if (pageObjects.empty())
        return fail(QStringLiteral("没有页面"));

    QByteArray kids;
    for (int page : pageObjects)
        kids += QByteArray::number(page) + " 0 R ";
    bool ok = beginObject(1) && put("<< /Type /Catalog /Pages 2 0 R >>\nendobj\n");
    ok = ok && beginObject(2)
        && put("<< /Type /Pages /Kids [" + kids.trimmed() + "] /Count " + QByteArray::number(pageObjects.size())
               + " >>\nendobj\n");
    ok = ok && beginObject(3) && put("<< /Creator (barcode) /Producer (barcode) >>\nendobj\n");
    if (!ok)
        return false;

    // The index: one line of exactly 20 bytes an object.
    const size_t xref = offset;
    QByteArray index = "xref\n0 " + QByteArray::number(objectOffsets.size()) + "\n0000000000 65535 f\r\n";
    char line[24];
    for (size_t i = 1; i < objectOffsets.size(); ++i) {
        std::snprintf(line, sizeof line, "%010llu 00000 n\r\n", static_cast<unsigned long long>(objectOffsets[i]));
        index.append(line, 20);
    }
    index += "trailer\n<< /Size " + QByteArray::number(objectOffsets.size()) + " /Root 1 0 R /Info 3 0 R >>\nstartxref\n"
        + QByteArray::number(qulonglong(xref)) + "\n%%EOF\n";
    if (!put(index) || !flush())
        return false;
    if (!file.commit())
        return fail(file.errorString());
    done = true;
    return true;
}

// ---- the document --------------------------------------------------------------

PdfDocument::PdfDocument(QString path) : w_(std::make_unique<Writer>(std::move(path))) {}
PdfDocument::~PdfDocument() = default;

bool PdfDocument::addPage(QSizeF pageMm, PrinterResolution dpi, const QImage& image, QPoint dots)
{
    return w_->addPage(pageMm, dpi, image, dots);
}

bool PdfDocument::finish() { return w_->finish(); }
int PdfDocument::pageCount() const { return int(w_->pageObjects.size()); }
bool PdfDocument::finished() const { return w_->done; }
bool PdfDocument::failed() const { return w_->broken; }
QString PdfDocument::path() const { return w_->path; }
QString PdfDocument::errorString() const { return w_->error; }

} // namespace bc
