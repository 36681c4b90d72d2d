// Labels composed for a printer's dots, over every code type, the common
// label sizes and the three usual head resolutions, with the factory design:
// every bar and space of the symbol is a whole number of the same module
// width in dots, the symbol is exactly its modules wide at that width, the
// width is the largest that keeps the code's quiet zones and never under
// what a thermal head prints reliably, and the label scans as its data. A
// label that cannot hold such a symbol is refused, and only then.
//
// What is expected comes from libzint's own module rows and the standard
// quiet zones (PaperSymbol.h), not from the composer.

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

struct Sample {
    int index;
    const char* data;
    const char* decoded;   // what a reader returns; nullptr: no reader here knows the code
};

const Sample kSamples[] = {
    {kChannelCode, "1234567", nullptr},
    {kCodabar, "A1234B", "A1234B"},
    {kCode39, "ABC-123", "ABC-123"},
    {kCode93, "CODE93-TEST", "CODE93-TEST"},
    {kCode128, "Ship-2024/abc", "Ship-2024/abc"},
    {kCode128B, "abc-123", "abc-123"},
    {kDun14, "1234567890123", "0112345678901231"},
    {kEan13, "6971234567895", "6971234567895"},
    {kEan14, "0697123456789", "0106971234567895"},
    {kEanUcc128, "(01)12345678901231", "0112345678901231"},
    {kGs1_128, "(01)12345678901231(10)ABC123", "011234567890123110ABC123"},
    {kInd25, "123456", nullptr},
    {kIsbn, "9787115428028", "9787115428028"},
    {kItf14, "1234567890123", "12345678901231"},
    {kItf25, "12345678", "12345678"},
    {kScc14, "0697123456789", "06971234567895"},
    {kPdf417, "PDF417-label-123", "PDF417-label-123"},
    {kUpcA, "03600029145", "036000291452"},
    {kUpcE, "0123456", "01234565"},
};

struct LabelSize {
    double widthMm, heightMm;
};

// Roll labels, a wide shipping label, and one cell of an A4 sheet of 4 × 10.
const LabelSize kSizes[] = {{50, 30}, {40, 30}, {100, 50}, {52.5, 29.7}};
const int kDpis[] = {203, 300, 600};

void PrintTo(const Sample& s, std::ostream* os)
{
    *os << symbologyAt(s.index).menuName;
}

// What one paper label shows, measured.
struct Measured {
    bool found = false;
    int top = -1, bottom = -1;     // rows carrying the symbol's crossing, [top, bottom]
    int first = -1, last = -1;     // its dark extent
    std::vector<int> bandRows;     // PDF417: the label rows of each symbol row
    std::string diagnosis;
};

// Finds the rows of `label` that cross the symbol as the reference rows at
// `k` dots a module: one reference row for a 1-D code, each row of a
// stacked one in turn.
Measured measureSymbol(const QImage& label, const std::vector<std::string>& reference, int k, bool stacked)
{
    Measured m;
    std::vector<std::vector<int>> refRuns;
    for (const std::string& r : reference)
        refRuns.push_back(modulesToRuns(r));
    // The bars of a 1-D symbol are its longest stretch of equal rows: the
    // diagnosis shows that row when nothing matches.
    RowRuns steadiest, previous;
    int steadyRows = 0, longestSteady = 0;
    int expectRow = 0;
    for (int y = 0; y < label.height(); ++y) {
        const RowRuns rr = rowRuns(label, y);
        steadyRows = rr.first >= 0 && rr.first == previous.first && rr.runs == previous.runs ? steadyRows + 1 : 1;
        if (rr.first >= 0 && steadyRows > longestSteady) {
            longestSteady = steadyRows;
            steadiest = rr;
        }
        previous = rr;
        int matched = -1;
        for (size_t i = 0; i < refRuns.size() && matched < 0; ++i)
            if (k > 0 && runsMatch(rr, refRuns[i], k))
                matched = int(i);
        if (matched < 0)
            continue;
        if (!m.found) {
            m.found = true;
            m.top = y;
            m.first = rr.first;
            m.last = rr.last;
        }
        if (rr.first != m.first || rr.last != m.last)
            m.diagnosis += "row " + std::to_string(y) + " is shifted; ";
        if (stacked) {
            if (matched == expectRow) {
                m.bandRows.push_back(1);
                ++expectRow;
            } else if (matched == expectRow - 1) {
                ++m.bandRows.back();
            } else {
                m.diagnosis += "symbol row " + std::to_string(matched) + " at label row " + std::to_string(y)
                    + " out of order; ";
            }
        } else if (m.bottom >= 0 && m.bottom != y - 1) {
            m.diagnosis += "the crossing breaks off above row " + std::to_string(y) + "; ";
        }
        m.bottom = y;
    }
    if (!m.found) {
        std::vector<int> wanted;
        for (int r : refRuns.front())
            wanted.push_back(r * k);
        m.diagnosis = "no row crosses the symbol at " + std::to_string(k)
            + " dots a module; the runs of the steadiest row: " + runsText(steadiest.runs)
            + "\nexpected: " + runsText(wanted);
        bool whole = k > 0;
        for (int r : steadiest.runs)
            whole = whole && r % k == 0;
        if (!whole)
            m.diagnosis += "\n(not every run is a multiple of " + std::to_string(k) + ")";
    }
    return m;
}

