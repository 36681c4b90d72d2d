#pragma once
// The cells formulas read, for both workbook readers: per sheet its values
// and its formulas, each formula evaluated once, on first use, with the
// cells it refers to evaluated before it. A sheet is loaded (through the
// reader's loader) only when a formula first reads a cell of it that the
// book does not hold yet.
//
// Bounded: a formula that reads itself (a cycle), a chain of formulas
// deeper than a limit, a formula longer than a limit, or more cell reads
// than a limit stop the evaluation with a message for the user.
//
// A formula that cannot be evaluated here and has no stored result (or only
// a stale one, see setStoredResultsStale) stops nothing: that cell, and any
// formula that reads it, has a problem naming the cell and the function,
// and the other cells go on.

#include "Formula.h"

#include <QString>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <unordered_map>
#include <vector>

namespace bc {

class FormulaBook final : public formula::Context {
public:
    struct Limits {
        int maxDepth = 200;                  // formulas waiting on one another
        qint64 maxCellReads = 50'000'000;    // cells read by all formulas together
        formula::ParseLimits parse;
    };

    FormulaBook(QString path, DateSystem dates) : FormulaBook(std::move(path), dates, Limits()) {}
    FormulaBook(QString path, DateSystem dates, const Limits& limits);

    int addSheet(const QString& name);
    int sheetIndex(QStringView name) const; // any case; -1 for none
    const QString& sheetName(int sheet) const { return sheets_[size_t(sheet)].name; }
    int sheetCount() const { return int(sheets_.size()); }

    // Loads every cell of a sheet (putValue / putFormula); false with a
    // message for the user.
    using Loader = std::function<bool(int sheet, QString* error)>;
    void setLoader(Loader loader) { loader_ = std::move(loader); }

    uint32_t addProgram(formula::Program program);
    const formula::Program& program(uint32_t index) const { return programs_[index]; }

    // A cell the book holds already is kept as it is.
    void putValue(int sheet, int row, int column, formula::Value value);
    // A formula to evaluate; `stored` is the result the file holds, if any,
    // shown when the program cannot be evaluated here.
    void putFormula(int sheet, int row, int column, uint32_t program, std::optional<formula::Value> stored);
    // A formula whose text is beyond the limits (or not a formula): refused
    // when its value is needed and there is no stored one.
    void putRefused(int sheet, int row, int column, formula::ParseResult why, std::optional<formula::Value> stored);

    // How far the results the file stores can be trusted for a formula that
    // cannot be evaluated here. Stale: the file asks to be recalculated on
    // loading (fullCalcOnLoad), none is shown. Placeholders: the file asks
    // to be recalculated and comes from writers that store real results
    // (LibreOffice) as well as ones that store 0 for every formula (POI's
    // HSSF, xlwt), so a stored 0 is no result.
    enum class Stored : uint8_t { Trusted, Placeholders, Stale };
    void setStoredResults(Stored trust) { trust_ = trust; }

    // The value of a cell, evaluated; false (with error()) when the
    // evaluation was refused. `problem`, when given, is set to why the
    // value cannot be trusted (empty when it can).
    bool result(int sheet, int row, int column, formula::Value* out, QString* problem = nullptr);
    const QString& error() const { return error_; }

    // Context
    formula::Value cell(int sheet, int row, int column) override;
    bool aborted() const override { return !error_.isEmpty(); }
    DateSystem dates() const override { return dates_; }
    const NumberFormat& format(const QString& code) override;

    // "A1" style name of a cell.
    static QString cellName(int row, int column);

private:
    enum class State : uint8_t { Value, Pending, Evaluating, TooLong, Invalid, Problem };
    struct Entry {
        formula::Value value;
        QString problem; // State::Problem: why there is no value
        uint32_t program = 0;
        State state = State::Value;
        bool stored = false;
    };
    struct Sheet {
        QString name;
        bool loaded = false;
        std::unordered_map<uint64_t, Entry> cells;
    };
    static uint64_t key(int row, int column) { return (uint64_t(uint32_t(row)) << 16) | uint32_t(column); }
    void put(int sheet, int row, int column, Entry entry);
    void refuse(QString message);
    formula::Value evaluateEntry(int sheet, int row, int column, Entry& entry);

    QString path_;
    DateSystem dates_;
    Limits limits_;
    std::vector<Sheet> sheets_;
    std::deque<formula::Program> programs_; // stable: a program runs while loaders add others
    Loader loader_;
    QString error_;
    QString problem_; // met by the formula being evaluated
    Stored trust_ = Stored::Trusted;
    int depth_ = 0;
    qint64 reads_ = 0;
    std::map<QString, NumberFormat> formats_;
};

} // namespace bc
