#pragma once
// How much room a symbol needs to scan, and the words for a label that
// lacks it. On paper a module is a whole number of the printer's dots: a
// bar stretched by a fraction of a dot prints one dot wider or narrower than
// its neighbours, and below two dots (or 0.17 mm) a thermal head's ink
// spread makes bars and spaces unequal. A label that cannot hold the symbol
// at that size is refused instead of printed unscannable.

#include <QString>

namespace bc {

// One row of a libzint raster drawn at one pixel a module with the code's
// standard quiet zones: the columns [barsFrom, barsTo) hold the symbol, the
// white on either side is its quiet zones.
struct SymbolSpan {
    int rasterWidth = 0;
    int barsFrom = 0;
    int barsTo = 0;

    int modules() const { return barsTo - barsFrom; }
    int quietLeft() const { return barsFrom; }
    int quietRight() const { return rasterWidth - barsTo; }
};

// The narrowest module a label printer prints reliably, in dots: two dots
// and 0.17 mm, whichever is more (2 at 203 dpi, 3 at 300, 5 at 600).
int minimumModuleDots(int dpi);
// Whole dots covering `mm` (rounded up), and back.
int dotsCovering(double mm, int dpi);
double millimetres(int dots, int dpi);

// The largest module width (dots, at least `smallest`) at which the symbol
// lies between the left and right borders of a label `width` wide with its
// quiet zones inside the label (the borders count towards them), and where
// its first bar then goes: centred between the borders, moved only as far
// as a quiet zone needs. `module` 0: none fits.
struct AcrossFit {
    int module = 0;
    int barsX = 0;
};
AcrossFit fitAcross(const SymbolSpan& span, int width, int left, int right, int smallest);

// The narrowest label (in pixels or dots) that holds the symbol at `module`.
int smallestWidth(const SymbolSpan& span, int left, int right, int module);

// The shortest bars a linear symbol `barsWidth` dots wide scans with from a
// hand scanner: 5 mm, or 15 % of the symbol's width when that is more.
int minimumBarHeight(int barsWidth, int dpi);
// In a picture: ten pixels.
inline constexpr int kMinimumPictureBarHeight = 10;

namespace room_text {
// On paper: %1 modules (with the quiet zones), %2 dots a module, %3 its
// width in mm, %4 the narrowest label in mm.
inline constexpr char kTooNarrowOnPaper[] =
    "标签太窄，印不出能扫描的条码：这个条码连同两侧空白区共 %1 个模块，每个模块至少 %2 点（%3 毫米），"
    "标签至少要 %4 毫米宽";
// %1 the bars' height in mm, %2 the least, %3 the shortest label in mm.
inline constexpr char kTooShortOnPaper[] =
    "标签太矮，印不出能扫描的条码：条码只有 %1 毫米高，至少要 %2 毫米，标签至少要 %3 毫米高";
// In a picture: %1 modules, %2 the pixels the layout leaves, %3 the narrowest picture.
inline constexpr char kTooNarrowPicture[] =
    "图片太窄，放不下条码：条码有 %1 个模块，每个模块至少要 1 像素，留给条码的只有 %2 像素，图片至少要 %3 像素宽";
// %1 the pixels the layout leaves, %2 the least, %3 the shortest picture.
inline constexpr char kTooShortPicture[] =
    "图片太矮，放不下条码：留给条码的高度只有 %1 像素，至少要 %2 像素，图片至少要 %3 像素高";
} // namespace room_text

QString tooNarrowOnPaper(const SymbolSpan& span, int module, int dpi, int smallestLabelDots);
QString tooShortOnPaper(int barsHeight, int leastHeight, int shortestLabelDots, int dpi);
QString tooNarrowPicture(int modules, int room, int smallestLabel);
QString tooShortPicture(int room, int least, int shortestLabel);

} // namespace bc
