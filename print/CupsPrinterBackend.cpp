#include "CupsPrinterBackend.h"

#include "PdfPage.h"
#include "PrintTexts.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QTemporaryFile>

#include <cups/cups.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <memory>
#include <optional>

namespace bc {

namespace {

QString text(const char* utf8) { return QString::fromUtf8(utf8); }

// How long the spooler may take: to accept the connection, to answer a
// question, and to take a document and answer for it. Past that it is not
// answering, and the printing fails with that reason.
constexpr int kConnectMs = 5000;
constexpr int kAnswerSeconds = 8;
constexpr int kDocumentSeconds = 30;
// How often a wait looks at the clock and lets the window's events run.
constexpr double kWaitSliceSeconds = 0.1;

// Hundredths of a millimetre. A named medium is taken for the paper when it
// is at most a millimetre larger and no more than half a point smaller (the
// PPD sizes arrive in whole points); a printer's limits are met within half
// a millimetre.
constexpr int kNamedLarger = 100;
constexpr int kNamedSmaller = 18;
constexpr int kLimitSlack = 50;

struct IppDeleter {
    void operator()(ipp_t* ipp) const { ippDelete(ipp); }
};
using IppPtr = std::unique_ptr<ipp_t, IppDeleter>;

// One connection to the spooler for one or a few exchanges, each given up
// on when it takes longer than its own bound.
class SpoolerLink {
public:
    explicit SpoolerLink(const std::function<void()>& whileWaiting) : whileWaiting_(whileWaiting)
    {
        http_ = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, kConnectMs, nullptr);
        if (!http_) {
            problem_ = text(print_text::kSpoolerNotReached).arg(serverName());
            return;
        }
        httpSetTimeout(http_, kWaitSliceSeconds, &SpoolerLink::stillWaiting, this);
    }
    ~SpoolerLink()
    {
        if (http_)
            httpClose(http_);
    }
    SpoolerLink(const SpoolerLink&) = delete;
    SpoolerLink& operator=(const SpoolerLink&) = delete;

    struct Answer {
        IppPtr response;
        ipp_status_t status = IPP_STATUS_ERROR_SERVICE_UNAVAILABLE;
        bool answered = false;   // the spooler answered, whatever it said
    };

    // Sends `request` (taken over) to `resource`, with the document `file`
    // when given, and waits at most `seconds` for the answer.
    Answer ask(ipp_t* request, const char* resource, int seconds = kAnswerSeconds, const char* file = nullptr)
    {
        Answer answer;
        if (!http_) {
            ippDelete(request);
            return answer;
        }
        deadline_ = QDeadlineTimer(qint64(seconds) * 1000);
        timedOut_ = false;
        answer.response.reset(file ? cupsDoFileRequest(http_, request, resource, file)
                                   : cupsDoRequest(http_, request, resource));
        answer.status = cupsLastError();
        if (timedOut_) {
            answer.response.reset();
            problem_ = text(print_text::kSpoolerSilent).arg(seconds).arg(serverName());
            return answer;
        }
        if (answer.response) {
            answer.status = ippGetStatusCode(answer.response.get());
            answer.answered = true;
            return answer;
        }
        // Without a response libcups reports a connection that failed as a
        // service unavailable or an internal error; anything else is the
        // spooler's own refusal (no such printer, not allowed).
        if (answer.status != IPP_STATUS_ERROR_SERVICE_UNAVAILABLE && answer.status != IPP_STATUS_ERROR_INTERNAL) {
            answer.answered = true;
            return answer;
        }
        problem_ = text(print_text::kSpoolerConnectionLost).arg(serverName());
        return answer;
    }

    QString problem() const { return problem_; }

private:
    static int stillWaiting(http_t*, void* data)
    {
        auto* self = static_cast<SpoolerLink*>(data);
        if (self->whileWaiting_)
            self->whileWaiting_();
        if (self->deadline_.hasExpired()) {
            self->timedOut_ = true;
            return 0;
        }
        return 1;
    }

    // The spooler as a user or an administrator finds it: libcups's socket
    // path (the default, or CUPS_SERVER's), or its host and port. libcups's
    // own words for a failed connection ("Host is down" for a socket that
    // is not there) would say less, and in English.
    static QString serverName()
    {
        const QString server = QString::fromUtf8(cupsServer());
        if (server.startsWith(QLatin1Char('/')) || server.contains(QLatin1Char(':')))
            return server;
        return server + QLatin1Char(':') + QString::number(ippPort());
    }

