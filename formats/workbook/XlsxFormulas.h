#pragma once
// The formulas of an .xlsx that the reader has to evaluate: those without a
// stored result, and every one when the workbook asks to be recalculated
// when it opens (calcPr fullCalcOnLoad="1", as openpyxl and libxlsxwriter
// write it). Shared formulas (a filled-down column) are parsed once at
// their master cell and moved to each cell of the range.

#include "CellTable.h"
#include "FormulaBook.h"
#include "XlsxSheetScan.h"

#include <map>
#include <unordered_map>

namespace bc {

class XlsxFormulas {
public:
    // Walks the worksheet of a sheet (book index) through a callback; a
    // sheet that is no worksheet has no cells.
    using SheetWalker =
        std::function<bool(int sheet, const std::function<bool(const XlsxCell&)>& onCell, QString* error)>;

    XlsxFormulas(const QString& path, DateSystem dates, bool recalculateAll, const std::vector<QString>& sheetNames,
                 int activeSheet, const CellTable* strings, SheetWalker walker,
                 const FormulaBook::Limits& limits = FormulaBook::Limits());

    // A cell of the active sheet while it is read: shown as the file stored
    // it, evaluated now (a formula that reads no cell: `value`), or held
    // back until finish().
    enum class Take { Stored, Evaluated, Later };
    Take take(const XlsxCell& cell, formula::Value* value);

    // The file asks to be recalculated on loading (calcPr fullCalcOnLoad):
    // its stored results are not shown for formulas that cannot be
    // evaluated here.
    void setDefinedNames(formula::DefinedNames names) { names_ = std::move(names); }
    void setStoredResultsStale(bool stale)
    {
        book_.setStoredResults(stale ? FormulaBook::Stored::Stale : FormulaBook::Stored::Trusted);
    }

    // Evaluates the cells held back, in row order, and hands each result
    // over; false with a message when an evaluation is refused.
    // `problem` is set where the value cannot be trusted.
    using ResultSink = std::function<bool(int row, int column, long long style, const formula::Value& value,
                                          const QString& problem)>;
    bool finish(const ResultSink& sink, QString* error);

    // The result a cell's file holds; none for a formula without one.
    static std::optional<formula::Value> storedValue(const XlsxCell& cell, const CellTable& strings, DateSystem dates);

private:
    struct Pending {
        int row, column;
        long long style;
    };
    struct Shared {
        uint32_t program = 0;
        formula::ParseResult parsed = formula::ParseResult::Ok;
    };
    bool needsEvaluation(const XlsxCell& cell) const;
    // Parses the text of a shared formula's master once per sheet.
    void registerMaster(int sheet, const XlsxCell& cell);
    // Puts a formula cell of `sheet` into the book.
    // Returns the program's index, or none when the formula was refused.
    std::optional<uint32_t> addFormula(int sheet, const XlsxCell& cell, std::optional<formula::Value> stored,
                                       bool intoBook = true);
    bool loadSheet(int sheet, QString* error);

    bool recalculateAll_;
    int active_;
    const CellTable* strings_;
    DateSystem dates_;
    SheetWalker walker_;
    FormulaBook book_;
    std::vector<std::map<long long, Shared>> shared_; // per sheet, by si
    std::unordered_map<std::string, uint32_t> withoutReferences_; // text → program
    std::vector<Pending> pending_;
    formula::DefinedNames names_;
};

} // namespace bc
