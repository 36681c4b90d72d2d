/*
 * Paints the two print-setting pictures onto a white square pixmap of the requested side. Both
 * drawings are laid out in a 300 by 300 design space and multiplied by s = side / 300, so they
 * keep their shape at any size. Both fill their label areas through drawBars, which spreads one
 * fixed bar pattern across whatever rectangle it is given.
 */
#include "Illustrations.h"

#include <QPainter>

namespace bc {

namespace {

// A few bars that read as a barcode at a glance; not a real symbol.
void drawBars(QPainter& p, const QRectF& r)
{
    static constexpr int kPattern[] = {2, 1, 1, 2, 3, 1, 1, 1, 2, 2, 1, 3, 1, 1, 2, 1, 3, 2, 1, 1, 2};
    int units = 0;
    for (int w : kPattern)
        units += w;
    // The pattern sums to 34 units, so a 102-pixel-wide area gets 3-pixel units; its 21 widths are
    // an odd count, so the pattern starts and ends with a bar.
    const double unit = r.width() / units;
    double x = r.left();
    bool bar = true;
    for (int w : kPattern) {
        if (bar)
            p.fillRect(QRectF(x, r.top(), w * unit, r.height()), Qt::black);
        x += w * unit;
        bar = !bar;
    }
}

QPixmap blank(int side)
{
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::white);
    return pixmap;
}

} // namespace

QPixmap rollPrinterIllustration(int side)
{
    QPixmap pixmap = blank(side);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // At side 150, s is 0.5 and the roll's centre lands at (75, 27.5).
    const double s = side / 300.0;

    // The roll, seen from the side, feeding a strip of labels downwards.
    p.setPen(QPen(QColor(90, 90, 90), 2 * s));
    p.setBrush(QColor(235, 235, 235));
    p.drawEllipse(QPointF(150 * s, 55 * s), 70 * s, 40 * s);
    p.setBrush(QColor(200, 200, 200));
    p.drawEllipse(QPointF(150 * s, 55 * s), 18 * s, 10 * s);

    // The strip is painted after the roll and starts at y 70, above the roll's lower edge at 95,
    // so it covers the roll's bottom as if unwinding from it.
    const QRectF strip(75 * s, 70 * s, 150 * s, 215 * s);
    p.setBrush(QColor(250, 250, 245));
    p.drawRect(strip);
    p.setPen(QPen(QColor(150, 150, 150), 1 * s, Qt::DashLine));
    for (int i = 0; i < 3; ++i) {
        const QRectF label(85 * s, (90 + i * 65) * s, 130 * s, 55 * s);
        p.drawRoundedRect(label, 4 * s, 4 * s);
        drawBars(p, label.adjusted(14 * s, 8 * s, -14 * s, -16 * s));
    }
    return pixmap;
}

QPixmap sheetIllustration(int side)
{
    QPixmap pixmap = blank(side);
    QPainter p(&pixmap);
    const double s = side / 300.0;

    // An upright sheet of 210 × 297 proportions with a grid of labels.
    const QRectF sheet(45 * s, 10 * s, 198 * s, 280 * s);
    p.setPen(QPen(QColor(90, 90, 90), 2 * s));
    p.setBrush(QColor(252, 252, 252));
    p.drawRect(sheet);

    constexpr int rows = 8;
    constexpr int cols = 3;
    const QRectF area = sheet.adjusted(8 * s, 8 * s, -8 * s, -8 * s);
    // At side 300 the area is 182 by 264, giving cells of about 60.7 by 33.
    const double cw = area.width() / cols;
    const double ch = area.height() / rows;
    p.setPen(QPen(QColor(160, 160, 160), 1 * s));
    p.setBrush(Qt::NoBrush);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            const QRectF cell(area.left() + c * cw, area.top() + r * ch, cw, ch);
            p.drawRect(cell);
            drawBars(p, cell.adjusted(cw * 0.15, ch * 0.2, -cw * 0.15, -ch * 0.25));
        }
    }
    return pixmap;
}

} // namespace bc
