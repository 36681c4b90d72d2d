#include "PdfPage.h"

#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cmath>

namespace bc {

QSizeF paperMillimetres(PaperTenths paper) { return QSizeF(paper.width / 10.0, paper.length / 10.0); }

QSize pageDots(QSizeF pageMm, PrinterResolution dpi)
{
    return QSize(int(std::lround(pageMm.width() / 25.4 * dpi.x)), int(std::lround(pageMm.height() / 25.4 * dpi.y)));
}

bool writePdfPage(const QString& path, QSizeF pageMm, PrinterResolution dpi, const QImage& image, QPoint dots,
                  QString* error)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        QFile::remove(path);
        return false;
    };
    if (dpi.x <= 0 || dpi.y <= 0)
        return fail(QStringLiteral("resolution unknown"));
    if (pageMm.isEmpty())
        return fail(QStringLiteral("empty page"));

    // Opened here rather than by the writer, so that a folder that cannot
    // be written is reported with its reason.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return fail(file.errorString());

    const int canvas = std::max(dpi.x, dpi.y);
    {
        QPdfWriter writer(&file);
        writer.setCreator(QStringLiteral("barcode"));
        writer.setResolution(canvas);
        // The exact size: a label of 210 x 297 mm is a label, not "A4" with
        // the margins a printer might add to it.
        writer.setPageSize(QPageSize(pageMm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);

        QPainter painter;
        if (!painter.begin(&writer))
            return fail(QStringLiteral("cannot start the PDF page"));
        // Without the hint the PDF engine stores images as JPEG, whose
        // ringing round every bar edge a thermal head would print.
        painter.setRenderHint(QPainter::LosslessImageRendering);
        painter.scale(double(canvas) / dpi.x, double(canvas) / dpi.y);
        // A label in black and white (the common case) goes in as 8-bit grey:
        // a third of the memory and of the work to compress it.
        painter.drawImage(dots, image.allGray() ? image.convertToFormat(QImage::Format_Grayscale8) : image);
        if (!painter.end())
            return fail(QStringLiteral("cannot finish the PDF page"));
    }
    if (!file.flush() || file.error() != QFileDevice::NoError)
        return fail(file.errorString());
    file.close();
    return true;
}

} // namespace bc
