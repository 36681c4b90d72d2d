/*
 * Maps the print dialog's controls to settings-row columns through three constant tables. Each
 * table pairs a column name with a PrintSettings member pointer, one table per value type.
 * printSettingsFromRow overlays the columns found in the row onto a copy of `base`, and
 * writePrintSettings inserts every listed column, so the tables alone decide what moves.
 * saveSettings writes only names that settingsColumns() lists, so a new entry's column must be
 * spelled as that table spells it.
 */
#include "PrintSettingsRow.h"

namespace bc {
namespace {

// Column names as the table spells them; a few differ from the control's
// objectName (edt_print_l, cb_centerPrinterv, cf_cb_pic_type).
struct TextColumn {
    const char* column;
    QString PrintSettings::*field;
};
struct IndexColumn {
    const char* column;
    int PrintSettings::*field;
};
struct FlagColumn {
    const char* column;
    bool PrintSettings::*field;
};

const TextColumn kTexts[] = {
    {"cb_printers", &PrintSettings::cb_printers},  {"edt_page_w", &PrintSettings::edt_page_w},
    {"edt_page_h", &PrintSettings::edt_page_h},    {"edt_print_w", &PrintSettings::edt_print_w},
    {"edt_print_h", &PrintSettings::edt_print_h},  {"edt_print_l", &PrintSettings::edt_print_L},
    {"edt_print_r", &PrintSettings::edt_print_r},  {"edt_print_t", &PrintSettings::edt_print_t},
    {"edt_print_b", &PrintSettings::edt_print_b},  {"edt_a4_left", &PrintSettings::edt_a4_left},
    {"edt_a4_right", &PrintSettings::edt_a4_right}, {"edt_a4_top", &PrintSettings::edt_a4_top},
    {"edt_a4_bot", &PrintSettings::edt_a4_bot},
};
const IndexColumn kIndexes[] = {
    {"cb_cols", &PrintSettings::cb_cols},       {"cb_print_freq", &PrintSettings::cb_print_freq},
    {"cb_a4_rows", &PrintSettings::cb_a4_rows}, {"cb_a4_cols", &PrintSettings::cb_a4_cols},
    {"rg_dir", &PrintSettings::rg_dir},         {"cf_cb_pic_type", &PrintSettings::cb_pic_type},
};
const FlagColumn kFlags[] = {
    {"cb_a4", &PrintSettings::cb_a4},
    {"cb_centerPrinter", &PrintSettings::cb_centerPrinter},
    {"cb_centerPrinterv", &PrintSettings::cb_centerPrinterV},
    {"cb_90", &PrintSettings::cb_90},
    {"cb_a4_pic", &PrintSettings::cb_a4_pic},
    {"cb_no_single", &PrintSettings::cb_no_single},
};

// Returns a pointer into `row`, valid only while the row lives unchanged. nullptr marks a column
// the row does not speak for, and that member then keeps `base`'s value.
const QVariant* find(const SettingsRow& row, const char* column)
{
    const auto it = row.constFind(QString::fromLatin1(column));
    return it == row.constEnd() ? nullptr : &it.value();
}

} // namespace

PrintSettings printSettingsFromRow(const SettingsRow& row, const PrintSettings& base)
{
    PrintSettings s = base;
    for (const TextColumn& c : kTexts) {
        if (const QVariant* v = find(row, c.column))
            s.*c.field = v->toString();
    }
    for (const IndexColumn& c : kIndexes) {
        // QVariant::toInt gives 0 for a value that is no number, so such a stored index reads as
        // position 0.
        if (const QVariant* v = find(row, c.column))
            s.*c.field = v->toInt();
    }
    for (const FlagColumn& c : kFlags) {
        if (const QVariant* v = find(row, c.column))
            s.*c.field = checkFromText(v->toString());
    }
    return s;
}

void writePrintSettings(const PrintSettings& s, SettingsRow& row)
{
    for (const TextColumn& c : kTexts)
        row.insert(QString::fromLatin1(c.column), s.*c.field);
    for (const IndexColumn& c : kIndexes)
        row.insert(QString::fromLatin1(c.column), s.*c.field);
    // Flags go into the row as the texts "1"/"0" whatever their storage type, so cb_a4 set writes
    // "1". SettingsStore later turns the FlagInt columns into integers.
    for (const FlagColumn& c : kFlags)
        row.insert(QString::fromLatin1(c.column), textFromCheck(s.*c.field));
}

} // namespace bc
