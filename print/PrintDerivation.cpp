/*
 * Turns the print dialog's texts into derived millimetre sizes, the printer's resolution into the
 * dpi fields, and both into a label image size, margins and font entry for the label design.
 * confirmPrintSettings runs the steps in order: derivePaper first, then the printer is asked, then
 * image geometry and font entry come from the values just written into `s`. A reported roll field
 * stops it before the printer is asked. Its result carries only what should change, and
 * applyToDesign writes that into a LabelSettings as control texts.
 */
#include "PrintDerivation.h"

#include "LabelSettings.h"
#include "PrinterChoice.h"
#include "TextUtil.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace bc {

namespace {

void defaultIfEmpty(QString& field, const char* value)
{
    // Emptiness is judged after trimControl, so a field holding only what it trims away also gets
    // the default; any other text, number or not, is kept.
    if (trimControl(field).isEmpty())
        field = QString::fromLatin1(value);
}

} // namespace

bool parseMillimetres(const QString& text, double* out)
{
    // A plain decimal number, as typed: no group separators, no hex, no
    // "inf"/"nan" that a general number parser would let through.
    static const QRegularExpression number(QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    const QString t = trimControl(text);
    // The pattern runs on the trimmed text: "5." and ".5" match, "." alone matches neither
    // alternative; a huge exponent such as "1e999" matches and is left to the ok/isfinite test.
    if (!number.match(t).hasMatch())
        return false;
    bool ok = false;
    const double value = t.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return false;
    *out = value;
    return true;
}

PaperDerivation derivePaper(PrintSettings& s)
{
    if (s.cb_a4) {
        s.a4_mode = true;
        defaultIfEmpty(s.edt_page_w, kDefaultPageWidth);
        defaultIfEmpty(s.edt_page_h, kDefaultPageHeight);
        for (QString* margin : {&s.edt_a4_left, &s.edt_a4_right, &s.edt_a4_top, &s.edt_a4_bot})
            defaultIfEmpty(*margin, kDefaultMargin);

        // Sheet mode gives up quietly on a bad number and keeps what it had.
        double left = 0, right = 0, top = 0, bottom = 0;
        // All four margins are parsed before anything is written, so one bad margin leaves every
        // derived value as it was; the empty braces still mean ok.
        if (!parseMillimetres(s.edt_a4_left, &left) || !parseMillimetres(s.edt_a4_right, &right)
            || !parseMillimetres(s.edt_a4_top, &top) || !parseMillimetres(s.edt_a4_bot, &bottom))
            return {};

        // List positions are 0-based over entries starting at "1": position 19 gives 20 rows. An
        // unselected list (-1) gives 0 and falls back to 20 x 5.
        s.sheet_rows = s.cb_a4_rows + 1;
        s.sheet_cols = s.cb_a4_cols + 1;
        if (s.sheet_rows <= 0 || s.sheet_cols <= 0) {
            s.sheet_cols = kDefaultSheetCols;
            s.sheet_rows = kDefaultSheetRows;
        }

        double pageW = 0, pageH = 0;
        // The page is parsed after the grid is stored, so a bad page text keeps the new grid with
        // the old cell sizes.
        if (!parseMillimetres(s.edt_page_w, &pageW) || !parseMillimetres(s.edt_page_h, &pageH))
            return {};
        // The orientation list plays no part: both entries give this grid.
        s.label_w_mm = float((pageW - left - right) / s.sheet_cols);
        s.label_h_mm = float((pageH - top - bottom) / s.sheet_rows);
        s.margin_left_mm = float(left);
        s.margin_right_mm = float(right);
        s.margin_top_mm = float(top);
        s.margin_bottom_mm = float(bottom);
        return {};
    }

    s.a4_mode = false;
    defaultIfEmpty(s.edt_print_w, kDefaultLabelWidth);
    defaultIfEmpty(s.edt_print_h, kDefaultLabelHeight);
    for (QString* margin : {&s.edt_print_L, &s.edt_print_r, &s.edt_print_t, &s.edt_print_b})
        defaultIfEmpty(*margin, kDefaultMargin);

    struct Field {
        const char* name;
        const QString& text;
        float& target;
    };
    // Field order decides what is written before a failure: a bad edt_print_h leaves label_w_mm
    // new and the four margins old.
    const Field fields[] = {
        {"edt_print_w", s.edt_print_w, s.label_w_mm},    {"edt_print_h", s.edt_print_h, s.label_h_mm},
        {"edt_print_L", s.edt_print_L, s.margin_left_mm}, {"edt_print_r", s.edt_print_r, s.margin_right_mm},
        {"edt_print_t", s.edt_print_t, s.margin_top_mm},  {"edt_print_b", s.edt_print_b, s.margin_bottom_mm},
    };
    for (const Field& f : fields) {
        double value = 0;
        if (!parseMillimetres(f.text, &value))
            return {false, QString::fromLatin1(f.name), f.text};
        f.target = float(value);
    }
    return {};
}

void applyResolution(PrintSettings& s, int dpiX, int dpiY)
{
    // Both are replaced together, so one bad value also resets the good one and the ratio becomes
    // 1.
    if (dpiX <= 0 || dpiY <= 0) {
        dpiX = 200;
        dpiY = 200;
    }
    s.dpi_x = dpiX;
    s.dpi_y = dpiY;
    // Example: 300 x 600 dpi gives 0.5.
    s.dpi_ratio = double(dpiX) / double(dpiY);
}

PrinterAnswer confirmPrinterResolution(PrintSettings& s, PrinterBackend& printers, const QString& name)
{
    if (printers.printers().isEmpty())
        return PrinterAnswer::NoPrinters;
    if (!printers.selectPrinter(name))
        return PrinterAnswer::NotInstalled;
    // Read only after the selection succeeded, so it is the named printer's resolution.
    const PrinterResolution dpi = printers.resolution();
    applyResolution(s, dpi.x, dpi.y);
    return PrinterAnswer::Answered;
}

LabelImageGeometry labelImageGeometry(const PrintSettings& s)
{
    // The ceiling and the truncations are taken of single-precision values,
    // which decides the last pixel where a size lands next to a whole number.
    const float w = float(s.dpi_x * double(s.label_w_mm) * kInchPerMm / s.dpi_ratio);
    // Dividing by dpi_ratio makes the width dpi_y dots per inch, the same as the height.
    const float h = float(s.dpi_y * double(s.label_h_mm) * kInchPerMm);
    LabelImageGeometry g;
    // Example: 203 dpi, 50 x 20 mm: w = 399.61, h = 159.84, so 400 x 160 pixels.
    g.width = int(std::ceil(w));
    g.height = int(std::ceil(h));
    // Margins come from the unrounded size: trunc(399.61 x 0.08) = 31, where 400 x 0.08 would give
    // 32; trunc(159.84 x 0.05) = 7.
    g.marginLeftRight = int(std::trunc(double(w) * 0.08));
    g.marginTopBottom = int(std::trunc(double(h) * 0.05));
    return g;
}

int fontEntryForLabel(float labelHeightMm, int dpiX)
{
    // Halves go to the even neighbour (the default rounding mode).
    return int(std::nearbyint(double(labelHeightMm) / 25.0 * 0.8 * dpiX / 10.0));
}

bool fontsFollowPaper(int dpiXBefore, float labelHeightBefore, const PrintSettings& after)
{
    // Exact comparison: a height re-derived from an unchanged text compares equal, so fonts stay.
    return after.dpi_x != dpiXBefore || after.label_h_mm != labelHeightBefore;
}

PrintConfirmation confirmPrintSettings(PrintSettings& s, PrinterBackend& printers, const QString& printerName,
                                       const ConfirmationContext& context)
{
    PrintConfirmation c;
    // Taken before derivePaper and the printer step overwrite them.
    const int dpiBefore = s.dpi_x;
    const float labelHeightBefore = s.label_h_mm;

    c.paper = derivePaper(s);
    // Returns with printer left at NoPrinters and no design change; the printer is not asked.
    if (!c.paper.ok)
        return c;

    // A printer that cannot be asked leaves the resolution, and with it the
    // image size, as they were.
    c.printerName = printerName;
    if (context.nameIsStored) {
        const QStringList installed = printers.printers();
        c.printerName = printerFor(installed, printerName);
        // The installed list is fetched once; an empty one answers NoPrinters without asking the
        // backend again.
        c.printer = installed.isEmpty() ? PrinterAnswer::NoPrinters
                                        : confirmPrinterResolution(s, printers, c.printerName);
    } else {
        c.printer = confirmPrinterResolution(s, printers, c.printerName);
    }
    c.design.sizeModeToPaper = context.forceSizeFollowsPaper;
    // Without an answer dpi is unchanged, so no image size is sent, though a forced size mode
    // still is.
    if (c.printer == PrinterAnswer::Answered && (context.sizeFollowsPaper || context.forceSizeFollowsPaper)) {
        c.design.image = labelImageGeometry(s);
        c.design.margins = !context.settingsLoading;
    }
    // Independent of the printer answer: a changed label height alone moves the fonts.
    if (!context.settingsLoading && fontsFollowPaper(dpiBefore, labelHeightBefore, s))
        c.design.fontEntry = fontEntryForLabel(s.label_h_mm, s.dpi_x);
    return c;
}

// Clamped to 1 .. kFontSizeMax, so an entry of -1 or less gives size 1.
int fontSizeForEntry(int entry) { return std::clamp(entry + 1, 1, kFontSizeMax); }

void applyToDesign(const DesignFromPaper& change, LabelSettings& design)
{
    if (change.sizeModeToPaper)
        design.cb_ratio = 0;
    if (change.image) {
        design.edt_w = QString::number(change.image->width);
        design.edt_h = QString::number(change.image->height);
        if (change.margins) {
            // Left and right get the same value, as do top and bottom.
            design.edt_left = design.edt_right = QString::number(change.image->marginLeftRight);
            design.edt_top = design.edt_bot = QString::number(change.image->marginTopBottom);
        }
    }
    if (change.fontEntry)
        design.cb_size = design.cb_size1 = QString::number(fontSizeForEntry(*change.fontEntry));
}

} // namespace bc
