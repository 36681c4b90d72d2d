#include "PdfPrinterBackend.h"

#include "PdfPage.h"
#include "PrintTexts.h"

#include <QDir>

namespace bc {

PdfPrinterBackend::PdfPrinterBackend(QString folder, PrinterResolution resolution, QString name)
    : folder_(std::move(folder)), resolution_(resolution), name_(std::move(name))
{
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
    const QString path =
        QDir(folder_).filePath(QStringLiteral("%1-%2.pdf").arg(name_).arg(documents_.size() + 1, 4, 10, QLatin1Char('0')));
    QString why;
    if (!writePdfPage(path, paperMillimetres(paper_), resolution_, image, dots, &why))
        return PrintResult::failure(QString::fromUtf8(print_text::kPrintFileFailed).arg(name_, why));
    documents_ << path;
    return PrintResult::success();
}

} // namespace bc
