#include "PrintSteps.h"

#include "PrinterChoice.h"

#include "ImageWriter.h"
#include "LabelSettings.h"
#include "PngWriter.h"
#include "PrintTexts.h"
#include "ReplacingFile.h"

#include <QPainter>

#include <algorithm>

#include <cstdlib>
#include <cstring>

#include <sys/mman.h>

namespace bc {

namespace {

QString text(const char* utf8) { return QString::fromUtf8(utf8); }

const QString kDocumentTitle = QStringLiteral("条码标签");
constexpr int kPngPicType = int(PicType::Png);
constexpr int kLastRasterPicType = int(PicType::Gif);

// The formats whose white is every byte 0xFF.
bool whiteIsAllOnes(const QImage& image)
{
    return image.format() == QImage::Format_RGB888 || image.format() == QImage::Format_Grayscale8;
}

// Filled as bytes, a sheet of 300 dpi takes a few milliseconds instead of a
// pass of pixel conversions.
void fillWhite(QImage& image)
{
    if (whiteIsAllOnes(image))
        std::memset(image.bits(), 0xFF, size_t(image.sizeInBytes()));
    else
        image.fill(Qt::white);
}

// A strip or sheet of some megabytes is asked of the kernel in huge pages
// where it allows them: a 300-dpi A4 sheet in 4 KiB pages costs thousands
// of page faults, which on a virtual machine took a tenth of a short job.
// `format` is RGB888 or Grayscale8.
QImage whiteImage(QSize size, QImage::Format format)
{
    constexpr size_t kHugePage = size_t(2) << 20;
    const int bytesPerPixel = format == QImage::Format_Grayscale8 ? 1 : 3;
    const qsizetype bytesPerLine = (qsizetype(size.width()) * bytesPerPixel + 3) & ~qsizetype(3);
    const size_t bytes = size_t(bytesPerLine) * size_t(std::max(size.height(), 0));
    const size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    void* buffer = size.isEmpty() || bytes < 2 * kHugePage ? nullptr : std::aligned_alloc(kHugePage, rounded);
    if (!buffer) {
        QImage image(size, format);
        fillWhite(image);
        return image;
    }
    madvise(buffer, rounded, MADV_HUGEPAGE);
    std::memset(buffer, 0xFF, bytes);
    return QImage(static_cast<uchar*>(buffer), size.width(), size.height(), bytesPerLine, format,
                  [](void* data) { std::free(data); }, buffer);
}

// One row of opaque 0xffRRGGBB pixels as R, G, B bytes.
void rgb32RowToRgb888(const QRgb* from, uchar* to, int width)
{
    for (int x = 0; x < width; ++x, to += 3) {
        to[0] = uchar(qRed(from[x]));
        to[1] = uchar(qGreen(from[x]));
        to[2] = uchar(qBlue(from[x]));
    }
}

// One row of grey 0xffVVVVVV pixels as one byte each; false at the first
// pixel with a colour, where the row is left half written.
bool rgb32RowToGrey(const QRgb* from, uchar* to, int width)
{
    for (int x = 0; x < width; ++x) {
        const QRgb p = from[x];
        const uint v = p & 0xFFu;
        if (((p >> 8) & 0xFFu) != v || ((p >> 16) & 0xFFu) != v)
            return false;
        to[x] = uchar(v);
    }
    return true;
}

// A grey sheet that meets a label in colour holds colour from then on.
void holdColour(QImage& target)
{
    if (target.format() == QImage::Format_Grayscale8)
        target = target.convertToFormat(QImage::Format_RGB888);
}

void drawInto(QImage& target, const QRect& cell, const QImage& label)
{
    // The composer's label in its cell, as it is: a copy of its rows.
    if (label.format() == target.format() && label.size() == cell.size() && target.rect().contains(cell)
        && label.depth() % 8 == 0) {
        const size_t offset = size_t(cell.x()) * size_t(label.depth() / 8);
        const size_t bytes = size_t(cell.width()) * size_t(label.depth() / 8);
        for (int y = 0; y < cell.height(); ++y)
            std::memcpy(target.scanLine(cell.y() + y) + offset, label.constScanLine(y), bytes);
        return;
    }
    // The composer paints in RGB32; strips are RGB888, and sheets grey
    // until a label in colour comes: the opaque pixel's bytes, row by row.
    // Qt would do the same through its painter, but splits every drawing of
    // more than about a hundred rows over its thread pool, and on a label
    // that size the hand-offs cost more than the copy.
    if (label.format() == QImage::Format_RGB32 && label.size() == cell.size() && target.rect().contains(cell)) {
        const auto row = [&](int y) { return reinterpret_cast<const QRgb*>(label.constScanLine(y)); };
        if (target.format() == QImage::Format_Grayscale8) {
            int y = 0;
            while (y < cell.height() && rgb32RowToGrey(row(y), target.scanLine(cell.y() + y) + cell.x(), cell.width()))
                ++y;
            if (y == cell.height())
                return;
            holdColour(target);
        }
        if (target.format() == QImage::Format_RGB888) {
            for (int y = 0; y < cell.height(); ++y)
                rgb32RowToRgb888(row(y), target.scanLine(cell.y() + y) + size_t(cell.x()) * 3, cell.width());
            return;
        }
    }
    holdColour(target);
    QPainter painter(&target);
    painter.drawImage(cell, label);
}

void whitenRect(QImage& image, const QRect& rect)
{
    const QRect r = rect & image.rect();
    if (r.isEmpty())
        return;
    if (whiteIsAllOnes(image)) {
        const size_t bytesPerPixel = size_t(image.depth() / 8);
        for (int y = r.top(); y <= r.bottom(); ++y)
            std::memset(image.scanLine(y) + size_t(r.x()) * bytesPerPixel, 0xFF, size_t(r.width()) * bytesPerPixel);
        return;
    }
    QPainter painter(&image);
    painter.fillRect(r, Qt::white);
}

// A sheet cell gets its label. A label copied row by row covers its cell;
// one drawn any other way may leave part of it, so a cell still holding a
// label of the sheet before is whitened first.
void drawIntoSheetCell(PrintJobState& job, const QRect& cell, const QImage& label)
{
    const auto stale = std::find(job.stale_cells.begin(), job.stale_cells.end(), cell);
    if (stale != job.stale_cells.end()) {
        job.stale_cells.erase(stale);
        whitenRect(job.print_image, cell);
    }
    drawInto(job.print_image, cell, label);
    if (std::find(job.drawn_cells.begin(), job.drawn_cells.end(), cell) == job.drawn_cells.end())
        job.drawn_cells.push_back(cell);
}

// A new sheet: what the sheet before left in its cells becomes stale.
void turnSheet(PrintJobState& job)
{
    for (const QRect& cell : job.drawn_cells) {
        if (std::find(job.stale_cells.begin(), job.stale_cells.end(), cell) == job.stale_cells.end())
            job.stale_cells.push_back(cell);
    }
    job.drawn_cells.clear();
}

// Before a sheet goes out: the cells no label of this sheet reached are white.
void whitenStaleCells(PrintJobState& job)
{
    for (const QRect& cell : job.stale_cells)
        whitenRect(job.print_image, cell);
    job.stale_cells.clear();
}

PrintStep failed(const QString& message) { return {PrintStep::Failed, message}; }

// Millimetres with at most two decimals, as a user reads them: "240", "215.9".
QString millimetreText(double mm)
{
    QString s = QString::number(mm, 'f', 2);
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    return s;
}

// The printer set-up before every page: the printer named in the settings
// becomes the current one, and the paper is set. A printer that is no longer
// installed ends here; printing on whatever printer happens to be current
// instead would put labels where nobody expects them.
struct PreparedPrinter {
    PrinterResolution dpi;
    QSize page;
};
std::optional<PreparedPrinter> preparePrinter(PrinterBackend& printer, const PrintSettings& s, PaperTenths paper,
                                              QString* message)
{
    if (!printer.selectPrinter(s.cb_printers)) {
        // A spooler that stopped answering does not mean the printer went.
        const QString problem = printer.spoolerProblem();
        *message = problem.isEmpty() ? text(print_text::kPrinterGone).arg(s.cb_printers)
                                     : text(print_text::kSpoolerUnreachable).arg(s.cb_printers, problem);
        return std::nullopt;
    }
    // Paper the printer cannot feed would come out on its default medium,
    // most of the strip or sheet off the page: refused before anything goes.
    const PaperFit fit = printer.fitPaper(paper);
    if (!fit.fits) {
        const bool tooWide = paper.width / 10.0 > fit.largestWidthMm + 0.5;
        *message = text(tooWide ? print_text::kPaperTooWide : print_text::kPaperTooLong)
                       .arg(s.cb_printers, millimetreText(tooWide ? paper.width / 10.0 : paper.length / 10.0),
                            millimetreText(tooWide ? fit.largestWidthMm : fit.largestLengthMm));
        return std::nullopt;
    }
    PreparedPrinter prepared;
    prepared.dpi = printer.resolution();
    // A driver that does not tell: the resolution of the last confirmation.
    if (prepared.dpi.x <= 0 || prepared.dpi.y <= 0)
        prepared.dpi = {s.dpi_x, s.dpi_y};
    printer.setPaper(paper);
    prepared.page = printer.physicalPage();
    return prepared;
}

PrintStep sendStrip(const PrintJobState& job, const PrintSettings& s, PrinterBackend& printer)
{
    const StripLayout layout(s, job.cell_size);
    QString message;
    const auto prepared = preparePrinter(printer, s, layout.paper(), &message);
    if (!prepared)
        return failed(message);
    const QPoint at = layout.position(prepared->dpi, prepared->page);
    const PrintResult result = printer.printBitmap(stretchForPrinter(job.print_image, s.dpi_ratio), at, kDocumentTitle);
    if (!result.ok)
        return failed(result.message);
    return {PrintStep::Printed, {}, stripPauseMs(s.rows_per_minute)};
}

PrintStep printSheet(const PrintJobState& job, const PrintSettings& s, PrinterBackend& printer)
{
    const SheetLayout layout(s, job.cell_size);
    QString badText;
    const auto paper = layout.paper(&badText);
    if (!paper)
        return failed(text(print_text::kPageSizeNotANumber).arg(badText));
    QString message;
    const auto prepared = preparePrinter(printer, s, *paper, &message);
    if (!prepared)
        return failed(message);
    // No centring and no pause for a sheet.
    const PrintResult result = printer.printBitmap(stretchForPrinter(job.print_image, s.dpi_ratio),
                                                   layout.position(prepared->dpi), kDocumentTitle);
    if (!result.ok)
        return failed(result.message);
    return {PrintStep::Printed};
}

PrintStep saveSheet(const PrintJobState& job, const QString& fileName, const SheetSaving& saving)
{
    if (fileName.isEmpty())
        return {PrintStep::Kept};
    // A sheet picture is in colour as it always was, also when the sheet
    // was filled in grey.
    const QImage picture = job.print_image.format() == QImage::Format_Grayscale8
                               ? job.print_image.convertToFormat(QImage::Format_RGB888)
                               : job.print_image;
    if (saving.preview) {
        // The program folder's temp.png: replaced whole, a link under its
        // name included, and never written through.
        ReplacingFile::removeLeftovers(saving.previewPath);
        QString error;
        if (!writePng(picture, saving.previewPath, &error))
            return failed(error);
        return {PrintStep::Saved, {}, 0, saving.previewPath};
    }
    // A vector format cannot hold a mosaic of bitmaps: the sheet is a PNG.
    const int picType = saving.picType >= 0 && saving.picType <= kLastRasterPicType ? saving.picType : kPngPicType;
    const QString base = job.a4_sheet_name.isEmpty() ? fileName + QStringLiteral("_A4") : job.a4_sheet_name;
    QString error;
    if (!writeRasterImage(picture, base, picType, &error))
        return failed(error);
    return {PrintStep::Saved, {}, 0, base + picTypeExtension(picType)};
}

} // namespace

void beginStripJob(PrintJobState& job, const PrintSettings& settings, QSize labelSize)
{
    job.cell_size = labelSize;
    job.print_image = whiteImage(StripLayout(settings, labelSize).imageSize(), QImage::Format_RGB888);
    job.strip_column = 0;
}

void beginSheetJob(PrintJobState& job, const PrintSettings& settings, QSize labelSize)
{
    job.cell_size = labelSize;
    // Grey, a third of the bytes to write and to read again for the page,
    // until a label in colour comes.
    job.print_image = whiteImage(SheetLayout(settings, labelSize).imageSize(), QImage::Format_Grayscale8);
    job.drawn_cells.clear();
    job.stale_cells.clear();
}

void setSheetStart(PrintJobState& job, int row, int column)
{
    job.sheet_row = row;
    job.sheet_col = column - 1;
}

QString unreachableSpoolerMessage(PrinterBackend& printer, const QString& printerName)
{
    const QString problem = printer.spoolerProblem();
    return problem.isEmpty() ? QString() : text(print_text::kSpoolerUnreachable).arg(printerName, problem);
}

PrintStep PrintLabel(PrintJobState& job, const PrintSettings& given, PrinterBackend& printer, const QImage& label,
                     const QString& fileName, bool lastLabel)
{
    const QStringList installed = printer.printers();
    // A print before the window's list came in names the stored printer:
    // the printer meant is the one the list will select for it.
    PrintSettings settings = given;
    if (settings.printerNameIsStored && !installed.isEmpty()) {
        settings.cb_printers = printerFor(installed, settings.cb_printers);
        settings.printerNameIsStored = false;
    }
    if (installed.isEmpty()) {
        // A spooler that stopped answering is a failure of the job, not a
        // printer that was never there: the labels must not be passed over
        // with a warning each while the run goes on to say it printed.
        const QString unreachable = unreachableSpoolerMessage(printer, settings.cb_printers);
        if (!unreachable.isEmpty())
            return failed(unreachable);
        return {PrintStep::NoPrinter, text(print_text::kNoPrinter)};
    }
    if (settings.a4_mode)
        return PlaceOnSheet(job, settings, label, fileName, true, lastLabel, &printer);

    const StripLayout expected(settings, job.cell_size);
    if (job.print_image.isNull() || job.print_image.size() != expected.imageSize())
        beginStripJob(job, settings, job.cell_size.isEmpty() ? label.size() : job.cell_size);
    const StripLayout layout(settings, job.cell_size);

    job.strip_column = layout.nextColumn(job.strip_column);
    if (job.strip_column == 1)
        fillWhite(job.print_image);
    drawInto(job.print_image, layout.cell(job.strip_column), label);

    if (!layout.isFull(job.strip_column) && !lastLabel)
        return {PrintStep::Kept};
    return sendStrip(job, settings, printer);
}

PrintStep PlaceOnSheet(PrintJobState& job, const PrintSettings& settings, const QImage& label,
                       const QString& fileName, bool print, bool lastLabel, PrinterBackend* printer,
                       const SheetSaving& saving)
{
    const SheetLayout expected(settings, job.cell_size);
    if (job.print_image.isNull() || job.print_image.size() != expected.imageSize())
        beginSheetJob(job, settings, job.cell_size.isEmpty() ? label.size() : job.cell_size);
    const SheetLayout layout(settings, job.cell_size);

    const SheetLayout::Step step = layout.advance({job.sheet_row, job.sheet_col});
    job.sheet_row = step.cell.row;
    job.sheet_col = step.cell.column;
    if (step.newSheet)
        turnSheet(job);
    if (step.cell == SheetCell{1, 1})
        job.a4_sheet_name = fileName + QStringLiteral("_A4");
    drawIntoSheetCell(job, layout.cell(step.cell), label);

    if (!layout.isLastCell(step.cell) && !lastLabel)
        return {PrintStep::Kept};
    whitenStaleCells(job);
    if (print) {
        if (!printer)
            return {PrintStep::NoPrinter, text(print_text::kNoPrinter)};
        return printSheet(job, settings, *printer);
    }
    return saveSheet(job, fileName, saving);
}

} // namespace bc