    const std::function<void()>& whileWaiting_;
    http_t* http_ = nullptr;
    QDeadlineTimer deadline_;
    bool timedOut_ = false;
    QString problem_;
};

QByteArray printerUri(const QString& name)
{
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/printers/%s",
                     name.toUtf8().constData());
    return QByteArray(uri);
}

QByteArray uriResource(const QByteArray& uri)
{
    char scheme[32], user[256], host[256], resource[HTTP_MAX_URI];
    int port = 0;
    if (httpSeparateURI(HTTP_URI_CODING_MOST, uri.constData(), scheme, sizeof scheme, user, sizeof user, host,
                        sizeof host, &port, resource, sizeof resource)
        < HTTP_URI_STATUS_OK)
        return QByteArrayLiteral("/");
    return QByteArray(resource);
}

PrinterResolution resolutionOf(ipp_attribute_t* a)
{
    ipp_res_t units = IPP_RES_PER_INCH;
    int y = 0;
    int x = ippGetResolution(a, 0, &y, &units);
    if (units == IPP_RES_PER_CM) {
        x = int(std::lround(x * 2.54));
        y = int(std::lround(y * 2.54));
    }
    return {x, y};
}

// The media a queue names and the custom sizes it takes, from its
// media-supported, media-size-supported and media-default.
CupsPrinterBackend::Media mediaOf(ipp_t* response)
{
    CupsPrinterBackend::Media media;
    if (ipp_attribute_t* a = ippFindAttribute(response, "media-supported", IPP_TAG_ZERO)) {
        for (int i = 0; i < ippGetCount(a); ++i) {
            const char* name = ippGetString(a, i, nullptr);
            if (!name || !std::strncmp(name, "custom_min_", 11) || !std::strncmp(name, "custom_max_", 11))
                continue;
            if (const pwg_media_t* pwg = pwgMediaForPWG(name); pwg && pwg->width > 0 && pwg->length > 0)
                media.named << CupsPrinterBackend::NamedMedium{pwg->width, pwg->length, QString::fromUtf8(name)};
        }
    }
    if (ipp_attribute_t* a = ippFindAttribute(response, "media-size-supported", IPP_TAG_BEGIN_COLLECTION)) {
        for (int i = 0; i < ippGetCount(a); ++i) {
            ipp_t* size = ippGetCollection(a, i);
            ipp_attribute_t* x = ippFindAttribute(size, "x-dimension", IPP_TAG_RANGE);
            ipp_attribute_t* y = ippFindAttribute(size, "y-dimension", IPP_TAG_RANGE);
            if (!x || !y)
                continue;
            int maxWidth = 0, maxLength = 0;
            const int minWidth = ippGetRange(x, 0, &maxWidth);
            const int minLength = ippGetRange(y, 0, &maxLength);
            media.minWidth = media.custom ? std::min(media.minWidth, minWidth) : minWidth;
            media.minLength = media.custom ? std::min(media.minLength, minLength) : minLength;
            media.maxWidth = std::max(media.maxWidth, maxWidth);
            media.maxLength = std::max(media.maxLength, maxLength);
            media.custom = true;
        }
    }
    if (ipp_attribute_t* a = ippFindAttribute(response, "media-default", IPP_TAG_ZERO)) {
        const char* name = ippGetString(a, 0, nullptr);
        if (const pwg_media_t* pwg = name ? pwgMediaForPWG(name) : nullptr)
            media.fallback = {pwg->width, pwg->length, QString::fromUtf8(name)};
    }
    return media;
}

// What the spooler says about one queue right now.
struct QueueState {
    bool answered = false;    // the spooler answered at all
    bool exists = false;
    bool stopped = false;     // printer-state = stopped (paused)
    PrinterResolution resolution;
    CupsPrinterBackend::Media media;
};

