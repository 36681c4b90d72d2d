#pragma once
// OpenDocument spreadsheets (.ods, LibreOffice's own files) read straight
// from their zip package: the sheet that was active when the file was saved
// (settings.xml's ActiveTable, else the first), each cell's text as the
// spreadsheet shows it (the paragraphs LibreOffice stores beside the value),
// with repeated rows and columns spelled out and covered cells (under a
// merge) left empty, as the spreadsheet shows them.
//
// content.xml grows with the data: it is inflated a piece at a time and
// scanned without a document tree, under the same limits as an .xlsx sheet.

#include "CellTable.h"
#include "WorkbookReader.h"

namespace bc {

class OdsReader final : public WorkbookReader {
public:
    struct Limits {
        qint64 contentBytes = 256LL * 1024 * 1024; // content.xml, inflated
        qint64 partBytes = 64LL * 1024 * 1024;     // settings.xml, the manifest
        qint64 cellTextBytes = 1024LL * 1024 * 1024;
    };

    OdsReader() = default;
    explicit OdsReader(const Limits& limits) : limits_(limits) {}

    bool open(const QString& path, int maxColumn, QString* error) override;
    QString value(int row, int column) const override { return cells_.value(row, column); }
    QString text(int row, int column) const override { return cells_.text(row, column); }
    int lastRow() const override { return cells_.lastRow(); }

private:
    Limits limits_;
    CellTable cells_;
};

} // namespace bc
