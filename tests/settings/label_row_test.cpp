// The label design read from a settings row, and written back into one.

#include "LabelSettingsRow.h"
#include "SettingsTestSupport.h"

#include <gtest/gtest.h>

namespace bc::test {
namespace {

// Position p stands for size p + 1 for positions 0 to 499; any other position gives empty text.
// The reverse accepts only canonical digits from 1 to 500 and returns -1 for anything else,
// including spaces, letters and a leading zero.
TEST(FontSizeEntries, PositionIsSizeMinusOne)
{
    struct Case {
        int index;
        const char* text;
    };
    const Case cases[] = {{0, "1"}, {29, "30"}, {49, "50"}, {499, "500"}, {500, ""}, {-1, ""}};
    for (const Case& c : cases) {
        EXPECT_EQ(fontSizeText(c.index), QString::fromLatin1(c.text)) << c.index;
        // The reverse is checked only for non-empty texts, because an empty text gives -1 and
        // cannot map back to position 500.
        if (*c.text) {
            EXPECT_EQ(fontSizeIndex(QString::fromLatin1(c.text)), c.index);
        }
    }
    for (const char* text : {"", "0", "501", " 30", "30 ", "3a", "030"})
        EXPECT_EQ(fontSizeIndex(QString::fromLatin1(text)), -1) << text;
}

// Only columns present in the row overwrite the base; other fields keep the values base holds.
TEST(LabelSettingsFromRow, ColumnsLandInTheFieldsOfTheSameName)
{
    SettingsRow row;
    row.insert(QStringLiteral("cb_codetype"), 4);
    row.insert(QStringLiteral("memo1"), QStringLiteral("ABC-123"));
    row.insert(QStringLiteral("cb_size"), 9);
    row.insert(QStringLiteral("cb_size1"), 0);
    row.insert(QStringLiteral("cb_name"), QStringLiteral("Liberation Serif"));
    row.insert(QStringLiteral("cb_note"), QStringLiteral("0"));
    row.insert(QStringLiteral("cb_ITF14_noborder"), QStringLiteral("1"));
    row.insert(QStringLiteral("cb_code39_nostar"), QStringLiteral("1"));
    row.insert(QStringLiteral("cb_pic_type"), 3);
    row.insert(QStringLiteral("cf_cb_pic_type"), 1); // the print dialog's list: not the design's
    row.insert(QStringLiteral("edt_s1"), QStringLiteral("11"));
    row.insert(QStringLiteral("edt_s4"), QStringLiteral("44"));
    row.insert(QStringLiteral("edt_s8"), QStringLiteral("88"));

    LabelSettings base;
    base.tb_red = 200;
    base.edt_w = QStringLiteral("640");
    const LabelSettings s = labelSettingsFromRow(row, base);
    EXPECT_EQ(s.cb_codetype, 4);
    EXPECT_EQ(s.memo1, QStringLiteral("ABC-123"));
    // Font sizes are stored as list positions, so index 9 reads back as size "10" and index 0 as
    // "1".
    EXPECT_EQ(s.cb_size, QStringLiteral("10"));
    EXPECT_EQ(s.cb_size1, QStringLiteral("1"));
    EXPECT_EQ(s.cb_name, QStringLiteral("Liberation Serif"));
    EXPECT_FALSE(s.cb_note);
    EXPECT_TRUE(s.cb_itf14_noborder);
    EXPECT_TRUE(s.cb_code39_nostar);
    EXPECT_EQ(s.cb_pic_type, 3);
    // edt_s1 to edt_s8 fill edt_s[0] to edt_s[7]; edt_s2 is absent from the row, so edt_s[1] keeps
    // the base value.
    EXPECT_EQ(s.edt_s[0], QStringLiteral("11"));
    EXPECT_EQ(s.edt_s[3], QStringLiteral("44"));
    EXPECT_EQ(s.edt_s[7], QStringLiteral("88"));
    EXPECT_EQ(s.edt_s[1], base.edt_s[1]);
    // Absent columns and the colour keep the base values.
    EXPECT_EQ(s.edt_w, QStringLiteral("640"));
    EXPECT_EQ(s.tb_red, 200);
    EXPECT_EQ(s.cb_name1, base.cb_name1);
}

// The design is written into a full factory row and read back; only the design's columns change.
TEST(LabelSettingsFromRow, WrittenDesignReadsBackTheSame)
{
    LabelSettings design;
    design.cb_codetype = 12;
    design.memo1 = QStringLiteral("(01)12345678901231");
    design.cb_size = QStringLiteral("500");
    design.cb_size1 = QStringLiteral("7");
    design.cb_note = false;
    design.cb_hide_gs1 = true;
    design.cb_nolimit = true;
    design.cmb_space = 40;
    design.edt_s = {"1", "2", "3", "4", "5", "6", "7", "8"};

    SettingsRow row = factorySettingsRow();
    writeLabelSettings(design, row);
    // Size "500" is stored as position 499 and "7" as position 6, the size minus one.
    EXPECT_EQ(rowIndex(row, "cb_size"), 499);
    EXPECT_EQ(rowIndex(row, "cb_size1"), 6);
    EXPECT_EQ(rowText(row, "edt_print_w"), QStringLiteral("50")); // other columns untouched

    const LabelSettings back = labelSettingsFromRow(row);
    EXPECT_EQ(back.cb_codetype, 12);
    EXPECT_EQ(back.memo1, design.memo1);
    EXPECT_EQ(back.cb_size, QStringLiteral("500"));
    EXPECT_EQ(back.cb_size1, QStringLiteral("7"));
    EXPECT_FALSE(back.cb_note);
    EXPECT_TRUE(back.cb_hide_gs1);
    EXPECT_TRUE(back.cb_nolimit);
    EXPECT_EQ(back.cmb_space, 40);
    EXPECT_EQ(back.edt_s, design.edt_s);
}

} // namespace
} // namespace bc::test
