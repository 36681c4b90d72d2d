/*
 * Holds the single table of persisted settings columns and answers lookups on it. Each entry gives
 * a column's value form, owning window, control objectName and factory value. settingsColumns
 * hands the whole table out in storage order to save, load and the factory builder.
 * findSettingsColumn finds one entry by name without regard to case, and sqlTypeOf turns a form
 * into the SQL type the builder declares. The table is a namespace-scope constant, so spans and
 * pointers into it stay valid for the whole run.
 */
#include "SettingsColumns.h"

#include <array>

namespace bc {
namespace {

using F = ColumnForm;
// Short aliases keep each table entry on one line.
constexpr SettingsWindow M = SettingsWindow::Main;
// A few names and controls differ: edt_print_l edits edt_print_L, cb_ITF14_noborder edits
// cb_itf14_noborder and exfile edits lb_xfile. cf_cb_pic_type edits the print window's
// cb_pic_type, while cb_pic_type edits the main window's control of the same objectName. Through
// sqlTypeOf the form also fixes the declared storage, so title1_cb_note (FlagInt) is created
// INTEGER and title3_cb_note (Flag) is created TEXT.
constexpr SettingsWindow P = SettingsWindow::Print;

// Factory values are the controls' initial values. Size lists hold "1".."500",
// so index 29 is size 30 and 49 is 50; the print speed list starts at "120",
// so index 5 is "30"; the sheet grid lists start at "1" (19 = 20 rows,
// 4 = 5 columns). The extended title and footnote lines are not offered by
// the windows; they carry neutral values that an existing row keeps.
constexpr std::array<SettingsColumn, 92> kColumns = {{
    {"cb_codetype", F::Index, M, "cb_codetype", "7"},
    {"edt_w", F::Text, M, "edt_w", "1200"},
    {"edt_h", F::Text, M, "edt_h", "720"},
    {"cb_note", F::Flag, M, "cb_note", "1"},
    {"cb_name", F::Pick, M, "cb_name", "黑体"},
    {"cb_size", F::Index, M, "cb_size", "29"},
    {"cb_align", F::Index, M, "cb_align", "0"},
    {"cb_type", F::Index, M, "cb_type", "1"},
    {"cb_name1", F::Pick, M, "cb_name1", "Arial"},
    {"cb_size1", F::Index, M, "cb_size1", "49"},
    {"cb_align1", F::Index, M, "cb_align1", "0"},
    {"cb_pic_type", F::Index, M, "cb_pic_type", "0"},
    {"edt_print_w", F::Text, P, "edt_print_w", "50"},
    {"edt_print_h", F::Text, P, "edt_print_h", "30"},
    {"edt_print_l", F::Text, P, "edt_print_L", "0"},
    {"edt_print_r", F::Text, P, "edt_print_r", "0"},
    {"edt_print_t", F::Text, P, "edt_print_t", "0"},
    {"edt_print_b", F::Text, P, "edt_print_b", "0"},
    {"cb_print_freq", F::Index, P, "cb_print_freq", "5"},
    {"cb_90", F::Flag, P, "cb_90", "0"},
    {"cb_autoadd", F::Flag, M, "cb_autoadd", "0"},
    {"edt_start", F::Text, M, "edt_start", "ABC0000000000001"},
    {"edt_qty", F::Text, M, "edt_qty", "100"},
    {"memo1", F::Text, M, "memo1", "6971234567895"},
    {"edt_note", F::CleanText, M, "edt_note", "商品名称：示例商品"},
    {"cb_name_code", F::Flag, M, "cb_name_code", "1"},
    {"cb_ratio", F::Index, M, "cb_ratio", "0"},
    {"cmb_space", F::Index, M, "cmb_space", "1"},
    {"cb_hide_gs1", F::Flag, M, "cb_hide_gs1", "0"},
    {"cb_ITF14_noborder", F::Flag, M, "cb_itf14_noborder", "0"},
    {"edt_top", F::Text, M, "edt_top", "10"},
    {"edt_bot", F::Text, M, "edt_bot", "10"},
    {"edt_left", F::Text, M, "edt_left", "10"},
    {"edt_right", F::Text, M, "edt_right", "10"},
    {"cb_cols", F::Index, P, "cb_cols", "0"},
    {"cb_a4", F::Flag, P, "cb_a4", "0"},
    {"cb_a4_pic", F::Flag, P, "cb_a4_pic", "1"},
    {"cf_cb_pic_type", F::Index, P, "cb_pic_type", "0"},
    {"cb_no_single", F::Flag, P, "cb_no_single", "1"},
    {"rg_dir", F::Index, P, "rg_dir", "0"},
    {"edt_a4_left", F::Text, P, "edt_a4_left", "0"},
    {"edt_a4_right", F::Text, P, "edt_a4_right", "0"},
    {"edt_a4_top", F::Text, P, "edt_a4_top", "0"},
    {"edt_a4_bot", F::Text, P, "edt_a4_bot", "0"},
    {"cb_a4_rows", F::Index, P, "cb_a4_rows", "19"},
    {"cb_a4_cols", F::Index, P, "cb_a4_cols", "4"},
    {"cb_printers", F::Pick, P, "cb_printers", ""},
    {"edt_page_w", F::Text, P, "edt_page_w", "210"},
    {"edt_page_h", F::Text, P, "edt_page_h", "297"},
    {"cb_centerPrinter", F::FlagInt, P, "cb_centerPrinter", "1"},
    {"cb_centerPrinterv", F::FlagInt, P, "cb_centerPrinterV", "1"},
    {"title1_cb_note", F::FlagInt, M, "title1_cb_note", "0"},
    {"title1_edt_note", F::CleanText, M, "title1_edt_note", ""},
    {"title1_cb_name", F::Pick, M, "title1_cb_name", "黑体"},
    {"title1_cb_size", F::Index, M, "title1_cb_size", "29"},
    {"title1_cb_align", F::Index, M, "title1_cb_align", "0"},
    {"title2_cb_note", F::FlagInt, M, "title2_cb_note", "0"},
    {"title2_edt_note", F::CleanText, M, "title2_edt_note", ""},
    {"title2_cb_name", F::Pick, M, "title2_cb_name", "黑体"},
    {"title2_cb_size", F::Index, M, "title2_cb_size", "29"},
    {"title2_cb_align", F::Index, M, "title2_cb_align", "0"},
    {"title3_cb_note", F::Flag, M, "title3_cb_note", "0"},
    {"title3_edt_note", F::CleanText, M, "title3_edt_note", ""},
    {"title3_cb_name", F::Pick, M, "title3_cb_name", "黑体"},
    {"title3_cb_size", F::Index, M, "title3_cb_size", "29"},
    {"title3_cb_align", F::Index, M, "title3_cb_align", "0"},
    {"note1_cb_note", F::FlagInt, M, "note1_cb_note", "0"},
    {"note1_edt_note", F::CleanText, M, "note1_edt_note", ""},
    {"note1_cb_name", F::Pick, M, "note1_cb_name", "黑体"},
    {"note1_cb_size", F::Index, M, "note1_cb_size", "29"},
    {"note1_cb_align", F::Index, M, "note1_cb_align", "0"},
    {"note2_cb_note", F::Flag, M, "note2_cb_note", "0"},
    {"note2_edt_note", F::CleanText, M, "note2_edt_note", ""},
    {"note2_cb_name", F::Pick, M, "note2_cb_name", "黑体"},
    {"note2_cb_size", F::Index, M, "note2_cb_size", "29"},
    {"note2_cb_align", F::Index, M, "note2_cb_align", "0"},
    {"note3_cb_note", F::Flag, M, "note3_cb_note", "0"},
    {"note3_edt_note", F::CleanText, M, "note3_edt_note", ""},
    {"note3_cb_name", F::Pick, M, "note3_cb_name", "黑体"},
    {"note3_cb_size", F::Index, M, "note3_cb_size", "29"},
    {"note3_cb_align", F::Index, M, "note3_cb_align", "0"},
    {"edt_s1", F::Text, M, "edt_s1", "0"},
    {"edt_s2", F::Text, M, "edt_s2", "0"},
    {"edt_s3", F::Text, M, "edt_s3", "0"},
    {"edt_s4", F::Text, M, "edt_s4", "0"},
    {"edt_s5", F::Text, M, "edt_s5", "0"},
    {"edt_s6", F::Text, M, "edt_s6", "0"},
    {"edt_s7", F::Text, M, "edt_s7", "0"},
    {"edt_s8", F::Text, M, "edt_s8", "0"},
    {"cb_code39_nostar", F::FlagInt, M, "cb_code39_nostar", "0"},
    {"cb_nolimit", F::FlagInt, M, "cb_nolimit", "0"},
    {"exfile", F::Text, M, "lb_xfile", "Excel 文件名"},
}};

} // namespace

// The span covers all 92 entries fixed by the array's template argument. The initializer must list
// exactly that many, because any missing trailing entries would be zero-filled with null names
// that every walker of the table reads.
std::span<const SettingsColumn> settingsColumns()
{
    return kColumns;
}

const SettingsColumn* findSettingsColumn(QStringView name)
{
    // Scans in table order and returns the first case-insensitive match. "CB_ITF14_NOBORDER" and
    // "cb_itf14_noborder" both find cb_ITF14_noborder. A name outside the table gives nullptr.
    for (const SettingsColumn& column : kColumns) {
        if (name.compare(QLatin1StringView(column.name), Qt::CaseInsensitive) == 0)
            return &column;
    }
    return nullptr;
}

const char* sqlTypeOf(ColumnForm form)
{
    // Only Index and FlagInt are integer forms, and the other four break out to "TEXT". For
    // example, Flag, kept as "1"/"0" text, gives "TEXT", while FlagInt gives "INTEGER".
    switch (form) {
    case ColumnForm::Index:
    case ColumnForm::FlagInt:
        return "INTEGER";
    case ColumnForm::Text:
    case ColumnForm::CleanText:
    case ColumnForm::Pick:
    case ColumnForm::Flag:
        break;
    }
    return "TEXT";
}

} // namespace bc
