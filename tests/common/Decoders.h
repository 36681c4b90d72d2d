#pragma once
// Independent decoders that prove a rendered label scans. Header-only: the
// test target links ZXing::ZXing.

#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

#include <QImage>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace bctest {

struct Decoded {
    bool found = false;
    QString format;
    QString text;
};

// Decodes with ZXing-cpp, trying harder and accepting every format.
inline Decoded zxingDecode(const QImage& image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    ZXing::DecodeHints hints;
    hints.setTryHarder(true);
    hints.setFormats(ZXing::BarcodeFormat::Any);
    const ZXing::ImageView view(rgb.constBits(), rgb.width(), rgb.height(), ZXing::ImageFormat::RGB,
                                int(rgb.bytesPerLine()));
    const ZXing::Result r = ZXing::ReadBarcode(view, hints);
    Decoded d;
    d.found = r.isValid();
    if (d.found) {
        d.format = QString::fromStdString(ZXing::ToString(r.format()));
        d.text = QString::fromStdString(r.text());
    }
    return d;
}

// Decodes a picture file with zbarimg, which reads every format ImageMagick
// reads (PCX among them). Returns the data without the "TYPE:" prefix.
inline Decoded zbarDecodeFile(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("zbarimg"), {QStringLiteral("-q"), QStringLiteral("--raw"), path});
    p.waitForFinished(30000);
    Decoded d;
    const QString out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    d.found = p.exitCode() == 0 && !out.isEmpty();
    d.text = out;
    d.format = QStringLiteral("zbar");
    return d;
}

// Decodes with zbarimg, as a second opinion for symbologies ZXing reads
// differently.
inline Decoded zbarDecode(const QImage& image)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("label.png"));
    image.save(path, "PNG");
    return zbarDecodeFile(path);
}

} // namespace bctest
