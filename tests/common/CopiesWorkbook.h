#pragma once
// A workbook in the batch template's layout whose rows carry a copies cell,
// written with libxlsxwriter for the tests of copies (the batch run's and
// barcode-cli print's). Tests that include it link xlsxwriter.

#include <QFile>
#include <QString>

#include <gtest/gtest.h>
#include <xlsxwriter.h>

#include <variant>
#include <vector>

namespace copiestest {

// A copies cell: a text, or a number as a spreadsheet stores one.
using Cell = std::variant<const char*, double>;
struct Row {
    const char* data;
    Cell copies;
};

// The template's header and one row a record: data, name = data, no title,
// copies.
inline QString writeWorkbook(const QString& path, const std::vector<Row>& rows)
{
    lxw_workbook* wb = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    const char* header[] = {"条码内容", "图片名", "标题", "份数"};
    for (int c = 0; c < 4; ++c)
        worksheet_write_string(ws, 0, lxw_col_t(c), header[c], nullptr);
    for (size_t r = 0; r < rows.size(); ++r) {
        const lxw_row_t row = lxw_row_t(r + 1);
        worksheet_write_string(ws, row, 0, rows[r].data, nullptr);
        worksheet_write_string(ws, row, 1, rows[r].data, nullptr);
        if (const auto* text = std::get_if<const char*>(&rows[r].copies))
            worksheet_write_string(ws, row, 3, *text, nullptr);
        else
            worksheet_write_number(ws, row, 3, std::get<double>(rows[r].copies), nullptr);
    }
    EXPECT_EQ(workbook_close(wb), LXW_NO_ERROR);
    return path;
}

} // namespace copiestest
