/*
 * Tests how the typed paper fields, roll or sheet, become millimetres, a printer resolution, the
 * label image's size and margins and a font entry, and how a confirmation carries these into a
 * label design. derivePaper parses the field texts into the settings' millimetre values, and
 * applyResolution and labelImageGeometry read those values, so derivation comes first.
 * confirmPrintSettings puts derivation, the printer's resolution and the design's share together
 * under a context, and applyToDesign writes that share into a LabelSettings. The roll and sheet
 * helpers build the settings for the two paper modes.
 */
#include "LabelSettings.h"
#include "PrintDerivation.h"
#include "RecordingPrinterBackend.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using bc::PrintSettings;

// Roll-mode settings with the width and height texts as typed; every other field keeps
// PrintSettings' default.
PrintSettings roll(const char* w, const char* h)
{
    PrintSettings s;
    s.edt_print_w = QString::fromLatin1(w);
    s.edt_print_h = QString::fromLatin1(h);
    return s;
}

// The grid fields hold list indices, one less than the counts: sheet(20, 5) stores 19 and 4, which
// derivePaper turns back into 20 rows and 5 columns.
PrintSettings sheet(int rows, int cols)
{
    PrintSettings s;
    s.cb_a4 = true;
    s.cb_a4_rows = rows - 1;
    s.cb_a4_cols = cols - 1;
    return s;
}

// The worked values of the paper-following label design: label paper and
// printer in, image size, image margins and font entry out.
TEST(PrintDerivationTest, LabelImageFollowsPaperAndResolution)
{
    struct Case {
        const char* what;
        PrintSettings settings;
        int dpi;
        int width, height, marginLR, marginTB, fontEntry;
    };
    // Sizes are the label's dots rounded up: 50 x 30 mm at 300 dpi is 590.6 x 354.3 dots, expected
    // as 591 x 355; the default sheet's 42 x 14.85 mm cell at 600 dpi is 992.1 x 350.8, so 993 x
    // 351.
    const Case cases[] = {
        {"203 dpi, 50 x 30", roll("50", "30"), 203, 400, 240, 31, 11, 19},
        {"300 dpi, 50 x 30", roll("50", "30"), 300, 591, 355, 47, 17, 29},
        {"203 dpi, 50 x 20", roll("50", "20"), 203, 400, 160, 31, 7, 13},
        {"600 dpi, default sheet", sheet(20, 5), 600, 993, 351, 79, 17, 29},
    };
    for (Case c : cases) {
        SCOPED_TRACE(c.what);
        // Derivation must succeed first, or the geometry below would be taken from the default
        // millimetres.
        ASSERT_TRUE(bc::derivePaper(c.settings).ok);
        bc::applyResolution(c.settings, c.dpi, c.dpi);
        const bc::LabelImageGeometry g = bc::labelImageGeometry(c.settings);
        EXPECT_EQ(g.width, c.width);
        EXPECT_EQ(g.height, c.height);
        EXPECT_EQ(g.marginLeftRight, c.marginLR);
        EXPECT_EQ(g.marginTopBottom, c.marginTB);
        // The font entry is looked up from the label height and the horizontal resolution alone.
        EXPECT_EQ(bc::fontEntryForLabel(c.settings.label_h_mm, c.settings.dpi_x), c.fontEntry);
    }
}

// With zero margins the A4 page is split evenly: 210 / 5 = 42 mm wide and 297 / 20 = 14.85 mm
// high.
TEST(PrintDerivationTest, DefaultSheetIsAGridOfTwentyByFiveCells)
{
    PrintSettings s = sheet(20, 5);
    ASSERT_TRUE(bc::derivePaper(s).ok);
    EXPECT_TRUE(s.a4_mode);
    EXPECT_EQ(s.sheet_rows, 20);
    EXPECT_EQ(s.sheet_cols, 5);
    EXPECT_FLOAT_EQ(s.label_w_mm, 42.0f);
    EXPECT_FLOAT_EQ(s.label_h_mm, 14.85f);
}

