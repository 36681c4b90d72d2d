// The digit row of EAN-13, ISBN and UPC-A with custom text: wherever a guard
// bar reaches down into the row, a column of white stays between it and any
// digit, at every size, letter spacing and target. A digit that touches a
// guard bar reads as a wider bar to some scanners and looks printed wrong.

#include "CodeType.h"
#include "Composer.h"
#include "EncoderInput.h"
#include "PaperSymbol.h"
#include "SymbologyTable.h"

#include <gtest/gtest.h>

using namespace bc;
using namespace bctest;

namespace {

struct DigitCode {
    int index;
    const char* data;
};

const DigitCode kCodes[] = {
    {kEan13, "6971234567895"},
    {kIsbn, "9787115428028"},
    {kUpcA, "03600029145"},
};

struct Size {
    const char* name;
    int dpi;             // 0: a picture
    int width, height;
    int spacing;         // blanks after each digit
};

const Size kSizes[] = {
    {"Picture200x120Spaced3", 0, 200, 120, 3},
    {"Picture160x96", 0, 160, 96, 1},
    {"Picture250x150Spaced2", 0, 250, 150, 2},
    {"Picture300x180", 0, 300, 180, 1},
    {"Picture1200x720", 0, 1200, 720, 1},
    {"Paper40x30mm203Dpi", 203, 320, 240, 1},
    {"Paper50x30mm203Dpi", 203, 400, 240, 1},
    {"Paper50x30mm203DpiSpaced3", 203, 400, 240, 3},
    {"Paper50x30mm300Dpi", 300, 591, 354, 1},
};

bool white(QRgb p)
{
    return (p & 0xFFFFFF) == 0xFFFFFF;
}

struct Span {
    int from, to;   // [from, to)
};

std::vector<Span> darkSpans(const QImage& img, int y)
{
    std::vector<Span> spans;
    for (int x = 0; x < img.width();) {
        if (!isDark(img.pixel(x, y))) {
            ++x;
            continue;
        }
        int end = x;
        while (end < img.width() && isDark(img.pixel(end, y)))
            ++end;
        spans.push_back({x, end});
        x = end;
    }
    return spans;
}

// First row at or below `y` where column `x` is not dark.
int darkUntil(const QImage& img, int x, int y)
{
    while (y < img.height() && isDark(img.pixel(x, y)))
        ++y;
    return y;
}

class DigitRowClearanceTest : public ::testing::TestWithParam<std::tuple<DigitCode, Size>> {};

} // namespace

TEST_P(DigitRowClearanceTest, WhiteBetweenEveryGuardBarAndEveryDigit)
{
    const auto& [code, size] = GetParam();
    const CodeTypeApplication a = applyCodeType(code.index, QString::fromLatin1(code.data));
    LabelSettings s;
    s.cb_codetype = a.selectedIndex;
    s.cb_type = TextMode::Custom;
    s.cmb_space = size.spacing;
    const EncoderInput input = encoderInput(s, a.symbology, a.data);
    const ZintSymbol zref = zintSymbol(input.symbology, input.bytes);
    ASSERT_TRUE(zref.ok);
    const std::vector<int> barRuns = [&] {
        std::vector<int> runs;
        const std::vector<int> all = modulesToRuns(zref.crossing);
        for (size_t i = 0; i < all.size(); i += 2)
            runs.push_back(all[i]);
        return runs;
    }();
    ASSERT_FALSE(zref.longBars.empty());

    Composer composer;
    composer.setTarget(size.dpi ? LabelTarget::paper(size.dpi, false) : LabelTarget::picture());
    const ComposeResult r = composer.compose(s, a.symbology, size.width, size.height, a.data, s.edt_note);
    ASSERT_TRUE(r.ok());
    ASSERT_FALSE(r.encodeFailed) << r.roomMessage.toStdString() << r.libraryMessage.toStdString();
    const QImage label = composer.label();

    // The middle of the longest stretch of rows crossing every bar once.
    int best = 0, bestTop = -1, run = 0;
    for (int y = 0; y < label.height(); ++y) {
        run = darkSpans(label, y).size() == barRuns.size() ? run + 1 : 0;
        if (run > best) {
            best = run;
            bestTop = y - run + 1;
        }
    }
    ASSERT_GT(best, 0) << "no row crosses all " << barRuns.size() << " bars";
    const int middle = bestTop + best / 2;
    const std::vector<Span> bars = darkSpans(label, middle);

    std::vector<bool> isLong(bars.size(), false);
    for (int i : zref.longBars)
        isLong[size_t(i)] = true;
    // Where the data bars end: the digit row starts there.
    int dataEnd = label.height();
    for (size_t i = 0; i < bars.size(); ++i)
        if (!isLong[i])
            dataEnd = std::min(dataEnd, darkUntil(label, (bars[i].from + bars[i].to) / 2, middle));
    int longEnd = -1;
    for (size_t i = 0; i < bars.size(); ++i) {
        if (!isLong[i])
            continue;
        // Every column of a guard bar reaches the same row: no digit's
        // white cell cuts into it.
        for (int x = bars[i].from; x < bars[i].to; ++x) {
            const int end = darkUntil(label, x, middle);
            if (longEnd < 0)
                longEnd = end;
            EXPECT_EQ(end, longEnd) << "guard bar " << i << " column " << x;
        }
    }
    ASSERT_GT(longEnd, dataEnd) << "the guard bars do not reach into the digit row";

    int touching = 0;
    std::string where;
    for (size_t i = 0; i < bars.size(); ++i) {
        if (!isLong[i])
            continue;
        for (int y = dataEnd; y < longEnd; ++y) {
            for (int x : {bars[i].from - 1, bars[i].to}) {
                if (x >= 0 && x < label.width() && !white(label.pixel(x, y))) {
                    if (touching++ < 5)
                        where += "(" + std::to_string(x) + "," + std::to_string(y) + ") ";
                }
            }
        }
    }
    EXPECT_EQ(touching, 0) << "digit ink beside a guard bar at " << where;

    // The digits are there: ink in the row outside the guard bars, in each
    // field between them and beside them.
    std::vector<Span> fields = {{0, bars.front().from}};
    for (size_t i = 0; i + 1 < zref.longBars.size(); ++i)
        if (zref.longBars[i + 1] > zref.longBars[i] + 1)
            fields.push_back({bars[size_t(zref.longBars[i])].to, bars[size_t(zref.longBars[i + 1])].from});
    EXPECT_EQ(fields.size(), 3u);
    for (const Span& f : fields) {
        int ink = 0;
        for (int y = dataEnd; y < label.height(); ++y)
            for (int x = f.from; x < f.to; ++x)
                ink += !white(label.pixel(x, y));
        EXPECT_GT(ink, 0) << "no digits between columns " << f.from << " and " << f.to;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, DigitRowClearanceTest, ::testing::Combine(::testing::ValuesIn(kCodes), ::testing::ValuesIn(kSizes)),
    [](const ::testing::TestParamInfo<std::tuple<DigitCode, Size>>& info) {
        return std::string(symbologyAt(std::get<0>(info.param).index).menuName) + "_" + std::get<1>(info.param).name;
    });
