#pragma once
// Worksheet formulas as label sheets use them, compiled once into a small
// program of operations in reverse Polish order and evaluated per cell.
// The same program comes from the text of an .xlsx formula (parseFormula)
// or from the parsed tokens of an .xls FORMULA record (BiffFormula.h), so
// both readers share one evaluator.
//
// What is evaluated: numbers, texts, TRUE/FALSE and error literals; cell
// references (relative, absolute, other sheets of the same workbook) and
// ranges; & + - * / ^ % and unary minus; comparisons; a fixed set of
// functions (see functionByName). A function the spreadsheet has but this
// evaluator does not (INDIRECT, SUMPRODUCT ...) makes the whole program
// unsupported: its cell keeps the result the file stored. A name that is no
// function at all evaluates to #NAME?, as in the spreadsheet.
//
// QtCore only: NumberFormat for TEXT() is the one other piece it uses.

#include "NumberFormat.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <map>

#include <cstdint>
#include <vector>

namespace bc::formula {

enum class Error : uint8_t { Null, Div0, Value, Ref, Name, Num, NA };

QString errorText(Error e);
// "#DIV/0!" and the like; false for any other text.
bool errorFromText(QStringView text, Error* e);

struct Value {
    enum class Type : uint8_t { Empty, Number, Text, Boolean, Error };
    Type type = Type::Empty;
    bool boolean = false;
    Error error = Error::NA;
    double number = 0;
    QString text;

