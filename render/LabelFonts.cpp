#include "LabelFonts.h"

#include <QFontMetrics>
#include <QImage>

namespace bc {

void installLabelFontSubstitutes()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // 黑体 is the Windows name of SimHei; WenQuanYi Zen Hei is the sans-serif
    // CJK face Debian ships. Liberation Sans has Arial's metrics.
    QFont::insertSubstitutions(QStringLiteral("黑体"),
                               {QStringLiteral("WenQuanYi Zen Hei"), QStringLiteral("Noto Sans CJK SC")});
    QFont::insertSubstitution(QStringLiteral("SimHei"), QStringLiteral("WenQuanYi Zen Hei"));
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans"));
}

QFont labelFont(const QString& family, int points)
{
    // Fonts are measured before any composer exists (barcode-cli fits the
    // stored sizes first): the faces must be the ones the composer draws.
    installLabelFontSubstitutes();
    QFont f(family);
    f.setPointSize(points < 1 ? 1 : points);
    return f;
}

namespace {
const QImage& measureDevice()
{
    static const QImage device = [] {
        QImage img(1, 1, QImage::Format_RGB32);
        img.setDotsPerMeterX(kDotsPerMeter96);
        img.setDotsPerMeterY(kDotsPerMeter96);
        return img;
    }();
    return device;
}
} // namespace

QSize measureLabelText(const QFont& font, const QString& text)
{
    const QFontMetrics fm(font, &measureDevice());
    return {fm.horizontalAdvance(text), fm.height()};
}

} // namespace bc
