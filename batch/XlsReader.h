#pragma once
// .xls workbooks (Excel 97-2003, BIFF) read through FreeXL into a CellTable.
//
// FreeXL gives a cell as a whole number, a double, a text, or a date, time
// or date-time already written as text; it does not give the cell's number
// format. So numbers show in General ("12.5" where the sheet shows "12.50"),
// and dates as FreeXL writes them: yyyy-mm-dd, hh:mm:ss, yyyy-mm-dd
// hh:mm:ss. Booleans and error values come as empty cells.

#include "CellTable.h"
#include "WorkbookReader.h"

namespace bc {

class XlsReader final : public WorkbookReader {
public:
    // FreeXL holds the whole file and every cell of the sheet in memory.
    static constexpr qint64 kMaxFileBytes = 256LL * 1024 * 1024;

    bool open(const QString& path, int maxColumn, QString* error) override;
    QString value(int row, int column) const override { return cells_.value(row, column); }
    QString text(int row, int column) const override { return cells_.text(row, column); }
    int lastRow() const override { return cells_.lastRow(); }

private:
    CellTable cells_;
};

} // namespace bc
