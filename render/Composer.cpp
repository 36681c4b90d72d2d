#include "Composer.h"

#include "CheckDigits.h"
#include "EncoderInput.h"
#include "LabelFields.h"
#include "LabelFonts.h"
#include "SymbolRoom.h"
#include "SymbologyTable.h"
#include "TextUtil.h"

#include <QFontMetrics>
#include <QPainter>

#include <zint.h>

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace bc {

namespace {

// One libzint symbol per call, released on every way out.
struct SymbolDeleter {
    void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};
using SymbolPtr = std::unique_ptr<zint_symbol, SymbolDeleter>;

int trunc(double v) { return static_cast<int>(std::trunc(v)); }
// Halves go to the even neighbour, as the layout arithmetic expects.
int roundEven(double v) { return static_cast<int>(std::nearbyint(v)); }

int clampByte(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

void prepareCanvas(QImage& img, int w, int h, QImage::Format format)
{
    if (img.width() != w || img.height() != h || img.format() != format) {
        img = QImage(w, h, format);
        img.setDotsPerMeterX(kDotsPerMeter96);
        img.setDotsPerMeterY(kDotsPerMeter96);
    }
    img.fill(Qt::white);
}

// A text cell: an opaque white box the size of the measured text, the text
// drawn in the bar colour with its top-left corner at (x, y).
void drawCellText(QPainter& p, const QFontMetrics& fm, int x, int y, const QString& text)
{
    const int w = fm.horizontalAdvance(text);
    p.fillRect(x, y, w, fm.height(), Qt::white);
    p.drawText(x, y + fm.ascent(), text);
}

// Left edge of a text line in a label `width` wide between the borders.
int alignedX(Alignment align, int width, int left, int right, int textWidth)
{
    switch (align) {
    case Alignment::Left: return left;
    case Alignment::Right: return width - textWidth - right;
    case Alignment::Centre: break;
    }
    // A stored position beyond the list is centred too.
    return left + trunc((width - textWidth - left - right) / 2.0);
}

// Draws `img` onto itself scaled into `target`; what falls outside is cut off.
// The picture is drawn into a fresh white one rather than onto a copy of
// itself, which spares a copy of the raster.
void restretchInPlace(QImage& img, const QRect& target)
{
    if (img.isNull() || target.width() <= 0 || target.height() <= 0)
        return;
    QImage stretched(img.size(), img.format());
    stretched.setDotsPerMeterX(img.dotsPerMeterX());
    stretched.setDotsPerMeterY(img.dotsPerMeterY());
    stretched.fill(Qt::white);
    {
        // In bands of 64 rows: Qt splits a drawing of more than about a
        // hundred rows over its thread pool, and for a symbol the hand-offs
        // cost more than the drawing. Each row is sampled the same either way.
        constexpr int kBand = 64;
        QPainter p(&stretched);
        for (int top = 0; top < stretched.height(); top += kBand) {
            p.setClipRect(QRect(0, top, stretched.width(), kBand));
            p.drawImage(target, img);
        }
    }
    img = std::move(stretched);
}

void copyRaster(const zint_symbol* sym, QImage& out)
{
    if (!sym->bitmap || sym->bitmap_width <= 0 || sym->bitmap_height <= 0)
        return;
    const int w = sym->bitmap_width;
    const int h = sym->bitmap_height;
    if (out.width() != w || out.height() != h || out.format() != QImage::Format_RGB888)
        out = QImage(w, h, QImage::Format_RGB888);
    const unsigned char* src = sym->bitmap;
    for (int y = 0; y < h; ++y)
        std::memcpy(out.scanLine(y), src + static_cast<size_t>(y) * w * 3, static_cast<size_t>(w) * 3);
}

void recolourBlack(QImage& img, int r, int g, int b)
{
    const QRgb colour = qRgb(r, g, b);
    const int w = img.width();
    for (int y = 0; y < img.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            if ((row[x] & 0x00FFFFFF) == 0)
                row[x] = colour;
        }
    }
}

// Nearest-neighbour stretch of the library's raster into a rectangle of the
// label, clipped to the label. Bars are vertical, so most target rows repeat
// the row above them and are copied whole.
void stretchSymbol(const QImage& src, QImage& dst, const QRect& target)
{
    if (src.isNull() || target.width() <= 0 || target.height() <= 0)
        return;
    const QRect visible = target.intersected(dst.rect());
    if (visible.isEmpty())
        return;
    const int sw = src.width(), sh = src.height();
    std::vector<int> columns(static_cast<size_t>(visible.width()));
    for (int x = visible.left(); x <= visible.right(); ++x)
        columns[static_cast<size_t>(x - visible.left())] =
            int((qint64(x - target.left()) * sw) / target.width());
    int previousSource = -1;
    QRgb* previousRow = nullptr;
    for (int y = visible.top(); y <= visible.bottom(); ++y) {
        const int sy = int((qint64(y - target.top()) * sh) / target.height());
        auto* out = reinterpret_cast<QRgb*>(dst.scanLine(y)) + visible.left();
        const uchar* in = src.constScanLine(sy);
        if (previousRow && (sy == previousSource
                            || std::memcmp(in, src.constScanLine(previousSource), size_t(sw) * 3) == 0)) {
            std::memcpy(out, previousRow, size_t(visible.width()) * sizeof(QRgb));
        } else {
            for (size_t i = 0; i < columns.size(); ++i) {
                const uchar* p = in + columns[i] * 3;
                out[i] = qRgb(p[0], p[1], p[2]);
            }
        }
        previousSource = sy;
        previousRow = out;
    }
}

// A span of raster columns, [from, to).
struct ColumnSpan {
    int from = 0;
    int to = 0;
};

// The bars of an EAN/UPC raster that matter to its digit row. The library
// draws the guard bars (and UPC-A's first and last digit) longer than the
// data bars, so a bar's length from the top row tells them apart; where the
// library puts its quiet zones does not matter.
struct GuardLayout {
    std::vector<ColumnSpan> longBars;   // every guard-length bar, left to right
    std::vector<ColumnSpan> fields;     // between two neighbouring long bars, holding data bars
};

// Empty when the raster shows no such difference.
GuardLayout guardLayout(const zint_symbol* sym)
{
    GuardLayout layout;
    if (!sym->bitmap || sym->bitmap_width <= 0 || sym->bitmap_height <= 0)
        return layout;
    const int w = sym->bitmap_width, h = sym->bitmap_height;
    auto dark = [&](int x, int y) {
        const unsigned char* p = sym->bitmap + (static_cast<size_t>(y) * w + x) * 3;
        return p[0] < 128 && p[1] < 128 && p[2] < 128;
    };
    std::vector<int> length(static_cast<size_t>(w), 0);
    int shortest = h + 1;
    for (int x = 0; x < w; ++x) {
        int y = 0;
        while (y < h && dark(x, y))
            ++y;
        length[static_cast<size_t>(x)] = y;
        if (y > 0)
            shortest = std::min(shortest, y);
    }
    bool dataSinceLong = false;
    int lastLongEnd = -1;
    for (int x = 0; x < w;) {
        const int len = length[static_cast<size_t>(x)];
        if (len == 0) {
            ++x;
            continue;
        }
        int end = x;
        while (end < w && length[static_cast<size_t>(end)] > 0)
            ++end;
        if (len > shortest) {
            if (lastLongEnd >= 0 && dataSinceLong)
                layout.fields.push_back({lastLongEnd, x});
            layout.longBars.push_back({x, end});
            lastLongEnd = end;
            dataSinceLong = false;
        } else {
            dataSinceLong = true;
        }
        x = end;
    }
    return layout;
}

// First label column whose source column (in the nearest-neighbour stretch
// of `sourceWidth` columns onto `targetWidth` from `left`) is `column` or more.
int labelColumn(int column, int left, int sourceWidth, int targetWidth)
{
    const qint64 scaled = qint64(column) * targetWidth;
    return left + int((scaled + sourceWidth - 1) / sourceWidth);
}

// Text keeps a pixel of white between itself and the label's edge, and a
// digit between itself and the bars beside it: side bearings alone vanish
// at the small sizes a narrow label draws its digits at.
constexpr int kTextClearance = 1;

// The label's font; for a label printer without grey edges, which its
// driver would dither into ragged strokes. Measured as it is drawn: a
// one-bit glyph is hinted to the pixel grid and may be wider.
QFont drawnFont(const QString& family, int points, bool oneBit)
{
    QFont font = labelFont(family, points);
    if (oneBit)
        font.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::NoAntialias));
    return font;
}