    static Value num(double v);
    static Value str(QString s);
    static Value boolean_(bool b);
    static Value err(Error e);
    bool isError() const { return type == Type::Error; }
};

// A cell or a rectangle; rows and columns 1-based. A relative part moves
// with the cell that evaluates the program (shared formulas).
struct Reference {
    int sheet = -1; // -1: the sheet of the formula's own cell
    int lastSheet = -1; // a 3-D reference (Jan:Mar!B2): its last sheet; -1 for one sheet
    int row = 1, column = 1, lastRow = 1, lastColumn = 1;
    bool rowRelative = false, columnRelative = false;
    bool lastRowRelative = false, lastColumnRelative = false;
    bool area = false;
    bool deleted = false; // #REF! in the file
};

enum class Function : uint8_t {
    Row, Column, Concatenate, Concat, Text, Left, Right, Mid, Len, Upper, Lower, Trim, Substitute, Rept,
    Value, If, IfError, And, Or, Not, Sum, Round, Int, Mod, Abs, NA, True, False,
    // Dates and times
    Date, Time, DateValue, TimeValue, Year, Month, Day, Hour, Minute, Second, Weekday, EDate, EOMonth, Today, Now,
    // Lookups; INDEX, OFFSET and CHOOSE may give a reference
    VLookup, HLookup, Lookup, Index, Match, Choose, Offset, Rows, Columns,
    // Aggregates
    Min, Max, Count, CountA, CountBlank, CountIf, CountIfs, SumIf, SumIfs, Average, Product,
    // Text and logic
    TextJoin, Replace, Find, Search, Proper, NumberValue, Exact, IfNA, Ifs, Switch, Xor,
    IsBlank, IsError, IsErr, IsNA, IsNumber, IsText, IsNonText, IsLogical, IsEven, IsOdd,
    // Rounding
    RoundUp, RoundDown, Trunc, Ceiling, Floor,
};

// The moment TODAY() and NOW() read, in local time. One clock for the whole
// program; tests set their own and reset it with an empty function.
QDateTime formulaNow();
void setFormulaClock(std::function<QDateTime()> clock);

// The function the evaluator knows by this name (any case, without the
// _xlfn. prefix); false when it knows none.
bool functionByName(QStringView name, Function* f);
// True for a name the spreadsheet has as a function (whether evaluated
// here or not): the other names are #NAME?.
bool isSpreadsheetFunction(QStringView name);

struct Op {
    enum class Kind : uint8_t {
        Constant,  // constants[index]
        Ref,       // references[index]
        Missing,   // an argument left out: f(1,,2)
        Negate, Plus, Percent,
        Add, Subtract, Multiply, Divide, Power, Concatenate,
        Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual,
        Range,     // two references on the stack → their bounding rectangle
        Call,      // function with argc arguments
    };
    Kind kind = Kind::Constant;
    Function function = Function::Row;
    uint8_t argc = 0;
    uint32_t index = 0;
};

struct Program {
    std::vector<Op> ops;
    std::vector<Value> constants;
    std::vector<Reference> references;
    // Where the program's relative references were written: a cell at
    // (row, column) moves them by (row - originRow, column - originColumn).
    int originRow = 0, originColumn = 0;
    // Holds something the evaluator cannot do; `unsupported` names it for
    // the user (a function name, or what the tokens held).
    bool supported = true;
    QString unsupported;
    bool hasReferences() const { return !references.empty(); }
};

// Formula text as an .xlsx stores it (no leading '='), its references
// written at (originRow, originColumn). `sheetIndex` maps a sheet name to
// its index in the workbook, -1 for none (then the reference is #REF!).
// False when the text is no formula (then `program` is unsupported) or
// nests deeper than the limit.
struct ParseLimits {
    int maxLength = 8192; // characters, as the spreadsheet allows
    int maxNesting = 64;
};
enum class ParseResult { Ok, Invalid, TooLong };
template<typename F>
ParseResult parseFormula(QStringView text, int originRow, int originColumn, F sheetIndex, Program* program,
                         const ParseLimits& limits = {});
// The workbook's defined names, by upper-case name: the text each stands for
// ("Sheet1!$B$1", "0.13"). A name in a formula is read as that text.
using DefinedNames = std::map<QString, QString>;
template<typename F>
ParseResult parseFormula(QStringView text, int originRow, int originColumn, F sheetIndex, const DefinedNames* names,
                         Program* program, const ParseLimits& limits = {});

// What a program reads while it runs.
class Context {
public:
    virtual ~Context() = default;
    // The value of a cell, evaluating a formula there first. Sets aborted()
    // when that cannot be done (a cycle, a chain too deep, a formula that
    // cannot be evaluated and has no stored result).
    virtual Value cell(int sheet, int row, int column) = 0;
    virtual bool aborted() const = 0;
    virtual DateSystem dates() const = 0;
    // A parsed number format, kept between calls.
    virtual const NumberFormat& format(const QString& code) = 0;
};

// The value of `program` at (sheet, row, column). The result is never a
// reference; an empty result (a reference to an empty cell) is Empty.
Value evaluate(const Program& program, int sheet, int row, int column, Context& context);

// The text a value shows when a formula joins it with &: numbers to 15
// significant digits, TRUE/FALSE, error names.
QString valueText(const Value& v);

// ---------------------------------------------------------------------------

namespace detail {
using SheetLookup = int (*)(void*, QStringView);
ParseResult parse(QStringView text, int originRow, int originColumn, SheetLookup lookup, void* lookupData,
                  Program* program, const ParseLimits& limits, const DefinedNames* names = nullptr);
} // namespace detail

template<typename F>
ParseResult parseFormula(QStringView text, int originRow, int originColumn, F sheetIndex, Program* program,
                         const ParseLimits& limits)
{
    return detail::parse(
        text, originRow, originColumn, [](void* data, QStringView name) { return (*static_cast<F*>(data))(name); },
        &sheetIndex, program, limits);
}

template<typename F>
ParseResult parseFormula(QStringView text, int originRow, int originColumn, F sheetIndex, const DefinedNames* names,
                         Program* program, const ParseLimits& limits)
{
    return detail::parse(
        text, originRow, originColumn, [](void* data, QStringView name) { return (*static_cast<F*>(data))(name); },
        &sheetIndex, program, limits, names);
}

} // namespace bc::formula
