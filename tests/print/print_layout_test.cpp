// The strip and sheet arithmetic without a printer: paper sizes, where a
// strip lands on the page, the stretch for unequal resolutions, the pause
// between strips, and the walk through the cells of a sheet.

#include "PrintLayout.h"

#include <QColor>

#include <gtest/gtest.h>

namespace {

using bc::PaperTenths;
using bc::PrinterResolution;
using bc::PrintSettings;
using bc::SheetCell;
using bc::SheetLayout;
using bc::StripLayout;

PrintSettings roll(int columns, float w, float h, float left = 0, float right = 0, float top = 0, float bottom = 0)
{
    PrintSettings s;
    s.strip_columns = columns;
    s.label_w_mm = w;
    s.label_h_mm = h;
    s.margin_left_mm = left;
    s.margin_right_mm = right;
    s.margin_top_mm = top;
    s.margin_bottom_mm = bottom;
    return s;
}

TEST(PrintLayoutTest, RoundingTakesHalvesToTheEvenNeighbour)
{
    const struct {
        double value;
        int rounded;
    } cases[] = {
        {0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {-0.5, 0}, {-1.5, -2}, {2.4999, 2}, {2.5001, 3}, {206.197, 206},
    };
    for (const auto& c : cases)
        EXPECT_EQ(bc::roundHalfEven(c.value), c.rounded) << c.value;
}

TEST(PrintLayoutTest, StripPaperIsTheRowOfLabelsWithItsMarginsInTenthsOfAMillimetre)
{
    const struct {
        const char* what;
        PrintSettings settings;
        PaperTenths paper;
    } cases[] = {
        {"2 x 50 x 30, margins 2/2/1/1", roll(2, 50, 30, 2, 2, 1, 1), {1040, 320}},
        {"1 x 50 x 20", roll(1, 50, 20), {500, 200}},
        {"4 x 25 x 15", roll(4, 25, 15), {1000, 150}},
        // Halves go to the even tenth: 12.25 mm is 122.5 tenths, 12.75 is 127.5.
        {"halves down", roll(1, 12.25f, 12.75f), {122, 128}},
        {"columns out of range act as the nearest", roll(7, 10, 10), {400, 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(StripLayout(c.settings, QSize(400, 240)).paper(), c.paper);
    }
}

TEST(PrintLayoutTest, StripLandsAtItsMarginsOrCentredOnAWiderPage)
{
    struct Case {
        const char* what;
        PrintSettings settings;
        bool centre, centreV;
        PrinterResolution dpi;
        QSize page;
        QPoint at;
    };
    const Case cases[] = {
        // 812 dots across at 203 dpi, a 50 mm label is 399.61 dots:
        // (812 - 399.61) / 2 = 206.2.
        {"203 dpi, centred", roll(1, 50, 30), true, false, {203, 203}, {812, 240}, {206, 0}},
        {"203 dpi, not centred", roll(1, 50, 30), false, false, {203, 203}, {812, 240}, {0, 0}},
        // The left margin moves the centred strip by its own width.
        {"centred with a left margin", roll(1, 50, 30, 2), true, false, {203, 203}, {812, 240}, {214, 0}},
        // Wider than the page: never centred, the margin in dots (15.98).
        {"wider than the page", roll(3, 50, 30, 2), true, true, {203, 203}, {812, 240}, {16, 0}},
        // Vertically: (1218 - 239.76) / 2 = 489.1, and the top margin alone.
        {"centred vertically", roll(1, 50, 30), false, true, {203, 203}, {812, 1218}, {0, 489}},
        {"top margin, not centred", roll(1, 50, 30, 0, 0, 1), false, false, {203, 203}, {812, 1218}, {0, 8}},
        // A page exactly the strip's size leaves nothing to centre.
        {"page as wide as the strip", roll(1, 50, 30), true, true, {203, 203}, {400, 240}, {0, 0}},
        // Unequal resolutions: across at 600, down at 300.
        {"600 x 300 dpi", roll(1, 50, 30, 1, 0, 1), true, true, {600, 300}, {2400, 600}, {621, 129}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PrintSettings s = c.settings;
        s.cb_centerPrinter = c.centre;
        s.cb_centerPrinterV = c.centreV;
        EXPECT_EQ(StripLayout(s, QSize(400, 240)).position(c.dpi, c.page), c.at);
    }
}

TEST(PrintLayoutTest, StripColumnsFillLeftToRightAndStartOverAfterTheLast)
{
    const StripLayout layout(roll(3, 50, 30), QSize(400, 240));
    EXPECT_EQ(layout.imageSize(), QSize(1200, 240));
    EXPECT_EQ(layout.cell(1), QRect(0, 0, 400, 240));
    EXPECT_EQ(layout.cell(3), QRect(800, 0, 400, 240));
    int column = 0;
    std::vector<int> walked;
    for (int i = 0; i < 7; ++i) {
        column = layout.nextColumn(column);
        walked.push_back(column);
    }
    EXPECT_EQ(walked, (std::vector<int>{1, 2, 3, 1, 2, 3, 1}));
    EXPECT_FALSE(layout.isFull(2));
    EXPECT_TRUE(layout.isFull(3));
}

TEST(PrintLayoutTest, PauseBetweenStripsFollowsTheSpeed)
{
    const struct {
        int rowsPerMinute;
        int ms;
    } cases[] = {{120, 500}, {90, 666}, {60, 1000}, {50, 1200}, {40, 1500}, {30, 2000}, {20, 3000}, {10, 6000}, {0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(bc::stripPauseMs(c.rowsPerMinute), c.ms) << c.rowsPerMinute;
}

TEST(PrintLayoutTest, UnequalResolutionsStretchTheImageAcrossOnly)
{
    QImage strip(400, 240, QImage::Format_RGB888);
    strip.fill(Qt::white);
    for (int y = 0; y < 240; ++y)
        strip.setPixelColor(10, y, Qt::black);

    // Equal resolutions: the strip itself, not a copy.
    EXPECT_EQ(bc::stretchForPrinter(strip, 1.0).cacheKey(), strip.cacheKey());

    const struct {
        double ratio;
        int width;
    } cases[] = {{2.0, 800}, {0.5, 200}, {203.0 / 300.0, 271}, {1.0 + 1.0 / 800, 400}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ratio);
        EXPECT_EQ(bc::stretchedWidth(400, c.ratio), c.width);
        const QImage sent = bc::stretchForPrinter(strip, c.ratio);
        EXPECT_EQ(sent.size(), QSize(c.width, 240));
    }
    // A one-pixel bar becomes a bar of two whole dots, no grey edge.
    const QImage doubled = bc::stretchForPrinter(strip, 2.0);
    for (int x : {19, 20, 21, 22})
        EXPECT_EQ(doubled.pixelColor(x, 100), (x == 20 || x == 21) ? QColor(Qt::black) : QColor(Qt::white)) << x;
}

PrintSettings sheet(int rows, int cols, const char* pageW = "210", const char* pageH = "297")
{
    PrintSettings s;
    s.a4_mode = true;
    s.sheet_rows = rows;
    s.sheet_cols = cols;
    s.edt_page_w = QString::fromLatin1(pageW);
    s.edt_page_h = QString::fromLatin1(pageH);
    return s;
}

TEST(PrintLayoutTest, DefaultSheetAt600DpiIsOnePictureOfTwentyByFiveCells)
{
    const SheetLayout layout(sheet(20, 5), QSize(993, 351));
    EXPECT_EQ(layout.imageSize(), QSize(4965, 7020));
    EXPECT_EQ(layout.paper(), (PaperTenths{2100, 2970}));
    EXPECT_EQ(layout.position({600, 600}), QPoint(0, 0));
    EXPECT_EQ(layout.cell({2, 3}), QRect(1986, 351, 993, 351));
    EXPECT_EQ(layout.cell({20, 5}), QRect(3972, 6669, 993, 351));
}

TEST(PrintLayoutTest, SheetLandsAtItsMarginsAndItsPaperIsThePageFields)
{
    PrintSettings s = sheet(20, 5);
    s.margin_left_mm = 5;
    s.margin_top_mm = 8;
    EXPECT_EQ(SheetLayout(s, QSize(100, 100)).position({300, 300}), QPoint(59, 94));
    EXPECT_EQ(SheetLayout(s, QSize(100, 100)).position({600, 300}), QPoint(118, 94));

    EXPECT_EQ(SheetLayout(sheet(2, 2, "100.25", "148.35"), QSize(1, 1)).paper(), (PaperTenths{1002, 1484}));
    QString bad;
    EXPECT_FALSE(SheetLayout(sheet(2, 2, "210", "2..9"), QSize(1, 1)).paper(&bad));
    EXPECT_EQ(bad, "2..9");
}

TEST(PrintLayoutTest, SheetCellsFillRowsLeftToRightAndANewSheetFollowsTheLast)
{
    const SheetLayout layout(sheet(3, 2), QSize(100, 50));
    // Started at row 2, column 2: the position before the first label is
    // (2, 1).
    SheetCell at{2, 1};
    std::vector<SheetCell> walked;
    std::vector<bool> fresh;
    for (int i = 0; i < 5; ++i) {
        const SheetLayout::Step step = layout.advance(at);
        at = step.cell;
        walked.push_back(at);
        fresh.push_back(step.newSheet);
    }
    EXPECT_EQ(walked, (std::vector<SheetCell>{{2, 2}, {3, 1}, {3, 2}, {1, 1}, {1, 2}}));
    EXPECT_EQ(fresh, (std::vector<bool>{false, false, false, true, false}));
    EXPECT_TRUE(layout.isLastCell({3, 2}));
    EXPECT_FALSE(layout.isLastCell({3, 1}));

    // A start cell the grid no longer has (the grid shrank since it was
    // chosen) begins a new sheet rather than drawing outside the picture.
    EXPECT_EQ(layout.advance({5, 0}).cell, (SheetCell{1, 1}));
    EXPECT_TRUE(layout.advance({5, 0}).newSheet);
    EXPECT_EQ(layout.advance({1, 6}).cell, (SheetCell{2, 1}));
}

TEST(PrintLayoutTest, SheetWithoutAConfirmedGridUsesTwentyByFive)
{
    PrintSettings s;
    const SheetLayout layout(s, QSize(10, 10));
    EXPECT_EQ(layout.rows(), 20);
    EXPECT_EQ(layout.columns(), 5);
}

} // namespace