class PaperSymbolTest : public ::testing::TestWithParam<Sample> {};

} // namespace

TEST_P(PaperSymbolTest, WholeDotModulesAtTheLargestWidthThatKeepsTheQuietZonesAndScans)
{
    const Sample& sample = GetParam();
    const CodeTypeApplication a = applyCodeType(sample.index, QString::fromUtf8(sample.data));
    ASSERT_TRUE(a.message.isEmpty()) << a.message.toStdString();
    const QString data = a.data.trimmed();

    LabelSettings factory;
    factory.cb_codetype = a.selectedIndex;
    const EncoderInput input = encoderInput(factory, a.symbology, data);
    const ZintSymbol zref = zintSymbol(input.symbology, input.bytes);
    ASSERT_TRUE(zref.ok) << "libzint refuses the sample";
    const bool stacked = input.symbology == BARCODE_PDF417;
    const bool frame = input.symbology == BARCODE_ITF14 && !factory.cb_itf14_noborder;
    std::vector<std::string> reference = stacked ? zref.rows
        : frame                                  ? std::vector<std::string>{zref.crossing}
                                                 : std::vector<std::string>{zref.rows.front()};
    for (std::string& row : reference)
        row = darkExtent(row);
    const int modules = int(reference.front().size());
    // libzint counts CODABAR's last inter-character gap in the symbol's
    // width and adds the standard quiet zone after it: white that is quiet
    // zone on the label.
    QuietZones qz = quietZonesFor(input.symbology, frame);
    if (!stacked && !frame) {
        qz.left += int(zref.rows.front().find('1'));
        qz.right += int(zref.rows.front().size() - 1 - zref.rows.front().rfind('1'));
    }
    const int leftMargin = factory.edt_left.toInt(), rightMargin = factory.edt_right.toInt();

    if (!sample.decoded) {
        // No reader here knows the code: the bars are compared with the rows
        // zint's own program prints for the same data.
        EXPECT_EQ(zintDump(input.symbology, input.bytes, zref.width), zref.rows);
    }

    // One label; its assertions end this label only.
    auto check = [&](const LabelSize& size, int dpi) {
        const int w = dotsFor(size.widthMm, dpi), h = dotsFor(size.heightMm, dpi);
        SCOPED_TRACE(QStringLiteral("%1 x %2 mm at %3 dpi (%4 x %5)")
                         .arg(size.widthMm)
                         .arg(size.heightMm)
                         .arg(dpi)
                         .arg(w)
                         .arg(h)
                         .toStdString());
        const int kMin = minimumModuleDots(dpi);
        const int largest = largestModule(modules, qz, w, leftMargin, rightMargin);

        LabelSettings s = factory;
        Composer composer;
        composer.setTarget(LabelTarget::paper(dpi, false));
        const ComposeResult r = composer.compose(s, a.symbology, w, h, data, s.edt_note);
        ASSERT_TRUE(r.ok());
        // The batch check's verdict, without drawing, is the same.
        LabelSettings j = factory;
        const ComposeResult judged = composer.judge(j, a.symbology, w, h, data, j.edt_note);
        EXPECT_EQ(judged.noRoom, r.noRoom);
        EXPECT_EQ(judged.encodeFailed, r.encodeFailed);
        EXPECT_EQ(judged.moduleDots, r.moduleDots);
        EXPECT_EQ(judged.roomMessage, r.roomMessage);

        if (r.noRoom) {
            // Only a symbol that cannot keep its quiet zones at the
            // narrowest reliable module may be refused.
            EXPECT_LT(largest, kMin) << "refused though " << modules << " modules fit at " << largest
                                     << " dots: " << r.roomMessage.toStdString();
            EXPECT_TRUE(r.encodeFailed);
            EXPECT_FALSE(r.roomMessage.isEmpty());
            std::printf("%s on %g x %g mm at %d dpi refused as expected (%d modules, largest module %d < %d): %s\n",
                        symbologyAt(sample.index).menuName, size.widthMm, size.heightMm, dpi, modules, largest, kMin,
                        qPrintable(r.roomMessage));
            for (int k = 1; k <= 8; ++k)
                EXPECT_FALSE(measureSymbol(composer.label(), reference, k, stacked).found)
                    << "a refused label carries the symbol at " << k << " dots a module";
            return;
        }
        ASSERT_FALSE(r.encodeFailed) << r.libraryMessage.toStdString();
        EXPECT_GE(largest, kMin) << "printed though " << modules
                                 << " modules with their quiet zones do not fit at " << kMin << " dots";
        const int k = r.moduleDots;
        EXPECT_GE(k, kMin);
        EXPECT_EQ(k, largest) << "not the largest module that keeps the quiet zones";

        const Measured m = measureSymbol(composer.label(), reference, k, stacked);
        ASSERT_TRUE(m.found) << m.diagnosis;
        EXPECT_TRUE(m.diagnosis.empty()) << m.diagnosis;
        EXPECT_EQ(m.last - m.first + 1, modules * k);
        EXPECT_GE(m.first, qz.left * k) << "left quiet zone";
        EXPECT_GE(w - 1 - m.last, qz.right * k) << "right quiet zone";
        EXPECT_GE(m.first, leftMargin) << "bars over the left margin";
        EXPECT_LE(m.last, w - rightMargin - 1) << "bars over the right margin";
        EXPECT_LE(std::abs(m.first - placeAcross(modules, k, qz, w, leftMargin, rightMargin).barsX), 1)
            << "not centred between the margins as far as the quiet zones allow";
        if (stacked) {
            ASSERT_EQ(m.bandRows.size(), reference.size()) << "symbol rows found";
            for (size_t i = 0; i < m.bandRows.size(); ++i) {
                EXPECT_EQ(m.bandRows[i], m.bandRows.front()) << "row " << i << " of the stack";
                EXPECT_GE(m.bandRows[i], 3 * k) << "row " << i << " of the stack";
            }
        } else {
            const int barsHigh = m.bottom - m.top + 1;
            EXPECT_GE(barsHigh, dotsFor(5, dpi)) << "bars under 5 mm";
            EXPECT_GE(barsHigh, std::ceil(0.15 * darkExtent(zref.rows.front()).size() * k))
                << "bars under 15 % of their width";
        }

        if (sample.decoded) {
            Decoded d = zxingDecode(composer.label());
            if (!d.found || d.text != QString::fromUtf8(sample.decoded)) {
                const Decoded z = zbarDecode(composer.label());
                if (z.found)
                    d = z;
            }
            EXPECT_TRUE(d.found) << "nothing decoded";
            EXPECT_EQ(d.text.toStdString(), std::string(sample.decoded)) << d.format.toStdString();
        }
    };
    for (const LabelSize& size : kSizes)
        for (int dpi : kDpis)
            check(size, dpi);
}