// Ten millimetres on each side leave 190 x 277 mm: 190 / 3 = 63.33 mm by 277 / 2 = 138.5 mm a
// cell.
TEST(PrintDerivationTest, SheetCellIsThePageInsideItsMarginsDividedByTheGrid)
{
    PrintSettings s = sheet(2, 3);
    s.edt_a4_left = s.edt_a4_right = s.edt_a4_top = s.edt_a4_bot = QStringLiteral("10");
    ASSERT_TRUE(bc::derivePaper(s).ok);
    EXPECT_NEAR(s.label_w_mm, 63.33f, 0.005f);
    EXPECT_FLOAT_EQ(s.label_h_mm, 138.5f);
    // In sheet mode the derived margins are the sheet's.
    EXPECT_FLOAT_EQ(s.margin_left_mm, 10.0f);
    EXPECT_FLOAT_EQ(s.margin_bottom_mm, 10.0f);
    // The orientation changes nothing.
    PrintSettings across = s;
    across.rg_dir = 1;
    ASSERT_TRUE(bc::derivePaper(across).ok);
    EXPECT_EQ(across.label_w_mm, s.label_w_mm);
    EXPECT_EQ(across.label_h_mm, s.label_h_mm);
}

// An index of -1 in either field sends both back to 20 x 5, so the column index 2 in the first
// pair is dropped as well.
TEST(PrintDerivationTest, SheetWithoutGridSelectionUsesTwentyRowsAndFiveColumns)
{
    for (auto [rowIndex, colIndex] : {std::pair{-1, 2}, std::pair{3, -1}, std::pair{-1, -1}}) {
        PrintSettings s;
        s.cb_a4 = true;
        s.cb_a4_rows = rowIndex;
        s.cb_a4_cols = colIndex;
        ASSERT_TRUE(bc::derivePaper(s).ok);
        EXPECT_EQ(s.sheet_rows, 20);
        EXPECT_EQ(s.sheet_cols, 5);
    }
}

// Empty or blank fields are written back with their defaults before parsing; the roll height's
// default is 20.
TEST(PrintDerivationTest, EmptyFieldsGetTheirDefaultTexts)
{
    PrintSettings r = roll("", "");
    r.edt_print_L = QString();
    r.edt_print_b = QStringLiteral("  ");
    ASSERT_TRUE(bc::derivePaper(r).ok);
    EXPECT_EQ(r.edt_print_w, "50");
    EXPECT_EQ(r.edt_print_h, "20");   // not the field's initial 30
    EXPECT_EQ(r.edt_print_L, "0");
    EXPECT_EQ(r.edt_print_b, "0");
    EXPECT_FLOAT_EQ(r.label_w_mm, 50.0f);
    EXPECT_FLOAT_EQ(r.label_h_mm, 20.0f);
    // Sheet fields are left alone in roll mode.
    r.edt_page_w.clear();
    ASSERT_TRUE(bc::derivePaper(r).ok);
    EXPECT_EQ(r.edt_page_w, "");

    // Sheet mode fills the page size and the sheet margins, and leaves the roll's width field as
    // it was.
    PrintSettings s = sheet(20, 5);
    s.edt_page_w.clear();
    s.edt_page_h.clear();
    s.edt_a4_top.clear();
    s.edt_print_w.clear();
    ASSERT_TRUE(bc::derivePaper(s).ok);
    EXPECT_EQ(s.edt_page_w, "210");
    EXPECT_EQ(s.edt_page_h, "297");
    EXPECT_EQ(s.edt_a4_top, "0");
    EXPECT_EQ(s.edt_print_w, "");
}

// Fields are parsed in order, and the first bad one is reported with its text; the label size and
// left margin before it are stored, the margins after it stay 0, and the mode is never set.
TEST(PrintDerivationTest, RollFieldThatIsNoNumberStopsAtThatField)
{
    PrintSettings s = roll("60", "40");
    s.edt_print_L = QStringLiteral("3");
    s.edt_print_r = QStringLiteral("1.2.3");
    s.edt_print_t = QStringLiteral("9");
    const bc::PaperDerivation d = bc::derivePaper(s);
    EXPECT_FALSE(d.ok);
    EXPECT_EQ(d.badField, "edt_print_r");
    EXPECT_EQ(d.badText, "1.2.3");
    // Fields before it are derived, the ones after it are not.
    EXPECT_FLOAT_EQ(s.label_w_mm, 60.0f);
    EXPECT_FLOAT_EQ(s.label_h_mm, 40.0f);
    EXPECT_FLOAT_EQ(s.margin_left_mm, 3.0f);
    EXPECT_FLOAT_EQ(s.margin_right_mm, 0.0f);
    EXPECT_FLOAT_EQ(s.margin_top_mm, 0.0f);
    EXPECT_FALSE(s.a4_mode);
}

