#pragma once
// One page of PDF holding one bitmap at printer resolution: what the PDF
// backend keeps as its document and what the CUPS backend hands to the
// spooler.

#include "PrinterBackend.h"

#include <QSizeF>

namespace bc {

// Writes `path`: a page of `pageMm` millimetres with `image` drawn one pixel
// per dot, its top left corner `dots` from the page's top left corner. Dots
// are 1/dpi.x inch across and 1/dpi.y inch down, so an image stretched for a
// printer of unequal resolutions keeps its millimetre size. The page is the
// exact size asked (PdfDocument); the image is stored losslessly. False with
// a reason when the file cannot be written; `path` is then left as it was.
bool writePdfPage(const QString& path, QSizeF pageMm, PrinterResolution dpi, const QImage& image, QPoint dots,
                  QString* error = nullptr);

// Millimetres of a paper given in tenths of a millimetre.
QSizeF paperMillimetres(PaperTenths paper);

// A page in millimetres measured in dots at `dpi`, rounded to whole dots.
QSize pageDots(QSizeF pageMm, PrinterResolution dpi);

} // namespace bc