// A line of text as it is drawn: the font it ended up with, its left edge
// and its measured width and cell height.
struct PlacedText {
    QFont font;
    int x = 0;
    int width = 0;
    int height = 0;
};

// The largest size up to `points` at which `fits` holds, 1 when none does.
// Text widths grow about in step with the size, so the search starts at the
// size `guess` estimates from the width at `points` and measures only a few
// sizes around it: batches compose thousands of labels.
template <typename Fits>
int largestFittingSize(int points, double guess, Fits fits)
{
    points = std::max(points, 1);
    if (fits(points))
        return points;
    int size = std::clamp(int(guess), 1, std::max(points - 1, 1));
    while (size > 1 && !fits(size))
        --size;
    while (size + 1 < points && fits(size + 1))
        ++size;
    return size;
}

// Places a line whose left edge for a text `width` wide is `xFor(width)`:
// at `points` when it lies between `from` and `to` there, else at the
// largest smaller size where it does. Text that is too wide even at 1 point
// is pushed inside as far as it goes.
template <typename XFor>
PlacedText placeInside(const QString& family, bool oneBit, int points, const QString& text, const QPaintDevice* device, int from,
                       int to, XFor xFor)
{
    auto place = [&](int size) {
        PlacedText placed;
        placed.font = drawnFont(family, size, oneBit);
        const QFontMetrics fm(placed.font, device);
        placed.width = fm.horizontalAdvance(text);
        placed.height = fm.height();
        placed.x = xFor(placed.width);
        return placed;
    };
    auto inside = [&](const PlacedText& p) { return p.x >= from && p.x + p.width <= to; };
    const PlacedText chosen = place(std::max(points, 1));
    PlacedText placed = chosen;
    if (!inside(chosen)) {
        const double guess = chosen.width > 0 ? double(points) * (to - from) / chosen.width : points;
        placed = place(largestFittingSize(points, guess, [&](int size) { return inside(place(size)); }));
    }
    placed.x = std::max(from, std::min(placed.x, to - placed.width));
    return placed;
}

