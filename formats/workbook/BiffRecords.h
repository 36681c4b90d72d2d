#pragma once
// The cells of a .xls workbook (Excel 97-2003, BIFF8, and Excel 5.0/95,
// BIFF5), read from the records of its Workbook (or Book) stream: the
// workbook globals (sheets, the tab that is selected, the date system,
// number formats, shared strings, the code page of BIFF5 texts, the sheets
// 3-D references name, encryption) and then one sheet's cells, formulas
// with their stored results included.
//
// Every record length, string length and index is checked against the data
// it points into; a damaged workbook gives Damaged, never a read outside it.
// Older formats (Excel 2.x to 4.0) are not read.

#include "CellTable.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <string_view>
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
        // A formula cell: its tokens (rgce), the stored result above. An
        // empty text result is Text with an empty text.
        bool formula = false;
        std::string tokens;
    };

    // A SHRFMLA record: the tokens that the formulas of a range share.
    struct SharedFormula {
        int firstRow = 0, lastRow = 0, firstColumn = 0, lastColumn = 0; // 1-based
        std::string tokens;
    };

    // Reads the compound file and the workbook globals; `file` (the whole
    // .xls) is not needed afterwards.
    Result read(const QByteArray& file);

    const std::vector<Sheet>& sheets() const { return sheets_; }
    bool biff8() const { return biff8_; }
    // The file asks to be recalculated when it opens: it has no RECALCID,
    // or one older than the calculation engine of current Excel, which
    // then recalculates every formula on opening.
    bool recalculate() const { return recalculate_; }
    // BIFF8 EXTERNSHEET entries: first and last tab, -1 for other workbooks.
    const std::vector<std::pair<int, int>>& externSheets() const { return externs_; }
    // A BIFF5 text in the workbook's code page.
    QString decode(std::string_view bytes) const;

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
    bool cells(int index, int maxColumn, std::vector<Cell>* out, std::vector<SharedFormula>* shared = nullptr) const;

private:
    // The workbook globals that take more than a field or two.
    void readExternSheets(const char* d, uint16_t length, const std::vector<bool>& supbookInternal);
    Result readBoundSheet(const char* d, uint16_t length);
    Result readFormat(const char* d, uint16_t length);
    Result readSharedStrings(uint32_t unique, std::vector<std::string_view> parts);

    std::string stream_; // the Workbook stream
    bool biff8_ = true;
    bool recalculate_ = true;
    uint16_t codePage_ = 1252;
    std::vector<std::pair<int, int>> externs_;
    std::vector<Sheet> sheets_;
    int activeSheet_ = 0;
    bool date1904_ = false;
    std::vector<uint16_t> xfFormat_;
    std::vector<std::pair<uint16_t, QString>> formats_;
    SharedStrings shared_;
    size_t sharedCount_ = 0;
};

} // namespace bc