// Unlike a roll field, a bad sheet field still reports success, and the label size keeps its
// defaults.
TEST(PrintDerivationTest, SheetFieldThatIsNoNumberEndsTheSheetPartQuietly)
{
    // A bad margin: nothing of the sheet is derived beyond the mode.
    PrintSettings s = sheet(4, 4);
    s.edt_a4_left = QStringLiteral(".");
    EXPECT_TRUE(bc::derivePaper(s).ok);
    EXPECT_TRUE(s.a4_mode);
    EXPECT_EQ(s.sheet_rows, 0);
    EXPECT_FLOAT_EQ(s.label_w_mm, 50.0f);

    // A bad page width: the grid is taken, the cell is not.
    PrintSettings p = sheet(4, 4);
    p.edt_page_w = QStringLiteral("2..1");
    EXPECT_TRUE(bc::derivePaper(p).ok);
    EXPECT_EQ(p.sheet_rows, 4);
    EXPECT_EQ(p.sheet_cols, 4);
    EXPECT_FLOAT_EQ(p.label_w_mm, 50.0f);
    EXPECT_FLOAT_EQ(p.label_h_mm, 20.0f);
}

// A resolution of zero or less on either axis sets both to 200; the ratio is horizontal over
// vertical, so 300 x 600 gives 0.5.
TEST(PrintDerivationTest, ResolutionFallsBackToTwoHundredAndKeepsItsRatio)
{
    struct Case {
        int x, y;
        int expectX, expectY;
        double ratio;
    };
    const Case cases[] = {
        {203, 203, 203, 203, 1.0}, {300, 600, 300, 600, 0.5}, {600, 300, 600, 300, 2.0},
        {300, 0, 200, 200, 1.0},   {0, 300, 200, 200, 1.0},   {-1, -1, 200, 200, 1.0},
    };
    for (const Case& c : cases) {
        PrintSettings s;
        bc::applyResolution(s, c.x, c.y);
        EXPECT_EQ(s.dpi_x, c.expectX) << c.x << "x" << c.y;
        EXPECT_EQ(s.dpi_y, c.expectY) << c.x << "x" << c.y;
        EXPECT_DOUBLE_EQ(s.dpi_ratio, c.ratio) << c.x << "x" << c.y;
    }
}

// Both sides are sized at the vertical 600 dpi: 50 mm is 1181.1 dots, so 1182, and 30 mm is 708.7,
// so 709.
TEST(PrintDerivationTest, UnequalResolutionsTakeTheWidthAtTheVerticalResolution)
{
    PrintSettings s = roll("50", "30");
    ASSERT_TRUE(bc::derivePaper(s).ok);
    bc::applyResolution(s, 300, 600);
    const bc::LabelImageGeometry g = bc::labelImageGeometry(s);
    // 600 dots per inch over 50 mm, not 300: printing stretches it by 0.5.
    EXPECT_EQ(g.width, 1182);
    EXPECT_EQ(g.height, 709);
}

// Ties go to the even entry: 12.5 becomes 12 and 13.5 becomes 14.
TEST(PrintDerivationTest, FontEntryRoundsHalvesToEven)
{
    // 15.625 mm at 250 dpi is exactly 12.5, at 270 dpi exactly 13.5.
    EXPECT_EQ(bc::fontEntryForLabel(15.625f, 250), 12);
    EXPECT_EQ(bc::fontEntryForLabel(15.625f, 270), 14);
}