// The digit row under an EAN-13, ISBN or UPC-A symbol: the lone leading
// digit, two groups between the guard bars and UPC-A's trailing digit.
// Each group has a field of label columns [from, to) of its own; the row
// takes the largest size up to the chosen one at which every group fits its
// field, so a group never covers a guard bar, its neighbour or the edge.
struct DigitRow {
    QFont font;
    int height = 0;
    QString text[4];    // lone digit, first group, second group, trailing digit
    int x[4] = {};
    int count = 3;
};

struct DigitRowInput {
    const DigitRowLayout* layout = nullptr;
    const GuardLayout* guards = nullptr;   // nothing without a symbol
    int fieldX[2][2] = {};                 // the two fields between the guards, as the white boxes cut them
    int left = 0, right = 0;               // the label's blank border
    int labelWidth = 0;
    int symbolWidth = 0;                   // between the borders
    int rasterWidth = 0;                   // the library's raster
};

DigitRow layoutDigitRow(const DigitRowInput& in, const QString& digits, int spaces, const QString& family, bool oneBit, int points,
                        const QPaintDevice* device)
{
    DigitRow row;
    const int group = in.layout->groupDigits;
    const bool trailing = in.layout->trailingDigit;
    row.count = trailing ? 4 : 3;
    row.text[0] = digits.left(1);
    row.text[1] = spaceAdd(digits.mid(1, group), spaces);
    row.text[2] = spaceAdd(digits.mid(1 + group, group), spaces);
    row.text[3] = trailing ? digits.mid(1 + 2 * group, 1) : QString();

    // The lone digits sit in the quiet zones beside the outermost long bars.
    const bool haveGuards = in.guards && !in.guards->longBars.empty();
    const int firstBar = haveGuards
        ? labelColumn(in.guards->longBars.front().from, in.left, in.rasterWidth, in.symbolWidth)
        : in.fieldX[0][0];
    const int lastBarEnd = haveGuards
        ? labelColumn(in.guards->longBars.back().to, in.left, in.rasterWidth, in.symbolWidth)
        : in.fieldX[1][1];
    // A digit keeps a pixel of white from every bar beside it, or the row
    // reads as one with the bars.
    const int field[4][2] = {
        {std::max(in.left, kTextClearance), firstBar - kTextClearance},
        {in.fieldX[0][0] + kTextClearance, in.fieldX[0][1] - kTextClearance},
        {in.fieldX[1][0] + kTextClearance, in.fieldX[1][1] - kTextClearance},
        {lastBarEnd + kTextClearance, std::min(in.labelWidth - in.right, in.labelWidth - kTextClearance)},
    };
    // Where the layout puts a group of a given width: the lone digit ends at
    // 7 % of the symbol, the groups are centred in their fields, UPC-A's
    // last digit starts 7 % before the symbol's end.
    auto wanted = [&](int i, int width) {
        switch (i) {
        case 0: return in.left + trunc(in.symbolWidth * 0.07 - width);
        case 3: return in.labelWidth - in.right - trunc(in.symbolWidth * 0.07);
        default: return in.fieldX[i - 1][0] + trunc((in.fieldX[i - 1][1] - in.fieldX[i - 1][0] - width) / 2.0);
        }
    };

    int widths[4] = {};
    auto measure = [&](int size) {
        row.font = drawnFont(family, size, oneBit);
        const QFontMetrics fm(row.font, device);
        double room = 1.0;   // the field's width over the group's, the tightest of the row
        for (int i = 0; i < row.count; ++i) {
            widths[i] = fm.horizontalAdvance(row.text[i]);
            if (widths[i] > 0)
                room = std::min(room, double(field[i][1] - field[i][0]) / widths[i]);
        }
        row.height = fm.height();
        return room;
    };
    const double room = measure(std::max(points, 1));
    if (room < 1.0)
        measure(largestFittingSize(points, points * room, [&](int size) { return measure(size) >= 1.0; }));
    for (int i = 0; i < row.count; ++i)
        row.x[i] = std::max(field[i][0], std::min(wanted(i, widths[i]), field[i][1] - widths[i]));
    return row;
}

// The blank border and line spacings of the design (as the field table
// reads them), and its text sizes.
struct LayoutNumbers : LabelLayoutNumbers {
    int titleSize = 0, dataSize = 0;   // points

    int aboveTitle() const { return line[0] + line[1] + line[2]; }
    int titleToSymbol() const { return line[3]; }
    int symbolToText() const { return line[4]; }
    int belowText() const { return line[5] + line[6] + line[7]; }
};

// Reads the design's numbers; a result that is not ok names the field that
// is not a whole number.
ComposeResult readLabelNumbers(LabelSettings& s, LayoutNumbers& numbers)
{
    ComposeResult result;
    // Margins and spacings: empty becomes "0", then each must be a whole number.
    if (const LabelField* bad = readLayoutNumbers(s, &numbers)) {
        result.status = ComposeResult::Status::BadNumber;
        result.badField = QString::fromLatin1(bad->control);
        return result;
    }

    int titleSize = 0, dataSize = 0;
    if (s.cb_note && !parseWholeNumber(s.cb_size, &titleSize)) {
        result.status = ComposeResult::Status::BadNumber;
        result.badField = QStringLiteral("cb_size");
        return result;
    }
    if (s.cb_type == TextMode::Custom && !parseWholeNumber(s.cb_size1, &dataSize)) {
        result.status = ComposeResult::Status::BadNumber;
        result.badField = QStringLiteral("cb_size1");
        return result;
    }
    numbers.titleSize = titleSize;
    numbers.dataSize = dataSize;
    return result;
}

