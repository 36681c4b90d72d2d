#pragma once
// The rows of a printed bitmap as a PDF stores them: in which colours, packed
// how, and cut into bands.
//
// A strip or sheet of labels is mostly rows that repeat the row above (the
// bars of a barcode, the white between labels), with a few bands of text in
// between. PdfDocument stores a run of equal rows as one row drawn over the
// run's height, and every other band as it is; bands that come again (the
// same title on every label of a row, page after page) are stored once.

#include <QByteArray>
#include <QImage>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace bc {

// How an image is stored in a PDF.
enum class PdfImageColour {
    BlackWhite,   // /DeviceGray, 1 bit a pixel: only pure black and pure white
    Grey,         // /DeviceGray, 8 bits: every pixel has red = green = blue
    Rgb,          // /DeviceRGB, 8 bits each
};

namespace pdfrows {

// The image in one of the two formats rows are read from, RGB888 or
// Grayscale8: those two as they are (no copy), others converted, with
// transparency laid on white paper.
QImage readable(const QImage& image);

// The fewest colours that hold rows [top, top + rows) of a readable image.
PdfImageColour colourOf(const QImage& image, int top, int rows);

// Bytes of one stored row.
size_t storedRowBytes(int width, PdfImageColour colour);

// Row `y` of a readable image in the stored form into `out`
// (storedRowBytes long): black and white eight pixels a byte, the first in
// the high bit, white as 1; grey a byte a pixel; RGB three.
void packRow(const QImage& image, int y, PdfImageColour colour, uint8_t* out);

// A band of rows: either every row equal to the first (`repeated`), or rows
// as they are.
struct Band {
    int top = 0;
    int rows = 0;
    bool repeated = false;
};

// The readable image cut into bands from top to bottom, every row in one:
// runs of at least `minRun` equal rows are repeated bands, the rows between
// them plain bands.
std::vector<Band> bandsOf(const QImage& image, int minRun);

// A digest of rows [top, top + rows) with their width and format: equal
// digests, equal pixels.
QByteArray digestOf(const QImage& image, int top, int rows);

} // namespace pdfrows
} // namespace bc
