#pragma once
// What FreeXL does not tell about a .xls workbook, read from the BIFF records
// of its Workbook stream: whether it is encrypted, which sheet is active when
// it opens, the date system, each cell's number format, and the cells FreeXL
// leaves out (formula results, booleans, error values).
//
// The compound (OLE) file around the stream is walked with every sector
// number, chain length and record length checked against the file, so a
// damaged file ends the walk with Damaged instead of reading outside it.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

namespace bc {

class BiffRecords {
public:
    enum class Result { Ok, Encrypted, Damaged, Unsupported };

    struct Sheet {
        QString name;
        uint8_t type = 0; // 0 worksheet, 1 macro sheet, 2 chart, 6 VB module
        uint32_t offset = 0;
    };

    struct Cell {
        enum class Kind {
            Number,  // NUMBER, RK, MULRK, or a formula's number
            String,  // a formula's text
            Boolean, // BOOLERR or a formula's boolean
            Error,   // BOOLERR or a formula's error value, as "#N/A" etc.
            Label,   // a text cell: its text comes from FreeXL
        };
        int row = 0;    // 1-based
        int column = 0; // 1-based
        uint16_t xf = 0;
        Kind kind = Kind::Number;
        double number = 0;
        std::string text; // String, Boolean ("TRUE"/"FALSE"), Error
    };

    // Reads the globals of the workbook in `file` (the whole .xls).
    Result read(const QByteArray& file);

    const std::vector<Sheet>& sheets() const { return sheets_; }
    // The tab selected when the workbook was saved (an index into sheets()).
    int activeSheet() const { return activeSheet_; }
    bool date1904() const { return date1904_; }
    // The number format code of a cell's XF, the built-in ones included;
    // empty or "General" for General.
    QString formatCode(uint16_t xf) const;

    // The cells of sheets()[index] in columns 1..maxColumn; false when the
    // sheet's records are damaged.
    bool cells(int index, int maxColumn, std::vector<Cell>* out) const;

private:
    bool biff8_ = true;
    std::string stream_; // the Workbook stream
    std::vector<Sheet> sheets_;
    int activeSheet_ = 0;
    bool date1904_ = false;
    std::vector<uint16_t> xfFormat_;
    std::vector<std::pair<uint16_t, QString>> formats_;
};

} // namespace bc
