#pragma once
// The cells of a .xls workbook (Excel 97-2003, BIFF8), read from the records
// of its Workbook stream: the workbook globals (sheets, the tab that is
// selected, the date system, number formats, shared strings, encryption)
// and then one sheet's cells, formula results included.
//
// Every record length, string length and index is checked against the data
// it points into; a damaged workbook gives Damaged, never a read outside it.
// Older formats (Excel 5.0/95, BIFF5/7) are not read.

#include "CellTable.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

namespace bc {

class BiffRecords {
public:
    enum class Result { Ok, Encrypted, Damaged, OldFormat };

    struct Sheet {
        QString name;
        uint8_t type = 0; // 0 worksheet, 1 macro sheet, 2 chart, 6 VB module
        uint32_t offset = 0;
    };

    struct Cell {
        enum class Kind {
            Number,  // NUMBER, RK, MULRK, or a formula's number
            Shared,  // LABELSST: shared string `shared`
            Text,    // LABEL, RSTRING, or a formula's text
            Boolean, // BOOLERR or a formula's boolean: "TRUE" / "FALSE"
            Error,   // BOOLERR or a formula's error value: "#N/A" etc.
        };
        int row = 0;    // 1-based
        int column = 0; // 1-based
        uint16_t xf = 0;
        Kind kind = Kind::Number;
        double number = 0;
        uint32_t shared = 0;
        std::string text; // UTF-8
    };

    // Reads the compound file and the workbook globals; `file` (the whole
    // .xls) is not needed afterwards.
    Result read(const QByteArray& file);

    const std::vector<Sheet>& sheets() const { return sheets_; }
    // The tab selected when the workbook was saved (an index into sheets()).
    int activeSheet() const { return activeSheet_; }
    bool date1904() const { return date1904_; }
    // The number format code of a cell's XF, the built-in ones included.
    QString formatCode(uint16_t xf) const;
    // The shared strings, handed over to a CellTable.
    SharedStrings takeSharedStrings() { return std::move(shared_); }
    size_t sharedCount() const { return sharedCount_; }

    // The cells of sheets()[index] in columns 1..maxColumn; false when the
    // sheet's records are damaged.
    bool cells(int index, int maxColumn, std::vector<Cell>* out) const;

private:
    bool readSharedStrings(const char* data, size_t length, size_t continuesAt);

    std::string stream_; // the Workbook stream
    std::vector<Sheet> sheets_;
    int activeSheet_ = 0;
    bool date1904_ = false;
    std::vector<uint16_t> xfFormat_;
    std::vector<std::pair<uint16_t, QString>> formats_;
    SharedStrings shared_;
    size_t sharedCount_ = 0;
};

} // namespace bc
