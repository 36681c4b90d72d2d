#include "PdfDocument.h"

#include "ReplacingFile.h"

#include <QPainter>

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

bool isGrey(const uchar* rgb) { return rgb[0] == rgb[1] && rgb[1] == rgb[2]; }
bool isBlackOrWhite(uchar v) { return v == 0 || v == 255; }

// The image in one of the two formats the rows are read from: RGB888 or
// Grayscale8. Those two come through without a copy (the print steps' strip
// and sheet are RGB888); transparency is laid on white paper.
QImage readableImage(const QImage& image)
{
    if (image.format() == QImage::Format_RGB888 || image.format() == QImage::Format_Grayscale8)
        return image;
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_RGB888);
    QImage flat(image.size(), QImage::Format_RGB888);
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, image);
    painter.end();
    return flat;
}

PdfImageColour colourOfReadable(const QImage& image)
{
    PdfImageColour found = PdfImageColour::BlackWhite;
    const int w = image.width();
    const bool rgb = image.format() == QImage::Format_RGB888;
    for (int y = 0; y < image.height(); ++y) {
        const uchar* row = image.constScanLine(y);
        if (rgb) {
            for (int x = 0; x < w; ++x, row += 3) {
                if (!isGrey(row))
                    return PdfImageColour::Rgb;
                if (!isBlackOrWhite(row[0]))
                    found = PdfImageColour::Grey;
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

// One image row in the stored form, `out` sized for it. Black-and-white
// rows pack eight pixels a byte, the first in the high bit, white as 1.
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
            for (int x = 0; x < w; ++x)
                out[x] = row[x * 3];
        }
        return;
    case PdfImageColour::BlackWhite: {
        int x = 0;
        for (; x + 8 <= w; x += 8) {
            uint8_t byte = 0;
            for (int b = 0; b < 8; ++b)
                byte = uint8_t(byte << 1 | (row[(x + b) * step] >> 7));
            *out++ = byte;
        }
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

size_t storedRowBytes(int width, PdfImageColour colour)
{
    switch (colour) {
    case PdfImageColour::BlackWhite:
        return (size_t(width) + 7) / 8;
    case PdfImageColour::Grey:
        return size_t(width);
    case PdfImageColour::Rgb:
        return size_t(width) * 3;
    }
    return 0;
}

} // namespace

PdfImageColour pdfImageColour(const QImage& image) { return colourOfReadable(readableImage(image)); }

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

    bool writeImageStream(const QImage& image, PdfImageColour colour, size_t* streamLength);
    bool addPage(QSizeF pageMm, PrinterResolution dpi, const QImage& image, QPoint dots);
    bool finish();
};

// The image's rows, predicted and compressed, as the body of a stream.
bool PdfDocument::Writer::writeImageStream(const QImage& image, PdfImageColour colour, size_t* streamLength)
{
    const size_t rowBytes = storedRowBytes(image.width(), colour);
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
    std::vector<uint8_t> rows(2 * (rowBytes + 1), 0);
    uint8_t* current = rows.data();
    uint8_t* above = rows.data() + rowBytes + 1;
    std::vector<uint8_t> packed(rowBytes);
    *streamLength = 0;

    auto drain = [&](bool last) {
        do {
            z.next_out = deflated.data();
            z.avail_out = uint32_t(deflated.size());
            if (isal_deflate(&z) != COMP_OK)
                return fail(QStringLiteral("compression failed"));
            const size_t produced = deflated.size() - z.avail_out;
            *streamLength += produced;
            if (produced && !put(reinterpret_cast<const char*>(deflated.data()), produced))
                return false;
        } while (z.avail_in > 0 || (last && z.internal_state.state != ZSTATE_END));
        return true;
    };

    for (int y = 0; y < image.height(); ++y) {
        packRow(image, y, colour, packed.data());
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

bool PdfDocument::Writer::addPage(QSizeF pageMm, PrinterResolution dpi, const QImage& original, QPoint dots)
{
    if (broken)
        return false;
    if (done)
        return fail(QStringLiteral("the document is already finished"));
    if (dpi.x <= 0 || dpi.y <= 0)
        return fail(QStringLiteral("resolution unknown"));
    if (!(pageMm.width() > 0) || !(pageMm.height() > 0))
        return fail(QStringLiteral("empty page"));
    if (original.isNull())
        return fail(QStringLiteral("no image"));
    if (!open())
        return false;

    const QImage image = readableImage(original);
    const PdfImageColour colour = colourOfReadable(image);
    const double pageW = pageMm.width() / kMmPerInch * kPointsPerInch;
    const double pageH = pageMm.height() / kMmPerInch * kPointsPerInch;
    const double dotW = kPointsPerInch / dpi.x, dotH = kPointsPerInch / dpi.y;

    const int page = newObject(), contents = newObject(), xobject = newObject(), length = newObject();

    bool ok = beginObject(page)
        && put("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + number(pageW, 4) + ' ' + number(pageH, 4)
               + "]\n/Resources << /XObject << /Im0 " + QByteArray::number(xobject) + " 0 R >> >>\n/Contents "
               + QByteArray::number(contents) + " 0 R >>\nendobj\n");

    // PDF's y axis points up from the page's bottom edge.
    const QByteArray draw = "q " + number(image.width() * dotW, 6) + " 0 0 " + number(image.height() * dotH, 6) + ' '
        + number(dots.x() * dotW, 6) + ' ' + number(pageH - (dots.y() + image.height()) * dotH, 6) + " cm /Im0 Do Q\n";
    ok = ok && beginObject(contents)
        && put("<< /Length " + QByteArray::number(draw.size()) + " >>\nstream\n" + draw + "endstream\nendobj\n");

    const QByteArray colourSpace = colour == PdfImageColour::Rgb ? "/DeviceRGB" : "/DeviceGray";
    const QByteArray bits = colour == PdfImageColour::BlackWhite ? "1" : "8";
    const QByteArray colours = colour == PdfImageColour::Rgb ? "3" : "1";
    const QByteArray width = QByteArray::number(image.width());
    ok = ok && beginObject(xobject)
        && put("<< /Type /XObject /Subtype /Image /Width " + width + " /Height " + QByteArray::number(image.height())
               + " /ColorSpace " + colourSpace + " /BitsPerComponent " + bits
               + "\n/Filter /FlateDecode /DecodeParms << /Predictor 12 /Colors " + colours + " /BitsPerComponent "
               + bits + " /Columns " + width + " >>\n/Length " + QByteArray::number(length) + " 0 R >>\nstream\n");
    size_t streamLength = 0;
    ok = ok && writeImageStream(image, colour, &streamLength) && put("\nendstream\nendobj\n");
    ok = ok && beginObject(length) && put(QByteArray::number(qulonglong(streamLength)) + "\nendobj\n");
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
        return fail(QStringLiteral("no page"));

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
