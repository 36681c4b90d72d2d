// The print settings dialog's controls read from a settings row, and written
// back into one.

#include "PrintSettingsRow.h"
#include "SettingsTestSupport.h"

#include <QSet>
#include <gtest/gtest.h>

namespace bc::test {
namespace {

// Builds the expected key set from the column table, keeping only the columns tagged for the print
// window. A default PrintSettings is then written out, and the two key sets must be equal, so the
// row can hold neither an extra key nor a missing one.
TEST(PrintSettingsRow, CoversExactlyThePrintDialogsColumns)
{
    QSet<QString> printColumns;
    for (const SettingsColumn& column : settingsColumns()) {
        if (column.window == SettingsWindow::Print)
            printColumns.insert(QString::fromLatin1(column.name));
    }
    SettingsRow row;
    writePrintSettings(PrintSettings(), row);
    EXPECT_EQ(QSet<QString>(row.keyBegin(), row.keyEnd()), printColumns);
}

// Both settings are written out and the rows compared, rather than the structs, so only fields
// that writePrintSettings puts into a row can make this differ.
TEST(PrintSettingsRow, FactoryRowGivesTheDialogsInitialControls)
{
    const PrintSettings s = printSettingsFromRow(factorySettingsRow());
    const PrintSettings initial;
    SettingsRow fromRow, fromInitial;
    writePrintSettings(s, fromRow);
    writePrintSettings(initial, fromInitial);
    EXPECT_EQ(fromRow, fromInitial);
}

TEST(PrintSettingsRow, ColumnsSpelledUnlikeTheirControlsLandInTheirFields)
{
    SettingsRow row;
    // The lower-case column edt_print_l has to land in the field edt_print_L.
    row.insert(QStringLiteral("edt_print_l"), QStringLiteral("2.5"));
    // cb_centerPrinterv, with a lower-case v, feeds cb_centerPrinterV; the two centre flags get
    // opposite values so that a swap between them fails.
    row.insert(QStringLiteral("cb_centerPrinterv"), QStringLiteral("0"));
    row.insert(QStringLiteral("cb_centerPrinter"), QStringLiteral("1"));
    // The dialog's cb_pic_type field reads cf_cb_pic_type; the row also holds cb_pic_type with 3,
    // so reading the wrong column shows up as 3 instead of 2.
    row.insert(QStringLiteral("cf_cb_pic_type"), 2);
    row.insert(QStringLiteral("cb_pic_type"), 3);   // the main window's list: not the dialog's
    row.insert(QStringLiteral("cb_printers"), QStringLiteral("Label203"));
    row.insert(QStringLiteral("cb_a4"), QStringLiteral("1"));
    row.insert(QStringLiteral("cb_a4_rows"), 2);

    // The base sets edt_print_r and dpi_x, which the row lacks, so a field kept from the base can
    // be told apart from one read from the row.
    PrintSettings base;
    base.edt_print_r = QStringLiteral("7");
    base.dpi_x = 300;
    const PrintSettings s = printSettingsFromRow(row, base);
    EXPECT_EQ(s.edt_print_L, QStringLiteral("2.5"));
    EXPECT_FALSE(s.cb_centerPrinterV);
    EXPECT_TRUE(s.cb_centerPrinter);
    EXPECT_EQ(s.cb_pic_type, 2);
    EXPECT_EQ(s.cb_printers, QStringLiteral("Label203"));
    EXPECT_TRUE(s.cb_a4);
    EXPECT_EQ(s.cb_a4_rows, 2);
    // Absent columns and the derived values keep the base's.
    EXPECT_EQ(s.edt_print_r, QStringLiteral("7"));
    EXPECT_EQ(s.dpi_x, 300);
    EXPECT_FALSE(s.a4_mode);
}

} // namespace
} // namespace bc::test
