#include "CupsPrinterBackend.h"

#include "PdfPage.h"
#include "PrintTexts.h"

#include <QDir>
#include <QPageSize>
#include <QPrinterInfo>
#include <QTemporaryFile>

#include <cups/cups.h>

#include <cmath>
#include <memory>
#include <optional>

namespace bc {

namespace {

QString text(const char* utf8) { return QString::fromUtf8(utf8); }

struct IppDeleter {
    void operator()(ipp_t* ipp) const { ippDelete(ipp); }
};
using IppPtr = std::unique_ptr<ipp_t, IppDeleter>;

// What the spooler says about one queue right now.
struct QueueState {
    bool reachable = false;   // the spooler answered at all
    bool exists = false;
    bool accepting = false;   // printer-is-accepting-jobs
    bool stopped = false;     // printer-state = stopped (paused)
    PrinterResolution resolution;
    QString error;            // the spooler's words when not reachable
};

QueueState askQueue(const QString& name)
{
    QueueState state;
    const QByteArray queue = name.toUtf8();
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/printers/%s",
                     queue.constData());
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    static const char* const wanted[] = {"printer-state", "printer-is-accepting-jobs", "printer-resolution-default"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", int(std::size(wanted)),
                  nullptr, wanted);
    // cupsDoRequest frees the request on every path.
    const IppPtr response(cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/"));
    const ipp_status_t status = cupsLastError();
    if (status == IPP_STATUS_ERROR_NOT_FOUND) {
        state.reachable = true;
        return state;
    }
    if (!response || status > IPP_STATUS_OK_CONFLICTING) {
        state.error = QString::fromUtf8(cupsLastErrorString());
        return state;
    }
    state.reachable = true;
    state.exists = true;
    if (ipp_attribute_t* a = ippFindAttribute(response.get(), "printer-state", IPP_TAG_ENUM))
        state.stopped = ippGetInteger(a, 0) == IPP_PSTATE_STOPPED;
    if (ipp_attribute_t* a = ippFindAttribute(response.get(), "printer-is-accepting-jobs", IPP_TAG_BOOLEAN))
        state.accepting = ippGetBoolean(a, 0) != 0;
    if (ipp_attribute_t* a = ippFindAttribute(response.get(), "printer-resolution-default", IPP_TAG_RESOLUTION)) {
        ipp_res_t units = IPP_RES_PER_INCH;
        int y = 0;
        int x = ippGetResolution(a, 0, &y, &units);
        if (units == IPP_RES_PER_CM) {
            x = int(std::lround(x * 2.54));
            y = int(std::lround(y * 2.54));
        }
        state.resolution = {x, y};
    }
    return state;
}

QString number(double mm) { return QString::number(mm, 'g', 6); }

} // namespace

QStringList CupsPrinterBackend::printers() { return QPrinterInfo::availablePrinterNames(); }

QString CupsPrinterBackend::spoolerProblem()
{
    // Qt lists no printers both when none is installed and when the spooler
    // is gone; the cheapest question the spooler answers tells them apart.
    // "No default printer" is an answer too.
    const IppPtr response(cupsDoRequest(CUPS_HTTP_DEFAULT, ippNewRequest(IPP_OP_CUPS_GET_DEFAULT), "/"));
    const ipp_status_t status = cupsLastError();
    if (status == IPP_STATUS_ERROR_NOT_FOUND || (response && status <= IPP_STATUS_OK_CONFLICTING))
        return {};
    const QString reason = QString::fromUtf8(cupsLastErrorString());
    return reason.isEmpty() ? QString::fromUtf8(ippErrorString(status)) : reason;
}

bool CupsPrinterBackend::selectPrinter(const QString& name)
{
    if (name.isEmpty() || !printers().contains(name))
        return false;
    if (name != printer_)
        paperSet_ = false;
    printer_ = name;
    return true;
}

void CupsPrinterBackend::setPaper(PaperTenths paper)
{
    paper_ = paper;
    paperSet_ = true;
}

CupsPrinterBackend::Medium CupsPrinterBackend::medium() const
{
    const QSizeF wanted = paperMillimetres(paper_);
    const Medium custom{wanted, QStringLiteral("Custom.%1x%2mm").arg(number(wanted.width()), number(wanted.height()))};
    const QPrinterInfo info = QPrinterInfo::printerInfo(printer_);
    if (info.isNull())
        return custom;
    auto fromPageSize = [](const QPageSize& size) {
        return Medium{size.size(QPageSize::Millimeter), size.key()};
    };
    if (!paperSet_)
        return fromPageSize(info.defaultPageSize());

    // A medium the driver names is what it feeds best.
    for (const QPageSize& size : info.supportedPageSizes()) {
        const QSizeF mm = size.size(QPageSize::Millimeter);
        if (std::abs(mm.width() - wanted.width()) <= 1.0 && std::abs(mm.height() - wanted.height()) <= 1.0)
            return fromPageSize(size);
    }
    // A tolerance of half a millimetre round the printer's limits, which
    // arrive rounded to whole points.
    if (info.supportsCustomPageSizes()) {
        const QSizeF least = info.minimumPhysicalPageSize().size(QPageSize::Millimeter);
        const QSizeF most = info.maximumPhysicalPageSize().size(QPageSize::Millimeter);
        if (wanted.width() >= least.width() - 0.5 && wanted.height() >= least.height() - 0.5
            && wanted.width() <= most.width() + 0.5 && wanted.height() <= most.height() + 0.5)
            return custom;
    }
    return fromPageSize(info.defaultPageSize());
}

PrinterResolution CupsPrinterBackend::resolution()
{
    if (printer_.isEmpty())
        return {};
    const QueueState state = askQueue(printer_);
    if (state.resolution.x > 0 && state.resolution.y > 0)
        return state.resolution;
    // A queue without the IPP attribute: the first resolution its driver
    // lists.
    const QList<int> listed = QPrinterInfo::printerInfo(printer_).supportedResolutions();
    if (!listed.isEmpty() && listed.first() > 0)
        return {listed.first(), listed.first()};
    return {};
}

QSize CupsPrinterBackend::physicalPage()
{
    if (printer_.isEmpty())
        return {};
    return pageDots(medium().millimetres, resolution());
}

PrintResult CupsPrinterBackend::printBitmap(const QImage& image, QPoint dots, const QString& title)
{
    auto failure = [this](const char* message, const std::optional<QString>& reason = std::nullopt) {
        return PrintResult::failure(reason ? text(message).arg(printer_, *reason) : text(message).arg(printer_));
    };
    if (printer_.isEmpty())
        return failure(print_text::kPrinterGone);

    // The spooler is asked first, so that a queue that would only hold the
    // job (stopped) or turn it away is reported before anything is sent.
    const QueueState state = askQueue(printer_);
    if (!state.reachable)
        return failure(print_text::kSpoolerUnreachable, state.error);
    if (!state.exists)
        return failure(print_text::kPrinterGone);
    if (state.stopped)
        return failure(print_text::kPrinterPaused);

    PrinterResolution dpi = state.resolution;
    if (dpi.x <= 0 || dpi.y <= 0)
        dpi = resolution();
    const Medium page = medium();

    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/barcode-print-XXXXXX.pdf"));
    if (!file.open())
        return failure(print_text::kPrintFileFailed, file.errorString());
    file.close();
    QString why;
    if (!writePdfPage(file.fileName(), page.millimetres, dpi, image, dots, &why))
        return failure(print_text::kPrintFileFailed, why);

    cups_option_t* options = nullptr;
    int count = 0;
    count = cupsAddOption("PageSize", page.key.toUtf8().constData(), count, &options);
    // The page is already laid out dot for dot; nothing may rescale it.
    count = cupsAddOption("fit-to-page", "false", count, &options);
    count = cupsAddOption("print-scaling", "none", count, &options);
    const int job = cupsPrintFile2(CUPS_HTTP_DEFAULT, printer_.toUtf8().constData(),
                                   QFile::encodeName(file.fileName()).constData(), title.toUtf8().constData(), count,
                                   options);
    cupsFreeOptions(count, options);
    if (job <= 0) {
        const ipp_status_t status = cupsLastError();
        if (status == IPP_STATUS_ERROR_NOT_FOUND)
            return failure(print_text::kPrinterGone);
        if (status == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE)
            return failure(print_text::kSpoolerUnreachable, QString::fromUtf8(cupsLastErrorString()));
        return failure(print_text::kPrinterRefused, QString::fromUtf8(cupsLastErrorString()));
    }
    return PrintResult::success();
}

} // namespace bc
