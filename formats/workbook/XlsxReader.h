#pragma once
// .xlsx workbooks read straight from their zip package: the workbook, its
// relationships and the styles through pugixml; the shared strings and the
// sheet, which grow with the data, through XmlScanner, without a document
// tree, into a CellTable. Formulas without a stored result, or all of them
// when the workbook asks to be recalculated, are evaluated (XlsxFormulas).
//
// Every part is checked against a size limit before it is inflated, and
// inflated with that limit as a hard cap, since a zip may declare less than
// it holds.

#include "CellTable.h"
#include "WorkbookReader.h"

namespace bc {

class XlsxReader final : public WorkbookReader {
public:
    struct Limits {
        // Uncompressed XML of the sheet, and of the shared strings, which
        // grow with it.
        qint64 sheetBytes = 256LL * 1024 * 1024;
        // The workbook, relationships and styles parts.
        qint64 partBytes = 64LL * 1024 * 1024;
        // Text of the kept cells besides the shared strings (formatted
        // numbers can be longer than the XML they come from).
        qint64 cellTextBytes = 1024LL * 1024 * 1024;
    };

    XlsxReader() = default;
    explicit XlsxReader(const Limits& limits) : limits_(limits) {}

    // Every formula evaluated, as when the workbook asks for it: compares
    // the evaluator with the results a producer stored.
    void recalculateEveryFormula(bool on) { recalculateAll_ = on; }

    bool open(const QString& path, int maxColumn, QString* error) override;
    QString value(int row, int column) const override { return cells_.value(row, column); }
    QString text(int row, int column) const override { return cells_.text(row, column); }
    int lastRow() const override { return cells_.lastRow(); }
    QString problem(int row, int column) const override { return cells_.problem(row, column); }

private:
    Limits limits_;
    bool recalculateAll_ = false;
    CellTable cells_;
};

} // namespace bc
