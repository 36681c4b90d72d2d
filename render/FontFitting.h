#pragma once
// Font fitting of the single preview: grow a text's point size until its
// cell is at least a minimum height, then shrink it until the text is no
// wider than the image. Measured at 96 dpi like the composer draws.

#include "LabelSettings.h"

#include <QString>

namespace bc {

inline constexpr int kFitMinSize = 1;
inline constexpr int kFitMaxSize = kFontSizeMax;

// The minimum text height the fitting aims at for an image `imageHeight`
// pixels high: 8 %, or 3 % when the height limit is relaxed.
double minimumTextHeight(int imageHeight, bool noLimit);

// The fitted size, starting from `startSize`, always within 1 … 500.
int fitFontSize(const QString& family, int startSize, const QString& text, double minHeight,
                int maxWidth);

} // namespace bc
