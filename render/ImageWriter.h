#pragma once
// Raster image files from a composed label: PNG through libpng (PngWriter),
// JPG through Qt, BMP written directly, GIF through giflib (Qt reads GIF but
// cannot write it) with its image data compressed by GifLzw. Every file is written to a temporary file in the target
// folder and renamed into place when complete, so a failed write never
// leaves a partial file and keeps an earlier file of the same name intact.

#include <QByteArrayView>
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

// A JPEG with the encoder's default settings.
bool writeJpeg(const QImage& image, const QString& path, QString* error = nullptr);

// A 24-bit uncompressed BMP, the same bytes Qt's BMP writer produces.
bool writeBmp(const QImage& image, const QString& path, QString* error = nullptr);

// Writes a GIF of `image` reduced to a palette of at most 256 colours.
bool writeGif(const QImage& image, const QString& path, QString* error = nullptr);

// Replaces `path` with `bytes` through a temporary file in the same folder.
bool replaceFile(const QString& path, QByteArrayView bytes, QString* error = nullptr);

} // namespace bc