QueueState askQueue(SpoolerLink& link, const QString& name, int depth = 0)
{
    QueueState state;
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, printerUri(name).constData());
    static const char* const wanted[] = {"printer-state", "printer-resolution-default", "printer-resolution-supported",
                                         "media-supported", "media-size-supported", "media-default", "member-names"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", int(std::size(wanted)),
                  nullptr, wanted);
    const SpoolerLink::Answer answer = link.ask(request, "/");
    state.answered = answer.answered;
    if (!answer.answered || !answer.response || answer.status > IPP_STATUS_OK_CONFLICTING)
        return state;
    ipp_t* response = answer.response.get();
    state.exists = true;
    if (ipp_attribute_t* a = ippFindAttribute(response, "printer-state", IPP_TAG_ENUM))
        state.stopped = ippGetInteger(a, 0) == IPP_PSTATE_STOPPED;
    ipp_attribute_t* dpi = ippFindAttribute(response, "printer-resolution-default", IPP_TAG_RESOLUTION);
    if (!dpi)   // a queue without a default: the first it lists
        dpi = ippFindAttribute(response, "printer-resolution-supported", IPP_TAG_RESOLUTION);
    if (dpi)
        state.resolution = resolutionOf(dpi);
    state.media = mediaOf(response);
    // A class tells no resolution or media of its own: its jobs go to one
    // of its members, which the spooler picks. The first member speaks for
    // all; a class is made of alike printers.
    if (state.resolution.x == 0 && !state.media.told()) {
        if (ipp_attribute_t* members = ippFindAttribute(response, "member-names", IPP_TAG_NAME)) {
            const QString first = QString::fromUtf8(ippGetString(members, 0, nullptr));
            if (!first.isEmpty() && first != name && depth < 1) {
                const QueueState member = askQueue(link, first, depth + 1);
                state.answered = member.answered;
                state.resolution = member.resolution;
                state.media = member.media;
            }
        }
    }
    return state;
}

// Hundredths of a millimetre as the fewest digits that say them.
QString hundredths(int value)
{
    QString s = QString::number(value / 100.0, 'f', 2);
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    return s;
}

QSizeF sizeMm(int width, int length) { return QSizeF(width / 100.0, length / 100.0); }

} // namespace

QStringList CupsPrinterBackend::printers()
{
    SpoolerLink link(whileWaiting_);
    ipp_t* request = ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "printer-name");
    const SpoolerLink::Answer answer = link.ask(request, "/");
    asked_ = true;
    if (!answer.answered) {
        problem_ = link.problem();
        return {};
    }
    problem_.clear();
    // No queue at all is an answer too (not-found): an empty list.
    QStringList names;
    if (!answer.response)
        return names;
    for (ipp_attribute_t* a = ippFindAttribute(answer.response.get(), "printer-name", IPP_TAG_NAME); a;
         a = ippFindNextAttribute(answer.response.get(), "printer-name", IPP_TAG_NAME))
        names << QString::fromUtf8(ippGetString(a, 0, nullptr));
    return names;
}

std::function<PrinterListing()> CupsPrinterBackend::listerForAnotherThread() const
{
    return [] {
        CupsPrinterBackend own;
        PrinterListing listing;
        listing.names = own.printers();
        listing.problem = own.spoolerProblem();
        return listing;
    };
}

QString CupsPrinterBackend::spoolerProblem()
{
    // The reason the last question went unanswered: the printer list was
    // just asked by whoever wants to know why it is empty.
    if (!asked_)
        printers();
    return problem_;
}

bool CupsPrinterBackend::refresh(const QString& name)
{
    SpoolerLink link(whileWaiting_);
    const QueueState state = askQueue(link, name);
    asked_ = true;
    problem_ = state.answered ? QString() : link.problem();
    if (!state.exists)
        return false;
    resolution_ = state.resolution;
    media_ = state.media;
    return true;
}

