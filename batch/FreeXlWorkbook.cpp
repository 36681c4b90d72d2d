/*
 * Wraps a FreeXL workbook handle: each method passes the held handle to one FreeXL call and
 * returns that call's code unchanged, and selectSheet() picks the sheet that dimensions() and
 * cell() then read.
 */
#include "FreeXlWorkbook.h"

#include <QFile>

namespace bc {

int FreeXlWorkbook::open(const QString& path)
{
    // Closes any earlier workbook before opening another.
    handle_.reset();
    const void* handle = nullptr;
    const int rc = freexl_open(QFile::encodeName(path).constData(), &handle);
    handle_.reset(handle);
    return rc;
}

int FreeXlWorkbook::info(unsigned short what, unsigned int* value) const
{
    return freexl_get_info(handle_.get(), what, value);
}

int FreeXlWorkbook::sheetName(unsigned short index, QString* name) const
{
    const char* utf8 = nullptr;
    const int rc = freexl_get_worksheet_name(handle_.get(), index, &utf8);
    // The name is set only on success; a null name becomes an empty string.
    if (rc == FREEXL_OK)
        *name = QString::fromUtf8(utf8 ? utf8 : "");
    return rc;
}

int FreeXlWorkbook::selectSheet(unsigned short index)
{
    return freexl_select_active_worksheet(handle_.get(), index);
}

int FreeXlWorkbook::dimensions(unsigned int* rows, unsigned short* columns) const
{
    return freexl_worksheet_dimensions(handle_.get(), rows, columns);
}

int FreeXlWorkbook::cell(unsigned int row, unsigned short column, FreeXL_CellValue* value) const
{
    return freexl_get_cell_value(handle_.get(), row, column, value);
}

} // namespace bc
