#pragma once
// Raster image files from a composed label: PNG, JPG and BMP through Qt,
// GIF through giflib (Qt reads GIF but cannot write it).

#include <QImage>
#include <QString>

namespace bc {

// Lower-case extension with its dot for an output format index (".png").
QString picTypeExtension(int picType);

// Writes `image` to `pathWithoutExtension` + the format's extension. Only the
// raster formats (0-3) are handled; returns false with a message otherwise or
// when the file cannot be written.
bool writeRasterImage(const QImage& image, const QString& pathWithoutExtension, int picType,
                      QString* error = nullptr);

// Writes a GIF of `image` reduced to a palette of at most 256 colours.
bool writeGif(const QImage& image, const QString& path, QString* error = nullptr);

} // namespace bc
