#pragma once
// The system's printers, as CUPS keeps them.
//
// Qt's print support answers what the printer is (the list, the media it
// takes); libcups hands the document over. Qt's own CUPS print engine is
// not used for that: it drops the spooler's answer, so a queue that refuses
// the job would look like a printed label. Here the document is drawn into
// a PDF at the printer's resolution and submitted with the answer checked.
//
// The spooler is the one libcups finds: the system's, or the one named by
// CUPS_SERVER (the tests' private spooler).

#include "PrinterBackend.h"

#include <QSizeF>

namespace bc {

class CupsPrinterBackend : public PrinterBackend {
public:
    QStringList printers() override;                                  // Qt: QPrinterInfo
    QString spoolerProblem() override;                                // IPP CUPS-Get-Default
    bool selectPrinter(const QString& name) override;
    QString currentPrinter() const override { return printer_; }
    void setPaper(PaperTenths paper) override;
    PrinterResolution resolution() override;                          // IPP printer-resolution-default
    QSize physicalPage() override;
    PrintResult printBitmap(const QImage& image, QPoint dots, const QString& title) override;  // cupsPrintFile2

    // The medium the current printer feeds for the paper last set: a medium
    // of its own of that size (within a millimetre), the size itself when the
    // printer takes custom sizes of that extent, or else its default one.
    struct Medium {
        QSizeF millimetres;
        QString key;   // the PageSize the spooler is asked for
    };
    Medium medium() const;

private:
    QString printer_;
    PaperTenths paper_;
    bool paperSet_ = false;
};

} // namespace bc
