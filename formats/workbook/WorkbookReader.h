#pragma once
// The cells of a workbook that a batch reads, straight from the file: no
// office suite is started. A reader keeps the sheet that is active when the
// workbook opens, and of it only the first columns a batch uses.
//
// Each cell is seen two ways: its value as text (what the rows are counted
// by) and its displayed text (what a record takes), which for a number is the
// number written through the cell's number format.

#include <QString>
#include <memory>

namespace bc {

class WorkbookReader {
public:
    virtual ~WorkbookReader() = default;

    // Reads the active sheet of the workbook at `path`, keeping columns
    // 1..maxColumn. False with a message for the user (Chinese, naming the
    // file and what is wrong with it) when the file cannot be read as a
    // workbook of this kind: missing, unreadable, corrupt, truncated,
    // encrypted, beyond the reader's limits.
    virtual bool open(const QString& path, int maxColumn, QString* error) = 0;

    // 1-based row and column; a cell that is absent (or beyond maxColumn)
    // gives the empty text.
    virtual QString value(int row, int column) const = 0;
    virtual QString text(int row, int column) const = 0;

    // The highest row number holding a kept cell; 0 for an empty sheet.
    virtual int lastRow() const = 0;

    // Why a cell's text, although read, must not go on a label (the user's
    // words, naming the cell); empty for a cell without a problem.
    virtual QString problem(int row, int column) const
    {
        (void)row;
        (void)column;
        return {};
    }
};

// The reader for a workbook file by its suffix (.xlsx or .xls, any case);
// null for any other suffix.
std::unique_ptr<WorkbookReader> workbookReaderFor(const QString& path);

} // namespace bc
