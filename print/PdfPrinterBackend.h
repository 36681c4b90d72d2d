#pragma once
// A printer that keeps each document as a PDF file: one page the size of the
// paper last set, the bitmap at its dot position, at the resolution given.
// For printing to a file, and for looking at a print without a spooler.

#include "PrinterBackend.h"

#include <QSizeF>

namespace bc {

class PdfPrinterBackend : public PrinterBackend {
public:
    // Documents go to `folder` as NAME-0001.pdf, NAME-0002.pdf, ... where
    // NAME is the one printer this backend lists.
    explicit PdfPrinterBackend(QString folder, PrinterResolution resolution = {203, 203},
                               QString name = QStringLiteral("PDF"));

    QStringList printers() override { return {name_}; }
    bool selectPrinter(const QString& name) override;
    QString currentPrinter() const override { return selected_ ? name_ : QString(); }
    void setPaper(PaperTenths paper) override { paper_ = paper; }
    PrinterResolution resolution() override { return resolution_; }
    // The paper itself: a PDF page is exactly as large as asked.
    QSize physicalPage() override;
    PrintResult printBitmap(const QImage& image, QPoint dots, const QString& title) override;

    // Files written so far, oldest first.
    const QStringList& documents() const { return documents_; }

private:
    QString folder_;
    PrinterResolution resolution_;
    QString name_;
    bool selected_ = false;
    PaperTenths paper_{2100, 2970};
    QStringList documents_;
};

} // namespace bc
