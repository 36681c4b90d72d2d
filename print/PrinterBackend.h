#pragma once
// The printer as the print steps see it: a list of installed printers, a
// current one chosen by name, a custom paper size, its resolution and the
// page it really feeds, and one-page documents of a single bitmap.
//
// The strip and sheet arithmetic never asks a printer; it lives in
// PrintLayout.h. A backend only answers and draws:
//   CupsPrinterBackend       the system's spooler, through libcups
//   PdfPrinterBackend        one PDF file per document, at a chosen resolution
//   RecordingPrinterBackend  remembers every call, for tests

#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

namespace bc {

// Dots per inch across (x) and along (y) the paper feed; 0 when unknown.
struct PrinterResolution {
    int x = 0;
    int y = 0;
    bool operator==(const PrinterResolution&) const = default;
};

// A paper size in tenths of a millimetre: width across the feed, length
// along it.
struct PaperTenths {
    int width = 0;
    int length = 0;
    bool operator==(const PaperTenths&) const = default;
};

// Whether the current printer can feed a paper. A printer that does not
// tell its media is taken to feed any paper. When it cannot, the largest
// width and length it feeds, in millimetres, say why.
struct PaperFit {
    bool fits = true;
    double largestWidthMm = 0;
    double largestLengthMm = 0;
};

// What became of a document. A failure carries a message for the user, in
// Chinese, that says what went wrong and that the labels were not printed.
struct PrintResult {
    bool ok = true;
    QString message;

    static PrintResult success() { return {}; }
    static PrintResult failure(const QString& message) { return {false, message}; }
};

// The printer list as one answer: the names in the spooler's order, or,
// with `problem` set, why the spooler could not be asked.
struct PrinterListing {
    QStringList names;
    QString problem;
    bool answered() const { return problem.isEmpty(); }
};

class PrinterBackend {
public:
    virtual ~PrinterBackend() = default;

    // The installed printers in the spooler's order; empty: no printer, or
    // no spooler to ask (spoolerProblem() tells which).
    virtual QStringList printers() = 0;

    // Empty while the spooler answers, with or without printers; otherwise
    // the reason it could not be asked, in the system's words. An empty
    // printer list then means no answer, not that nothing is installed.
    virtual QString spoolerProblem() { return {}; }

    // Makes the printer of that name the current one. False, and the current
    // printer unchanged, when no such printer is installed (any more).
    virtual bool selectPrinter(const QString& name) = 0;
    virtual QString currentPrinter() const = 0;

    // The paper of the current printer's next documents. A printer that
    // cannot take this size keeps the medium it has; physicalPage() tells.
    virtual void setPaper(PaperTenths paper) = 0;

    // Whether the current printer takes any medium that holds `paper`.
    virtual PaperFit fitPaper(PaperTenths /*paper*/) { return {}; }

    // The current printer's resolution; {0, 0} when it cannot be asked.
    virtual PrinterResolution resolution() = 0;

    // The page the current printer feeds with the paper last set, in dots.
    virtual QSize physicalPage() = 0;

    // One document of one page: `image` drawn one pixel per dot with its top
    // left corner at `dots` on the page. Returns only when the document has
    // been handed over whole, or with the reason it was not.
    virtual PrintResult printBitmap(const QImage& image, QPoint dots, const QString& title) = 0;

    // True when printers() and printBitmap() may be called from a thread of
    // the caller's own, one call at a time, while the thread that set the
    // backend up waits for none of them: a backend that needs no window and
    // no event loop. The print sink then lays sheets out and hands them over
    // there while the next labels are composed.
    virtual bool printsOffThread() const { return false; }

    // The printer list asked on a thread of the caller's own, on a connection
    // of its own, while this backend goes on being used here: a window then
    // opens at once and fills its list when the spooler answers. Empty when
    // the backend answers at once anyway (printers() is asked then).
    virtual std::function<PrinterListing()> listerForAnotherThread() const { return {}; }

    // Run again and again while the backend waits for a spooler's answer, a
    // fraction of a second apart: a window lets its events run here, so it
    // keeps painting while a spooler is slow to answer or does not answer.
    virtual void setWhileWaiting(std::function<void()> /*whileWaiting*/) {}
};

} // namespace bc
