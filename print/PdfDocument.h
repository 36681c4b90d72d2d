#pragma once
// A PDF file of bitmap pages, written as the pages come: each page exactly
// the paper's size in millimetres (no rounding to whole points), holding one
// image drawn one pixel per printer dot.
//
// The image goes in losslessly, in bands (PdfImageRows.h), each as small as
// its colours allow: 1 bit a pixel when every pixel is black or white, 8-bit
// grey when every pixel is grey, RGB otherwise; rows Flate-compressed
// (ISA-L's igzip) after the PNG "Up" predictor. A run of equal rows (the
// bars of a barcode) is stored as one row drawn over the run's height, and a
// band met before in the document (a title repeated on every label) is
// stored once and drawn again.
//
// A page is compressed straight into the file, row by row: the document
// holds no copy of the image, so a 600-dpi A4 sheet costs little more than
// the sheet itself. The file is written under a temporary name and put in
// place by finish(); a document that fails or is never finished leaves no
// file, and an earlier file of that name as it was.

#include "PdfImageRows.h"
#include "PrinterBackend.h"

#include <QImage>
#include <QPoint>
#include <QSizeF>
#include <QString>

#include <memory>

namespace bc {

// How `image` as a whole would be stored (PdfImageRows.h).
PdfImageColour pdfImageColour(const QImage& image);

class PdfDocument {
public:
    explicit PdfDocument(QString path);
    ~PdfDocument();   // an unfinished document is discarded
    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;

    // A page of `pageMm` with `image` drawn one pixel per dot, its top left
    // corner `dots` from the page's top left corner; dots are 1/dpi.x inch
    // across and 1/dpi.y inch down. Whatever lies beyond the page is cut
    // there, as on paper. The file is created with the first page. False
    // with errorString() when it cannot be written; the document is then
    // lost and takes no more pages.
    bool addPage(QSizeF pageMm, PrinterResolution dpi, const QImage& image, QPoint dots);

    // Writes the page tree and the index and puts the file in place. False
    // with errorString() when that fails, when a page failed before, or
    // when there is no page.
    bool finish();

    int pageCount() const;
    bool finished() const;
    bool failed() const;
    QString path() const;
    QString errorString() const;

private:
    struct Writer;
    std::unique_ptr<Writer> w_;
};

} // namespace bc
