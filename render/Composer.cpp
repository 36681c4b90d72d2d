#include "Composer.h"

#include "CheckDigits.h"
#include "EncoderInput.h"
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

int alignedX(int align, int W, int L, int R, int textWidth)
{
    switch (align) {
    case 1: return L;
    case 2: return W - textWidth - R;
    default: return L + trunc((W - textWidth - L - R) / 2.0);
    }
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

// The digit fields of an EAN/UPC raster: the column spans between two
// neighbouring guard-length bars that hold data bars. The library draws the
// guard bars (and UPC-A's first and last digit) longer than the data bars,
// so a bar's length from the top row tells them apart; where the library
// puts its quiet zones does not matter. Empty when the raster shows no such
// difference.
std::vector<ColumnSpan> digitFields(const zint_symbol* sym)
{
    std::vector<ColumnSpan> fields;
    if (!sym->bitmap || sym->bitmap_width <= 0 || sym->bitmap_height <= 0)
        return fields;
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
                fields.push_back({lastLongEnd, x});
            lastLongEnd = end;
            dataSinceLong = false;
        } else {
            dataSinceLong = true;
        }
        x = end;
    }
    return fields;
}

// First label column whose source column (in the nearest-neighbour stretch
// of `sourceWidth` columns onto `targetWidth` from `left`) is `column` or more.
int labelColumn(int column, int left, int sourceWidth, int targetWidth)
{
    const qint64 scaled = qint64(column) * targetWidth;
    return left + int((scaled + sourceWidth - 1) / sourceWidth);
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
    struct Field { QString* text; const char* name; int value; };
    Field fields[12] = {
        {&s.edt_top, "edt_top", 0}, {&s.edt_bot, "edt_bot", 0}, {&s.edt_left, "edt_left", 0},
        {&s.edt_right, "edt_right", 0}, {&s.edt_s[0], "edt_s1", 0}, {&s.edt_s[1], "edt_s2", 0},
        {&s.edt_s[2], "edt_s3", 0}, {&s.edt_s[3], "edt_s4", 0}, {&s.edt_s[4], "edt_s5", 0},
        {&s.edt_s[5], "edt_s6", 0}, {&s.edt_s[6], "edt_s7", 0}, {&s.edt_s[7], "edt_s8", 0},
    };
    for (Field& f : fields) {
        if (f.text->isEmpty())
            *f.text = QStringLiteral("0");
    }
    for (Field& f : fields) {
        if (!parseWholeNumber(*f.text, &f.value)) {
            result.status = ComposeResult::Status::BadNumber;
            result.badField = QString::fromLatin1(f.name);
            return result;
        }
    }
    const int T = fields[0].value, Bm = fields[1].value, L = fields[2].value, R = fields[3].value;
    const int s1 = fields[4].value, s2 = fields[5].value, s3 = fields[6].value, s4 = fields[7].value;
    const int s5 = fields[8].value, s6 = fields[9].value, s7 = fields[10].value, s8 = fields[11].value;

    int titleSize = 0, dataSize = 0;
    if (s.cb_note && !parseWholeNumber(s.cb_size, &titleSize)) {
        result.status = ComposeResult::Status::BadNumber;
        result.badField = QStringLiteral("cb_size");
        return result;
    }
    if (s.cb_type == 1 && !parseWholeNumber(s.cb_size1, &dataSize)) {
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
        painter.setFont(labelFont(s.cb_name, titleSize));
        const QFontMetrics fm(painter.font(), &label_);
        const int tw = fm.horizontalAdvance(title);
        th = fm.height();
        drawCellText(painter, fm, alignedX(s.cb_align, W, L, R, tw), T + s1 + s2 + s3, title);
    }
    th = roundEven(th * 1.1);   // the title line includes a tenth of leading

    // Data adjustments by code type.
    if (sym == kSymEan14 || sym == kSymItf14) {
        source = ean14Create(source);
        if (sym == kSymEan14)
            source = QStringLiteral("(01)") + source;
    } else if (sym == kSymIsbn) {
        source = ean13Create(source);
    } else if (sym == kSymCode39 && !s.cb_code39_nostar) {
        source = QLatin1Char('*') + source + QLatin1Char('*');
    }

    // Data text line.
    int dh = 0;
    zs->show_hrt = 1;
    QFont dataFont;
    if (s.cb_type == 1) {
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
        dataFont = labelFont(s.cb_name1, dataSize);
        painter.setFont(dataFont);
        const QFontMetrics fm(dataFont, &label_);
        const int dw = fm.horizontalAdvance(trimControl(source));
        dh = fm.height();
        zs->show_hrt = 0;
        if (sym != kSymEan13 && sym != kSymUpcA && sym != kSymIsbn)
            drawCellText(painter, fm, alignedX(s.cb_align1, W, L, R, dw), H - dh - s6 - s7 - s8 - Bm, source);
        if (hasRemembered)
            source = remembered;
    } else if (s.cb_type == 2) {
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
    std::vector<ColumnSpan> digitSpans;
    if (!failed) {
        copyRaster(zs.get(), symbol_);
        // Read before the stretch below, which pushes the guards' extra
        // length off the image together with the library's text.
        if (stretchEan)
            digitSpans = digitFields(zs.get());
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
    const bool eanLayout = s.cb_type == 1 && (sym == kSymEan13 || sym == kSymIsbn || sym == kSymUpcA);
    if (!failed && !eanLayout)
        stretchSymbol(symbol_, label_, symRect);

    if (eanLayout) {
        const int aw = W - L - R;
        const int below = s6 + s7 + s8 + Bm;
        const int y0 = H - dh - below;
        const int zt = H - s5 - dh - below;
        const int zb = H - below;
        const QRect longBars(QPoint(L, symTop), QPoint(W - R - 1, H - s5 - trunc(dh / 2.0) - below - 1));
        if (!failed)
            stretchSymbol(symbol_, label_, longBars);
        const bool upc = sym == kSymUpcA;
        // The two digit fields, [x1, x2) on the label: between the guards as
        // the raster shows them, so exactly the data bars are cut short and
        // every guard bar reaches into the text row. Without a symbol the
        // fixed proportions of the label stand in.
        int fieldX[2][2];
        if (digitSpans.size() == 2) {
            for (int i = 0; i < 2; ++i) {
                fieldX[i][0] = labelColumn(digitSpans[size_t(i)].from, L, symbol_.width(), aw);
                fieldX[i][1] = labelColumn(digitSpans[size_t(i)].to, L, symbol_.width(), aw);
            }
        } else {
            const double edges[2][2] = {{upc ? 0.18 : 0.12, 0.48}, {0.52, upc ? 0.82 : 0.88}};
            for (int i = 0; i < 2; ++i) {
                fieldX[i][0] = L + trunc(aw * edges[i][0]);
                fieldX[i][1] = L + trunc(aw * edges[i][1]);
            }
        }
        for (const auto& f : fieldX) {
            if (f[1] > f[0] && zb > zt)
                painter.fillRect(QRect(f[0], zt, f[1] - f[0], zb - zt), Qt::white);
        }

        const QString digits = upc ? upcaCreate(source) : ean13Create(source);
        source = digits;
        painter.setFont(dataFont);
        const QFontMetrics fm(dataFont, &label_);
        const QString d1 = digits.left(1);
        drawCellText(painter, fm, L + trunc(aw * 0.07 - fm.horizontalAdvance(d1)), y0, d1);
        // Each group is centred on its own measured width in its field.
        auto centredIn = [&](const int (&field)[2], const QString& text) {
            return field[0] + trunc((field[1] - field[0] - fm.horizontalAdvance(text)) / 2.0);
        };
        const QString g1 = spaceAdd(digits.mid(1, upc ? 5 : 6), s.cmb_space);
        drawCellText(painter, fm, centredIn(fieldX[0], g1), y0, g1);
        const QString g2 = spaceAdd(digits.mid(upc ? 6 : 7, upc ? 5 : 6), s.cmb_space);
        drawCellText(painter, fm, centredIn(fieldX[1], g2), y0, g2);
        if (upc)
            drawCellText(painter, fm, W - R - trunc(aw * 0.07), y0, digits.mid(11, 1));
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
