/*
 * Converts paper sizes to millimetres and dots, and writes a one-page PDF through PdfDocument.
 */
#include "PdfPage.h"

#include "PdfDocument.h"

#include <cmath>

namespace bc {

QSizeF paperMillimetres(PaperTenths paper) { return QSizeF(paper.width / 10.0, paper.length / 10.0); }

QSize pageDots(QSizeF pageMm, PrinterResolution dpi)
{
    // Rounded to the nearest dot: 100 mm at 300 dpi is 1181.1 dots, so 1181.
    return QSize(int(std::lround(pageMm.width() / 25.4 * dpi.x)), int(std::lround(pageMm.height() / 25.4 * dpi.y)));
}

bool writePdfPage(const QString& path, QSizeF pageMm, PrinterResolution dpi, const QImage& image, QPoint dots,
                  QString* error)
{
    PdfDocument document(path);
    if (document.addPage(pageMm, dpi, image, dots) && document.finish())
        return true;
    if (error)
        *error = document.errorString();
    return false;
}

} // namespace bc
