#pragma once
// Inside the formula evaluator: the items on its stack and the helpers that
// the operators and the functions share. Not for the readers.

#include "Formula.h"

#include <functional>
#include <vector>

namespace bc::formula::detail {

// A reference with the cell's offset applied: absolute, 1-based.
struct Area {
    int sheet = 0;
    int row = 1, column = 1, lastRow = 1, lastColumn = 1;
    bool single() const { return row == lastRow && column == lastColumn; }
};

struct Item {
    bool isArea = false;
    Area area;
    Value value;
};

class Machine {
public:
    Machine(Context& context, int sheet, int row, int column)
        : context_(context), sheet_(sheet), row_(row), column_(column)
    {
    }
    Context& context() { return context_; }
    int row() const { return row_; }
    int column() const { return column_; }

    // The value an item gives where one value is wanted: a range meets the
    // formula's own row or column (implicit intersection), else #VALUE!.
    Value value(const Item& item);
    // Every value of an item; for a range, the cells from left to right,
    // top to bottom, with `fromRange` set. Stops early when `visit` says
    // false or the context aborts.
    void each(const Item& item, const std::function<bool(const Value&, bool fromRange)>& visit);

private:
    Context& context_;
    int sheet_, row_, column_;
};

// Conversions as the spreadsheet makes them; an Error value passes through.
Value toNumber(const Value& v);
Value toText(const Value& v);
Value toBoolean(const Value& v);

// A text result longer than a cell may hold is #VALUE!.
Value textResult(QString s);

Value callFunction(Function f, std::vector<Item>& args, Machine& machine);

} // namespace bc::formula::detail
