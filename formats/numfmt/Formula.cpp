/*
 * Evaluates a compiled formula program for one cell with a stack of items, each holding either a
 * plain value or a resolved rectangle of cells. References are resolved against the evaluating
 * cell's offset from the program's origin, so one shared program serves many cells. Operators
 * first collapse each area to one value through Machine::value, and cell reads go back through the
 * Context. Function calls pass through call, which handles 3-D areas and ROW/COLUMN itself, then
 * referenceFunction, then callFunction. The file also holds the error names, the replaceable
 * clock, the Value constructors and the text form used by &.
 */
#include "Formula.h"

#include "FormulaEval.h"

#include <cmath>

namespace bc::formula {

namespace {

// Bounds that resolve checks after shifting a relative reference; a reference moved beyond them
// becomes #REF!.
constexpr int kMaxRow = 1048576;
constexpr int kMaxColumn = 16384;

// Indexed by the numeric value of Error, so its order must match the enum: Null, Div0, Value, Ref,
// Name, Num, NA.
const char* const kErrorNames[] = {"#NULL!", "#DIV/0!", "#VALUE!", "#REF!", "#NAME?", "#NUM!", "#N/A"};

} // namespace

namespace {
// A function-local static, so the clock exists before its first use; while it is empty the real
// time is read.
std::function<QDateTime()>& clock()
{
    static std::function<QDateTime()> c;
    return c;
}
} // namespace

QDateTime formulaNow()
{
    // An empty std::function tests false, which is how clearing the clock brings back the current
    // local time.
    return clock() ? clock()() : QDateTime::currentDateTime();
}

void setFormulaClock(std::function<QDateTime()> c)
{
    clock() = std::move(c);
}

QString errorText(Error e)
{
    return QString::fromLatin1(kErrorNames[int(e)]);
}

bool errorFromText(QStringView text, Error* e)
{
    // Case-insensitive, so "#n/a" gives Error::NA; *e is written only on a match.
    for (int i = 0; i < 7; ++i)
        if (text.compare(QLatin1String(kErrorNames[i]), Qt::CaseInsensitive) == 0) {
            *e = Error(i);
            return true;
        }
    return false;
}

Value Value::num(double v)
{
    // Infinite or NaN results, such as 1e308 * 10, become #NUM! here, so no Number value holds
    // them.
    if (!std::isfinite(v))
        return err(Error::Num);
    Value r;
    r.type = Type::Number;
    // -0.0 == 0 is true, so negative zero is stored as 0 and never shows as "-0".
    r.number = v == 0 ? 0 : v; // no negative zero
    return r;
}

Value Value::str(QString s)
{
    Value r;
    r.type = Type::Text;
    r.text = std::move(s);
    return r;
}

Value Value::boolean_(bool b)
{
    Value r;
    r.type = Type::Boolean;
    r.boolean = b;
    return r;
}

Value Value::err(Error e)
{
    Value r;
    r.type = Type::Error;
    r.error = e;
    return r;
}

QString valueText(const Value& v)
{
    switch (v.type) {
    case Value::Type::Empty:
        return QString();
    case Value::Type::Text:
        return v.text;
    case Value::Type::Boolean:
        return v.boolean ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case Value::Type::Error:
        return errorText(v.error);
    case Value::Type::Number:
        break;
    }
    // Fifteen significant digits, as the spreadsheet keeps them.
    QString s = QString::number(v.number, 'g', 15);
    // The 'g' format writes a lowercase exponent: 1e20 comes out as "1e+20" and leaves as "1E+20".
    const qsizetype e = s.indexOf(QLatin1Char('e'));
    if (e >= 0)
        s[e] = QLatin1Char('E');
    return s;
}

// ---------------------------------------------------------------------------
// Evaluation

namespace detail {

// Collapses an item to one value. A one-column area gives its cell in row_, and a one-row area
// gives its cell in column_. For example, B1:B10 read with row_ 4 gives B4, while with row_ 12 it
// gives #VALUE!. A 3-D area also gives #VALUE!.
Value Machine::value(const Item& item)
{
    if (!item.isArea)
        return item.value;
    const Area& a = item.area;
    if (a.lastSheet != a.sheet)
        return Value::err(Error::Value);
    if (a.single())
        return context_.cell(a.sheet, a.row, a.column);
    if (a.column == a.lastColumn && row_ >= a.row && row_ <= a.lastRow)
        return context_.cell(a.sheet, row_, a.column);
    if (a.row == a.lastRow && column_ >= a.column && column_ <= a.lastColumn)
        return context_.cell(a.sheet, a.row, column_);
    return Value::err(Error::Value);
}

// Visits sheet by sheet, row by row, then column by column, passing true for cells taken from an
// area. Visiting stops as soon as visit returns false or the context aborts; a plain value is
// visited once with false.
void Machine::each(const Item& item, const std::function<bool(const Value&, bool)>& visit)
{
    if (!item.isArea) {
        visit(item.value, false);
        return;
    }
    const Area& a = item.area;
    for (int s = a.sheet; s <= a.lastSheet; ++s)
        for (int r = a.row; r <= a.lastRow; ++r)
            for (int c = a.column; c <= a.lastColumn; ++c) {
                if (context_.aborted() || !visit(context_.cell(s, r, c), true))
                    return;
            }
}

// Gives -1, 0 or 1, ranking every number below every text and every text below every boolean, so 5
// < "a" < FALSE. Callers in this file remove errors before calling it.
int compareValues(const Value& a0, const Value& b0)
{
    // An empty cell compares as the other side's kind of nothing.
    Value a = a0, b = b0;
    auto fill = [](Value* v, const Value& other) {
        if (v->type != Value::Type::Empty)
            return;
        if (other.type == Value::Type::Text)
            *v = Value::str(QString());
        else if (other.type == Value::Type::Boolean)
            *v = Value::boolean_(false);
        else
            *v = Value::num(0);
    };
    // Each side is filled from the other's original, so two empty cells both become 0 and compare
    // equal. An empty cell against "abc" becomes "" and gives -1.
    fill(&a, b0);
    fill(&b, a0);
    auto rank = [](const Value& v) { return v.type == Value::Type::Number ? 0 : v.type == Value::Type::Text ? 1 : 2; };
    if (rank(a) != rank(b))
        return rank(a) < rank(b) ? -1 : 1;
    if (a.type == Value::Type::Number)
        return a.number < b.number ? -1 : a.number > b.number ? 1 : 0;
    if (a.type == Value::Type::Text)
        return a.text.compare(b.text, Qt::CaseInsensitive) < 0 ? -1 : a.text.compare(b.text, Qt::CaseInsensitive) > 0 ? 1 : 0;
    return int(a.boolean) - int(b.boolean);
}

namespace {

// Converts both sides with toNumber, and the left side's error wins. Results pass through
// Value::num, so (-8)^0.5, which gives NaN, becomes #NUM!.
Value arithmetic(Op::Kind k, const Value& a, const Value& b)
{
    const Value x = toNumber(a);
    if (x.isError())
        return x;
    const Value y = toNumber(b);
    if (y.isError())
        return y;
    switch (k) {
    case Op::Kind::Add: return Value::num(x.number + y.number);
    case Op::Kind::Subtract: return Value::num(x.number - y.number);
    case Op::Kind::Multiply: return Value::num(x.number * y.number);
    case Op::Kind::Divide:
        return y.number == 0 ? Value::err(Error::Div0) : Value::num(x.number / y.number);
    case Op::Kind::Power:
        // Zero to a zero power is #NUM!, and zero to a negative power is #DIV/0!, since it divides
        // by zero.
        if (x.number == 0 && y.number <= 0)
            return Value::err(y.number == 0 ? Error::Num : Error::Div0);
        return Value::num(std::pow(x.number, y.number));
    default:
        return Value::err(Error::Value);
    }
}

// Errors pass through, the left one first. This relies on the enum order: any kind outside
// Equal..GreaterEqual apart from Concatenate is taken as arithmetic. Range and Call never arrive
// here because evaluate handles them itself. For example, 1=TRUE ranks 0 against 2 and gives
// FALSE.
Value binary(Op::Kind kind, const Value& a, const Value& b)
{
    if (a.isError())
        return a;
    if (b.isError())
        return b;
    if (kind == Op::Kind::Concatenate)
        return textResult(valueText(a) + valueText(b));
    if (kind < Op::Kind::Equal || kind > Op::Kind::GreaterEqual)
        return arithmetic(kind, a, b);
    const int c = compareValues(a, b);
    switch (kind) {
    case Op::Kind::Equal: return Value::boolean_(c == 0);
    case Op::Kind::NotEqual: return Value::boolean_(c != 0);
    case Op::Kind::Less: return Value::boolean_(c < 0);
    case Op::Kind::LessEqual: return Value::boolean_(c <= 0);
    case Op::Kind::Greater: return Value::boolean_(c > 0);
    default: return Value::boolean_(c >= 0);
    }
}

// Written at origin row 2, relative A1 evaluated in row 5 shifts by dr 3 and reads A4. Evaluated
// in row 1, it shifts to row 0 and fails, and evaluate turns that failure into #REF!.
bool resolve(const Reference& ref, int sheet, int dr, int dc, Area* out)
{
    if (ref.deleted)
        return false;
    out->sheet = ref.sheet < 0 ? sheet : ref.sheet;
    // A lastSheet of -1, or any sheet before the first, collapses the reference to that single
    // sheet.
    out->lastSheet = ref.lastSheet > out->sheet ? ref.lastSheet : out->sheet;
    out->row = ref.row + (ref.rowRelative ? dr : 0);
    out->column = ref.column + (ref.columnRelative ? dc : 0);
    out->lastRow = ref.lastRow + (ref.lastRowRelative ? dr : 0);
    out->lastColumn = ref.lastColumn + (ref.lastColumnRelative ? dc : 0);
    // Shifting can cross the corners over, so they are swapped back to keep row <= lastRow and
    // column <= lastColumn.
    if (out->row > out->lastRow)
        std::swap(out->row, out->lastRow);
    if (out->column > out->lastColumn)
        std::swap(out->column, out->lastColumn);
    return out->row >= 1 && out->lastRow <= kMaxRow && out->column >= 1 && out->lastColumn <= kMaxColumn;
}

// -a, +a and a%: the plus gives the value as it is.
Value unary(Op::Kind kind, const Value& v)
{
    if (kind == Op::Kind::Plus)
        return v;
    const Value n = toNumber(v);
    // Percent divides by 100, so 50% is 0.5; text goes through toNumber, and its error is returned
    // unchanged.
    return n.isError() ? n : Value::num(kind == Op::Kind::Negate ? -n.number : n.number / 100);
}

// a:b, the smallest area holding both, on one sheet.
Item range(Item a, const Item& b)
{
    // Both sides must be areas over the same sheets; otherwise the result is a's own error if it
    // held one, such as #REF!, or else #VALUE!. A1:C3 with B2:D5 gives A1:D5.
    if (!a.isArea || !b.isArea || a.area.sheet != b.area.sheet || a.area.lastSheet != b.area.lastSheet)
        return Item{false, {}, Value::err(a.value.isError() ? a.value.error : Error::Value)};
    a.area.row = std::min(a.area.row, b.area.row);
    a.area.column = std::min(a.area.column, b.area.column);
    a.area.lastRow = std::max(a.area.lastRow, b.area.lastRow);
    a.area.lastColumn = std::max(a.area.lastColumn, b.area.lastColumn);
    return a;
}

// ROW(A5) and COLUMN(A5) ask for the reference, not its value; INDEX,
// OFFSET and CHOOSE may give one.
// The functions that read a 3-D reference, sheet after sheet.
bool readsThreeD(Function f)
{
    switch (f) {
    case Function::Sum: case Function::Min: case Function::Max: case Function::Count: case Function::CountA:
    case Function::Average: case Function::Product: case Function::And: case Function::Or: case Function::Xor:
    case Function::Concat: case Function::TextJoin:
        return true;
    default:
        return false;
    }
}

Item call(Function f, std::vector<Item>& args, Machine& machine)
{
    // Every other function gets #VALUE! as soon as any argument spans more than one sheet.
    if (!readsThreeD(f))
        for (const Item& a : args)
            if (a.isArea && a.area.lastSheet != a.area.sheet)
                return Item{false, {}, Value::err(Error::Value)};
    // Answered from the reference alone without reading the cell: ROW(B7:B9) gives 7, the top row.
    if ((f == Function::Row || f == Function::Column) && args.size() == 1 && args[0].isArea)
        return Item{false, {}, Value::num(f == Function::Row ? args[0].area.row : args[0].area.column)};
    Item out;
    // When referenceFunction returns true, its item is the result, and it may still be an area for
    // a later operator to collapse.
    if (referenceFunction(f, args, machine, &out))
        return out;
    return Item{false, {}, callFunction(f, args, machine)};
}

} // namespace

} // namespace detail

// Runs the ops in order on one stack, and a malformed program that underflows the stack or leaves
// more than one item gives #VALUE!.
Value evaluate(const Program& program, int sheet, int row, int column, Context& context)
{
    using namespace detail;
    // An unsupported program gives #NAME? without running.
    if (!program.supported)
        return Value::err(Error::Name);
    Machine machine(context, sheet, row, column);
    std::vector<Item> stack;
    stack.reserve(8);
    const int dr = row - program.originRow, dc = column - program.originColumn;
    auto pop = [&stack]() {
        Item it = std::move(stack.back());
        stack.pop_back();
        return it;
    };
    for (const Op& op : program.ops) {
        // Checked before every op, so a cycle or a work limit hit while reading a cell ends the
        // run with #N/A.
        if (context.aborted())
            return Value::err(Error::NA);
        switch (op.kind) {
        case Op::Kind::Constant:
            stack.push_back(Item{false, {}, program.constants[op.index]});
            break;
        case Op::Kind::Ref: {
            Item it;
            // A reference that cannot be resolved does not stop the run; it becomes a #REF! value
            // that travels like any other error.
            if (resolve(program.references[op.index], sheet, dr, dc, &it.area))
                it.isArea = true;
            else
                it.value = Value::err(Error::Ref);
            stack.push_back(std::move(it));
            break;
        }
        case Op::Kind::Missing:
            stack.push_back(Item{});
            break;
        case Op::Kind::Negate:
        case Op::Kind::Plus:
        case Op::Kind::Percent: {
            if (stack.empty())
                return Value::err(Error::Value);
            stack.push_back(Item{false, {}, unary(op.kind, machine.value(pop()))});
            break;
        }
        case Op::Kind::Range: {
            if (stack.size() < 2)
                return Value::err(Error::Value);
            const Item b = pop();
            Item a = pop();
            stack.push_back(range(std::move(a), b));
            break;
        }
        case Op::Kind::Call: {
            if (stack.size() < op.argc)
                return Value::err(Error::Value);
            // Takes the top argc items in the order they were pushed, so args[0] is the first
            // argument.
            std::vector<Item> args(std::make_move_iterator(stack.end() - op.argc), std::make_move_iterator(stack.end()));
            stack.resize(stack.size() - op.argc);
            stack.push_back(call(op.function, args, machine));
            break;
        }
        default: {
            if (stack.size() < 2)
                return Value::err(Error::Value);
            // The right operand is on top, so it is popped first.
            const Item bi = pop();
            const Item ai = pop();
            stack.push_back(Item{false, {}, binary(op.kind, machine.value(ai), machine.value(bi))});
            break;
        }
        }
    }
    if (stack.size() != 1 || context.aborted())
        return Value::err(Error::Value);
    // The final item is collapsed too: =B1:B3 evaluated in row 2 gives B2.
    Value v = machine.value(stack.back());
    if (v.type == Value::Type::Empty)
        return Value::num(0); // =A1 of an empty cell shows 0
    return v;
}

} // namespace bc::formula