INSTANTIATE_TEST_SUITE_P(AllCodeTypes, PaperSymbolTest, ::testing::ValuesIn(kSamples),
                         [](const ::testing::TestParamInfo<Sample>& info) {
                             return std::string(symbologyAt(info.param.index).menuName);
                         });

// ITF-14 without its frame is cropped out of the framed raster, not
// stretched a second time: the bars alone, whole dots, with the standard
// quiet zones of 10 modules outside them.
TEST(PaperSymbol, Itf14WithoutFrameIsTheBarsAloneAtWholeDots)
{
    LabelSettings s;
    s.cb_itf14_noborder = true;
    const CodeTypeApplication a = applyCodeType(kItf14, QStringLiteral("1234567890123"));
    s.cb_codetype = a.selectedIndex;
    const EncoderInput input = encoderInput(s, a.symbology, a.data);
    const ZintSymbol zref = zintSymbol(input.symbology, input.bytes);
    ASSERT_TRUE(zref.ok);
    for (int dpi : kDpis) {
        SCOPED_TRACE(dpi);
        const int w = dotsFor(50, dpi), h = dotsFor(30, dpi);
        Composer composer;
        composer.setTarget(LabelTarget::paper(dpi, false));
        LabelSettings copy = s;
        const ComposeResult r = composer.compose(copy, a.symbology, w, h, a.data, s.edt_note);
        ASSERT_TRUE(r.ok());
        ASSERT_FALSE(r.encodeFailed) << r.roomMessage.toStdString();
        EXPECT_EQ(r.moduleDots, largestModule(zref.width, quietZonesFor(BARCODE_ITF14, false), w, 10, 10));
        const Measured m = measureSymbol(composer.label(), {zref.rows.front()}, r.moduleDots, false);
        ASSERT_TRUE(m.found) << m.diagnosis;
        EXPECT_EQ(m.last - m.first + 1, zref.width * r.moduleDots);
        // No bearer bar is left above or below the bars.
        for (int y = 0; y < composer.label().height(); ++y) {
            const RowRuns rr = rowRuns(composer.label(), y);
            EXPECT_FALSE(rr.runs.size() == 1 && rr.runs.front() >= zref.width * r.moduleDots / 2)
                << "a bearer bar at row " << y;
        }
        const Decoded d = zxingDecode(composer.label());
        EXPECT_EQ(d.text.toStdString(), "12345678901231");
    }
}

