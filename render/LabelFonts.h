#pragma once
// Fonts as the label sees them: point sizes rendered at 96 dpi whatever the
// screen, and the design's default family names mapped onto installed fonts.

#include <QFont>
#include <QSize>
#include <QString>

namespace bc {

inline constexpr int kLabelDpi = 96;
inline constexpr int kDotsPerMeter96 = 3780;   // 96 dpi, as QImage stores it

// Maps "黑体" and "Arial" onto the installed fonts that stand in for them.
// Safe to call more than once; needs a running QGuiApplication.
void installLabelFontSubstitutes();

QFont labelFont(const QString& family, int points);

// Width (advance) and cell height of a text in a label font, measured at 96 dpi.
QSize measureLabelText(const QFont& font, const QString& text);

} // namespace bc
