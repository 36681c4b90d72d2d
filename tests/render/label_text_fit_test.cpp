// The text of a label at the sizes people print: every code type composed
// from the shipped design at the label sizes of roll printers, strips and
// A4 cells, as the window's preview fits its fonts. The symbol scans; the
// digits under an EAN-13, ISBN or UPC-A lie in their own fields, with
// exactly the guard bars reaching down between them; no text reaches the
// label's edge.

#include "CodeType.h"
#include "Composer.h"
#include "Decoders.h"
#include "FontFitting.h"
#include "LabelSettingsRow.h"
#include "PrintDerivation.h"
#include "SettingsStore.h"
#include "SymbologyTable.h"
#include "TextUtil.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <set>
#include <vector>

using namespace bc;

namespace {

struct CodeCase {
    int index;
    const char* data;
    const char* decoded;
};

// Codes a reader here can read, with data a small label still carries.
const CodeCase kCodes[] = {
    {kEan13, "6971234567895", "6971234567895"},
    {kIsbn, "9787115428028", "9787115428028"},
    {kUpcA, "03600029145", "036000291452"},
    {kUpcE, "0123456", "01234565"},
    {kCode128, "SHIP-2024", "SHIP-2024"},
    {kCode39, "AB-12", "AB-12"},
    {kCode93, "AB-123", "AB-123"},
    {kCodabar, "A1234B", "A1234B"},
    {kEan14, "0697123456789", "0106971234567895"},
    {kItf14, "1234567890123", "12345678901231"},
    {kItf25, "12345678", "12345678"},
    {kPdf417, "PDF417-42", "PDF417-42"},
};

// A label size and where it comes from.
struct SizeCase {
    const char* name;
    QSize size;            // empty: the stored one
    bool paperMargins;     // the confirmation's margins, else the stored ones
    int paperFontSize;     // the size the confirmation selects; 0: none
    int marginLeftRight = 0;
    int marginTopBottom = 0;
};

// The label image of one label of `mmW` x `mmH` on a printer of `dpi`, as
// the print settings confirmation derives it (a strip or a sheet changes
// only how many sit side by side).
SizeCase paper(const char* name, double mmW, double mmH, int dpi)
{
    PrintSettings s;
    s.edt_print_w = QString::number(mmW);
    s.edt_print_h = QString::number(mmH);
    derivePaper(s);
    applyResolution(s, dpi, dpi);
    const LabelImageGeometry g = labelImageGeometry(s);
    return {name, QSize(g.width, g.height), true, fontEntryForLabel(s.label_h_mm, dpi) + 1, g.marginLeftRight,
            g.marginTopBottom};
}

SizeCase a4Cell(const char* name, int rows, int cols, int dpi)
{
    PrintSettings s;
    s.cb_a4 = true;
    s.cb_a4_rows = rows - 1;
    s.cb_a4_cols = cols - 1;
    derivePaper(s);
    applyResolution(s, dpi, dpi);
    const LabelImageGeometry g = labelImageGeometry(s);
    return {name, QSize(g.width, g.height), true, fontEntryForLabel(s.label_h_mm, dpi) + 1, g.marginLeftRight,
            g.marginTopBottom};
}

std::vector<SizeCase> sizeCases()
{
    return {
        {"shipped design", QSize(), false, 0},
        {"1200x720", QSize(1200, 720), false, 0},
        {"800x480", QSize(800, 480), false, 0},
        paper("300 dpi 50x30 mm", 50, 30, 300),
        paper("203 dpi 50x30 mm", 50, 30, 203),
        paper("203 dpi 40x30 mm", 40, 30, 203),
        paper("2-column strip, 40x30 mm at 300 dpi", 40, 30, 300),
        paper("4-column strip, 25x15 mm at 300 dpi", 25, 15, 300),
        a4Cell("A4 cell of 20 x 5 at 300 dpi", 20, 5, 300),
        a4Cell("A4 cell of 8 x 3 at 300 dpi", 8, 3, 300),
    };
}

LabelSettings shippedDesign()
{
    const LoadResult loaded = loadSettings(QStringLiteral(BARCODE_FACTORY_DIR "/config.mdb"));
    EXPECT_EQ(loaded.outcome, LoadOutcome::Read) << "the factory database the build writes";
    return labelSettingsFromRow(loaded.values);
}

bool dark(const QImage& img, int x, int y, int below = 160) { return qGray(img.pixel(x, y)) < below; }

struct Run {
    int from, to;   // columns [from, to)
};

std::vector<Run> darkRuns(const QImage& img, int y)
{
    std::vector<Run> runs;
    for (int x = 0; x < img.width();) {
        if (!dark(img, x, y, 128)) {
            ++x;
            continue;
        }
        int end = x;
        while (end < img.width() && dark(img, end, y, 128))
            ++end;
        runs.push_back({x, end});
        x = end;
    }
    return runs;
}

// First row below `y` where not every column of the bar is dark.
int barBottom(const QImage& img, const Run& bar, int y)
{
    for (; y < img.height(); ++y) {
        for (int x = bar.from; x < bar.to; ++x) {
            if (!dark(img, x, y, 128))
                return y;
        }
    }
    return y;
}

// Glyphs in a box of the digit row: 8-connected groups of dark pixels.
int glyphCount(const QImage& img, const QRect& box)
{
    std::vector<char> seen(size_t(box.width() * box.height()), 0);
    int count = 0;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            const size_t i = size_t((y - box.top()) * box.width() + (x - box.left()));
            if (seen[i] || !dark(img, x, y))
                continue;
            ++count;
            std::vector<QPoint> stack{{x, y}};
            seen[i] = 1;
            while (!stack.empty()) {
                const QPoint p = stack.back();
                stack.pop_back();
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        const QPoint q(p.x() + dx, p.y() + dy);
                        if (!box.contains(q))
                            continue;
                        const size_t j = size_t((q.y() - box.top()) * box.width() + (q.x() - box.left()));
                        if (!seen[j] && dark(img, q.x(), q.y())) {
                            seen[j] = 1;
                            stack.push_back(q);
                        }
                    }
                }
            }
        }
    }
    return count;
}

