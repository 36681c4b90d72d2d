#include "PrintSettings.h"

#include <gtest/gtest.h>

#include <iterator>

namespace {

using bc::PrintSettings;

// A fresh value is what the print dialog shows before any settings load,
// and what printing assumes before the first confirmation.
TEST(PrintSettingsTest, ControlFieldsStartAtTheDialogsInitialValues)
{
    const PrintSettings s;
    EXPECT_TRUE(s.cb_printers.isEmpty());
    EXPECT_FALSE(s.cb_a4);
    EXPECT_EQ(s.edt_page_w, "210");
    EXPECT_EQ(s.edt_page_h, "297");
    EXPECT_EQ(s.cb_cols, 0);
    EXPECT_EQ(s.edt_print_w, "50");
    EXPECT_EQ(s.edt_print_h, "30");
    for (const QString& margin : {s.edt_print_L, s.edt_print_r, s.edt_print_t, s.edt_print_b, s.edt_a4_left,
                                  s.edt_a4_right, s.edt_a4_top, s.edt_a4_bot})
        EXPECT_EQ(margin, "0");
    EXPECT_TRUE(s.cb_centerPrinter);
    EXPECT_TRUE(s.cb_centerPrinterV);
    EXPECT_STREQ(bc::kPrintFreqEntries[s.cb_print_freq], "30");
    EXPECT_EQ(s.cb_a4_rows + 1, 20);
    EXPECT_EQ(s.cb_a4_cols + 1, 5);
    EXPECT_FALSE(s.cb_90);
    EXPECT_EQ(s.rg_dir, 0);
    EXPECT_TRUE(s.cb_a4_pic);
    EXPECT_TRUE(s.cb_no_single);
    EXPECT_EQ(s.cb_pic_type, 0);
}

TEST(PrintSettingsTest, DerivedValuesStartAtTheirStartValues)
{
    const PrintSettings s;
    EXPECT_FALSE(s.a4_mode);
    // The label height starts at 20 mm although the height field says 30:
    // only a confirmation turns the field into the derived value.
    EXPECT_FLOAT_EQ(s.label_w_mm, 50.0f);
    EXPECT_FLOAT_EQ(s.label_h_mm, 20.0f);
    EXPECT_FLOAT_EQ(s.margin_left_mm, 0.0f);
    EXPECT_FLOAT_EQ(s.margin_right_mm, 0.0f);
    EXPECT_FLOAT_EQ(s.margin_top_mm, 0.0f);
    EXPECT_FLOAT_EQ(s.margin_bottom_mm, 0.0f);
    EXPECT_EQ(s.strip_columns, 1);
    EXPECT_EQ(s.rows_per_minute, 30);
    EXPECT_EQ(s.sheet_rows, 0);
    EXPECT_EQ(s.sheet_cols, 0);
    EXPECT_EQ(s.dpi_x, 200);
    EXPECT_EQ(s.dpi_y, 200);
    EXPECT_DOUBLE_EQ(s.dpi_ratio, 1.0);
}

TEST(PrintSettingsTest, InitialListPositionsAgreeWithTheirDerivedValues)
{
    const PrintSettings s;
    EXPECT_EQ(bc::stripColumnsForEntry(s.cb_cols), s.strip_columns);
    EXPECT_EQ(bc::rowsPerMinuteForEntry(s.cb_print_freq), s.rows_per_minute);
}

TEST(PrintSettingsTest, DecimalFilter)
{
    struct Case {
        const char* text;
        bool passes;
    };
    const Case cases[] = {
        {"", true},
        {"50", true},
        {"12.5", true},
        {" 7 ", true},        // surrounding blanks are trimmed first
        {"\t3\r\n", true},    // as are control characters
        {"1.2.3", true},      // passes the filter; not a number for all that
        {".", true},
        {"5a", false},        // a letter after digits
        {"-1", false},        // no sign
        {"1,5", false},       // no decimal comma
        {"1 5", false},       // a blank inside
        {"１２", false},       // full-width digits are not digits here
        {"1e3", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bc::isDecimalText(QString::fromUtf8(c.text)), c.passes) << c.text;
}

TEST(PrintSettingsTest, SpeedEntriesGiveRowsPerMinute)
{
    const int expected[] = {120, 90, 60, 50, 40, 30, 20, 10};
    ASSERT_EQ(std::size(bc::kPrintFreqEntries), std::size(expected));
    for (int i = 0; i < int(std::size(expected)); ++i)
        EXPECT_EQ(bc::rowsPerMinuteForEntry(i), expected[i]) << i;
    // No entry means no speed: a later division by it must never see 0.
    EXPECT_EQ(bc::rowsPerMinuteForEntry(-1), std::nullopt);
    EXPECT_EQ(bc::rowsPerMinuteForEntry(8), std::nullopt);
}

TEST(PrintSettingsTest, ColumnEntriesGiveStripColumns)
{
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(bc::stripColumnsForEntry(i), i + 1);
    EXPECT_EQ(bc::stripColumnsForEntry(-1), std::nullopt);
    EXPECT_EQ(bc::stripColumnsForEntry(4), std::nullopt);
}

} // namespace