// One label being drawn: its design, its numbers, and the painter on it.
// The heights are filled in as the title and the text row are placed.
struct LabelDraft {
    const LabelSettings& settings;
    const LayoutNumbers& numbers;
    const SymbolTraits& traits;
    int width = 0;
    int height = 0;
    QImage& label;         // the label, or (judging) a device to measure text with
    QPainter* painter;     // null while judging: nothing is drawn
    bool oneBit = false;   // text without grey edges
    int titleHeight = 0;   // the title line with its leading; 0 without a title
    int titleCell = 0;     // the title's own cell, without the leading
    int dataHeight = 0;    // the text row under the symbol; 0 without one

    int titleTop() const { return numbers.top + numbers.aboveTitle(); }
    int symbolTop() const { return titleTop() + titleHeight + numbers.titleToSymbol(); }
    // A text row that would begin inside the title's cell is not drawn: on a
    // label too short for its lines the title stays legible, and the label,
    // which then has no room for its symbol either, is refused.
    bool rowClearOfTitle(int rowTop) const { return rowTop >= titleTop() + titleCell; }
    // What lies below the text row: its spacings and the bottom border.
    int belowDataRow() const { return numbers.belowText() + numbers.bottom; }
    int dataRowTop() const { return height - dataHeight - belowDataRow(); }
    // One past the symbol's last row.
    int symbolBottom() const { return height - numbers.symbolToText() - dataHeight - belowDataRow(); }
};

void drawTitle(LabelDraft& d, const QString& title)
{
    const LabelSettings& s = d.settings;
    int height = 0;
    if (s.cb_note) {
        // A title wider than the label at its size is drawn smaller.
        const PlacedText placed = placeInside(
            s.cb_name, d.oneBit, d.numbers.titleSize, title, &d.label, kTextClearance, d.width - kTextClearance,
            [&](int textWidth) { return alignedX(s.cb_align, d.width, d.numbers.left, d.numbers.right, textWidth); });
        height = placed.height;
        if (d.painter) {
            d.painter->setFont(placed.font);
            drawCellText(*d.painter, QFontMetrics(placed.font, &d.label), placed.x, d.titleTop(), title);
        }
    }
    d.titleCell = height;
    d.titleHeight = roundEven(height * 1.1);   // the title line includes a tenth of leading
}

struct DataText {
    bool libraryText = true;   // the library draws its own text under the symbol
    bool shown = true;         // false only for "不显示"
    QString digits;            // the data as the EAN family's digit row reads it
};

// The custom text row under the symbol, for every code type but those whose
// digits go between the guard bars (drawn once the symbol shows where they are).
DataText drawDataText(LabelDraft& d, const QString& labelled)
{
    const LabelSettings& s = d.settings;
    DataText text;
    text.digits = labelled;
    if (s.cb_type == TextMode::Custom) {
        QString shown = labelled;
        const bool hideGs1Brackets = d.traits.gs1Brackets && s.cb_hide_gs1;
        if (hideGs1Brackets) {
            shown.replace(QLatin1Char('('), QLatin1Char(' ')).replace(QLatin1Char(')'), QLatin1Char(' '));
            shown = trimControl(shown);
        }
        if (s.cmb_space > 0)
            shown = spaceAdd(shown, s.cmb_space);
        text.libraryText = false;
        if (!d.traits.digitRow) {
            const PlacedText placed = placeInside(
                s.cb_name1, d.oneBit, d.numbers.dataSize, trimControl(shown), &d.label, kTextClearance,
                d.width - kTextClearance, [&](int textWidth) {
                    return alignedX(s.cb_align1, d.width, d.numbers.left, d.numbers.right, textWidth);
                });
            d.dataHeight = placed.height;
            if (d.painter && d.rowClearOfTitle(d.dataRowTop())) {
                d.painter->setFont(placed.font);
                drawCellText(*d.painter, QFontMetrics(placed.font, &d.label), placed.x, d.dataRowTop(), shown);
            }
        }
        if (!hideGs1Brackets)
            text.digits = shown;
    } else if (s.cb_type == TextMode::None) {
        text.libraryText = false;
        text.shown = false;
    }
    // The digits drawn under the symbol are counted without the blanks of
    // the letter spacing, as the encoder's data is.
    if (s.cmb_space > 0)
        text.digits = spaceRemove(text.digits);
    return text;
}

struct EncodedSymbol {
    bool failed = false;
    bool stacked = false;   // rows of modules (PDF417): whole dots down the rows too
    GuardLayout guards;     // found only where the guard bars are kept long
};

bool darkPixel(const uchar* p) { return p[0] < 128 && p[1] < 128 && p[2] < 128; }