// PDF417 needs its quiet zone of 2 modules above and below too: the title
// and the text row keep clear of the stack.
TEST(PaperSymbol, Pdf417KeepsItsQuietZoneAboveAndBelow)
{
    const Sample& sample = kSamples[kPdf417];
    LabelSettings factory;
    factory.cb_codetype = kPdf417;
    const EncoderInput input = encoderInput(factory, BARCODE_PDF417, QString::fromLatin1(sample.data));
    const ZintSymbol zref = zintSymbol(input.symbology, input.bytes);
    ASSERT_TRUE(zref.ok);
    const int modules = zref.width;
    for (const LabelSize& size : kSizes) {
        for (int dpi : kDpis) {
            const int w = dotsFor(size.widthMm, dpi), h = dotsFor(size.heightMm, dpi);
            SCOPED_TRACE(QStringLiteral("%1 x %2 mm at %3 dpi").arg(size.widthMm).arg(size.heightMm).arg(dpi).toStdString());
            LabelSettings s = factory;
            Composer composer;
            composer.setTarget(LabelTarget::paper(dpi, false));
            const ComposeResult r = composer.compose(s, BARCODE_PDF417, w, h, QString::fromLatin1(sample.data), s.edt_note);
            if (r.noRoom)
                continue;
            const int k = r.moduleDots;
            const Measured m = measureSymbol(composer.label(), zref.rows, k, true);
            ASSERT_TRUE(m.found) << m.diagnosis;
            const QRect around(m.first - 2 * k, m.top - 2 * k, (modules + 4) * k, m.bottom - m.top + 1 + 4 * k);
            int ink = 0;
            for (int y = around.top(); y <= around.bottom(); ++y)
                for (int x = around.left(); x <= around.right(); ++x)
                    if ((y < m.top || y > m.bottom) && composer.label().rect().contains(x, y))
                        ink += isDark(composer.label().pixel(x, y));
            EXPECT_EQ(ink, 0) << "dark pixels within " << 2 * k << " dots above or below the stack";
        }
    }
}
