/*
 * Stands in for a printer by writing PDFs. With a folder, each bitmap becomes a file of its own.
 * With one file, each bitmap becomes a page of one PdfDocument, which finish() puts in place, or
 * the destructor at the latest. The paper last set and the fixed resolution size every page, and
 * only the backend's own name can be selected.
 */
#include "PdfPrinterBackend.h"

#include "PdfDocument.h"
#include "PdfPage.h"
#include "PrintTexts.h"

#include <QDir>
#include <QFileInfo>

namespace bc {

PdfPrinterBackend::PdfPrinterBackend(QString folder, PrinterResolution resolution, QString name)
    : PdfPrinterBackend(std::move(folder), QString(), resolution, std::move(name))
{
}

PdfPrinterBackend::PdfPrinterBackend(QString folder, QString file, PrinterResolution resolution, QString name)
    : folder_(std::move(folder)), file_(std::move(file)), resolution_(resolution), name_(std::move(name))
{
}

std::unique_ptr<PdfPrinterBackend> PdfPrinterBackend::intoOneFile(QString file, PrinterResolution resolution,
                                                                 QString name)
{
    return std::unique_ptr<PdfPrinterBackend>(
        new PdfPrinterBackend(QString(), std::move(file), resolution, std::move(name)));
}

PdfPrinterBackend::~PdfPrinterBackend()
{
    // Pages handed over stay, as printed pages would.
    finish();
}

bool PdfPrinterBackend::selectPrinter(const QString& name)
{
    if (name != name_)
        return false;
    selected_ = true;
    return true;
}

QSize PdfPrinterBackend::physicalPage() { return pageDots(paperMillimetres(paper_), resolution_); }

PrintResult PdfPrinterBackend::printBitmap(const QImage& image, QPoint dots, const QString&)
{
    QString why;
    // A job that never gets a page (a source that cannot be read) leaves
    // no folder. When it cannot be made, writing the file says why.
    if (makeFolder_) {
        // Cleared after the first try, so a folder that could not be made is not tried again;
        // writing the file then reports why.
        QDir().mkpath(file_.isEmpty() ? folder_ : QFileInfo(file_).absolutePath());
        makeFolder_ = false;
    }
    if (file_.isEmpty()) {
        // Files are numbered by how many went before, four digits wide: the third is
        // name-0003.pdf.
        const QString path = QDir(folder_).filePath(
            QStringLiteral("%1-%2.pdf").arg(name_).arg(documents_.size() + 1, 4, 10, QLatin1Char('0')));
        if (!writePdfPage(path, paperMillimetres(paper_), resolution_, image, dots, &why))
            return PrintResult::failure(QString::fromUtf8(print_text::kPrintFileFailed).arg(name_, why));
        documents_ << path;
        ++pages_;
        return PrintResult::success();
    }
    if (!document_)
        document_ = std::make_unique<PdfDocument>(file_);
    if (!document_->addPage(paperMillimetres(paper_), resolution_, image, dots))
        return PrintResult::failure(QString::fromUtf8(print_text::kPrintFileFailed).arg(name_, document_->errorString()));
    ++pages_;
    return PrintResult::success();
}

bool PdfPrinterBackend::finish(QString* error)
{
    // Nothing to do in folder mode, before a first page, or after a success, so the destructor's
    // call after an explicit finish writes nothing twice.
    if (!document_ || document_->finished())
        return true;
    if (!document_->finish()) {
        if (error)
            *error = document_->errorString();
        // The pages went into a file that was never put in place, so none of them count.
        pages_ = 0;
        return false;
    }
    documents_ << document_->path();
    return true;
}

} // namespace bc
