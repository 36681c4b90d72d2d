/*
 * Converts millimetres to printer dots and back, fits a bar code's modules across a label width,
 * and gives the least width and bar height a symbol needs. It also fills the room_text message
 * templates when a label is too small.
 */
#include "SymbolRoom.h"

#include <algorithm>
#include <cmath>

namespace bc {

namespace {

constexpr double kMmPerInch = 25.4;
constexpr double kNarrowestModuleMm = 0.17;
constexpr int kNarrowestModuleDots = 2;
constexpr double kShortestBarsMm = 5.0;
constexpr double kBarsHeightShare = 0.15;

QString u(const char* text) { return QString::fromUtf8(text); }

// One decimal, rounded up for sizes that must be reached, as a shop's
// ruler reads them.
QString mmUp(double mm) { return QString::number(std::ceil(mm * 10.0 - 1e-9) / 10.0, 'f', 1); }
QString mmDown(double mm) { return QString::number(std::floor(mm * 10.0 + 1e-9) / 10.0, 'f', 1); }

} // namespace

int dotsCovering(double mm, int dpi)
{
    // The 1e-9 keeps a product that floating point lands just above a whole number from gaining a
    // dot.
    return int(std::ceil(mm * dpi / kMmPerInch - 1e-9));
}

double millimetres(int dots, int dpi)
{
    return dpi > 0 ? dots * kMmPerInch / dpi : 0.0;
}

int minimumModuleDots(int dpi)
{
    // At 300 dpi 0.17 mm is 2.008 dots, so a module needs 3; at 203 dpi it is 1.36, and the floor
    // of 2 holds.
    return std::max(kNarrowestModuleDots, dotsCovering(kNarrowestModuleMm, dpi));
}

AcrossFit fitAcross(const SymbolSpan& span, int width, int left, int right, int smallest)
{
    AcrossFit fit;
    const int modules = span.modules();
    if (modules <= 0 || width <= 0)
        return fit;
    smallest = std::max(smallest, 1);
    // Tries the widest module first, so the first that fits is the largest.
    for (int module = width / modules; module >= smallest; --module) {
        const int bars = modules * module;
        const int lowest = std::max(left, span.quietLeft() * module);
        const int highest = std::min(width - right, width - span.quietRight() * module) - bars;
        if (lowest > highest)
            continue;
        // Centred between the margins, then clamped. For width 300, 95 modules, quiet zones of 9
        // and no margins, module 3 fails (lowest 27, highest -12) and module 2 puts the bars at
        // 55.
        const int centred = left + (width - left - right - bars) / 2;
        fit.module = module;
        fit.barsX = std::clamp(centred, lowest, highest);
        return fit;
    }
    return fit;
}

int smallestWidth(const SymbolSpan& span, int left, int right, int module)
{
    // Each side takes the larger of margin and quiet zone, as fitAcross requires.
    return span.modules() * module + std::max(left, span.quietLeft() * module)
           + std::max(right, span.quietRight() * module);
}

int minimumBarHeight(int barsWidth, int dpi)
{
    return std::max(dotsCovering(kShortestBarsMm, dpi), int(std::ceil(barsWidth * kBarsHeightShare - 1e-9)));
}

QString tooNarrowOnPaper(const SymbolSpan& span, int module, int dpi, int smallestLabelDots)
{
    return u(room_text::kTooNarrowOnPaper)
        .arg(span.rasterWidth)
        .arg(module)
        .arg(QString::number(millimetres(module, dpi), 'f', 2), mmUp(millimetres(smallestLabelDots, dpi)));
}

QString tooShortOnPaper(int barsHeight, int leastHeight, int shortestLabelDots, int dpi)
{
    return u(room_text::kTooShortOnPaper)
        .arg(mmDown(millimetres(std::max(barsHeight, 0), dpi)), mmUp(millimetres(leastHeight, dpi)),
             mmUp(millimetres(shortestLabelDots, dpi)));
}

QString tooNarrowPicture(int modules, int room, int smallestLabel)
{
    return u(room_text::kTooNarrowPicture).arg(modules).arg(std::max(room, 0)).arg(smallestLabel);
}

QString tooShortPicture(int room, int least, int shortestLabel)
{
    return u(room_text::kTooShortPicture).arg(std::max(room, 0)).arg(least).arg(shortestLabel);
}

} // namespace bc
