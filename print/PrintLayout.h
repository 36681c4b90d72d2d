#pragma once
// Where labels go: side by side on a roll strip, in a grid on a sheet, and
// where the strip or sheet lands on the printer's page. Pure arithmetic over
// the print settings; no printer is asked here.
//
// Every rounding takes halves to the even neighbour. Positions and sizes are
// in image pixels, which printing turns into printer dots one for one.

#include "PrintSettings.h"
#include "PrinterBackend.h"

#include <QImage>
#include <QRect>
#include <QSize>

#include <optional>

namespace bc {

// Rounds halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
int roundHalfEven(double value);

// A paper of these millimetres in tenths of a millimetre.
PaperTenths paperFromMillimetres(double widthMm, double lengthMm);

// What is sent for a printer whose horizontal resolution is `dpiRatio` times
// its vertical one: the image stretched across to Round(width x ratio)
// pixels, its height unchanged. A ratio of 1 gives the image itself.
int stretchedWidth(int width, double dpiRatio);
QImage stretchForPrinter(const QImage& image, double dpiRatio);

// The pause after each printed strip, so the printer is fed no faster than
// the chosen rows per minute: Trunc(60000 / rows) ms; 0 without a speed.
int stripPauseMs(int rowsPerMinute);

// One to four labels side by side on a roll, printed as one page.
class StripLayout {
public:
    // `label` is the label image size (edt_w x edt_h) fixed at the start of
    // the job; the columns are the print settings' strip_columns.
    StripLayout(const PrintSettings& settings, QSize label);

    int columns() const { return columns_; }
    // The strip image print_image: the labels side by side.
    QSize imageSize() const { return QSize(label_.width() * columns_, label_.height()); }
    // The place of the label in `column`, counted from 1.
    QRect cell(int column) const;
    // The column for the next label after `column` (0 before the first);
    // after the last column a new strip begins at 1.
    int nextColumn(int column) const { return column >= columns_ ? 1 : column + 1; }
    bool isFull(int column) const { return column >= columns_; }

    // The strip's paper: the labels and the margins round the row.
    double paperWidthMm() const;
    double paperLengthMm() const;
    PaperTenths paper() const { return paperFromMillimetres(paperWidthMm(), paperLengthMm()); }

    // Top left corner on the page, in dots: at the left and top margins, or
    // centred (each way as its option says) when the strip is narrower or
    // shorter than the page the printer feeds.
    QPoint position(PrinterResolution dpi, QSize physicalPage) const;

private:
    PrintSettings settings_;
    QSize label_;
    int columns_ = 1;
};

// A cell of a sheet, row and column counted from 1.
struct SheetCell {
    int row = 1;
    int column = 0;
    bool operator==(const SheetCell&) const = default;
};

// A grid of rows x columns labels on a sheet, printed as one page or saved as
// one picture.
class SheetLayout {
public:
    // `label` is the label image size, one cell; the grid is the print
    // settings' sheet_rows x sheet_cols (20 x 5 before any confirmation).
    SheetLayout(const PrintSettings& settings, QSize label);

    int rows() const { return rows_; }
    int columns() const { return columns_; }
    // The sheet image print_image.
    QSize imageSize() const { return QSize(label_.width() * columns_, label_.height() * rows_); }
    QRect cell(SheetCell c) const;

    // The cell for the label after `last`: the next one to the right, then
    // the first of the next row; past the last row a new sheet begins at
    // (1, 1). A start cell outside the grid also begins a new sheet.
    struct Step {
        SheetCell cell;
        bool newSheet = false;
    };
    Step advance(SheetCell last) const;
    bool isLastCell(SheetCell c) const { return c.row == rows_ && c.column == columns_; }

    // The sheet's paper, edt_page_w x edt_page_h; nothing when a page field
    // is no number (its text goes to `badText`).
    std::optional<PaperTenths> paper(QString* badText = nullptr) const;
    // Top left corner on the page in dots: the left and top sheet margins.
    // Sheets are not centred.
    QPoint position(PrinterResolution dpi) const;

private:
    PrintSettings settings_;
    QSize label_;
    int rows_ = kDefaultSheetRows;
    int columns_ = kDefaultSheetCols;
};

} // namespace bc
