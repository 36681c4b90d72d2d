#include "Composer.h"

#include "CheckDigits.h"
#include "EncoderInput.h"
#include "LabelFields.h"
#include "LabelFonts.h"
#include "SymbologyTable.h"
#include "TextUtil.h"

#include <QFontMetrics>
#include <QPainter>

#include <zint.h>

#include <cmath>
#include <cstring>
#include <memory>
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

bool isEanFamily(int sym) { return sym == kSymEan13 || sym == kSymUpcA || sym == kSymUpcE || sym == kSymIsbn; }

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

int alignedX(Alignment align, int W, int L, int R, int textWidth)
{
    switch (align) {
    case Alignment::Left: return L;
    case Alignment::Right: return W - textWidth - R;
    case Alignment::Centre: break;
    }
    // A stored position beyond the list is centred too.
    return L + trunc((W - textWidth - L - R) / 2.0);
}

// Draws `img` onto itself scaled into `target`; what falls outside is cut off.
void restretchInPlace(QImage& img, const QRect& target)
{
    if (img.isNull() || target.width() <= 0 || target.height() <= 0)
        return;
    const QImage source = img.copy();
    img.fill(Qt::white);
    QPainter p(&img);
    p.drawImage(target, source);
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

// Text keeps a pixel of white between itself and the label's edge. A digit
// group may fill the white between two guard bars: the glyphs' own side
// bearings keep them off the bars.
constexpr int kTextClearance = 1;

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
PlacedText placeInside(const QString& family, int points, const QString& text, const QPaintDevice* device, int from,
                       int to, XFor xFor)
{
    auto place = [&](int size) {
        PlacedText placed;
        placed.font = labelFont(family, size);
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
    const GuardLayout* guards = nullptr;   // nothing without a symbol
    int fieldX[2][2] = {};                 // the two fields between the guards, as the white boxes cut them
    int L = 0, R = 0, W = 0, aw = 0;
    int rasterWidth = 0;
    bool upc = false;
};

DigitRow layoutDigitRow(const DigitRowInput& in, const QString& digits, int spaces, const QString& family, int points,
                        const QPaintDevice* device)
{
    DigitRow row;
    row.count = in.upc ? 4 : 3;
    row.text[0] = digits.left(1);
    row.text[1] = spaceAdd(digits.mid(1, in.upc ? 5 : 6), spaces);
    row.text[2] = spaceAdd(digits.mid(in.upc ? 6 : 7, in.upc ? 5 : 6), spaces);
    row.text[3] = in.upc ? digits.mid(11, 1) : QString();

    // The lone digits sit in the quiet zones beside the outermost long bars.
    const bool haveGuards = in.guards && !in.guards->longBars.empty();
    const int firstBar = haveGuards ? labelColumn(in.guards->longBars.front().from, in.L, in.rasterWidth, in.aw)
                                    : in.fieldX[0][0];
    const int lastBarEnd = haveGuards ? labelColumn(in.guards->longBars.back().to, in.L, in.rasterWidth, in.aw)
                                      : in.fieldX[1][1];
    const int field[4][2] = {
        {std::max(in.L, kTextClearance), firstBar},
        {in.fieldX[0][0], in.fieldX[0][1]},
        {in.fieldX[1][0], in.fieldX[1][1]},
        {lastBarEnd, std::min(in.W - in.R, in.W - kTextClearance)},
    };
    // Where the layout puts a group of a given width: the lone digit ends at
    // 7 % of the symbol, the groups are centred in their fields, UPC-A's
    // last digit starts 7 % before the symbol's end.
    auto wanted = [&](int i, int width) {
        switch (i) {
        case 0: return in.L + trunc(in.aw * 0.07 - width);
        case 3: return in.W - in.R - trunc(in.aw * 0.07);
        default: return in.fieldX[i - 1][0] + trunc((in.fieldX[i - 1][1] - in.fieldX[i - 1][0] - width) / 2.0);
        }
    };

    int widths[4] = {};
    auto measure = [&](int size) {
        row.font = labelFont(family, size);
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

ComposeResult Composer::compose(LabelSettings& s, int symbology, int W, int H, const QString& data,
                                const QString& title)
{
    ComposeResult result;
    int sym = symbology;
    QString source = data;
    bool showText = true;

    if (W <= 0 || H <= 0 || W > kMaxLabelSide || H > kMaxLabelSide
        || qint64(W) * qint64(H) > kMaxLabelPixels) {
        result.status = ComposeResult::Status::BadSize;
        result.badField = W <= 0 || W > kMaxLabelSide ? QStringLiteral("edt_w") : QStringLiteral("edt_h");
        result.symbology = sym;
        return result;
    }

    SymbolPtr zs(ZBarcode_Create());
    if (!zs) {
        result.status = ComposeResult::Status::NoSymbol;
        result.symbology = sym;
        return result;
    }

    // What the library is given, decided where the batch check decides it
    // too: EAN-13 only carries 12 or 13 digits (anything else becomes
    // CODE-128), and a blank among the digits of a code type whose check
    // digit is computed is refused whatever the letter spacing (which would
    // otherwise remove it and encode a neighbouring number, while the
    // validation says that no check digit can be computed).
    const EncoderInput input = encoderInput(s, sym, data);
    if (input.fellBackToCode128) {
        s.cb_codetype = kCode128;
        sym = kSymCode128;
        result.fellBackToCode128 = true;
    }
    result.symbology = sym;
    const bool blankInDigits = input.blankInDigits;

    // Margins and spacings: empty becomes "0", then each must be a whole number.
    LabelLayoutNumbers layout;
    if (const LabelField* bad = readLayoutNumbers(s, &layout)) {
        result.status = ComposeResult::Status::BadNumber;
        result.badField = QString::fromLatin1(bad->control);
        return result;
    }
    const int T = layout.top, Bm = layout.bottom, L = layout.left, R = layout.right;
    const int s1 = layout.line[0], s2 = layout.line[1], s3 = layout.line[2], s4 = layout.line[3];
    const int s5 = layout.line[4], s6 = layout.line[5], s7 = layout.line[6], s8 = layout.line[7];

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

    prepareCanvas(label_, W, H, QImage::Format_RGB32);
    if (symbol_.isNull())
        prepareCanvas(symbol_, 1, 1, QImage::Format_RGB888);
    else
        symbol_.fill(Qt::white);

    const QColor barColour(clampByte(s.tb_red), clampByte(s.tb_green), clampByte(s.tb_blue));
    QPainter painter(&label_);
    painter.setPen(barColour);

    // Title line.
    int th = 0;
    if (s.cb_note) {
        // A title wider than the label at its size is drawn smaller.
        const PlacedText placed =
            placeInside(s.cb_name, titleSize, title, &label_, kTextClearance, W - kTextClearance,
                        [&](int tw) { return alignedX(s.cb_align, W, L, R, tw); });
        painter.setFont(placed.font);
        const QFontMetrics fm(placed.font, &label_);
        th = placed.height;
        drawCellText(painter, fm, placed.x, T + s1 + s2 + s3, title);
    }
    th = roundEven(th * 1.1);   // the title line includes a tenth of leading

    source = dataAsLabelled(s, sym, source);

    // Data text line.
    int dh = 0;
    zs->show_hrt = 1;
    if (s.cb_type == TextMode::Custom) {
        QString remembered;
        bool hasRemembered = false;
        if (sym == kSymGs1_128 && s.cb_hide_gs1) {
            remembered = source;
            hasRemembered = true;
            source.replace(QLatin1Char('('), QLatin1Char(' ')).replace(QLatin1Char(')'), QLatin1Char(' '));
            source = trimControl(source);
        }
        if (s.cmb_space > 0)
            source = spaceAdd(source, s.cmb_space);
        zs->show_hrt = 0;
        // The EAN family draws its digits between the guard bars, once the
        // symbol shows where they are; every other row goes under the
        // symbol, smaller where it would leave the label.
        if (sym != kSymEan13 && sym != kSymUpcA && sym != kSymIsbn) {
            const PlacedText placed =
                placeInside(s.cb_name1, dataSize, trimControl(source), &label_, kTextClearance, W - kTextClearance,
                            [&](int dw) { return alignedX(s.cb_align1, W, L, R, dw); });
            painter.setFont(placed.font);
            const QFontMetrics fm(placed.font, &label_);
            dh = placed.height;
            drawCellText(painter, fm, placed.x, H - dh - s6 - s7 - s8 - Bm, source);
        }
        if (hasRemembered)
            source = remembered;
    } else if (s.cb_type == TextMode::None) {
        zs->show_hrt = 0;
        showText = false;
    }

    // The digits drawn under the symbol are counted without the blanks of
    // the letter spacing, as the encoder's data is.
    if (s.cmb_space > 0)
        source = spaceRemove(source);

    zs->symbology = sym;
    const QByteArray& encoderData = input.bytes;

    // Encode. The EAN/UPC family without library text is rendered with its
    // text and stretched down so the digits fall off the bottom, keeping the
    // guard bars longer than the data bars.
    const bool stretchEan = isEanFamily(sym) && zs->show_hrt == 0;
    if (stretchEan)
        zs->show_hrt = 1;
    const int ret = blankInDigits
        ? ZINT_ERROR_INVALID_DATA
        : ZBarcode_Encode_and_Buffer(zs.get(), reinterpret_cast<const unsigned char*>(encoderData.constData()),
                                     encoderData.size(), 0);
    // libzint reports warnings in errtxt too; only codes from ZINT_ERROR on are failures.
    const bool failed = ret >= ZINT_ERROR;
    GuardLayout guards;
    if (!failed) {
        copyRaster(zs.get(), symbol_);
        // Read before the stretch below, which pushes the guards' extra
        // length off the image together with the library's text.
        if (stretchEan)
            guards = guardLayout(zs.get());
        if (stretchEan)
            restretchInPlace(symbol_, QRect(QPoint(0, 0), QPoint(symbol_.width() - 1,
                                                                  trunc(symbol_.height() * 1.3) - 1)));
        if (sym == kSymItf14 && s.cb_itf14_noborder)
            restretchInPlace(symbol_, QRect(QPoint(-20, -25), QPoint(symbol_.width() + 20 - 1,
                                                                    symbol_.height() + 25 - 1)));
    }

    if (sym == kSymIsbn)
        source = ean13Create(source);

    // Place the symbol between the title and the data text, stretched.
    const int symTop = T + s1 + s2 + s3 + th + s4;
    const QRect symRect(QPoint(L, symTop), QPoint(W - R - 1, H - s5 - dh - s6 - s7 - s8 - Bm - 1));
    // EAN-13, ISBN and UPC-A with custom text: digits between the guard bars.
    // Their long bars below cover every pixel of this rectangle again.
    const bool eanLayout = s.cb_type == TextMode::Custom && (sym == kSymEan13 || sym == kSymIsbn || sym == kSymUpcA);
    if (!failed && !eanLayout)
        stretchSymbol(symbol_, label_, symRect);

    if (eanLayout) {
        const int aw = W - L - R;
        const bool upc = sym == kSymUpcA;
        // The two digit fields, [x1, x2) on the label: between the guards as
        // the raster shows them, so exactly the data bars are cut short and
        // every guard bar reaches into the text row. Without a symbol the
        // fixed proportions of the label stand in.
        DigitRowInput in;
        in.L = L;
        in.R = R;
        in.W = W;
        in.aw = aw;
        in.rasterWidth = symbol_.width();
        in.upc = upc;
        if (guards.fields.size() == 2) {
            in.guards = &guards;
            for (int i = 0; i < 2; ++i) {
                in.fieldX[i][0] = labelColumn(guards.fields[size_t(i)].from, L, symbol_.width(), aw);
                in.fieldX[i][1] = labelColumn(guards.fields[size_t(i)].to, L, symbol_.width(), aw);
            }
        } else {
            const double edges[2][2] = {{upc ? 0.18 : 0.12, 0.48}, {0.52, upc ? 0.82 : 0.88}};
            for (int i = 0; i < 2; ++i) {
                in.fieldX[i][0] = L + trunc(aw * edges[i][0]);
                in.fieldX[i][1] = L + trunc(aw * edges[i][1]);
            }
        }
        const QString digits = upc ? upcaCreate(source) : ean13Create(source);
        source = digits;
        // The row's height follows the size its digits are drawn at.
        const DigitRow row = layoutDigitRow(in, digits, s.cmb_space, s.cb_name1, dataSize, &label_);
        dh = row.height;

        const int below = s6 + s7 + s8 + Bm;
        const int y0 = H - dh - below;
        const int zt = H - s5 - dh - below;
        const int zb = H - below;
        const QRect longBars(QPoint(L, symTop), QPoint(W - R - 1, H - s5 - trunc(dh / 2.0) - below - 1));
        if (!failed)
            stretchSymbol(symbol_, label_, longBars);
        for (const auto& f : in.fieldX) {
            if (f[1] > f[0] && zb > zt)
                painter.fillRect(QRect(f[0], zt, f[1] - f[0], zb - zt), Qt::white);
        }

        painter.setFont(row.font);
        const QFontMetrics fm(row.font, &label_);
        for (int i = 0; i < row.count; ++i)
            drawCellText(painter, fm, row.x[i], y0, row.text[i]);
    }
    painter.end();

    // A colour above 20 in any part replaces the pure black of the bars.
    if (s.tb_red > 20 || s.tb_green > 20 || s.tb_blue > 20)
        recolourBlack(label_, barColour.red(), barColour.green(), barColour.blue());

    result.vector.barType = sym;
    result.vector.heightRatio = trunc(double(H) * 100.0 / double(W));
    result.vector.data = QString::fromUtf8(encoderData);
    result.vector.fgColor = hex2(s.tb_red) + hex2(s.tb_green) + hex2(s.tb_blue);
    result.vector.showText = showText;

    result.libraryMessage = blankInDigits ? blankInDigitsMessage() : QString::fromUtf8(zs->errtxt);
    if (failed) {
        result.encodeFailed = true;
        result.errorLine = encodeFailureLine();
        result.previewHint = encodeFailureHint(s.cb_codetype);
    }
    return result;
}

} // namespace bc
