// A label with too little room for a symbol that scans is refused, and says
// which label would do; one with just enough room prints at the narrowest
// reliable module. Short labels and small pictures either carry a symbol
// that scans or are refused, and their text never covers the title.

#include "CodeType.h"
#include "Composer.h"
#include "Decoders.h"
#include "EncoderInput.h"
#include "PaperSymbol.h"
#include "SymbologyTable.h"

#include <gtest/gtest.h>

using namespace bc;
using namespace bctest;

namespace {

// Data of growing length for one code type: `prefix` then `n` characters
// of `fill`, repeated as needed.
struct DensityCase {
    double widthMm;
    int index;
    const char* prefix;
    const char* fill;
    int longest;   // the most characters the code type takes after the prefix
};

// GS1-128 with one AI of digits on the narrow label; on the wider one a
// GTIN goes first, as shipping labels carry it.
const DensityCase kDensity[] = {
    {40, kCode128, "", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", 40},
    {50, kCode128, "", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", 40},
    {40, kGs1_128, "(10)", "1234567890", 20},
    {50, kGs1_128, "(01)09501101530003(10)", "1234567890", 20},
};

QString densityData(const DensityCase& c, int n)
{
    QString fill;
    while (fill.size() < n)
        fill += QString::fromLatin1(c.fill);
    return QString::fromLatin1(c.prefix) + fill.left(n);
}

QString decodedForm(QString data)
{
    return data.remove(QLatin1Char('(')).remove(QLatin1Char(')'));
}

struct Modules {
    int count = 0;       // the symbol's modules, from libzint
    QuietZones quiet;
};

Modules modulesOf(int index, const QString& data)
{
    LabelSettings s;
    s.cb_codetype = index;
    const EncoderInput input = encoderInput(s, symbologyAt(index).symbology, data);
    const ZintSymbol z = zintSymbol(input.symbology, input.bytes);
    return {z.ok ? int(darkExtent(z.rows.front()).size()) : 0, quietZonesFor(input.symbology, false)};
}

Decoded decode(const QImage& label)
{
    Decoded d = zxingDecode(label);
    if (!d.found) {
        const Decoded z = zbarDecode(label);
        if (z.found)
            d = z;
    }
    return d;
}

void PrintTo(const DensityCase& c, std::ostream* os)
{
    *os << symbologyAt(c.index).menuName << " on " << c.widthMm << " mm";
}

class DensityTest : public ::testing::TestWithParam<DensityCase> {};

} // namespace

// At 203 dpi (2-dot modules, 0.25 mm) on a 30 mm high label: the longest
// data whose symbol keeps its quiet zones prints at 2 dots a module and
// scans; one character more is refused, naming the narrowest label that
// holds it.
TEST_P(DensityTest, LongestDataPrintsAtTwoDotsAndTheNextIsRefusedWithTheWidthThatWouldDo)
{
    const DensityCase& c = GetParam();
    constexpr int dpi = 203;
    const int w = dotsFor(c.widthMm, dpi), h = dotsFor(30, dpi);
    const LabelSettings factory;
    const int left = factory.edt_left.toInt(), right = factory.edt_right.toInt();

    // The boundary from libzint's module counts alone.
    int longest = 0;
    for (int n = 1; n <= c.longest; ++n) {
        const Modules m = modulesOf(c.index, densityData(c, n));
        ASSERT_GT(m.count, 0) << "libzint refuses " << densityData(c, n).toStdString();
        if (largestModule(m.count, m.quiet, w, left, right) >= 2)
            longest = n;
        else
            break;
    }
    ASSERT_GT(longest, 0) << "not even one character fits";
    ASSERT_LT(longest, c.longest) << "every length fits: the table does not reach the boundary";
    const QString fits = densityData(c, longest);
    const QString past = densityData(c, longest + 1);
    const Modules pastModules = modulesOf(c.index, past);
    ASSERT_LT(largestModule(pastModules.count, pastModules.quiet, w, left, right), 2);
    std::printf("%s on %g mm: %d characters print (%s), %d do not\n", symbologyAt(c.index).menuName, c.widthMm, longest,
                qPrintable(fits), longest + 1);

    Composer composer;
    composer.setTarget(LabelTarget::paper(dpi, false));
    const int symbology = symbologyAt(c.index).symbology;
    {
        LabelSettings s = factory;
        s.cb_codetype = c.index;
        const ComposeResult r = composer.compose(s, symbology, w, h, fits, s.edt_note);
        ASSERT_TRUE(r.ok());
        EXPECT_FALSE(r.noRoom) << r.roomMessage.toStdString();
        EXPECT_FALSE(r.encodeFailed);
        EXPECT_EQ(r.moduleDots, 2);
        const Decoded d = decode(composer.label());
        EXPECT_EQ(d.text, decodedForm(fits)) << d.format.toStdString();
    }
    {
        LabelSettings s = factory;
        s.cb_codetype = c.index;
        const ComposeResult r = composer.compose(s, symbology, w, h, past, s.edt_note);
        ASSERT_TRUE(r.ok());
        EXPECT_TRUE(r.noRoom);
        EXPECT_TRUE(r.encodeFailed);
        // The narrowest label that holds the symbol, named in millimetres,
        // rounded up at most to the next whole one.
        const double needed = mmFor(narrowestLabel(pastModules.count, 2, pastModules.quiet, left, right), dpi);
        bool named = false;
        for (double x : numbersIn(r.roomMessage))
            named = named || (x >= needed - 0.05 && x <= needed + 1.05);
        EXPECT_TRUE(named) << "needs " << needed << " mm: " << r.roomMessage.toStdString();
        EXPECT_FALSE(decode(composer.label()).found) << "a refused label scans";

        // The named width does hold it, at 2 dots a module.
        const std::vector<double> numbers = numbersIn(r.roomMessage);
        ASSERT_FALSE(numbers.empty());
        const int namedWidth = int(std::ceil(numbers.back() * dpi / 25.4 - 1e-9));
        LabelSettings wider = factory;
        wider.cb_codetype = c.index;
        const ComposeResult again = composer.compose(wider, symbology, namedWidth, h, past, wider.edt_note);
        EXPECT_FALSE(again.noRoom) << numbers.back() << " mm: " << again.roomMessage.toStdString();
        EXPECT_EQ(again.moduleDots, 2);
        EXPECT_EQ(decode(composer.label()).text, decodedForm(past));

        // The batch check judges the record the same way without drawing it.
        LabelSettings j = factory;
        j.cb_codetype = c.index;
        const ComposeResult judged = composer.judge(j, symbology, w, h, past, j.edt_note);
        EXPECT_TRUE(judged.noRoom);
        EXPECT_EQ(judged.roomMessage, r.roomMessage);
    }
}

INSTANTIATE_TEST_SUITE_P(At203Dpi, DensityTest, ::testing::ValuesIn(kDensity),
                         [](const ::testing::TestParamInfo<DensityCase>& info) {
                             return std::string(info.param.index == kCode128 ? "Code128" : "Gs1_128") + "_"
                                 + std::to_string(int(info.param.widthMm)) + "mm";
                         });

namespace {

struct ShortLabel {
    const char* name;
    int dpi;           // 0: a picture
    int width, height; // dots or pixels
    bool mustRefuse;   // certain from the module count alone
};

// CODE-128 "SHIP-001" is 123 modules: a 100-pixel picture cannot give each
// one a pixel.
const ShortLabel kShort[] = {
    {"Paper50x10mm", 203, 400, 80, false},
    {"Paper50x15mm", 203, 400, 120, false},
    {"Picture400x60", 0, 400, 60, false},
    {"Picture100x200", 0, 100, 200, true},
};

void PrintTo(const ShortLabel& c, std::ostream* os)
{
    *os << c.name;
}

class ShortLabelTest : public ::testing::TestWithParam<ShortLabel> {};

// Checks one label: a symbol that scans or a refusal, and the title whole.
// Returns the refusal's message, empty when the label scans.
QString checkShortLabel(const ShortLabel& c, LabelTarget target, int width, int height, bool mustRefuse)
{
    const QString data = QStringLiteral("SHIP-001");
    LabelSettings s;
    s.cb_codetype = kCode128;
    Composer composer;
    composer.setTarget(target);
    const ComposeResult r = composer.compose(s, kSymCode128, width, height, data, s.edt_note);
    EXPECT_TRUE(r.ok());
    const QImage label = composer.label();
    const Decoded d = decode(label);
    if (r.noRoom) {
        EXPECT_TRUE(r.encodeFailed);
        EXPECT_FALSE(r.roomMessage.isEmpty());
        EXPECT_FALSE(d.found) << "refused, yet the label scans as " << d.text.toStdString();
        std::printf("%s at %d x %d refused: %s\n", c.name, width, height, qPrintable(r.roomMessage));
    } else {
        EXPECT_FALSE(mustRefuse) << "a symbol of 123 modules drawn " << width << " pixels wide";
        EXPECT_FALSE(r.encodeFailed) << r.libraryMessage.toStdString();
        EXPECT_TRUE(d.found) << "counted done without a symbol that scans";
        EXPECT_EQ(d.text, data);
    }

    // The title alone, as the same design draws it without data: every
    // pixel of its box is the same on the label.
    LabelSettings t;
    t.cb_codetype = kCode128;
    Composer titleOnly;
    titleOnly.setTarget(target);
    EXPECT_TRUE(titleOnly.compose(t, kSymCode128, width, height, QString(), t.edt_note).ok());
    const QImage title = titleOnly.label();
    QRect box;
    for (int y = 0; y < title.height(); ++y)
        for (int x = 0; x < title.width(); ++x)
            if ((title.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF)
                box |= QRect(x, y, 1, 1);
    EXPECT_FALSE(box.isEmpty()) << "no title drawn";
    int covered = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            covered += label.pixel(x, y) != title.pixel(x, y);
    EXPECT_EQ(covered, 0) << "pixels of the title's box " << box.x() << "," << box.y() << " " << box.width() << "x"
                          << box.height() << " drawn over";
    return r.noRoom ? r.roomMessage : QString();
}

} // namespace

// Either a symbol that scans or a refusal; never a label counted done
// without a scannable symbol, and never the data text over the title. A
// refusal names the size that would do, and that size does.
TEST_P(ShortLabelTest, ScansOrIsRefusedAndKeepsTheTitleWhole)
{
    const ShortLabel& c = GetParam();
    const LabelTarget target = c.dpi ? LabelTarget::paper(c.dpi, false) : LabelTarget::picture();
    ASSERT_EQ(modulesOf(kCode128, QStringLiteral("SHIP-001")).count, 123);
    const QString refusal = checkShortLabel(c, target, c.width, c.height, c.mustRefuse);
    if (refusal.isEmpty())
        return;
    const std::vector<double> numbers = numbersIn(refusal);
    ASSERT_FALSE(numbers.empty()) << "no size named";
    const bool inMm = refusal.contains(QStringLiteral("毫米"));
    const int named = inMm ? int(std::ceil(numbers.back() * c.dpi / 25.4 - 1e-9)) : int(numbers.back());
    const bool height = refusal.contains(QStringLiteral("高"));
    SCOPED_TRACE("at the size named: " + std::to_string(numbers.back()));
    EXPECT_TRUE(checkShortLabel(c, target, height ? c.width : named, height ? named : c.height, false).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Code128Ship001, ShortLabelTest, ::testing::ValuesIn(kShort),
                         [](const ::testing::TestParamInfo<ShortLabel>& info) { return std::string(info.param.name); });
