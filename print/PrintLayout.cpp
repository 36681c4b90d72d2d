/*
 * Places labels on roll strips and sheet grids and works out each page's paper size and its
 * position on the printer page, with every rounding going through roundHalfEven. StripLayout and
 * SheetLayout copy the PrintSettings at construction, so later edits do not reach an existing
 * layout; the size passed in is one label cell. A caller steps through cells with nextColumn or
 * advance, draws each label into cell(), then takes paper() in tenths and position() in dots.
 */
#include "PrintLayout.h"

#include "PrintDerivation.h"

#include <algorithm>
#include <cmath>

namespace bc {

int roundHalfEven(double value)
{
    // nearbyint follows the rounding mode, which is to nearest-even unless a
    // caller changed it; say so explicitly instead of relying on that.
    const double down = std::floor(value);
    const double diff = value - down;
    // Example: 2.5 gives 2, 3.5 gives 4; -2.5 floors to -3, whose fmod is -1, so it gives -2.
    if (diff < 0.5)
        return int(down);
    if (diff > 0.5)
        return int(down) + 1;
    return std::fmod(down, 2.0) == 0.0 ? int(down) : int(down) + 1;
}

PaperTenths paperFromMillimetres(double widthMm, double lengthMm)
{
    // Example: 50.25 mm gives 502.5 tenths, rounded to 502.
    return {roundHalfEven(widthMm * 10.0), roundHalfEven(lengthMm * 10.0)};
}

int stretchedWidth(int width, double dpiRatio) { return roundHalfEven(width * dpiRatio); }

QImage stretchForPrinter(const QImage& image, double dpiRatio)
{
    const int width = stretchedWidth(image.width(), dpiRatio);
    // A width that rounds to 0 or less returns the image unscaled.
    if (width == image.width() || width <= 0)
        return image;
    // Nearest neighbour: a bar stays a bar of whole dots, never a grey edge.
    return image.scaled(width, image.height(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

// Example: 30 rows gives 2000 ms; 7 rows gives 8571 ms, truncated.
int stripPauseMs(int rowsPerMinute) { return rowsPerMinute > 0 ? 60000 / rowsPerMinute : 0; }

// ---- Strip ------------------------------------------------------------------

StripLayout::StripLayout(const PrintSettings& settings, QSize label)
    : settings_(settings), label_(label), columns_(std::clamp(settings.strip_columns, 1, 4))
{
}

QRect StripLayout::cell(int column) const
{
    return QRect((column - 1) * label_.width(), 0, label_.width(), label_.height());
}

double StripLayout::paperWidthMm() const
{
    // Example: 2 columns of 50 mm with margins 2 and 3 gives 105 mm.
    return columns_ * double(settings_.label_w_mm) + double(settings_.margin_left_mm)
           + double(settings_.margin_right_mm);
}

double StripLayout::paperLengthMm() const
{
    return double(settings_.label_h_mm) + double(settings_.margin_top_mm) + double(settings_.margin_bottom_mm);
}

QPoint StripLayout::position(PrinterResolution dpi, QSize physicalPage) const
{
    const double stripWidth = paperWidthMm() * dpi.x / 25.4;
    const double left = dpi.x * double(settings_.margin_left_mm) / 25.4;
    int x = roundHalfEven(left);
    // Centring needs the strip strictly narrower than the page; the left margin is added to the
    // centred offset, e.g. page 832, strip 400, margin 0 gives 216.
    if (stripWidth < physicalPage.width() && settings_.cb_centerPrinter)
        x = roundHalfEven((physicalPage.width() - stripWidth) / 2.0 + left);

    const double stripLength = paperLengthMm() * dpi.y / 25.4;
    const double top = dpi.y * double(settings_.margin_top_mm) / 25.4;
    int y = roundHalfEven(top);
    if (stripLength < physicalPage.height() && settings_.cb_centerPrinterV)
        y = roundHalfEven((physicalPage.height() - stripLength) / 2.0 + top);
    return {x, y};
}

// ---- Sheet ------------------------------------------------------------------

SheetLayout::SheetLayout(const PrintSettings& settings, QSize label) : settings_(settings), label_(label)
{
    // A grid with a non-positive side keeps the 20 x 5 default.
    if (settings.sheet_rows > 0 && settings.sheet_cols > 0) {
        rows_ = settings.sheet_rows;
        columns_ = settings.sheet_cols;
    }
}

QRect SheetLayout::cell(SheetCell c) const
{
    return QRect((c.column - 1) * label_.width(), (c.row - 1) * label_.height(), label_.width(), label_.height());
}

SheetLayout::Step SheetLayout::advance(SheetCell last) const
{
    // (1, 0) before the first label gives (1, 1); (1, 5) in 5 columns gives (2, 1); (20, 5) in 20
    // rows gives a new sheet.
    SheetCell next{std::max(last.row, 1), std::max(last.column, 0) + 1};
    if (next.column > columns_) {
        next.column = 1;
        ++next.row;
    }
    if (next.row > rows_)
        return {SheetCell{1, 1}, true};
    return {next, false};
}

std::optional<PaperTenths> SheetLayout::paper(QString* badText) const
{
    double width = 0, length = 0;
    // Width is checked first, so only the first bad text is reported.
    if (!parseMillimetres(settings_.edt_page_w, &width)) {
        if (badText)
            *badText = settings_.edt_page_w;
        return std::nullopt;
    }
    if (!parseMillimetres(settings_.edt_page_h, &length)) {
        if (badText)
            *badText = settings_.edt_page_h;
        return std::nullopt;
    }
    return paperFromMillimetres(width, length);
}

QPoint SheetLayout::position(PrinterResolution dpi) const
{
    // Example: 10 mm at 300 dpi gives 118.11, so 118 dots.
    return {roundHalfEven(double(settings_.margin_left_mm) * kInchPerMm * dpi.x),
            roundHalfEven(double(settings_.margin_top_mm) * kInchPerMm * dpi.y)};
}

} // namespace bc