// The first two arguments are a resolution and a label height to compare with the settings; a
// difference in either gives true.
TEST(PrintDerivationTest, FontsFollowOnlyAChangedResolutionOrLabelHeight)
{
    PrintSettings s = roll("50", "30");
    ASSERT_TRUE(bc::derivePaper(s).ok);
    bc::applyResolution(s, 203, 203);
    EXPECT_FALSE(bc::fontsFollowPaper(203, 30.0f, s));
    EXPECT_TRUE(bc::fontsFollowPaper(200, 30.0f, s));
    EXPECT_TRUE(bc::fontsFollowPaper(203, 20.0f, s));
    // The label width alone does not count.
    s.edt_print_w = QStringLiteral("80");
    ASSERT_TRUE(bc::derivePaper(s).ok);
    EXPECT_FALSE(bc::fontsFollowPaper(203, 30.0f, s));
}

// Accepted: plain decimals with a sign, spaces around them, a lone leading or trailing dot and an
// exponent. Refused: empty text, a lone dot, commas, inner spaces, hex, inf, nan and a value too
// large for a double. The value is only checked when parsing succeeds.
TEST(PrintDerivationTest, MillimetreTexts)
{
    struct Case {
        const char* text;
        bool ok;
        double value;
    };
    const Case cases[] = {
        {"12", true, 12},  {"12.5", true, 12.5}, {".5", true, 0.5},   {"5.", true, 5},
        {" 7 ", true, 7},  {"-2", true, -2},     {"1e1", true, 10},   {"", false, 0},
        {".", false, 0},   {"1.2.3", false, 0},  {"1,5", false, 0},   {"inf", false, 0},
        {"nan", false, 0}, {"0x10", false, 0},   {"1 000", false, 0}, {"1e999", false, 0},
    };
    for (const Case& c : cases) {
        double v = -99;
        EXPECT_EQ(bc::parseMillimetres(QString::fromLatin1(c.text), &v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        }
    }
}

} // namespace