// The digit row of an EAN-13, ISBN or UPC-A label: below the data bars only
// the long bars go on, and every other dark pixel belongs to a digit inside
// the field between two long bars (or between the outermost one and the
// label's edge), each field holding its digits.
void expectDigitsInTheirFields(const QImage& img, bool upc)
{
    const int mid = img.height() / 2;
    const std::vector<Run> bars = darkRuns(img, mid);
    ASSERT_EQ(bars.size(), 30u) << "bars across the middle row";
    const std::set<int> longIndex = upc ? std::set<int>{0, 1, 2, 3, 14, 15, 26, 27, 28, 29}
                                        : std::set<int>{0, 1, 14, 15, 28, 29};
    std::vector<int> bottom(bars.size());
    int dataBottom = 0, dataTop = img.height(), longShortest = img.height();
    for (size_t i = 0; i < bars.size(); ++i) {
        bottom[i] = barBottom(img, bars[i], mid);
        if (longIndex.count(int(i))) {
            longShortest = std::min(longShortest, bottom[i]);
        } else {
            dataBottom = std::max(dataBottom, bottom[i]);
            dataTop = std::min(dataTop, bottom[i]);
        }
    }
    EXPECT_EQ(dataTop, dataBottom) << "every data bar ends on one row";
    EXPECT_GT(longShortest, dataBottom + 1) << "every guard bar reaches into the digit row";

    // Fields, [from, to) in columns, with the digits each holds.
    struct Field {
        int from, to, digits;
    };
    std::vector<Field> fields;
    const int W = img.width();
    if (upc) {
        fields = {{1, bars[0].from, 1}, {bars[3].to, bars[14].from, 5}, {bars[15].to, bars[26].from, 5},
                  {bars[29].to, W - 1, 1}};
    } else {
        fields = {{1, bars[0].from, 1}, {bars[1].to, bars[14].from, 6}, {bars[15].to, bars[28].from, 6}};
    }
    const int rowTop = dataBottom;
    int stray = 0;
    QPoint firstStray;
    for (int y = rowTop; y < img.height(); ++y) {
        for (int x = 0; x < W; ++x) {
            if (!dark(img, x, y))
                continue;
            bool belongs = false;
            for (size_t i = 0; i < bars.size() && !belongs; ++i)
                belongs = longIndex.count(int(i)) && x >= bars[i].from && x < bars[i].to && y < bottom[i];
            for (const Field& f : fields)
                belongs = belongs || (x >= f.from && x < f.to);
            if (!belongs && stray++ == 0)
                firstStray = QPoint(x, y);
        }
    }
    EXPECT_EQ(stray, 0) << "dark pixels in the digit row outside every field and guard bar, first at ("
                        << firstStray.x() << ", " << firstStray.y() << ")";
    for (const Field& f : fields) {
        const QRect box(f.from, rowTop, f.to - f.from, img.height() - rowTop);
        EXPECT_EQ(glyphCount(img, box), f.digits) << "digits in the field from column " << f.from << " to " << f.to;
    }
}

