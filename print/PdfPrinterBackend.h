#pragma once
// A printer that keeps its documents as PDF: each document a page the size
// of the paper last set, the bitmap at its dot position, at the resolution
// given. Either one file for the whole run, a page per document (printing
// to a file as users know it), or a file per document. For printing to a
// file, and for looking at a print without a spooler.

#include "PrinterBackend.h"

#include <QSizeF>

#include <memory>

namespace bc {

class PdfDocument;

class PdfPrinterBackend : public PrinterBackend {
public:
    // A file per document: NAME-0001.pdf, NAME-0002.pdf, ... in `folder`,
    // where NAME is the one printer this backend lists.
    explicit PdfPrinterBackend(QString folder, PrinterResolution resolution = {203, 203},
                               QString name = QStringLiteral("PDF"));
    // Every document a page of the one file `file`, put in place by finish()
    // (or when the backend goes, when pages were printed).
    static std::unique_ptr<PdfPrinterBackend> intoOneFile(QString file, PrinterResolution resolution = {203, 203},
                                                          QString name = QStringLiteral("PDF"));
    ~PdfPrinterBackend() override;

    QStringList printers() override { return {name_}; }
    bool selectPrinter(const QString& name) override;
    QString currentPrinter() const override { return selected_ ? name_ : QString(); }
    void setPaper(PaperTenths paper) override { paper_ = paper; }
    PrinterResolution resolution() override { return resolution_; }
    // The paper itself: a PDF page is exactly as large as asked.
    QSize physicalPage() override;
    PrintResult printBitmap(const QImage& image, QPoint dots, const QString& title) override;
    // A file is all it writes.
    bool printsOffThread() const override { return true; }

    // One file: writes its page tree and index and puts it in place. True
    // at once for a file per document, and for a file that got no page
    // (none is written). False with the reason when the file could not be
    // written; then no page of it is kept.
    bool finish(QString* error = nullptr);

    // Files written so far, oldest first; the one file once finished.
    const QStringList& documents() const { return documents_; }
    // Documents printed into the one file so far, or files written.
    int pages() const { return pages_; }

    // The folder the files go into is made (with its parents) when the
    // first page comes, rather than expected to be there.
    void makeFolderWithFirstPage() { makeFolder_ = true; }

private:
    PdfPrinterBackend(QString folder, QString file, PrinterResolution resolution, QString name);

    QString folder_;
    QString file_;   // the one file; empty for a file per document
    PrinterResolution resolution_;
    QString name_;
    bool selected_ = false;
    PaperTenths paper_{2100, 2970};
    QStringList documents_;
    int pages_ = 0;
    std::unique_ptr<PdfDocument> document_;
    bool makeFolder_ = false;
};

} // namespace bc
