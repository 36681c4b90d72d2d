#include "Composer.h"
#include "Decoders.h"
#include "LabelFonts.h"
#include "SymbologyTable.h"

#include <QFontMetrics>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <vector>

using namespace bc;

namespace {

bool dark(const QImage& img, int x, int y)
{
    const QRgb p = img.pixel(x, y);
    return qRed(p) < 128 || qGreen(p) < 128 || qBlue(p) < 128;
}

// Bounding box of the dark pixels inside `area` (empty when there are none).
QRect darkBox(const QImage& img, QRect area)
{
    area = area.intersected(img.rect());
    int x0 = INT_MAX, y0 = INT_MAX, x1 = -1, y1 = -1;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (dark(img, x, y)) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    return x1 < 0 ? QRect() : QRect(QPoint(x0, y0), QPoint(x1, y1));
}

// A design with every offset different, so a wrong term shows.
LabelSettings spacedDesign()
{
    LabelSettings s;
    s.edt_top = "11";
    s.edt_bot = "13";
    s.edt_left = "17";
    s.edt_right = "23";
    s.edt_s = {"1", "2", "3", "4", "5", "6", "7", "8"};
    s.cb_name = "Arial";
    s.cb_name1 = "Arial";
    s.cb_size = "20";
    s.cb_size1 = "20";
    return s;
}

// Where a text of width `textWidth` starts on a label `W` wide with the
// margins of spacedDesign(): 0 centre, 1 left, 2 right.
int alignedX(int align, int W, int textWidth)
{
    const int L = 17, R = 23;
    return align == 1 ? L : align == 2 ? W - textWidth - R : L + int((W - textWidth - L - R) / 2.0);
}

// The text cell the composer draws: white box, text in black at (x, y).
QImage cell(const QFont& font, const QString& text)
{
    QImage img(1, 1, QImage::Format_RGB32);
    img.setDotsPerMeterX(kDotsPerMeter96);
    img.setDotsPerMeterY(kDotsPerMeter96);
    const QFontMetrics fm(font, &img);
    QImage out(std::max(1, fm.horizontalAdvance(text)), fm.height(), QImage::Format_RGB32);
    out.setDotsPerMeterX(kDotsPerMeter96);
    out.setDotsPerMeterY(kDotsPerMeter96);
    out.fill(Qt::white);
    QPainter p(&out);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(0, fm.ascent(), text);
    return out;
}

// True when the label holds exactly `text` as a cell at (x, y).
::testing::AssertionResult hasTextCell(const QImage& label, const QFont& font, const QString& text, int x, int y)
{
    const QImage expected = cell(font, text);
    const QImage actual = label.copy(x, y, expected.width(), expected.height());
    if (actual == expected)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no cell \"" << text.toStdString() << "\" at " << x << "," << y;
}

class ComposerTest : public ::testing::Test {
protected:
    Composer composer;
};

// One bar of a label row: its first and last dark column.
struct Bar {
    int left;
    int right;
    bool operator==(const Bar&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Bar& b) { return os << "[" << b.left << "," << b.right << "]"; }

// The dark runs of row `y` between the columns `from` and `to` (inclusive).
std::vector<Bar> barsInRow(const QImage& img, int y, int from, int to)
{
    std::vector<Bar> bars;
    for (int x = from; x <= to; ++x) {
        if (!dark(img, x, y))
            continue;
        const int left = x;
        while (x + 1 <= to && dark(img, x + 1, y))
            ++x;
        bars.push_back({left, x});
    }
    return bars;
}

} // namespace

TEST_F(ComposerTest, SymbolFillsTheSpaceBetweenTitleAndTextExactly)
{
    LabelSettings s = spacedDesign();
    s.cb_note = false;
    s.cb_type = TextMode::None;
    const int W = 600, H = 300;
    const ComposeResult r = composer.compose(s, kSymCode128, W, H, "ABC", "");
    ASSERT_TRUE(r.ok());
    ASSERT_FALSE(r.encodeFailed) << r.libraryMessage.toStdString();
    const int top = 11 + 1 + 2 + 3 + 0 + 4;
    const int bottom = H - 5 - 0 - 6 - 7 - 8 - 13;   // exclusive
    EXPECT_EQ(darkBox(composer.label(), composer.label().rect()), QRect(17, top, W - 23 - 17, bottom - top));
    EXPECT_EQ(composer.label().size(), QSize(W, H));
    EXPECT_FALSE(composer.label().hasAlphaChannel());
    EXPECT_EQ(bctest::zxingDecode(composer.label()).text, "ABC");
}

TEST_F(ComposerTest, TitlePlacementFollowsAlignmentAndPushesTheSymbolDown)
{
    const int W = 800, H = 400;
    const QString title = "Title 42";
    for (int align = 0; align < 3; ++align) {
        LabelSettings s = spacedDesign();
        s.cb_type = TextMode::None;
        s.cb_align = Alignment(align);
        const ComposeResult r = composer.compose(s, kSymCode128, W, H, "ABC", title);
        ASSERT_TRUE(r.ok());
        const QFont f = labelFont("Arial", 20);
        const QSize ts = measureLabelText(f, title);
        const int x = alignedX(align, W, ts.width());
        const int y = 11 + 1 + 2 + 3;
        EXPECT_TRUE(hasTextCell(composer.label(), f, title, x, y)) << "align " << align;
        // The title line is its cell height plus a tenth, rounded half to even.
        const int th = int(std::nearbyint(ts.height() * 1.1));
        const int symTop = y + th + 4;
        EXPECT_TRUE(dark(composer.label(), W - 23 - 1, symTop)) << "align " << align;
        EXPECT_FALSE(dark(composer.label(), W - 23 - 1, symTop - 1)) << "align " << align;
    }
}

TEST_F(ComposerTest, CustomTextPlacementFollowsItsAlignment)
{
    const int W = 700, H = 300;
    for (int align = 0; align < 3; ++align) {
        LabelSettings s = spacedDesign();
        s.cb_note = false;
        s.cb_align1 = Alignment(align);
        s.cmb_space = 0;
        ASSERT_TRUE(composer.compose(s, kSymCode128, W, H, "HELLO", "").ok());
        const QFont f = labelFont("Arial", 20);
        const QSize ds = measureLabelText(f, "HELLO");
        const int x = alignedX(align, W, ds.width());
        const int y = H - ds.height() - 6 - 7 - 8 - 13;
        EXPECT_TRUE(hasTextCell(composer.label(), f, "HELLO", x, y)) << "align " << align;
    }
}

TEST_F(ComposerTest, CustomTextShowsWhatTheReaderExpects)
{
    struct Case {
        int symbology;
        const char* data;
        int space;
        bool hideGs1;
        bool noStar;
        const char* shown;
        const char* encoded;
    };
    const Case cases[] = {
        {kSymGs1_128, "(01)12345678901231", 0, true, false, "01 12345678901231", "[01]12345678901231"},
        {kSymGs1_128, "(01)12345678901231", 0, false, false, "(01)12345678901231", "[01]12345678901231"},
        {kSymCode39, "ABC", 0, false, false, "*ABC*", "ABC"},
        {kSymCode39, "ABC", 0, false, true, "ABC", "ABC"},
        {kSymEan14, "1234567890123", 0, false, false, "(01)12345678901231", "1234567890123"},
        {kSymItf14, "1234567890123", 0, false, false, "12345678901231", "1234567890123"},
        {kSymCode128, "AB C", 2, false, false, "A  B     C", "ABC"},
    };
    for (const Case& c : cases) {
        LabelSettings s = spacedDesign();
        s.cb_note = false;
        s.cmb_space = c.space;
        s.cb_hide_gs1 = c.hideGs1;
        s.cb_code39_nostar = c.noStar;
        const int W = 900, H = 300;
        const ComposeResult r = composer.compose(s, c.symbology, W, H, c.data, "");
        SCOPED_TRACE(c.data);
        ASSERT_TRUE(r.ok());
        EXPECT_FALSE(r.encodeFailed) << r.libraryMessage.toStdString();
        EXPECT_EQ(r.vector.data, c.encoded);
        const QFont f = labelFont("Arial", 20);
        const QSize ds = measureLabelText(f, c.shown);
        EXPECT_TRUE(hasTextCell(composer.label(), f, c.shown, alignedX(0, W, ds.width()),
                                H - ds.height() - 6 - 7 - 8 - 13));
    }
}

// Where a group of digits goes: centred on its own width between the
// right edge of bar `after` and the left edge of bar `before`.
int centredBetween(const std::vector<Bar>& bars, size_t after, size_t before, int textWidth)
{
    const int from = bars[after].right + 1, to = bars[before].left;
    return from + int((to - from - textWidth) / 2.0);
}

TEST_F(ComposerTest, Ean13CustomTextPutsDigitGroupsBetweenTheGuards)
{
    LabelSettings s = spacedDesign();
    s.cb_note = false;
    s.cmb_space = 1;
    const int W = 1200, H = 720;
    const ComposeResult r = composer.compose(s, kSymEan13, W, H, "6971234567891", "");
    ASSERT_TRUE(r.ok());
    EXPECT_FALSE(r.fellBackToCode128);
    // Only twelve digits reach the library; the wrong 13th is neither encoded nor shown.
    EXPECT_EQ(r.vector.data, "697123456789");
    const QImage& img = composer.label();
    const QFont f = labelFont("Arial", 20);
    const int L = 17, R = 23, aw = W - L - R, below = 6 + 7 + 8 + 13;
    const int dh = measureLabelText(f, "0").height();
    const int y0 = H - dh - below;
    auto w = [&](const QString& t) { return measureLabelText(f, t).width(); };
    EXPECT_TRUE(hasTextCell(img, f, "6", L + int(aw * 0.07 - w("6")), y0));
    // The 30 bars: left guard 0-1, left digits 2-13, centre guard 14-15,
    // right digits 16-27, right guard 28-29.
    const std::vector<Bar> bars = barsInRow(img, y0 - 5 - 10, L, W - R - 1);
    ASSERT_EQ(bars.size(), 30u);
    const QString g1 = "9 7 1 2 3 4", g2 = "5 6 7 8 9 5";
    EXPECT_TRUE(hasTextCell(img, f, g1, centredBetween(bars, 1, 14, w(g1)), y0));
    EXPECT_TRUE(hasTextCell(img, f, g2, centredBetween(bars, 15, 28, w(g2)), y0));
    EXPECT_EQ(bctest::zxingDecode(img).text, "6971234567895");
}

// The library draws the guard bars (and UPC-A's first and last digit) longer
// than the data bars; under the custom text exactly those reach into the
// text row, both bars of every guard, and no data bar does, whatever quiet
// zones the library puts around the symbol.
TEST_F(ComposerTest, OnlyTheGuardBarsReachIntoTheTextRow)
{
    struct Case {
        const char* name;
        int symbology;
        const char* data;
        int width, height;
        int leftRight, topBottom;   // margins
        int fontSize;
        size_t barCount;
        std::vector<size_t> reaching;   // indexes of the bars in the text row
    };
    const std::vector<size_t> eanGuards = {0, 1, 14, 15, 28, 29};
    const std::vector<size_t> upcaGuards = {0, 1, 2, 3, 14, 15, 26, 27, 28, 29};
    // The default label, and the 50 x 30 mm paper at 203 dpi with the margins
    // and font size its print confirmation derives.
    const Case cases[] = {
        {"EAN-13", kSymEan13, "6971234567895", 1200, 720, 10, 10, 50, 30, eanGuards},
        {"EAN-13 small", kSymEan13, "6971234567895", 400, 240, 31, 11, 20, 30, eanGuards},
        {"ISBN", kSymIsbn, "9787115275790", 1200, 720, 10, 10, 50, 30, eanGuards},
        {"ISBN small", kSymIsbn, "9787115275790", 400, 240, 31, 11, 20, 30, eanGuards},
        {"UPC-A", kSymUpcA, "036000291452", 1200, 720, 10, 10, 50, 30, upcaGuards},
        {"UPC-A small", kSymUpcA, "036000291452", 400, 240, 31, 11, 20, 30, upcaGuards},
        // UPC-E's custom text is a plain line under the symbol: no bar reaches it.
        {"UPC-E", kSymUpcE, "1234567", 1200, 720, 10, 10, 50, 17, {}},
        {"UPC-E small", kSymUpcE, "1234567", 400, 240, 31, 11, 20, 17, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LabelSettings s;
        s.edt_left = s.edt_right = QString::number(c.leftRight);
        s.edt_top = s.edt_bot = QString::number(c.topBottom);
        s.cb_size1 = QString::number(c.fontSize);
        s.cb_size = QString::number(c.fontSize);
        const ComposeResult r = composer.compose(s, c.symbology, c.width, c.height, c.data, "标题");
        ASSERT_TRUE(r.ok());
        ASSERT_FALSE(r.encodeFailed) << r.libraryMessage.toStdString();
        const QImage& img = composer.label();
        const int L = c.leftRight, R = c.leftRight;
        // The digits may be drawn smaller than asked, to keep clear of the
        // bars: the text row begins where the first bar ends.
        const int middle = c.height / 2;
        const std::vector<Bar> bars = barsInRow(img, middle, L, c.width - R - 1);
        ASSERT_EQ(bars.size(), c.barCount);
        int y0 = middle;
        while (y0 < c.height && barsInRow(img, y0, L, c.width - R - 1).size() == c.barCount)
            ++y0;
        const int dh = measureLabelText(labelFont("Arial", c.fontSize), "0").height();
        EXPECT_GE(y0, c.height - dh - c.topBottom);   // every spacing is 0
        std::vector<Bar> expected;
        for (size_t i : c.reaching)
            expected.push_back(bars[i]);
        // The digits' cells are white at their top row; only bars are dark there.
        EXPECT_EQ(barsInRow(img, y0, L, c.width - R - 1), expected);
        EXPECT_EQ(bctest::zxingDecode(img).found, true);
    }
}

TEST_F(ComposerTest, UpcACustomTextShowsFirstAndLastDigitOutside)
{
    LabelSettings s = spacedDesign();
    s.cb_note = false;
    s.cmb_space = 0;
    const int W = 1200, H = 600;
    const ComposeResult r = composer.compose(s, kSymUpcA, W, H, "036000291452", "");
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.vector.data, "03600029145");
    const QFont f = labelFont("Arial", 20);
    const int L = 17, R = 23, aw = W - L - R, below = 6 + 7 + 8 + 13;
    const int y0 = H - measureLabelText(f, "0").height() - below;
    EXPECT_TRUE(hasTextCell(composer.label(), f, "0", L + int(aw * 0.07 - measureLabelText(f, "0").width()), y0));
    EXPECT_TRUE(hasTextCell(composer.label(), f, "2", W - R - int(aw * 0.07), y0));
    // The groups of five sit between the long bars: the first digit's and
    // the centre guard's, the centre guard's and the last digit's.
    const std::vector<Bar> bars = barsInRow(composer.label(), y0 - 5 - 10, L, W - R - 1);
    ASSERT_EQ(bars.size(), 30u);
    auto w = [&](const QString& t) { return measureLabelText(f, t).width(); };
    EXPECT_TRUE(hasTextCell(composer.label(), f, "36000", centredBetween(bars, 3, 14, w("36000")), y0));
    EXPECT_TRUE(hasTextCell(composer.label(), f, "29145", centredBetween(bars, 15, 26, w("29145")), y0));
    EXPECT_EQ(bctest::zxingDecode(composer.label()).text, "036000291452");
}

// A blank among the digits of a code type with a computed check digit is
// refused whatever the letter spacing: spacing removed it before, and a
// complete label of a neighbouring number appeared under the validation's
// "no check digit can be computed". Code types without a check digit keep
// dropping the blanks of the spacing.
TEST_F(ComposerTest, ABlankAmongCheckedDigitsIsRefusedWhateverTheSpacing)
{
    struct Case {
        int symbology;
        const char* data;
    };
    const Case refused[] = {
        {kSymEan13, "697123 456789"},  {kSymEan13, "69712 456789"},   {kSymIsbn, "978711 5275790"},
        {kSymUpcA, "03600 0291452"},   {kSymEan14, "123456 7890123"}, {kSymItf14, "123456 7890123"},
    };
    for (const Case& c : refused) {
        for (int space : {0, 1, 3}) {
            SCOPED_TRACE(std::string(c.data) + " spacing " + std::to_string(space));
            LabelSettings s;
            s.cmb_space = space;
            const ComposeResult r = composer.compose(s, c.symbology, 1200, 720, c.data, "标题");
            ASSERT_TRUE(r.ok());
            EXPECT_FALSE(r.fellBackToCode128);
            EXPECT_TRUE(r.encodeFailed);
            EXPECT_EQ(r.errorLine, "源码格式有错误，请仔细检查");
            EXPECT_FALSE(r.previewHint.isEmpty());
            EXPECT_FALSE(bctest::zxingDecode(composer.label()).found);
        }
    }
    for (int space : {1, 3}) {
        LabelSettings s;
        s.cmb_space = space;
        const ComposeResult r =
            composer.compose(s, symbologyAt(kItf25).symbology, 1200, 720, "1234 5678", "");
        EXPECT_FALSE(r.encodeFailed) << space;
        EXPECT_EQ(r.vector.data, "12345678");
    }
}

TEST_F(ComposerTest, Ean13DataItCannotCarryBecomesCode128)
{
    for (const char* data : {"ABC123", "12345678901", "12345678901234"}) {
        LabelSettings s;
        s.cb_codetype = kEan13;
        const ComposeResult r = composer.compose(s, kSymEan13, 1200, 720, data, "t");
        SCOPED_TRACE(data);
        ASSERT_TRUE(r.ok());
        EXPECT_TRUE(r.fellBackToCode128);
        EXPECT_EQ(r.symbology, kSymCode128);
        EXPECT_EQ(s.cb_codetype, kCode128);
        EXPECT_EQ(r.vector.barType, kSymCode128);
    }
    LabelSettings s;
    composer.compose(s, kSymEan13, 1200, 720, "ABC123", "t");
    const auto d = bctest::zxingDecode(composer.label());
    EXPECT_EQ(d.format, "Code128");
    EXPECT_EQ(d.text, "ABC123");

    // No data is nothing CODE-128 carries either: the type stays, no symbol.
    LabelSettings empty;
    empty.cb_codetype = kEan13;
    const ComposeResult r = composer.compose(empty, kSymEan13, 1200, 720, "", "t");
    EXPECT_FALSE(r.fellBackToCode128);
    EXPECT_EQ(r.symbology, kSymEan13);
    EXPECT_EQ(empty.cb_codetype, kEan13);
    EXPECT_TRUE(r.encodeFailed);
    EXPECT_FALSE(bctest::zxingDecode(composer.label()).found);
}

TEST_F(ComposerTest, BarColourReplacesBlackOnlyAboveTwenty)
{
    auto count = [](const QImage& img, QRgb c) {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                n += img.pixel(x, y) == c;
        return n;
    };
    LabelSettings s;
    s.tb_red = 21;
    ASSERT_TRUE(composer.compose(s, kSymEan13, 600, 300, "6971234567895", "标题").ok());
    EXPECT_EQ(count(composer.label(), qRgb(0, 0, 0)), 0);
    EXPECT_GT(count(composer.label(), qRgb(21, 0, 0)), 1000);

    s.tb_red = s.tb_green = s.tb_blue = 20;
    ASSERT_TRUE(composer.compose(s, kSymEan13, 600, 300, "6971234567895", "标题").ok());
    EXPECT_GT(count(composer.label(), qRgb(0, 0, 0)), 1000);   // bars stay black
    EXPECT_GT(count(composer.label(), qRgb(20, 20, 20)), 0);  // the title takes the colour
}

TEST_F(ComposerTest, VectorArguments)
{
    LabelSettings s;
    s.tb_red = 255;
    s.tb_blue = 16;
    ComposeResult r = composer.compose(s, kSymEan13, 1200, 720, "6971234567895", "");
    EXPECT_EQ(r.vector.heightRatio, 60);
    EXPECT_EQ(r.vector.fgColor, "FF0010");
    EXPECT_TRUE(r.vector.showText);
    s.cb_type = TextMode::None;
    r = composer.compose(s, kSymEan13, 500, 200, "6971234567895", "");
    EXPECT_EQ(r.vector.heightRatio, 40);
    EXPECT_FALSE(r.vector.showText);
    EXPECT_EQ(bctest::zxingDecode(composer.label()).text, "6971234567895");
}

TEST(PreviewSize, FitsTheAreaKeepingProportions)
{
    struct Case { QSize label, area, expected; };
    const Case cases[] = {
        {{1200, 720}, {300, 128}, {213, 128}},
        {{200, 100}, {300, 128}, {200, 100}},
        {{300, 128}, {300, 128}, {300, 128}},
        {{1000, 100}, {300, 128}, {300, 30}},
        {{100, 1000}, {300, 128}, {12, 128}},
        {{1200, 720}, {0, 0}, {0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(previewSize(c.label, c.area), c.expected) << c.label.width() << "x" << c.label.height();
}

TEST_F(ComposerTest, PreviewImageHasThePreviewSize)
{
    LabelSettings s;
    composer.compose(s, kSymEan13, 1200, 720, "6971234567895", "");
    EXPECT_EQ(composer.preview({300, 128}).size(), QSize(213, 128));
}

TEST_F(ComposerTest, RejectedDataGivesTheLabelWithoutSymbolAndTheErrorTexts)
{
    LabelSettings s = spacedDesign();
    s.cb_codetype = kCode128;
    const ComposeResult r = composer.compose(s, kSymCode128, 600, 300, "", "TITLE");
    ASSERT_TRUE(r.ok());
    EXPECT_TRUE(r.encodeFailed);
    EXPECT_EQ(r.libraryMessage, "数据为空");
    EXPECT_EQ(r.errorLine, "源码格式有错误，请仔细检查");
    EXPECT_EQ(r.previewHint, "生成失败，源码错误。请仔细检查 CODE-128 ( 快递物流仓储 ) 的编码规则");
    // Title still drawn, nothing where the symbol would be.
    EXPECT_FALSE(darkBox(composer.label(), QRect(0, 0, 600, 60)).isNull());
    EXPECT_TRUE(darkBox(composer.label(), QRect(17, 80, 560, 150)).isNull());
}

TEST_F(ComposerTest, LibraryWarningsAreNotFailures)
{
    // A wrong check digit inside AI (01) is only a warning in libzint: the symbol is made.
    LabelSettings s;
    s.cb_codetype = kGs1_128;
    const ComposeResult r = composer.compose(s, kSymGs1_128, 1200, 400, "(01)12345678901234", "");
    ASSERT_TRUE(r.ok());
    EXPECT_FALSE(r.libraryMessage.isEmpty());
    EXPECT_FALSE(r.encodeFailed) << r.libraryMessage.toStdString();
    EXPECT_TRUE(r.errorLine.isEmpty());
    EXPECT_TRUE(r.previewHint.isEmpty());
    EXPECT_EQ(bctest::zxingDecode(composer.label()).text, "0112345678901234");
}

TEST_F(ComposerTest, BadInputNeverCrashes)
{
    const QString inputs[] = {
        QString(),
        QString(10000, '7'),
        QString(10000, 'x'),
        QStringLiteral("\x01\x02\x1b""abc\x7f"),
        QString::fromUtf8("\xff\xfe\x80\xc3(abc"),
        QStringLiteral("条码数据"),
        QStringLiteral("((((]]]]"),
    };
    for (int index = 0; index < kCodeTypeCount; ++index) {
        for (const QString& data : inputs) {
            for (int type = 0; type < 3; ++type) {
                LabelSettings s;
                s.cb_codetype = index;
                s.cb_type = TextMode(type);
                const ComposeResult r = composer.compose(s, symbologyAt(index).symbology, 300, 150, data, data);
                ASSERT_TRUE(r.ok());
                EXPECT_EQ(composer.label().size(), QSize(300, 150));
                if (r.encodeFailed) {
                    EXPECT_FALSE(r.errorLine.isEmpty());
                    EXPECT_FALSE(r.previewHint.isEmpty());
                }
            }
        }
    }
}

TEST_F(ComposerTest, FieldsThatAreNotWholeNumbersEndTheCall)
{
    struct Case { const char* field; const char* value; };
    const Case cases[] = {{"edt_top", "1 2"}, {"edt_left", "abc"}, {"edt_s5", "3x"}, {"cb_size", ""}, {"cb_size1", "x"}};
    for (const Case& c : cases) {
        LabelSettings s;
        const QString v = c.value;
        const std::string f = c.field;
        if (f == "edt_top") s.edt_top = v;
        if (f == "edt_left") s.edt_left = v;
        if (f == "edt_s5") s.edt_s[4] = v;
        if (f == "cb_size") s.cb_size = v;
        if (f == "cb_size1") s.cb_size1 = v;
        const ComposeResult r = composer.compose(s, kSymEan13, 600, 300, "6971234567895", "t");
        EXPECT_EQ(r.status, ComposeResult::Status::BadNumber) << c.field;
        EXPECT_EQ(r.badField, c.field);
    }
    // Empty margins and spacings are written back as "0" and render.
    LabelSettings s;
    s.edt_top = "";
    s.edt_s[7] = "";
    EXPECT_TRUE(composer.compose(s, kSymEan13, 600, 300, "6971234567895", "t").ok());
    EXPECT_EQ(s.edt_top, "0");
    EXPECT_EQ(s.edt_s[7], "0");
}

TEST_F(ComposerTest, SizesOutOfRangeAreRefusedBeforeAllocating)
{
    const QSize sizes[] = {{0, 720}, {1200, 0}, {-5, 10}, {9999999, 720}, {1200, 9999999}, {29000, 29000}};
    for (const QSize& size : sizes) {
        LabelSettings s;
        const ComposeResult r = composer.compose(s, kSymEan13, size.width(), size.height(), "6971234567895", "");
        EXPECT_EQ(r.status, ComposeResult::Status::BadSize) << size.width() << "x" << size.height();
    }
    // Tiny labels with huge fonts still render.
    LabelSettings s;
    s.cb_size = "500";
    s.cb_size1 = "500";
    EXPECT_TRUE(composer.compose(s, kSymEan13, 1, 1, "6971234567895", "标题").ok());
    EXPECT_TRUE(composer.compose(s, kSymCode128, 1, 720, "ABC", "标题").ok());
}

// The range check every size field goes through: which field is at fault,
// at the edges of the range, and the composer naming the same field.
TEST_F(ComposerTest, LabelSizeCheckNamesTheFieldAtFault)
{
    struct Case {
        qint64 width, height;
        LabelSizeFault fault;
    };
    const Case cases[] = {
        {1, 1, LabelSizeFault::None},
        {kMaxLabelSide, 2000, LabelSizeFault::None},
        {2000, kMaxLabelSide, LabelSizeFault::None},
        {kMaxLabelSide, kMaxLabelPixels / kMaxLabelSide, LabelSizeFault::None},
        {kMaxLabelSide, kMaxLabelPixels / kMaxLabelSide + 1, LabelSizeFault::Height},
        {0, 720, LabelSizeFault::Width},
        {-1, 0, LabelSizeFault::Width},
        {kMaxLabelSide + 1, 720, LabelSizeFault::Width},
        {1200, 0, LabelSizeFault::Height},
        {1200, -3, LabelSizeFault::Height},
        {1200, kMaxLabelSide + 1, LabelSizeFault::Height},
        {kMaxLabelSide + 1, kMaxLabelSide + 1, LabelSizeFault::Width},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        EXPECT_EQ(checkLabelSize(c.width, c.height), c.fault);
        if (c.fault == LabelSizeFault::None)
            continue;
        LabelSettings s;
        const ComposeResult r = composer.compose(s, kSymCode128, int(c.width), int(c.height), "ABC", "");
        EXPECT_EQ(r.status, ComposeResult::Status::BadSize);
        EXPECT_EQ(r.badField, c.fault == LabelSizeFault::Width ? "edt_w" : "edt_h");
    }
}

// A composer paints the next label into the picture it painted last (or
// into a canvas given back): what the earlier label left there must not
// show. A long title then a short one, with one composer, against a fresh
// composer's label of the short title, pixel for pixel; and a canvas full
// of colour given back.
TEST(ComposerCanvas, ALabelPaintedOverAnEarlierOneIsTheSameAsAFreshOne)
{
    LabelSettings s;
    s.cb_size = "14";
    auto composeWith = [&s](Composer& c, const QString& data, const QString& title) {
        const ComposeResult r = c.compose(s, kSymCode128, 400, 240, data, title);
        EXPECT_TRUE(r.ok() && !r.encodeFailed);
    };
    Composer fresh;
    composeWith(fresh, QStringLiteral("S-1"), QStringLiteral("短"));
    const QImage expected = fresh.label();

    Composer reused;
    composeWith(reused, QStringLiteral("LONG-DATA-0123456789"), QStringLiteral("一个很长很长的标题，占满整个标签的宽度"));
    const uchar* before = reused.label().constBits();
    composeWith(reused, QStringLiteral("S-1"), QStringLiteral("短"));
    EXPECT_EQ(reused.label().constBits(), before) << "the composer did not paint into its last picture";
    EXPECT_EQ(reused.label(), expected);

    Composer given;
    QImage canvas(400, 240, QImage::Format_RGB32);
    canvas.fill(qRgb(200, 30, 60));
    const uchar* canvasBits = canvas.constBits();
    given.provideCanvas(std::move(canvas));
    composeWith(given, QStringLiteral("S-1"), QStringLiteral("短"));
    EXPECT_EQ(given.label().constBits(), canvasBits) << "the canvas given was not used";
    EXPECT_EQ(given.label(), expected);
}

// ITF-14 and SCC-14 carry a bearer frame round the bars; "不显示黑框"
// leaves the bars alone. The frame is the only long horizontal dark run on
// such a label: without it there is none, and the bars still read as the
// same code.
TEST(ComposerItf14, TheFrameGoesWithTheOptionAndTheBarsStay)
{
    // The longest run of dark pixels in any row of the dark area.
    struct Shape {
        int longestRow = 0;
    };
    const auto shapeOf = [](const QImage& img) {
        Shape shape;
        const QRect box = darkBox(img, img.rect());
        for (int y = box.top(); y <= box.bottom(); ++y) {
            int run = 0;
            for (int x = box.left(); x <= box.right(); ++x) {
                run = dark(img, x, y) ? run + 1 : 0;
                shape.longestRow = std::max(shape.longestRow, run);
            }
        }
        return std::pair{shape, box};
    };
    for (const int index : {kItf14, kScc14}) {
        SCOPED_TRACE(symbologyAt(index).menuName);
        for (const bool noBorder : {false, true}) {
            SCOPED_TRACE(noBorder ? "without the frame" : "with the frame");
            LabelSettings s;
            s.cb_codetype = index;
            s.cb_itf14_noborder = noBorder;
            Composer composer;
            const ComposeResult r =
                composer.compose(s, symbologyAt(index).symbology, 1600, 720, QStringLiteral("1234567890123"), QString());
            ASSERT_TRUE(r.ok() && !r.encodeFailed) << r.libraryMessage.toStdString();
            const auto [shape, box] = shapeOf(composer.label());
            if (noBorder) {
                EXPECT_LT(shape.longestRow, box.width() / 8);
            } else {
                EXPECT_GT(shape.longestRow, box.width() * 9 / 10);
            }
            const bctest::Decoded d = bctest::zxingDecode(composer.label());
            EXPECT_EQ(d.text, QStringLiteral("12345678901231"));
            EXPECT_EQ(d.format, QStringLiteral("ITF"));
        }
    }
}