bool darkAcross(const QImage& raster, int y, int from, int to)
{
    const uchar* row = raster.constScanLine(y);
    for (int x = from; x < to; ++x) {
        if (!darkPixel(row + x * 3))
            return false;
    }
    return true;
}

// ITF-14's raster without its bearer frame: `frame` columns off each side
// and every row dark from side to side (the frame's top and bottom). A crop,
// so the bars keep their width.
QImage withoutFrame(const QImage& raster, int frame)
{
    const int from = frame, to = raster.width() - frame;
    if (to <= from)
        return raster;
    std::vector<int> rows;
    for (int y = 0; y < raster.height(); ++y) {
        if (!darkAcross(raster, y, from, to))
            rows.push_back(y);
    }
    QImage out(to - from, int(rows.size()), QImage::Format_RGB888);
    for (size_t i = 0; i < rows.size(); ++i)
        std::memcpy(out.scanLine(int(i)), raster.constScanLine(rows[i]) + from * 3, size_t(to - from) * 3);
    return out;
}

// The columns the symbol's modules take in a raster of one pixel a module
// drawn with the code's quiet zones.
SymbolSpan spanOf(const QImage& raster)
{
    SymbolSpan span;
    span.rasterWidth = raster.width();
    int from = raster.width(), to = 0;
    for (int y = 0; y < raster.height(); ++y) {
        const uchar* row = raster.constScanLine(y);
        for (int x = 0; x < raster.width(); ++x) {
            if (darkPixel(row + x * 3)) {
                from = std::min(from, x);
                to = std::max(to, x + 1);
            }
        }
    }
    span.barsFrom = std::min(from, to);
    span.barsTo = to;
    return span;
}

// The rows [first, last] that hold a dark pixel.
std::pair<int, int> darkRows(const QImage& raster)
{
    int first = -1, last = -1;
    for (int y = 0; y < raster.height(); ++y) {
        const uchar* row = raster.constScanLine(y);
        for (int x = 0; x < raster.width(); ++x) {
            if (darkPixel(row + x * 3)) {
                if (first < 0)
                    first = y;
                last = y;
                break;
            }
        }
    }
    return {first, last};
}

// The share of a raster's rows that are the bars (the rest: the library's
// text, a frame, the guards' extra length): the rows like the one a third
// of the way down.
double barsShare(const QImage& raster)
{
    if (raster.height() <= 0)
        return 1.0;
    const int h = raster.height();
    const size_t bytes = size_t(raster.width()) * 3;
    const uchar* sample = raster.constScanLine(h / 3);
    int same = 0;
    for (int y = 0; y < h; ++y)
        same += std::memcmp(raster.constScanLine(y), sample, bytes) == 0 ? 1 : 0;
    return double(same) / h;
}

// Encodes into `symbol`. For a picture the library draws at its own scale:
// the EAN/UPC family without library text is rendered with its text and
// stretched down so the digits fall off the bottom, keeping the guard bars
// longer than the data bars. On paper it draws one pixel a module with the
// code's quiet zones, without text (the library's text, when shown, comes
// once the module width is known): the composer multiplies that raster by
// whole dots.
EncodedSymbol encodeSymbol(zint_symbol* zs, const EncoderInput& input, const SymbolTraits& traits,
                           const LabelSettings& s, bool libraryText, bool onPaper, QImage& symbol)
{
    EncodedSymbol encoded;
    zs->symbology = input.symbology;
    const bool keepGuardsLong = traits.longGuardBars && !libraryText;
    zs->show_hrt = !onPaper && (libraryText || keepGuardsLong) ? 1 : 0;
    if (onPaper) {
        zs->scale = 0.5f;
        zs->output_options |= BARCODE_QUIET_ZONES;
    }
    const int ret = input.refusedAhead()
        ? ZINT_ERROR_INVALID_DATA
        : ZBarcode_Encode_and_Buffer(zs, reinterpret_cast<const unsigned char*>(input.bytes.constData()),
                                     input.bytes.size(), 0);
    // libzint reports warnings in errtxt too; only codes from ZINT_ERROR on are failures.
    encoded.failed = ret >= ZINT_ERROR;
    if (encoded.failed)
        return encoded;
    encoded.stacked = zs->rows > 1;
    copyRaster(zs, symbol);
    const bool cutFrame = traits.itf14Border && s.cb_itf14_noborder;
    if (onPaper) {
        if (keepGuardsLong) {
            // Every bar runs to the bottom of the long ones; the digit
            // fields then cut the data bars short.
            encoded.guards = guardLayout(zs);
            symbol = symbol.copy(0, 0, symbol.width(), 1);
        }
        if (cutFrame)
            symbol = withoutFrame(symbol, zs->border_width);
        if (encoded.stacked) {
            // The rows alone: the label's own white keeps them apart from the text.
            const auto [first, last] = darkRows(symbol);
            if (first >= 0)
                symbol = symbol.copy(0, first, symbol.width(), last - first + 1);
        }
        return encoded;
    }
    if (keepGuardsLong) {
        // Read before the stretch, which pushes the guards' extra length off
        // the image together with the library's text.
        encoded.guards = guardLayout(zs);
        restretchInPlace(symbol, QRect(QPoint(0, 0), QPoint(symbol.width() - 1, trunc(symbol.height() * 1.3) - 1)));
    }
    if (cutFrame)
        restretchInPlace(symbol, QRect(QPoint(-20, -25), QPoint(symbol.width() + 20 - 1, symbol.height() + 25 - 1)));
    return encoded;
}

