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

class QFile;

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
    // words, naming the cell: a number past the 15 digits a spreadsheet
    // keeps, a code the program that wrote the file already turned into
    // scientific notation); empty for a cell without a problem. The record
    // it belongs to is a problem.
    virtual QString problem(int row, int column) const
    {
        (void)row;
        (void)column;
        return {};
    }
};

// An .xlsx with an opening password is an OLE compound file holding an
// "EncryptedPackage" stream; a compound file without one is an .xls.
bool compoundFileHoldsEncryptedPackage(QFile* file);

enum class WorkbookKind { None, Xlsx, Xls, Ods, Csv };

// What a file is by its first bytes where they tell (a compound file is an
// .xls; a zip is an .ods when its mimetype says so, else an .xlsx), else by
// its suffix (.xlsx, .xls, .ods, .csv, any case): a text file or one that
// cannot be read goes to the reader its name asks for, which then says what
// is wrong with it. None for any other text file.
WorkbookKind workbookKindOf(const QString& path);

// The suffixes a workbook source takes: .xlsx, .xls, .ods and .csv.
bool hasWorkbookSuffix(const QString& path);

// The reader for a workbook file (workbookKindOf); null for None.
std::unique_ptr<WorkbookReader> workbookReaderFor(const QString& path);

} // namespace bc
