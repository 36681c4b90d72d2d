#pragma once
// The system's printers, as CUPS keeps them, reached through libcups alone.
//
// Every question (the printer list, a queue's state, resolution and media)
// and every document goes over a connection of its own with bounded waits:
// a few seconds to connect and a bounded wait for each answer. A spooler
// that stops answering (a frozen cupsd) then fails the question with a
// reason instead of holding the program for good.
//
// The document is drawn into a PDF at the printer's resolution on a page of
// exactly the paper's size; a custom size goes to the spooler in hundredths
// of a millimetre, never rounded to whole points. The spooler's answer to
// the submission is checked, so a queue that refuses the job is not taken
// for a printed label.
//
// The spooler is the one libcups finds: the system's, or the one named by
// CUPS_SERVER (the tests' private spooler).

#include "PrinterBackend.h"

#include <QList>
#include <QSizeF>

namespace bc {

class CupsPrinterBackend : public PrinterBackend {
public:
    QStringList printers() override;                                  // CUPS-Get-Printers
    QString spoolerProblem() override;
    bool selectPrinter(const QString& name) override;                 // Get-Printer-Attributes
    QString currentPrinter() const override { return printer_; }
    void setPaper(PaperTenths paper) override;
    PaperFit fitPaper(PaperTenths paper) override;
    PrinterResolution resolution() override;                          // printer-resolution-default
    QSize physicalPage() override;
    PrintResult printBitmap(const QImage& image, QPoint dots, const QString& title) override;  // Print-Job
    void setWhileWaiting(std::function<void()> whileWaiting) override { whileWaiting_ = std::move(whileWaiting); }
    // libcups keeps its state a thread; only a window that lets its events
    // run while the spooler answers needs the calls on its own thread.
    bool printsOffThread() const override { return !whileWaiting_; }
    // A backend of its own on the other thread: nothing of this one is shared.
    std::function<PrinterListing()> listerForAnotherThread() const override;

    // A size the current printer names, in hundredths of a millimetre, with
    // the name the spooler knows it by (a PWG media name).
    struct NamedMedium {
        int width = 0;
        int length = 0;
        QString name;
    };
    // What the current printer told of its media at the last question.
    struct Media {
        QList<NamedMedium> named;
        NamedMedium fallback;            // media-default: what it feeds otherwise
        bool custom = false;             // it takes sizes of its own between:
        int minWidth = 0, minLength = 0;
        int maxWidth = 0, maxLength = 0;
        bool told() const { return !named.isEmpty() || custom; }
    };

    // The medium the current printer feeds for the paper last set: a medium
    // of its own of that size (within a millimetre), the exact size itself
    // when the printer takes custom sizes of that extent, or else its default
    // one. `custom` says that the size is sent as a custom size.
    struct Medium {
        QSizeF millimetres;
        QString key;   // the media the spooler is asked for
        bool custom = false;
    };
    Medium medium() const;

private:
    bool refresh(const QString& name);

    std::function<void()> whileWaiting_;
    QString printer_;
    PaperTenths paper_;
    bool paperSet_ = false;
    PrinterResolution resolution_;
    Media media_;
    // Why the last question went unanswered; empty after an answer.
    QString problem_;
    bool asked_ = false;
};

} // namespace bc