void expectNothingOnTheEdge(const QImage& img)
{
    const int W = img.width(), H = img.height();
    int touching = 0;
    for (int x = 0; x < W; ++x)
        touching += int(img.pixel(x, 0) != qRgb(255, 255, 255)) + int(img.pixel(x, H - 1) != qRgb(255, 255, 255));
    for (int y = 0; y < H; ++y)
        touching += int(img.pixel(0, y) != qRgb(255, 255, 255)) + int(img.pixel(W - 1, y) != qRgb(255, 255, 255));
    EXPECT_EQ(touching, 0) << "pixels on the label's edge that are not white";
}

void keep(const QImage& label, const QString& name)
{
    const QString dir = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../artifacts/label-text"));
    QDir().mkpath(dir);
    QString file = name;
    file.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9-]+")), QStringLiteral("_"));
    label.save(QDir(dir).filePath(file + QStringLiteral(".png")));
}

TEST(LabelTextFit, EveryCodeTypeAtEveryPrintedSizeScansAndKeepsItsTextInPlace)
{
    const LabelSettings shipped = shippedDesign();
    ASSERT_EQ(shipped.edt_w, QStringLiteral("1200"));
    for (const CodeCase& code : kCodes) {
        for (const SizeCase& size : sizeCases()) {
            // The fonts as stored, and where the confirmation selected one,
            // its size too; the preview then fits them to the image.
            std::vector<int> fontStarts{0};
            if (size.paperFontSize > 0)
                fontStarts.push_back(size.paperFontSize);
            for (int fontStart : fontStarts) {
                LabelSettings s = shipped;
                const QString what = QStringLiteral("%1, %2%3")
                                         .arg(QString::fromUtf8(symbologyAt(code.index).menuName),
                                              QString::fromUtf8(size.name),
                                              fontStart ? QStringLiteral(", fonts from the paper") : QString());
                SCOPED_TRACE(what.toStdString());
                const CodeTypeApplication a = applyCodeType(code.index, QString::fromLatin1(code.data));
                s.cb_codetype = a.selectedIndex;
                s.memo1 = a.data;
                int W = shipped.edt_w.toInt(), H = shipped.edt_h.toInt();
                if (!size.size.isEmpty()) {
                    W = size.size.width();
                    H = size.size.height();
                    if (size.paperMargins) {
                        s.edt_left = s.edt_right = QString::number(size.marginLeftRight);
                        s.edt_top = s.edt_bot = QString::number(size.marginTopBottom);
                    }
                    if (fontStart)
                        s.cb_size = s.cb_size1 = QString::number(fontStart);
                    const double minHeight = minimumTextHeight(H, s.cb_nolimit);
                    const QString data = trimControl(s.memo1);
                    s.cb_size1 = QString::number(fitFontSize(s.cb_name1, s.cb_size1.toInt(),
                                                             s.cmb_space > 0 ? spaceAdd(data, s.cmb_space) : data,
                                                             minHeight, W));
                    s.cb_size = QString::number(fitFontSize(s.cb_name, s.cb_size.toInt(), trimControl(s.edt_note),
                                                            minHeight, W));
                }

                Composer composer;
                const ComposeResult r = composer.compose(s, a.symbology, W, H, trimControl(s.memo1), s.edt_note);
                ASSERT_TRUE(r.ok());
                ASSERT_FALSE(r.encodeFailed) << r.libraryMessage.toStdString();
                const QImage& label = composer.label();
                keep(label, what);

                bctest::Decoded d = bctest::zxingDecode(label);
                if (!d.found || d.text != QString::fromLatin1(code.decoded))
                    d = bctest::zbarDecode(label);
                EXPECT_EQ(d.text.toStdString(), code.decoded);
                if (code.index == kEan13 || code.index == kIsbn || code.index == kUpcA)
                    expectDigitsInTheirFields(label, code.index == kUpcA);
                expectNothingOnTheEdge(label);
            }
        }
    }
}

} // namespace
