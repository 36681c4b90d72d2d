/*
 * Fits a text's point size: first grown until tall enough, then shrunk while too wide, so width
 * wins over height.
 */
#include "FontFitting.h"

#include "LabelFonts.h"

#include <algorithm>

namespace bc {

double minimumTextHeight(int imageHeight, bool noLimit)
{
    // Example: a 300-pixel image gives 24 pixels, or 9 with noLimit.
    return imageHeight * (noLimit ? 0.03 : 0.08);
}

int fitFontSize(const QString& family, int startSize, const QString& text, double minHeight, int maxWidth)
{
    int size = std::clamp(startSize, kFitMinSize, kFitMaxSize);
    auto measure = [&](int points) { return measureLabelText(labelFont(family, points), text); };
    while (size < kFitMaxSize && measure(size).height() < minHeight)
        ++size;
    while (size > kFitMinSize && measure(size).width() > maxWidth)
        --size;
    return std::clamp(size, kFitMinSize, kFitMaxSize);
}

} // namespace bc
