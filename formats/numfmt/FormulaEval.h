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
    int lastSheet = 0; // beyond `sheet`: a 3-D reference, read by SUM and its kin only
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

// Families of functions, each in its own file.
Value dateFunction(Function f, std::vector<Item>& args, Machine& machine);
Value lookupFunction(Function f, std::vector<Item>& args, Machine& machine);
Value aggregateFunction(Function f, std::vector<Item>& args, Machine& machine);
// INDEX, OFFSET and CHOOSE, which give a reference where they can: true
// with `out` set when `f` is one of them.
bool referenceFunction(Function f, std::vector<Item>& args, Machine& machine, Item* out);

// Days and times as the spreadsheet counts them (dates() of the context):
// the serial of a day, and the day of a serial (1900-01-00 and the leap day
// 1900-02-29 of the 1900 system included); false beyond 9999-12-31.
bool serialOfDay(int year, int month, int day, DateSystem dates, double* serial);
bool dayOfSerial(double serial, DateSystem dates, int* year, int* month, int* day);
// A date, a time or both written as text ("2024-03-05", "2024/3/5 14:30",
// "2024年3月5日", "2:30 PM"): the serial, or false.
bool serialFromText(const QString& text, DateSystem dates, double* serial);

// Compares as the spreadsheet's = and < do: numbers before texts before
// booleans, texts without case; an empty value as the other side's nothing.
int compareValues(const Value& a, const Value& b);
// A criterion of COUNTIF and SUMIF ("<5", "=abc", "a*", 7) applied to a cell.
class Criterion {
public:
    explicit Criterion(const Value& criterion);
    bool matches(const Value& cell) const;

private:
    enum class Op { Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual } op_ = Op::Equal;
    Value operand_;
    bool wildcard_ = false;
};
// Text matched against a pattern with * ? and ~ escapes, without case.
bool wildcardMatch(const QString& pattern, const QString& text);

} // namespace bc::formula::detail
