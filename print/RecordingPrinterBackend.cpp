/*
 * Answers printer questions from fields a test sets and logs every selection, paper and document
 * in call order; resolution() and physicalPage() follow the printer last selected and the paper
 * last set, so their answers depend on call order.
 */
#include "RecordingPrinterBackend.h"

#include "PdfPage.h"

namespace bc {

bool RecordingPrinterBackend::selectPrinter(const QString& name)
{
    selections << name;
    if (!installed.contains(name))
        return false;
    current_ = name;
    return true;
}

void RecordingPrinterBackend::setPaper(PaperTenths paper)
{
    papers << paper;
    paper_ = paper;
}

PaperFit RecordingPrinterBackend::fitPaper(PaperTenths paper)
{
    // A largest paper with a zero side means the printer tells no limit; tenths become
    // millimetres, so 2100 gives 210.
    if (largestPaper.width <= 0 || largestPaper.length <= 0
        || (paper.width <= largestPaper.width && paper.length <= largestPaper.length))
        return {};
    return {false, largestPaper.width / 10.0, largestPaper.length / 10.0};
}

PrinterResolution RecordingPrinterBackend::resolution()
{
    if (current_.isEmpty())
        return {};
    return resolutions.value(current_, fallbackResolution);
}

QSize RecordingPrinterBackend::physicalPage()
{
    // Otherwise the paper last set, at the current printer's resolution.
    if (!fixedPhysicalPage.isEmpty())
        return fixedPhysicalPage;
    return pageDots(paperMillimetres(paper_), resolution());
}

PrintResult RecordingPrinterBackend::printBitmap(const QImage& image, QPoint dots, const QString& title)
{
    if (!failWith.isEmpty())
        return PrintResult::failure(failWith);
    // Implicit sharing keeps this copy as it is now: the caller's next
    // drawing into its image detaches from it.
    documents << Document{current_, paper_, image, dots, title};
    return PrintResult::success();
}

} // namespace bc
