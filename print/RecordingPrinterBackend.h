#pragma once
// A printer for tests: answers from what the test set, remembers every call,
// draws nothing, and fails a document when told to.

#include "PrinterBackend.h"

#include <QList>
#include <QMap>

namespace bc {

class RecordingPrinterBackend : public PrinterBackend {
public:
    struct Document {
        QString printer;
        PaperTenths paper;
        QImage image;   // a copy as it was when printed
        QPoint dots;
        QString title;
    };

    // Printers and their resolutions; a printer not in `resolutions` has
    // `fallbackResolution`.
    QStringList installed;
    QMap<QString, PrinterResolution> resolutions;
    PrinterResolution fallbackResolution{203, 203};
    // The page fed, in dots; empty: the paper itself at the resolution.
    QSize fixedPhysicalPage;
    // The largest paper the printers feed; empty: they do not tell.
    PaperTenths largestPaper;
    // The next documents fail with this message while it is not empty.
    QString failWith;

    // What happened, in order.
    QStringList selections;           // every selectPrinter() name, found or not
    QList<PaperTenths> papers;        // every setPaper()
    QList<Document> documents;        // every document handed over

    QStringList printers() override { return installed; }
    bool selectPrinter(const QString& name) override;
    QString currentPrinter() const override { return current_; }
    void setPaper(PaperTenths paper) override;
    PaperFit fitPaper(PaperTenths paper) override;
    PrinterResolution resolution() override;
    QSize physicalPage() override;
    PrintResult printBitmap(const QImage& image, QPoint dots, const QString& title) override;

private:
    QString current_;
    PaperTenths paper_{2100, 2970};
};

} // namespace bc