bool CupsPrinterBackend::selectPrinter(const QString& name)
{
    if (name.isEmpty() || !refresh(name))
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

PaperFit CupsPrinterBackend::fitPaper(PaperTenths paper)
{
    if (printer_.isEmpty() || !media_.told())
        return {};
    const int width = paper.width * 10, length = paper.length * 10;
    int largestWidth = 0, largestLength = 0;
    auto holds = [&](int w, int l) {
        largestWidth = std::max(largestWidth, w);
        largestLength = std::max(largestLength, l);
        return w + kLimitSlack >= width && l + kLimitSlack >= length;
    };
    bool fits = false;
    for (const NamedMedium& m : media_.named)
        fits = holds(m.width, m.length) || fits;
    if (media_.fallback.width > 0)
        fits = holds(media_.fallback.width, media_.fallback.length) || fits;
    if (media_.custom)
        fits = holds(media_.maxWidth, media_.maxLength) || fits;
    if (fits)
        return {};
    return {false, largestWidth / 100.0, largestLength / 100.0};
}

CupsPrinterBackend::Medium CupsPrinterBackend::medium() const
{
    const int width = paper_.width * 10, length = paper_.length * 10;
    char name[IPP_MAX_NAME];
    pwgFormatSizeName(name, sizeof name, "custom", nullptr, width, length, "mm");
    const Medium custom{sizeMm(width, length), QString::fromUtf8(name), true};
    auto named = [](const NamedMedium& m) { return Medium{sizeMm(m.width, m.length), m.name, false}; };
    const bool hasFallback = media_.fallback.width > 0 && media_.fallback.length > 0;
    if (!paperSet_)
        return hasFallback ? named(media_.fallback) : custom;

    // A medium the driver names is what it feeds best, as long as it holds
    // every dot of the paper.
    auto near = [](int medium, int wanted) { return medium >= wanted - kNamedSmaller && medium <= wanted + kNamedLarger; };
    for (const NamedMedium& m : media_.named) {
        if (near(m.width, width) && near(m.length, length))
            return named(m);
    }
    if (media_.custom && width >= media_.minWidth - kLimitSlack && length >= media_.minLength - kLimitSlack
        && width <= media_.maxWidth + kLimitSlack && length <= media_.maxLength + kLimitSlack)
        return custom;
    // A printer that says nothing of its media is asked for the size itself.
    if (!media_.told() || !hasFallback)
        return custom;
    // Its default medium, or, when that cannot hold the paper, the smallest
    // of its own that can (the paper check lets such a paper through).
    auto holds = [&](const NamedMedium& m) {
        return m.width + kLimitSlack >= width && m.length + kLimitSlack >= length;
    };
    if (holds(media_.fallback))
        return named(media_.fallback);
    const NamedMedium* smallest = nullptr;
    for (const NamedMedium& m : media_.named) {
        if (holds(m) && (!smallest || qint64(m.width) * m.length < qint64(smallest->width) * smallest->length))
            smallest = &m;
    }
    return named(smallest ? *smallest : media_.fallback);
}

PrinterResolution CupsPrinterBackend::resolution()
{
    if (printer_.isEmpty())
        return {};
    return resolution_;
}

QSize CupsPrinterBackend::physicalPage()
{
    if (printer_.isEmpty())
        return {};
    return pageDots(medium().millimetres, resolution_);
}

PrintResult CupsPrinterBackend::printBitmap(const QImage& image, QPoint dots, const QString& title)
{
    auto failure = [this](const char* message, const std::optional<QString>& reason = std::nullopt) {
        return PrintResult::failure(reason ? text(message).arg(printer_, *reason) : text(message).arg(printer_));
    };
    if (printer_.isEmpty())
        return failure(print_text::kPrinterGone);

    // The spooler is asked first, so that a queue that would only hold the
    // job (stopped) is reported before anything is sent.
    SpoolerLink link(whileWaiting_);
    const QueueState state = askQueue(link, printer_);
    if (!state.answered)
        return failure(print_text::kSpoolerUnreachable, link.problem());
    if (!state.exists)
        return failure(print_text::kPrinterGone);
    if (state.stopped)
        return failure(print_text::kPrinterPaused);
    media_ = state.media;
    if (state.resolution.x > 0 && state.resolution.y > 0)
        resolution_ = state.resolution;
    const PrinterResolution dpi = resolution_;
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
    if (!page.key.isEmpty())
        count = cupsAddOption("media", page.key.toUtf8().constData(), count, &options);
    // A queue with a driver takes its page size as PageSize; a custom one in
    // millimetres keeps its hundredths (the spooler's own translation of
    // `media` would round it to whole points).
    if (page.custom) {
        const QString size = QStringLiteral("Custom.%1x%2mm")
                                 .arg(hundredths(paper_.width * 10), hundredths(paper_.length * 10));
        count = cupsAddOption("PageSize", size.toUtf8().constData(), count, &options);
    }
    // The page is already laid out dot for dot; nothing may rescale it.
    count = cupsAddOption("fit-to-page", "false", count, &options);
    count = cupsAddOption("print-scaling", "none", count, &options);

    const QByteArray uri = printerUri(printer_);
    ipp_t* request = ippNewRequest(IPP_OP_PRINT_JOB);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, title.toUtf8().constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr, "application/pdf");
    cupsEncodeOptions2(request, count, options, IPP_TAG_OPERATION);
    cupsEncodeOptions2(request, count, options, IPP_TAG_JOB);
    cupsFreeOptions(count, options);

    const SpoolerLink::Answer answer =
        link.ask(request, uriResource(uri).constData(), kDocumentSeconds, QFile::encodeName(file.fileName()).constData());
    if (!answer.answered)
        return failure(print_text::kSpoolerUnreachable, link.problem());
    if (answer.status > IPP_STATUS_OK_CONFLICTING) {
        if (answer.status == IPP_STATUS_ERROR_NOT_FOUND)
            return failure(print_text::kPrinterGone);
        const QString said = QString::fromUtf8(cupsLastErrorString());
        return failure(print_text::kPrinterRefused, said.isEmpty() ? QString::fromUtf8(ippErrorString(answer.status)) : said);
    }
    return PrintResult::success();
}

} // namespace bc