// Where the symbol's raster goes across the label: its first column at `x`,
// its `rasterWidth` columns spread over `width` label columns.
struct Across {
    int x = 0;
    int width = 0;
    int rasterWidth = 0;

    int column(int rasterColumn) const { return labelColumn(rasterColumn, x, rasterWidth, width); }
};

// The two digit fields, [from, to) on the label: between the guards as the
// raster shows them, so exactly the data bars are cut short and every guard
// bar reaches into the text row. Without a symbol the fixed proportions of
// the label stand in.
DigitRowInput digitRowInput(const LabelDraft& d, const GuardLayout& guards, const Across& across)
{
    DigitRowInput in;
    in.layout = d.traits.digitRow;
    in.left = across.x;
    in.right = d.width - across.x - across.width;
    in.labelWidth = d.width;
    in.symbolWidth = across.width;
    in.rasterWidth = across.rasterWidth;
    if (guards.fields.size() == 2) {
        in.guards = &guards;
        for (int i = 0; i < 2; ++i) {
            in.fieldX[i][0] = across.column(guards.fields[size_t(i)].from);
            in.fieldX[i][1] = across.column(guards.fields[size_t(i)].to);
        }
    } else {
        for (int i = 0; i < 2; ++i) {
            in.fieldX[i][0] = in.left + trunc(in.symbolWidth * in.layout->fieldEdges[i][0]);
            in.fieldX[i][1] = in.left + trunc(in.symbolWidth * in.layout->fieldEdges[i][1]);
        }
    }
    return in;
}

// The symbol's place on the label and whether it has room there.
struct SymbolPlace {
    bool drawn = false;    // false: refused, or nothing to draw
    Across across;
    int module = 0;        // on paper, dots a module
    int barsModules = 0;   // on paper, the symbol's width in modules without its quiet zones
    int quietModules = 0;  // on paper, the narrower of its quiet zones across
    QString refusal;       // why there is no room; empty when there is
    double barsShare = 1.0;   // library text: the share of the raster's rows that are bars
};

// Across a picture: the library's raster stretched between the borders, at
// least one pixel a module.
SymbolPlace placeInPicture(const LabelDraft& d, const QImage& symbol, const EncodedSymbol& encoded)
{
    SymbolPlace place;
    place.across = {d.numbers.left, d.width - d.numbers.left - d.numbers.right, symbol.width()};
    if (encoded.failed)
        return place;
    // The library draws two pixels a module at its own scale.
    const int modules = (symbol.width() + 1) / 2;
    if (place.across.width < modules) {
        place.refusal = tooNarrowPicture(modules, place.across.width, modules + d.numbers.left + d.numbers.right);
        return place;
    }
    place.drawn = true;
    return place;
}

// Across paper: whole dots a module, the largest that fits with the quiet
// zones, at least the narrowest a head prints reliably.
SymbolPlace placeOnPaper(const LabelDraft& d, zint_symbol* zs, QImage& symbol, const EncodedSymbol& encoded,
                         bool libraryText, int dpi)
{
    SymbolPlace place;
    place.across = {d.numbers.left, d.width - d.numbers.left - d.numbers.right, std::max(symbol.width(), 1)};
    if (encoded.failed)
        return place;
    const SymbolSpan span = spanOf(symbol);
    const int smallest = minimumModuleDots(dpi);
    const AcrossFit fit = fitAcross(span, d.width, d.numbers.left, d.numbers.right, smallest);
    if (fit.module == 0) {
        place.refusal = tooNarrowOnPaper(span, smallest, dpi,
                                         smallestWidth(span, d.numbers.left, d.numbers.right, smallest));
        return place;
    }
    place.module = fit.module;
    place.barsModules = span.modules();
    place.quietModules = std::min(span.quietLeft(), span.quietRight());
    place.across = {fit.barsX - span.barsFrom * fit.module, span.rasterWidth * fit.module, span.rasterWidth};
    if (libraryText && !encoded.stacked) {
        // The library draws its text at this module: the raster is then
        // the label's own size across.
        zs->scale = float(fit.module) / 2.0f;
        zs->show_hrt = 1;
        if (ZBarcode_Buffer(zs, 0) < ZINT_ERROR) {
            copyRaster(zs, symbol);
            if (d.traits.itf14Border && d.settings.cb_itf14_noborder)
                symbol = withoutFrame(symbol, zs->border_width * fit.module);
            place.across.rasterWidth = symbol.width();
            place.barsShare = barsShare(symbol);
        }
    }
    place.drawn = true;
    return place;
}

// Down the label: the bars between `top` and `bottom` must reach the least
// height that scans; a refusal names the shortest label that would do.
void checkHeight(const LabelDraft& d, int top, int bottom, int dpi, SymbolPlace& place)
{
    if (!place.drawn)
        return;
    const int room = bottom - top;
    const int bars = int(room * place.barsShare);
    const int least = dpi > 0 ? minimumBarHeight(place.module * place.barsModules, dpi) : kMinimumPictureBarHeight;
    if (bars >= least)
        return;
    const int shortest = d.height + int(std::ceil((least - bars) / std::max(place.barsShare, 0.01)));
    place.drawn = false;
    place.refusal = dpi > 0 ? tooShortOnPaper(bars, least, shortest, dpi) : tooShortPicture(room, least, shortest);
}

