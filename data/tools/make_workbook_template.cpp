// Writes the workbook template the batch group opens: a header row naming
// the four columns a batch reads, and three sample rows. Made with
// libxlsxwriter at build time so the file is a workbook any spreadsheet
// program writes, not hand-made XML.

#include <xlsxwriter.h>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_workbook_template OUTPUT.xlsx\n");
        return 2;
    }
    lxw_workbook* workbook = workbook_new(argv[1]);
    if (!workbook)
        return 1;
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, "条码");
    lxw_format* header = workbook_add_format(workbook);
    format_set_bold(header);
    // The data column holds text: a 13-digit code typed as a number would
    // otherwise be shown in exponent form by the spreadsheet.
    lxw_format* text = workbook_add_format(workbook);
    format_set_num_format(text, "@");

    const char* headers[] = {"条形码内容", "图片名（不能重复）", "标题", "份数"};
    for (int c = 0; c < 4; ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), headers[c], header);
    worksheet_set_column(sheet, 0, 0, 20, text);
    worksheet_set_column(sheet, 1, 1, 22, text);
    worksheet_set_column(sheet, 2, 2, 26, nullptr);
    worksheet_set_column(sheet, 3, 3, 8, nullptr);

    const struct { const char* data; const char* name; const char* title; int copies; } rows[] = {
        {"6971234567895", "示例-1", "商品名称：示例商品一", 1},
        {"6971234567901", "示例-2", "商品名称：示例商品二", 2},
        {"6971234567918", "示例-3", "商品名称：示例商品三", 1},
    };
    for (int r = 0; r < 3; ++r) {
        worksheet_write_string(sheet, lxw_row_t(r + 1), 0, rows[r].data, text);
        worksheet_write_string(sheet, lxw_row_t(r + 1), 1, rows[r].name, text);
        worksheet_write_string(sheet, lxw_row_t(r + 1), 2, rows[r].title, nullptr);
        worksheet_write_number(sheet, lxw_row_t(r + 1), 3, rows[r].copies, nullptr);
    }
    return workbook_close(workbook) == LXW_NO_ERROR ? 0 : 1;
}
