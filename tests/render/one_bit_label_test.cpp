// A label for a one-bit printer (a thermal head burns a dot or not) is
// drawn black and white: a grey pixel would be dithered by the driver into
// dots of its own choosing, ragged text beside exact bars. Labels for
// sheets keep their smooth text.

#include "CodeType.h"
#include "Composer.h"
#include "PaperSymbol.h"
#include "SymbologyTable.h"

#include <gtest/gtest.h>

using namespace bc;
using namespace bctest;

namespace {

struct OneBitCase {
    const char* name;
    int index;
    const char* data;
    TextMode text;
};

// The digit row, a text row, the library's own text, a stacked code, a
// framed one, and a label refused for want of room (its title and text
// still go to the printer).
const OneBitCase kCases[] = {
    {"Ean13DigitRow", kEan13, "6971234567895", TextMode::Custom},
    {"Code128Text", kCode128, "SHIP-001", TextMode::Custom},
    {"UpcELibraryText", kUpcE, "0123456", TextMode::Library},
    {"Pdf417", kPdf417, "PDF417-label-123", TextMode::Custom},
    {"Itf14Frame", kItf14, "1234567890123", TextMode::Custom},
    {"Code128Refused", kCode128, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", TextMode::Custom},
};

struct Paper {
    double widthMm, heightMm;
    int dpi;
};

const Paper kPapers[] = {{50, 30, 203}, {40, 30, 203}, {50, 30, 300}};

QImage compose(const OneBitCase& c, const Paper& p, bool oneBit, ComposeResult* result = nullptr)
{
    const CodeTypeApplication a = applyCodeType(c.index, QString::fromLatin1(c.data));
    LabelSettings s;
    s.cb_codetype = a.selectedIndex;
    s.cb_type = c.text;
    Composer composer;
    composer.setTarget(LabelTarget::paper(p.dpi, oneBit));
    const ComposeResult r =
        composer.compose(s, a.symbology, dotsFor(p.widthMm, p.dpi), dotsFor(p.heightMm, p.dpi), a.data, s.edt_note);
    if (result)
        *result = r;
    return composer.label();
}

void PrintTo(const OneBitCase& c, std::ostream* os)
{
    *os << c.name;
}

class OneBitLabelTest : public ::testing::TestWithParam<OneBitCase> {};

} // namespace

TEST_P(OneBitLabelTest, EveryPixelIsBlackOrWhite)
{
    for (const Paper& p : kPapers) {
        SCOPED_TRACE(QStringLiteral("%1 x %2 mm at %3 dpi").arg(p.widthMm).arg(p.heightMm).arg(p.dpi).toStdString());
        ComposeResult r;
        const QImage label = compose(GetParam(), p, true, &r);
        ASSERT_TRUE(r.ok());
        EXPECT_EQ(greyPixels(label), 0);
        // The text is still there, drawn on the dot grid.
        int black = 0;
        for (int y = 0; y < label.height(); ++y)
            for (int x = 0; x < label.width(); ++x)
                black += (label.pixel(x, y) & 0xFFFFFF) == 0;
        EXPECT_GT(black, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(FactoryDesign, OneBitLabelTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<OneBitCase>& info) { return std::string(info.param.name); });

// The same labels for a sheet printer keep their anti-aliased text: the
// test above would pass on a label without grey for any other reason.
TEST(OneBitLabel, SheetLabelsKeepSmoothText)
{
    EXPECT_GT(greyPixels(compose(kCases[0], kPapers[0], false)), 0);
    EXPECT_GT(greyPixels(compose(kCases[1], kPapers[0], false)), 0);
}

// The title and the digits on a one-bit label are the same text in the
// same place as on a smooth one, not left out, made smaller or moved: every
// black pixel of the one lies within a pixel of ink of the other, and the
// other way round (the dot grid may move a stroke's edge by one).
TEST(OneBitLabel, TextStaysWhereTheSmoothTextIs)
{
    for (const OneBitCase& c : {kCases[0], kCases[1]}) {
        SCOPED_TRACE(c.name);
        const QImage smooth = compose(c, kPapers[0], false);
        const QImage oneBit = compose(c, kPapers[0], true);
        ASSERT_EQ(smooth.size(), oneBit.size());
        auto inkNear = [](const QImage& img, int x, int y, bool solidOnly) {
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    if (!img.rect().contains(x + dx, y + dy))
                        continue;
                    const QRgb p = img.pixel(x + dx, y + dy) & 0xFFFFFF;
                    if (solidOnly ? p == 0 : p != 0xFFFFFF)
                        return true;
                }
            return false;
        };
        int strayBlack = 0, lostInk = 0, solid = 0;
        for (int y = 0; y < smooth.height(); ++y)
            for (int x = 0; x < smooth.width(); ++x) {
                if ((oneBit.pixel(x, y) & 0xFFFFFF) == 0 && !inkNear(smooth, x, y, false))
                    ++strayBlack;
                if ((smooth.pixel(x, y) & 0xFFFFFF) == 0) {
                    ++solid;
                    lostInk += !inkNear(oneBit, x, y, true);
                }
            }
        ASSERT_GT(solid, 0);
        EXPECT_EQ(strayBlack, 0) << "black dots where the smooth label has no ink";
        EXPECT_EQ(lostInk, 0) << "solid ink of the smooth label with no black dot near it";
    }
}