// EAN-13, ISBN and UPC-A with custom text: the digits between the guard
// bars. The long bars cover every pixel of the symbol's rectangle again.
void drawSymbolAndDigitRow(LabelDraft& d, const EncodedSymbol& encoded, const QImage& symbol, const QString& data,
                           SymbolPlace& place, int dpi)
{
    const LabelSettings& s = d.settings;
    static const GuardLayout noGuards;
    const DigitRowInput in = digitRowInput(d, place.drawn ? encoded.guards : noGuards, place.across);
    const QString digits = gs1CheckCreate(data, in.layout->dataDigits);
    // The row's height follows the size its digits are drawn at.
    const DigitRow row = layoutDigitRow(in, digits, s.cmb_space, s.cb_name1, d.oneBit, d.numbers.dataSize, &d.label);
    d.dataHeight = row.height;

    const int rowTop = d.dataRowTop();
    const int cutTop = d.symbolBottom();               // the data bars end here
    const int cutBottom = d.height - d.belowDataRow();
    checkHeight(d, d.symbolTop(), cutTop, dpi, place);
    if (!d.painter)
        return;
    const QRect longBars(QPoint(place.across.x, d.symbolTop()),
                         QPoint(place.across.x + place.across.width - 1,
                                d.height - d.numbers.symbolToText() - trunc(d.dataHeight / 2.0) - d.belowDataRow() - 1));
    if (place.drawn)
        stretchSymbol(symbol, d.label, longBars);
    for (const auto& field : in.fieldX) {
        if (field[1] > field[0] && cutBottom > cutTop)
            d.painter->fillRect(QRect(field[0], cutTop, field[1] - field[0], cutBottom - cutTop), Qt::white);
    }

    if (!d.rowClearOfTitle(rowTop))
        return;
    d.painter->setFont(row.font);
    const QFontMetrics fm(row.font, &d.label);
    for (int i = 0; i < row.count; ++i)
        drawCellText(*d.painter, fm, row.x[i], rowTop, row.text[i]);
}

// Every other code type: the symbol between the title and the text row. On
// paper a stacked symbol's rows are whole dots too, as tall as fits and at
// least a module wide each, centred in that space.
void drawPlacedSymbol(LabelDraft& d, const EncodedSymbol& encoded, const QImage& symbol, SymbolPlace& place, int dpi)
{
    int top = d.symbolTop();
    int bottom = d.symbolBottom();
    if (dpi > 0 && encoded.stacked && place.drawn) {
        // The rows keep the code's quiet zone (as wide as the one beside
        // it) above and below, clear of the title and the text row.
        const int rows = std::max(symbol.height(), 1);
        const int quiet = 2 * place.quietModules * place.module;
        const int dots = (bottom - top - quiet) / rows;
        if (dots < place.module) {
            const int shortest = d.height + rows * place.module + quiet - (bottom - top);
            place.drawn = false;
            place.refusal = tooShortOnPaper(bottom - top, rows * place.module + quiet, shortest, dpi);
            return;
        }
        top += ((bottom - top) - rows * dots) / 2;
        bottom = top + rows * dots;
    } else {
        checkHeight(d, top, bottom, dpi, place);
    }
    if (place.drawn && d.painter)
        stretchSymbol(symbol, d.label, QRect(place.across.x, top, place.across.width, bottom - top));
}

QString hex2(int v)
{
    return QStringLiteral("%1").arg(clampByte(v), 2, 16, QLatin1Char('0')).toUpper();
}

} // namespace

QString encodeFailureLine()
{
    return QStringLiteral("源码格式有错误，请仔细检查");
}

QString encodeFailureHint(int codeIndex)
{
    return QStringLiteral("生成失败，源码错误。请仔细检查 ") + QString::fromUtf8(symbologyAt(codeIndex).listText)
        + QStringLiteral(" 的编码规则");
}

void Composer::provideCanvas(QImage canvas)
{
    // The label last returned lets go first: the canvas may be that very
    // picture, given back by whoever held it.
    label_ = QImage();
    if (canvas.isNull() || !canvas.isDetached())
        return;
    canvas.setDotsPerMeterX(kDotsPerMeter96);
    canvas.setDotsPerMeterY(kDotsPerMeter96);
    label_ = std::move(canvas);
}

QSize previewSize(QSize label, QSize area)
{
    const int W = label.width(), H = label.height();
    const int IW = area.width(), IH = area.height();
    if (W <= IW && H <= IH)
        return label;
    if (W <= 0 || H <= 0 || IW <= 0 || IH <= 0)
        return {0, 0};
    if (double(W) / H <= double(IW) / IH)
        return {trunc(double(W) * IH / H), IH};
    return {IW, trunc(double(H) * IW / W)};
}

Composer::Composer()
{
    installLabelFontSubstitutes();
}

