#pragma once
// A .xls workbook opened through FreeXL. Each method names the FreeXL call
// it makes and returns that call's result code (FREEXL_OK on success); the
// handle is owned by a unique_ptr and closed on every way out, also after a
// failed open, as FreeXL asks.

#include <QString>

#include <freexl.h>

#include <memory>

namespace bc {

class FreeXlWorkbook {
public:
    // freexl_open: reads the whole workbook stream
    int open(const QString& path);

    // freexl_get_info(what): FREEXL_BIFF_SHEET_COUNT, FREEXL_BIFF_PASSWORD, ...
    int info(unsigned short what, unsigned int* value) const;

    // freexl_get_worksheet_name
    int sheetName(unsigned short index, QString* name) const;

    // freexl_select_active_worksheet: the sheet the calls below read
    int selectSheet(unsigned short index);

    // freexl_worksheet_dimensions: the number of rows and of columns
    int dimensions(unsigned int* rows, unsigned short* columns) const;

    // freexl_get_cell_value, 0-based row and column
    int cell(unsigned int row, unsigned short column, FreeXL_CellValue* value) const;

private:
    struct Close {
        void operator()(const void* handle) const { freexl_close(handle); }
    };
    std::unique_ptr<const void, Close> handle_;
};

} // namespace bc
