// The room a symbol needs: the narrowest module a head prints reliably, the
// largest whole module that fits with the quiet zones, the shortest bars,
// and the words of a refusal.

#include "Composer.h"
#include "LabelSettings.h"
#include "SymbolRoom.h"
#include "SymbologyTable.h"

#include <QImage>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

using bc::SymbolSpan;

TEST(SymbolRoom, NarrowestModuleIsTwoDotsAndPointSeventeenMillimetres)
{
    const struct {
        int dpi, dots;
    } cases[] = {{96, 2}, {203, 2}, {300, 3}, {600, 5}};
    for (const auto& c : cases)
        EXPECT_EQ(bc::minimumModuleDots(c.dpi), c.dots) << c.dpi;
}

TEST(SymbolRoom, LargestWholeModuleWithQuietZonesCentredBetweenBorders)
{
    // CODE-128 of 10 letters: 145 modules, 10 of quiet zone each side.
    const SymbolSpan code128{165, 10, 155};
    const struct {
        int width, left, right, module, barsX;
    } cases[] = {
        {400, 0, 0, 2, 55},     // 165 × 2 = 330 fits, 3 × 165 = 495 does not
        {495, 0, 0, 3, 30},     // exactly the symbol with its quiet zones
        {494, 0, 0, 2, 102},
        {330, 100, 0, 0, 0},    // a border leaves 230 dots for 290 of bars: none fits
        {420, 30, 30, 2, 65},   // borders inside the quiet zones count towards them
        {330, 0, 0, 2, 20},
        {329, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const bc::AcrossFit fit = bc::fitAcross(code128, c.width, c.left, c.right, 2);
        EXPECT_EQ(fit.module, c.module) << c.width << " " << c.left;
        if (c.module > 0)
            EXPECT_EQ(fit.barsX, c.barsX) << c.width << " " << c.left;
    }
    // Unequal quiet zones (EAN-13: 11 left, 7 right) move the symbol off
    // the centre only as far as the wider one needs.
    const SymbolSpan ean13{113, 11, 106};
    const bc::AcrossFit fit = bc::fitAcross(ean13, 226, 0, 0, 2);
    EXPECT_EQ(fit.module, 2);
    EXPECT_EQ(fit.barsX, 22);
    EXPECT_EQ(bc::smallestWidth(code128, 0, 0, 2), 330);
    EXPECT_EQ(bc::smallestWidth(code128, 30, 0, 2), 340);
    EXPECT_EQ(bc::smallestWidth(code128, 25, 0, 2), 335);
}

TEST(SymbolRoom, ShortestBarsAreFiveMillimetresOrFifteenPercentOfTheWidth)
{
    EXPECT_EQ(bc::minimumBarHeight(200, 203), 40);    // 5 mm at 203 dpi is 39.96 dots
    EXPECT_EQ(bc::minimumBarHeight(600, 203), 90);    // 15 % of 600
    EXPECT_EQ(bc::minimumBarHeight(200, 300), 60);
}

TEST(SymbolRoom, RefusalsNameTheSizeThatWouldDo)
{
    const SymbolSpan span{165, 10, 155};
    const QString narrow = bc::tooNarrowOnPaper(span, 2, 203, 330);
    EXPECT_TRUE(narrow.contains(QStringLiteral("165 个模块"))) << narrow.toStdString();
    EXPECT_TRUE(narrow.contains(QStringLiteral("2 点（0.25 毫米）"))) << narrow.toStdString();
    EXPECT_TRUE(narrow.contains(QStringLiteral("至少要 41.3 毫米宽"))) << narrow.toStdString();
    const QString shortText = bc::tooShortOnPaper(20, 40, 260, 203);
    EXPECT_TRUE(shortText.contains(QStringLiteral("只有 2.5 毫米高，至少要 5.1 毫米"))) << shortText.toStdString();
    EXPECT_TRUE(shortText.contains(QStringLiteral("至少要 32.6 毫米高"))) << shortText.toStdString();
}

} // namespace
