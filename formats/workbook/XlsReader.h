#pragma once
// .xls workbooks (Excel 97-2003, BIFF8) read from their records (BiffRecords)
// into a CellTable: the sheet that is selected when the workbook opens, each
// number through its cell's number format, formula results as last
// calculated.

#include "CellTable.h"
#include "WorkbookReader.h"

namespace bc {

class XlsReader final : public WorkbookReader {
public:
    // The whole file is read into memory (a .xls holds at most 65,536 rows).
    static constexpr qint64 kMaxFileBytes = 256LL * 1024 * 1024;

    bool open(const QString& path, int maxColumn, QString* error) override;
    QString value(int row, int column) const override { return cells_.value(row, column); }
    QString text(int row, int column) const override { return cells_.text(row, column); }
    int lastRow() const override { return cells_.lastRow(); }
    QString problem(int row, int column) const override { return cells_.problem(row, column); }

private:
    CellTable cells_;
};

} // namespace bc