// The whole confirmation as the dialog and barcode-cli run it: the worked
// values of the paper-following design, and what a settings load, a design
// of its own size, a print command and a missing printer leave alone.
TEST(PrintDerivationTest, ConfirmationGivesWhatTheLabelDesignTakes)
{
    // One case per context, with the image, margins and font size the design should then take, or
    // nullopt where it takes none.
    struct Case {
        const char* what;
        PrintSettings settings;
        const char* printer;
        bc::ConfirmationContext context;
        std::optional<QSize> image;
        bool margins;
        int marginLR, marginTB;
        std::optional<int> fontSize;   // the size the font lists then show
    };
    using Ctx = bc::ConfirmationContext;
    const Ctx confirm{false, true, false};
    const Ctx loading{true, true, false};
    const Ctx ownSize{false, false, false};
    const Ctx printing{false, false, true};
    // Expected font sizes are the entry plus one: entry 19 for 30 mm at 203 dpi shows as 20, and
    // 13 for 20 mm shows as 14.
    const Case cases[] = {
        {"203 dpi, 50 x 30", roll("50", "30"), "Roll-203", confirm, QSize(400, 240), true, 31, 11, 20},
        {"300 dpi, 50 x 30", roll("50", "30"), "Roll-300", confirm, QSize(591, 355), true, 47, 17, 30},
        {"203 dpi, 50 x 20", roll("50", "20"), "Roll-203", confirm, QSize(400, 160), true, 31, 7, 14},
        {"600 dpi, default sheet", sheet(20, 5), "Sheet-600", confirm, QSize(993, 351), true, 79, 17, 30},
        {"a settings load: margins and fonts as stored", roll("50", "30"), "Roll-203", loading, QSize(400, 240),
         false, 0, 0, std::nullopt},
        {"an image size of the design's own", roll("50", "30"), "Roll-203", ownSize, std::nullopt, false, 0, 0, 20},
        {"a print command puts the size back to the paper", roll("50", "30"), "Roll-203", printing, QSize(400, 240),
         true, 31, 11, 20},
        {"the printer is gone: the fonts follow the new height at the old resolution", roll("50", "30"), "Gone",
         confirm, std::nullopt, false, 0, 0, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new backend each case, so no installed printer, resolution or selection carries over
        // from the case before.
        bc::RecordingPrinterBackend printers;
        printers.installed = {QStringLiteral("Roll-203"), QStringLiteral("Roll-300"), QStringLiteral("Sheet-600")};
        printers.resolutions[QStringLiteral("Roll-203")] = {203, 203};
        printers.resolutions[QStringLiteral("Roll-300")] = {300, 300};
        printers.resolutions[QStringLiteral("Sheet-600")] = {600, 600};
        PrintSettings s = c.settings;
        const bc::PrintConfirmation r = bc::confirmPrintSettings(s, printers, QString::fromLatin1(c.printer), c.context);
        ASSERT_TRUE(r.paper.ok);
        EXPECT_EQ(r.design.sizeModeToPaper, c.context.forceSizeFollowsPaper);
        ASSERT_EQ(r.design.image.has_value(), c.image.has_value());
        if (c.image) {
            EXPECT_EQ(QSize(r.design.image->width, r.design.image->height), *c.image);
            EXPECT_EQ(r.design.margins, c.margins);
            if (c.margins) {
                EXPECT_EQ(r.design.image->marginLeftRight, c.marginLR);
                EXPECT_EQ(r.design.image->marginTopBottom, c.marginTB);
            }
        }

        // As a design takes it: the font lists' entry n is the size n + 1.
        bc::LabelSettings design;
        design.cb_ratio = c.context.sizeFollowsPaper ? 0 : 1;
        design.edt_left = QStringLiteral("10");
        design.cb_size = QStringLiteral("30");
        design.cb_size1 = QStringLiteral("50");
        bc::applyToDesign(r.design, design);
        EXPECT_EQ(design.cb_size1, c.fontSize ? QString::number(*c.fontSize) : QStringLiteral("50"));
        EXPECT_EQ(design.cb_size, c.fontSize ? QString::number(*c.fontSize) : QStringLiteral("30"));
        EXPECT_EQ(design.edt_left, c.margins ? QString::number(c.marginLR) : QStringLiteral("10"));
        if (c.image)
            EXPECT_EQ(design.edt_w, QString::number(c.image->width()));
        // Size follows paper (0) when the context asks for it or forces it; otherwise the design
        // keeps its own size (1).
        EXPECT_EQ(design.cb_ratio, c.context.sizeFollowsPaper || c.context.forceSizeFollowsPaper ? 0 : 1);
    }
}

// The same settings and backend confirmed twice: only the first gives a font entry (19), the
// repeat gives none, and a new height of 20 mm gives one again (13).
TEST(PrintDerivationTest, ConfirmingAgainWithNothingChangedLeavesTheFontsAlone)
{
    bc::RecordingPrinterBackend printers;
    printers.installed = {QStringLiteral("Roll-203")};
    PrintSettings s = roll("50", "30");
    const bc::ConfirmationContext confirm{false, true, false};
    EXPECT_EQ(bc::confirmPrintSettings(s, printers, QStringLiteral("Roll-203"), confirm).design.fontEntry, 19);
    EXPECT_EQ(bc::confirmPrintSettings(s, printers, QStringLiteral("Roll-203"), confirm).design.fontEntry, std::nullopt);
    s.edt_print_h = QStringLiteral("20");
    EXPECT_EQ(bc::confirmPrintSettings(s, printers, QStringLiteral("Roll-203"), confirm).design.fontEntry, 13);
}

// A width that is no number ends the confirmation before any printer is selected, so the design
// gets neither an image size nor a font entry.
TEST(PrintDerivationTest, ARollFieldThatIsNoNumberChangesNothingInTheDesign)
{
    bc::RecordingPrinterBackend printers;
    printers.installed = {QStringLiteral("Roll-203")};
    PrintSettings s = roll("5x", "30");
    const bc::PrintConfirmation r =
        bc::confirmPrintSettings(s, printers, QStringLiteral("Roll-203"), bc::ConfirmationContext{false, true, false});
    EXPECT_FALSE(r.paper.ok);
    EXPECT_FALSE(r.design.image);
    EXPECT_FALSE(r.design.fontEntry);
    EXPECT_TRUE(printers.selections.isEmpty()) << "the printer is not asked";
}
