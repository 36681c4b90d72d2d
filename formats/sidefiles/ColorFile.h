#pragma once
// The bar colour kept between runs in the side file color.dll beside the
// executable: a plain text file of three decimal lines, red, green, blue.
// These are the colour dialog's configload and configSave.

#include <QString>

namespace bc {

struct BarColor {
    int red = 0;
    int green = 0;
    int blue = 0;
    friend bool operator==(const BarColor&, const BarColor&) = default;
};

inline constexpr char kColorFileName[] = "color.dll";
// `programDir` is the executable's folder with or without its trailing '/'.
QString colorFilePath(const QString& programDir);

// configload. A missing or unreadable file gives black. Each of the three
// lines is a whole number, clamped into 0-255 (300 gives 255, -5 gives 0).
// A part whose line is missing, empty or not a whole number is 0, so a
// damaged file never stops the program; extra lines are ignored.
BarColor loadBarColor(const QString& path);

// configSave: replaces the file with the three parts (clamped into 0-255),
// one per line. The new content goes to a temporary file that is renamed over
// the old one, so a failed write leaves the old file as it was. On failure
// returns false and, when `error` is given, the platform's reason.
bool saveBarColor(const QString& path, const BarColor& color, QString* error = nullptr);

} // namespace bc
