#pragma once
// The one range check of a label's image size, shared by everything that
// makes labels (the composer, the command line's size options).

#include <QtGlobal>

namespace bc {

// Largest label the composer allocates. A label beyond it is refused rather
// than exhausting memory.
inline constexpr qint64 kMaxLabelPixels = 60'000'000;
inline constexpr int kMaxLabelSide = 30'000;

// Which field of a label size is out of range. A width in range with a
// height that is out of range, or that makes too many pixels with it, is the
// height's fault.
enum class LabelSizeFault { None, Width, Height };

constexpr LabelSizeFault checkLabelSize(qint64 width, qint64 height)
{
    if (width <= 0 || width > kMaxLabelSide)
        return LabelSizeFault::Width;
    if (height <= 0 || height > kMaxLabelSide || width * height > kMaxLabelPixels)
        return LabelSizeFault::Height;
    return LabelSizeFault::None;
}

} // namespace bc