QImage Composer::preview(QSize area) const
{
    const QSize size = previewSize(label_.size(), area);
    if (size.isEmpty())
        return {};
    if (size == label_.size())
        return label_;
    return label_.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

ComposeResult Composer::compose(LabelSettings& s, int symbology, int width, int height, const QString& data,
                                const QString& title)
{
    return run(s, symbology, width, height, data, title, true);
}

ComposeResult Composer::judge(LabelSettings& s, int symbology, int width, int height, const QString& data,
                              const QString& title)
{
    return run(s, symbology, width, height, data, title, false);
}

ComposeResult Composer::run(LabelSettings& s, int symbology, int width, int height, const QString& data,
                            const QString& title, bool paint)
{
    ComposeResult result;
    result.symbology = symbology;
    const LabelSizeFault sizeFault = checkLabelSize(width, height);
    if (sizeFault != LabelSizeFault::None) {
        result.status = ComposeResult::Status::BadSize;
        result.badField = sizeFault == LabelSizeFault::Width ? QStringLiteral("edt_w") : QStringLiteral("edt_h");
        return result;
    }
    SymbolPtr zs(ZBarcode_Create());
    if (!zs) {
        result.status = ComposeResult::Status::NoSymbol;
        return result;
    }

    // What the library is given, decided where the batch check decides it
    // too: EAN-13 only carries 12 or 13 digits (anything else becomes
    // CODE-128), empty data is never encoded (the library would pad some
    // types into a symbol of zeros), and a blank among the digits of a code type whose check
    // digit is computed is refused whatever the letter spacing (which would
    // otherwise remove it and encode a neighbouring number, while the
    // validation says that no check digit can be computed).
    const EncoderInput input = encoderInput(s, symbology, data);
    if (input.fellBackToCode128) {
        s.cb_codetype = kCode128;
        result.fellBackToCode128 = true;
    }
    result.symbology = input.symbology;

    LayoutNumbers numbers;
    const ComposeResult parsed = readLabelNumbers(s, numbers);
    if (!parsed.ok()) {
        result.status = parsed.status;
        result.badField = parsed.badField;
        return result;
    }

    // Judging draws nothing: text is measured on a device of the label's
    // resolution, and the symbol goes to a raster of its own.
    QImage measuringDevice;
    QImage ownSymbol;
    if (paint) {
        prepareCanvas(label_, width, height, QImage::Format_RGB32);
        if (symbol_.isNull())
            prepareCanvas(symbol_, 1, 1, QImage::Format_RGB888);
        else
            symbol_.fill(Qt::white);
    } else {
        prepareCanvas(measuringDevice, 1, 1, QImage::Format_RGB32);
    }
    QImage& label = paint ? label_ : measuringDevice;
    QImage& symbol = paint ? symbol_ : ownSymbol;

    const QColor barColour(clampByte(s.tb_red), clampByte(s.tb_green), clampByte(s.tb_blue));
    std::optional<QPainter> painter;
    if (paint) {
        painter.emplace(&label_);
        painter->setPen(barColour);
    }
    LabelDraft draft{s, numbers, symbolTraits(input.symbology), width, height, label, painter ? &*painter : nullptr,
                     target_.oneBit};

    drawTitle(draft, title);
    const DataText dataText = drawDataText(draft, dataAsLabelled(s, input.symbology, data));
    const int dpi = target_.onPaper() ? target_.dpi : 0;
    const EncodedSymbol encoded =
        encodeSymbol(zs.get(), input, draft.traits, s, dataText.libraryText, dpi > 0, symbol);
    SymbolPlace place = dpi > 0 ? placeOnPaper(draft, zs.get(), symbol, encoded, dataText.libraryText, dpi)
                                : placeInPicture(draft, symbol, encoded);
    if (s.cb_type == TextMode::Custom && draft.traits.digitRow)
        drawSymbolAndDigitRow(draft, encoded, symbol, dataText.digits, place, dpi);
    else
        drawPlacedSymbol(draft, encoded, symbol, place, dpi);
    if (painter)
        painter->end();

    // A colour above 20 in any part replaces the pure black of the bars.
    if (paint && (s.tb_red > 20 || s.tb_green > 20 || s.tb_blue > 20))
        recolourBlack(label_, barColour.red(), barColour.green(), barColour.blue());

    result.vector.barType = input.symbology;
    result.vector.heightRatio = trunc(double(height) * 100.0 / double(width));
    result.vector.data = QString::fromUtf8(input.bytes);
    result.vector.fgColor = hex2(s.tb_red) + hex2(s.tb_green) + hex2(s.tb_blue);
    result.vector.showText = dataText.shown;

    result.libraryMessage = input.blankInDigits ? blankInDigitsMessage()
                            : input.emptyData   ? emptyDataMessage()
                                                : QString::fromUtf8(zs->errtxt);
    result.emptyData = input.emptyData;
    if (!encoded.failed)
        result.carried = carriedCode(input, data, *zs);
    if (encoded.failed) {
        result.encodeFailed = true;
        result.errorLine = encodeFailureLine();
        result.previewHint = encodeFailureHint(s.cb_codetype);
    } else if (!place.refusal.isEmpty()) {
        result.encodeFailed = true;
        result.noRoom = true;
        result.roomMessage = place.refusal;
        result.errorLine = place.refusal;
        result.previewHint = place.refusal;
        result.libraryMessage = place.refusal;
    } else {
        result.moduleDots = place.module;
    }
    return result;
}

} // namespace bc
