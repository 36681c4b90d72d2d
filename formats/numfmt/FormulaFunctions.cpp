// The functions the evaluator knows, and the conversions between kinds of
// value that operators and functions make.

#include "Formula.h"
#include "FormulaEval.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace bc::formula {

namespace {

// Longest text result; anything longer becomes #VALUE!, either through textResult or through the
// length checks of CONCAT, CONCATENATE, TEXTJOIN and REPT.
constexpr qsizetype kMaxText = 32767; // characters a cell holds

struct Named {
    const char* name;
    Function function;
};

// Searched in order by functionByName, in any case; each name maps to the Function that
// callFunction dispatches on.
const Named kFunctions[] = {
    {"ROW", Function::Row}, {"COLUMN", Function::Column}, {"CONCATENATE", Function::Concatenate},
    {"CONCAT", Function::Concat}, {"TEXT", Function::Text}, {"LEFT", Function::Left}, {"RIGHT", Function::Right},
    {"MID", Function::Mid}, {"LEN", Function::Len}, {"UPPER", Function::Upper}, {"LOWER", Function::Lower},
    {"TRIM", Function::Trim}, {"SUBSTITUTE", Function::Substitute}, {"REPT", Function::Rept},
    {"VALUE", Function::Value}, {"IF", Function::If}, {"IFERROR", Function::IfError}, {"AND", Function::And},
    {"OR", Function::Or}, {"NOT", Function::Not}, {"SUM", Function::Sum}, {"ROUND", Function::Round},
    {"INT", Function::Int}, {"MOD", Function::Mod}, {"ABS", Function::Abs}, {"NA", Function::NA},
    {"TRUE", Function::True}, {"FALSE", Function::False},
    {"DATE", Function::Date}, {"TIME", Function::Time}, {"DATEVALUE", Function::DateValue},
    {"TIMEVALUE", Function::TimeValue}, {"YEAR", Function::Year}, {"MONTH", Function::Month}, {"DAY", Function::Day},
    {"HOUR", Function::Hour}, {"MINUTE", Function::Minute}, {"SECOND", Function::Second},
    {"WEEKDAY", Function::Weekday}, {"EDATE", Function::EDate}, {"EOMONTH", Function::EOMonth},
    {"TODAY", Function::Today}, {"NOW", Function::Now},
    {"VLOOKUP", Function::VLookup}, {"HLOOKUP", Function::HLookup}, {"LOOKUP", Function::Lookup},
    {"INDEX", Function::Index}, {"MATCH", Function::Match}, {"CHOOSE", Function::Choose}, {"OFFSET", Function::Offset},
    {"ROWS", Function::Rows}, {"COLUMNS", Function::Columns},
    {"MIN", Function::Min}, {"MAX", Function::Max}, {"COUNT", Function::Count}, {"COUNTA", Function::CountA},
    {"COUNTBLANK", Function::CountBlank}, {"COUNTIF", Function::CountIf}, {"COUNTIFS", Function::CountIfs},
    {"SUMIF", Function::SumIf}, {"SUMIFS", Function::SumIfs}, {"AVERAGE", Function::Average},
    {"PRODUCT", Function::Product},
    {"TEXTJOIN", Function::TextJoin}, {"REPLACE", Function::Replace}, {"FIND", Function::Find},
    {"SEARCH", Function::Search}, {"PROPER", Function::Proper}, {"NUMBERVALUE", Function::NumberValue},
    {"EXACT", Function::Exact}, {"IFNA", Function::IfNA}, {"IFS", Function::Ifs}, {"SWITCH", Function::Switch},
    {"XOR", Function::Xor}, {"ISBLANK", Function::IsBlank}, {"ISERROR", Function::IsError},
    {"ISERR", Function::IsErr}, {"ISNA", Function::IsNA}, {"ISNUMBER", Function::IsNumber},
    {"ISTEXT", Function::IsText}, {"ISNONTEXT", Function::IsNonText}, {"ISLOGICAL", Function::IsLogical},
    {"ISEVEN", Function::IsEven}, {"ISODD", Function::IsOdd},
    {"ROUNDUP", Function::RoundUp}, {"ROUNDDOWN", Function::RoundDown}, {"TRUNC", Function::Trunc},
    {"CEILING", Function::Ceiling}, {"FLOOR", Function::Floor},
};

// Functions of the spreadsheet that are not evaluated here: random ones,
// whose stored result is the one to show, and the rest. A call of any of
// these keeps the cell's stored result.
const char kOtherFunctions[] =
    "RAND RANDBETWEEN RANDARRAY INDIRECT INFO CELL XLOOKUP "
    "XMATCH SUMPRODUCT AVERAGEIF AVERAGEIFS "
    "MINIFS MAXIFS SIGN SQRT POWER EXP LN LOG LOG10 PI "
    "FIXED DOLLAR RMB YEN CHAR CODE UNICHAR UNICODE CLEAN T N "
    "WEEKNUM DATEDIF "
    "DAYS NETWORKDAYS WORKDAY ISREF "
    "ADDRESS HYPERLINK TRANSPOSE UNIQUE SORT SORTBY FILTER SEQUENCE LET "
    "LAMBDA DEC2HEX HEX2DEC DEC2BIN BIN2DEC BASE DECIMAL LEFTB RIGHTB MIDB LENB FINDB SEARCHB REPLACEB "
    "ASC WIDECHAR NUMBERSTRING DATESTRING BAHTTEXT SUBTOTAL AGGREGATE LARGE SMALL RANK MEDIAN MODE STDEV VAR "
    "GETPIVOTDATA CHAR TYPE ERROR.TYPE SHEET SHEETS FORMULATEXT TEXTBEFORE TEXTAFTER TEXTSPLIT "
    "VALUETOTEXT ARRAYTOTEXT MROUND QUOTIENT GCD LCM FACT COMBIN ODD EVEN";

const QSet<QString>& otherFunctions()
{
    // Built once, on the first call, from the space-separated list; a name listed twice is kept
    // once. The names are upper case, so lookups upper-case the name first.
    static const QSet<QString> names = [] {
        QSet<QString> s;
        for (const QString& n : QString::fromLatin1(kOtherFunctions).split(QLatin1Char(' '), Qt::SkipEmptyParts))
            s.insert(n);
        return s;
    }();
    return names;
}

} // namespace

bool functionByName(QStringView name, Function* f)
{
    // A linear scan; when nothing matches, *f is left untouched.
    for (const Named& n : kFunctions)
        if (name.compare(QLatin1String(n.name), Qt::CaseInsensitive) == 0) {
            *f = n.function;
            return true;
        }
    return false;
}

bool isSpreadsheetFunction(QStringView name)
{
    Function f;
    // True both for the names evaluated here and for those only recognised.
    return functionByName(name, &f) || otherFunctions().contains(name.toString().toUpper());
}

namespace detail {

Value textResult(QString s)
{
    // QString::size counts UTF-16 units, so a character outside the Basic Multilingual Plane
    // counts as two.
    if (s.size() > kMaxText)
        return Value::err(Error::Value);
    return Value::str(std::move(s));
}

Value toNumber(const Value& v)
{
    switch (v.type) {
    case Value::Type::Empty: return Value::num(0);
    case Value::Type::Number: return v;
    case Value::Type::Boolean: return Value::num(v.boolean ? 1 : 0);
    case Value::Type::Error: return v;
    case Value::Type::Text: break;
    }
    QString t = v.text.trimmed();
    double scale = 1;
    // A trailing percent sign scales the rest: "50%" is 0.5.
    if (t.endsWith(QLatin1Char('%'))) {
        t.chop(1);
        scale = 0.01;
    }
    bool ok = false;
    double d = t.toDouble(&ok);
    if (!ok && t.contains(u',')) {
        // Thousands separators, in groups of three before the point.
        static const QRegularExpression grouped(QStringLiteral("^[+-]?\\d{1,3}(,\\d{3})+(\\.\\d*)?$"));
        // Only full groups of three are accepted: "1,234.5" is 1234.5, while "12,34" stays
        // #VALUE!.
        if (grouped.match(t).hasMatch())
            d = QString(t).remove(u',').toDouble(&ok);
    }
    // A text of only spaces, or only "%", ends here as #VALUE!.
    if (!ok || t.isEmpty())
        return Value::err(Error::Value);
    return Value::num(d * scale);
}

Value toText(const Value& v)
{
    if (v.isError())
        return v;
    return Value::str(valueText(v));
}

Value toBoolean(const Value& v)
{
    switch (v.type) {
    case Value::Type::Empty: return Value::boolean_(false);
    case Value::Type::Number: return Value::boolean_(v.number != 0);
    case Value::Type::Boolean: return v;
    case Value::Type::Error: return v;
    case Value::Type::Text: break;
    }
    // Only the words TRUE and FALSE, in any case, convert; the text "1" is #VALUE!, unlike the
    // number 1.
    if (v.text.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0)
        return Value::boolean_(true);
    if (v.text.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0)
        return Value::boolean_(false);
    return Value::err(Error::Value);
}

namespace {

// Round half away from zero at `digits` decimals, after cutting the
// binary noise below fifteen significant digits (2.675 rounds to 2.68).
double roundHalfAway(double x, int digits)
{
    const double p = std::pow(10.0, digits);
    // Printing to fifteen significant digits removes the noise. 2.675 * 100 is 267.49999999999997,
    // printed as "267.5", which std::round takes away from zero to 268, giving 2.68. Negative
    // digits round left of the point: ROUND(1234.5,-2) scales to 12.345, rounds to 12 and gives
    // 1200.
    const double scaled = QString::number(x * p, 'g', 15).toDouble();
    return std::round(scaled) / p;
}

// Hands out a function's arguments by index, as single values or converted, over the argument
// vector and the Machine that reads their ranges. It holds references, so it lives for one call
// only.
class Call {
public:
    Call(std::vector<Item>& args, Machine& m) : args_(args), m_(m) {}

    size_t count() const { return args_.size(); }
    // A value item that is Empty counts as not given; a range counts even when its cells are
    // empty.
    bool has(size_t i) const { return i < args_.size() && !(!args_[i].isArea && args_[i].value.type == Value::Type::Empty); }
    // An index past the last argument gives a default Value, so optional arguments can be read
    // without checking the count.
    Value value(size_t i) { return i < args_.size() ? m_.value(args_[i]) : Value(); }
    // Each argument as a number / text; an error in it comes back in *fail.
    bool number(size_t i, double* out, Value* fail)
    {
        const Value v = toNumber(value(i));
        if (v.isError())
            return (*fail = v), false;
        *out = v.number;
        return true;
    }
    bool text(size_t i, QString* out, Value* fail)
    {
        const Value v = toText(value(i));
        if (v.isError())
            return (*fail = v), false;
        *out = v.text;
        return true;
    }
    Item& item(size_t i) { return args_[i]; }
    Machine& machine() { return m_; }

private:
    std::vector<Item>& args_;
    Machine& m_;
};

Value textSlice(Function f, Call& c)
{
    Value fail;
    QString s;
    // LEFT and RIGHT take one character when the count is absent.
    double n = 1, start = 1;
    if (!c.text(0, &s, &fail))
        return fail;
    if (f == Function::Mid) {
        if (c.count() != 3 || !c.number(1, &start, &fail) || !c.number(2, &n, &fail))
            return c.count() != 3 ? Value::err(Error::Value) : fail;
        start = std::trunc(start);
        n = std::trunc(n);
        if (start < 1 || n < 0)
            return Value::err(Error::Value);
        // A start past the end gives empty text, as MID("abc",5,1) does; MID("abcdef",3,2) is
        // "cd".
        if (start > s.size())
            return Value::str(QString());
        return Value::str(s.mid(qsizetype(start) - 1, qsizetype(std::min<double>(n, kMaxText))));
    }
    if (c.count() > 1 && c.has(1) && !c.number(1, &n, &fail))
        return fail;
    n = std::trunc(n);
    if (n < 0)
        return Value::err(Error::Value);
    // The count is capped at kMaxText before the conversion to qsizetype, so a huge count reads as
    // the whole text.
    const qsizetype k = qsizetype(std::min<double>(n, kMaxText));
    return Value::str(f == Function::Left ? s.left(k) : s.right(k));
}

Value substitute(Call& c)
{
    Value fail;
    QString s, from, to;
    if (c.count() < 3 || c.count() > 4)
        return Value::err(Error::Value);
    if (!c.text(0, &s, &fail) || !c.text(1, &from, &fail) || !c.text(2, &to, &fail))
        return fail;
    // An empty search text leaves the text as it is, rather than matching everywhere.
    if (from.isEmpty())
        return Value::str(s);
    if (c.count() == 3)
        return textResult(s.replace(from, to));
    double nth = 0;
    if (!c.number(3, &nth, &fail))
        return fail;
    if (nth < 1)
        return Value::err(Error::Value);
    qsizetype at = -1;
    for (double k = 0; k < nth; ++k) {
        // Each search starts one past the previous match, so occurrences may overlap: the 2nd "aa"
        // in "aaa" is at index 1, so replacing it with "b" gives "ab".
        at = s.indexOf(from, at + 1);
        // Fewer occurrences than asked leave the text unchanged.
        if (at < 0)
            return Value::str(s);
    }
    return textResult(s.replace(at, from.size(), to));
}

Value trim(const QString& s)
{
    QString out;
    bool space = false;
    for (QChar ch : s) {
        if (ch == u' ') {
            // Only U+0020 counts as a space. A space is remembered only after something was
            // written and is written only before the next other character. So leading and trailing
            // spaces go, and each run inside becomes one: "  a   b " gives "a b".
            space = !out.isEmpty();
            continue;
        }
        if (space)
            out += u' ';
        space = false;
        out += ch;
    }
    return Value::str(out);
}

Value textFunction(Call& c)
{
    if (c.count() != 2)
        return Value::err(Error::Value);
    Value fail;
    QString code;
    // The format code is converted before the value, so an error in the code is the result.
    if (!c.text(1, &code, &fail))
        return fail;
    const Value v = c.value(0);
    if (v.isError())
        return v;
    const NumberFormat& format = c.machine().context().format(code);
    // A value that reads as a number, the text "5" included, is formatted as a number; other text
    // goes through the format's text handling.
    const Value n = toNumber(v);
    if (n.isError())
        return textResult(format.formatText(valueText(v)));
    return textResult(format.format(n.number, c.machine().context().dates()));
}

// AND / OR: numbers and booleans count; texts and empty cells in ranges
// are passed over; nothing that counts is #VALUE!.
Value logical(Function f, Call& c)
{
    bool any = false;
    // result starts as the identity of the operation, true for AND and false for OR; `any` records
    // whether any value counted.
    bool result = f == Function::And;
    Value fail;
    // The loop stops at the first error, which becomes the result.
    for (size_t i = 0; i < c.count() && !fail.isError(); ++i) {
        c.machine().each(c.item(i), [&](const Value& v, bool fromRange) {
            if (v.isError()) {
                fail = v;
                return false;
            }
            // Texts given directly, not from a range, are converted, so "TRUE" counts and "abc" is
            // #VALUE!.
            if (v.type == Value::Type::Empty || (fromRange && v.type == Value::Type::Text))
                return true;
            const Value b = toBoolean(v);
            if (b.isError()) {
                fail = b;
                return false;
            }
            any = true;
            result = f == Function::And ? (result && b.boolean) : (result || b.boolean);
            return true;
        });
    }
    if (fail.isError())
        return fail;
    return any ? Value::boolean_(result) : Value::err(Error::Value);
}

Value sum(Call& c)
{
    double total = 0;
    Value fail;
    for (size_t i = 0; i < c.count() && !fail.isError(); ++i) {
        c.machine().each(c.item(i), [&](const Value& v, bool fromRange) {
            if (v.isError()) {
                fail = v;
                return false;
            }
            // Range cells count only as numbers, so texts and booleans in ranges are passed over.
            // Direct arguments are converted: SUM("3",TRUE) is 4.
            if (fromRange) {
                if (v.type == Value::Type::Number)
                    total += v.number;
                return true;
            }
            const Value n = toNumber(v);
            if (n.isError()) {
                fail = n;
                return false;
            }
            total += n.number;
            return true;
        });
    }
    return fail.isError() ? fail : Value::num(total);
}

Value joinAll(Call& c)
{
    QString out;
    Value fail;
    for (size_t i = 0; i < c.count() && !fail.isError(); ++i) {
        // CONCAT flattens ranges cell by cell, unlike CONCATENATE.
        c.machine().each(c.item(i), [&](const Value& v, bool) {
            if (v.isError()) {
                fail = v;
                return false;
            }
            out += valueText(v);
            // Checked after each piece, so a long range stops as soon as the limit is passed.
            if (out.size() > kMaxText) {
                fail = Value::err(Error::Value);
                return false;
            }
            return true;
        });
    }
    return fail.isError() ? fail : Value::str(out);
}

Value numeric(Function f, Call& c)
{
    Value fail;
    double x = 0, y = 0;
    if (!c.number(0, &x, &fail))
        return fail;
    switch (f) {
    // INT floors, so INT(-2.5) is -3.
    case Function::Int: return Value::num(std::floor(x));
    case Function::Abs: return Value::num(std::fabs(x));
    case Function::Round:
        if (c.count() != 2 || !c.number(1, &y, &fail))
            return c.count() != 2 ? Value::err(Error::Value) : fail;
        y = std::trunc(y);
        // Beyond fifteen digits, more decimals leave x as it is, and more places left of the point
        // give 0.
        if (y > 15 || y < -15)
            return Value::num(y > 0 ? x : 0);
        return Value::num(roundHalfAway(x, int(y)));
    case Function::Mod:
        if (c.count() != 2 || !c.number(1, &y, &fail))
            return c.count() != 2 ? Value::err(Error::Value) : fail;
        if (y == 0)
            return Value::err(Error::Div0);
        // The result takes the sign of the divisor: MOD(-3,2) is -3 - 2 * floor(-1.5) = 1, and
        // MOD(3,-2) is -1.
        return Value::num(x - y * std::floor(x / y));
    default:
        return Value::err(Error::Value);
    }
}

Value concatenate(Call& c)
{
    Value fail;
    QString s, out;
    for (size_t i = 0; i < c.count(); ++i) {
        // Each argument is read as one value, so a range gives its implicit intersection, not all
        // its cells.
        if (!c.text(i, &s, &fail))
            return fail;
        out += s;
        if (out.size() > kMaxText)
            return Value::err(Error::Value);
    }
    return Value::str(out);
}

Value rept(Call& c)
{
    Value fail;
    QString s;
    double n = 0;
    if (c.count() != 2 || !c.text(0, &s, &fail) || !c.number(1, &n, &fail))
        return c.count() != 2 ? Value::err(Error::Value) : fail;
    n = std::trunc(n);
    // The length is checked before the text is built: REPT("ab",20000) would be 40000 characters
    // and is #VALUE!.
    if (n < 0 || double(s.size()) * n > kMaxText)
        return Value::err(Error::Value);
    return Value::str(s.repeated(qsizetype(n)));
}

Value ifFunction(Call& c)
{
    if (c.count() < 1 || c.count() > 3)
        return Value::err(Error::Value);
    const Value b = toBoolean(c.value(0));
    if (b.isError())
        return b;
    // A true condition picks argument 1 and a false one argument 2; a missing branch gives FALSE,
    // so IF(FALSE,1) is FALSE.
    const size_t pick = b.boolean ? 1 : 2;
    if (pick >= c.count())
        return Value::boolean_(false);
    const Value v = c.value(pick);
    // A chosen argument that is empty gives 0, as IF(TRUE,) does.
    return v.type == Value::Type::Empty ? Value::num(0) : v;
}

Value ifError(Call& c)
{
    if (c.count() != 2)
        return Value::err(Error::Value);
    const Value v = c.value(0);
    // Any kind of error is replaced; IFNA replaces #N/A only.
    const Value r = v.isError() ? c.value(1) : v;
    return r.type == Value::Type::Empty ? Value::num(0) : r;
}

// ROUNDUP, ROUNDDOWN and TRUNC: away from zero or towards it, at `digits`
// decimals, after the same cut of binary noise as ROUND.
Value roundDirected(Function f, Call& c)
{
    Value fail;
    double x = 0, y = 0;
    // TRUNC may omit the digits, which then stay 0; ROUNDUP and ROUNDDOWN need both arguments.
    if (c.count() < 1 || c.count() > 2 || (f != Function::Trunc && c.count() != 2))
        return Value::err(Error::Value);
    if (!c.number(0, &x, &fail))
        return fail;
    if (c.count() == 2 && !c.number(1, &y, &fail))
        return fail;
    // The digits are clamped so that the power of ten stays within the range of a double.
    y = std::trunc(std::clamp(y, -308.0, 308.0));
    const double p = std::pow(10.0, y);
    const double scaled = QString::number(x * p, 'g', 15).toDouble();
    // ROUNDUP moves away from zero: ROUNDUP(-2.1,0) is -3, and ROUNDUP(3.14159,2) is 315 / 100 =
    // 3.15. ROUNDDOWN and TRUNC cut towards zero.
    const double r = f == Function::RoundUp ? (scaled < 0 ? std::floor(scaled) : std::ceil(scaled)) : std::trunc(scaled);
    return Value::num(r / p);
}

// CEILING and FLOOR as Excel has them: a multiple of the significance, a
// negative number with a negative significance away from zero.
Value multiple(Function f, Call& c)
{
    Value fail;
    double x = 0, sig = 0;
    if (c.count() != 2)
        return Value::err(Error::Value);
    if (!c.number(0, &x, &fail) || !c.number(1, &sig, &fail))
        return fail;
    if (x == 0)
        return Value::num(0);
    // A zero significance makes CEILING 0 and FLOOR #DIV/0!.
    if (sig == 0)
        return f == Function::Ceiling ? Value::num(0) : Value::err(Error::Div0);
    if (x > 0 && sig < 0)
        return Value::err(Error::Num);
    // The quotient is cut to fifteen significant digits, so 0.3 / 0.1 = 2.9999999999999996 counts
    // as 3 and CEILING(0.3,0.1) does not become 0.4.
    const double q = QString::number(x / sig, 'g', 15).toDouble();
    double k;
    if (sig < 0) // x < 0 too: rounding the magnitude
        k = f == Function::Ceiling ? std::ceil(q) : std::floor(q);
    else
        k = f == Function::Ceiling ? std::ceil(q) : std::floor(q);
    // CEILING(-2.5,-1) has q 2.5 and k 3, giving -3. CEILING(-2.5,1) has q -2.5 and k -2, giving
    // -2.
    return Value::num(k * sig);
}

Value textJoin(Call& c)
{
    if (c.count() < 3)
        return Value::err(Error::Value);
    Value fail;
    QString delimiter;
    if (!c.text(0, &delimiter, &fail))
        return fail;
    // The second argument decides whether empty texts are left out; it is converted as IF's
    // condition is.
    const Value skip = toBoolean(c.value(1));
    if (skip.isError())
        return skip;
    QString out;
    bool first = true;
    for (size_t i = 2; i < c.count() && !fail.isError(); ++i) {
        c.machine().each(c.item(i), [&](const Value& v, bool) {
            if (v.isError()) {
                fail = v;
                return false;
            }
            const QString t = valueText(v);
            // Only empty pieces are skipped, and only when asked; the delimiter goes only between
            // the pieces kept.
            if (t.isEmpty() && skip.boolean)
                return true;
            if (!first)
                out += delimiter;
            first = false;
            out += t;
            if (out.size() > kMaxText) {
                fail = Value::err(Error::Value);
                return false;
            }
            return true;
        });
    }
    return fail.isError() ? fail : Value::str(out);
}

Value replace(Call& c)
{
    Value fail;
    QString s, with;
    double start = 0, n = 0;
    if (c.count() != 4)
        return Value::err(Error::Value);
    if (!c.text(0, &s, &fail) || !c.number(1, &start, &fail) || !c.number(2, &n, &fail) || !c.text(3, &with, &fail))
        return fail;
    start = std::trunc(start), n = std::trunc(n);
    if (start < 1 || n < 0)
        return Value::err(Error::Value);
    // A start past the end appends: REPLACE("abc",5,1,"x") has at 3 and length 0, giving "abcx".
    // The length is cut to what remains after `at`.
    const qsizetype at = qsizetype(std::min<double>(start - 1, double(s.size())));
    const qsizetype len = qsizetype(std::min<double>(n, double(s.size() - at)));
    return textResult(s.replace(at, len, with));
}

// FIND (case and no wildcards) and SEARCH (any case, * ? ~): the 1-based
// place of the first match from `start`, #VALUE! when there is none.
Value findText(Function f, Call& c)
{
    Value fail;
    QString what, within;
    double start = 1;
    if (c.count() < 2 || c.count() > 3)
        return Value::err(Error::Value);
    if (!c.text(0, &what, &fail) || !c.text(1, &within, &fail))
        return fail;
    if (c.count() == 3 && !c.number(2, &start, &fail))
        return fail;
    start = std::trunc(start);
    // The start must fall within the text; an empty search text may also start one past the end,
    // and is found at once at the start.
    if (start < 1 || start > double(within.size()) + (what.isEmpty() ? 1 : 0))
        return Value::err(Error::Value);
    const qsizetype from = qsizetype(start) - 1;
    if (what.isEmpty())
        return Value::num(start);
    if (f == Function::Find) {
        // FIND compares with case and treats * ? ~ as plain characters.
        const qsizetype at = within.indexOf(what, from, Qt::CaseSensitive);
        return at < 0 ? Value::err(Error::Value) : Value::num(double(at + 1));
    }
    // SEARCH with none of * ? ~ is a plain search without case. Otherwise each start from `from`
    // on is tried with each end, and the first start where wildcardMatch accepts some stretch is
    // the answer: SEARCH("b?d","abcd") matches "bcd" and gives 2.
    const bool wild = what.contains(u'*') || what.contains(u'?') || what.contains(u'~');
    if (!wild) {
        const qsizetype at = within.indexOf(what, from, Qt::CaseInsensitive);
        return at < 0 ? Value::err(Error::Value) : Value::num(double(at + 1));
    }
    // The earliest place where the pattern matches some stretch of text.
    for (qsizetype at = from; at < within.size(); ++at)
        for (qsizetype end = at; end <= within.size(); ++end)
            if (wildcardMatch(what, within.mid(at, end - at)))
                return Value::num(double(at + 1));
    return Value::err(Error::Value);
}

Value proper(const QString& s)
{
    QString out = s;
    bool afterLetter = false;
    for (QChar& ch : out) {
        // A letter after a letter goes to lower case and any other character to upper: "o'neil
        // mcDONALD" gives "O'Neil Mcdonald", and "2nd" gives "2Nd".
        ch = afterLetter ? ch.toLower() : ch.toUpper();
        afterLetter = ch.isLetter();
    }
    return Value::str(out);
}

Value numberValue(Call& c)
{
    Value fail;
    QString s, dec = QStringLiteral("."), group = QStringLiteral(",");
    if (c.count() < 1 || c.count() > 3)
        return Value::err(Error::Value);
    if (!c.text(0, &s, &fail))
        return fail;
    if (c.count() > 1 && c.has(1) && !c.text(1, &dec, &fail))
        return fail;
    if (c.count() > 2 && c.has(2) && !c.text(2, &group, &fail))
        return fail;
    // Only the first character of each separator is used, and the two must differ.
    if (dec.isEmpty() || group.isEmpty() || dec[0] == group[0])
        return Value::err(Error::Value);
    QString t;
    int percents = 0;
    bool seenDecimal = false;
    for (QChar ch : s) {
        if (ch.isSpace())
            continue;
        if (ch == dec[0]) {
            if (seenDecimal)
                return Value::err(Error::Value);
            seenDecimal = true;
            t += u'.';
        } else if (ch == group[0]) {
            if (seenDecimal)
                return Value::err(Error::Value);
        } else if (ch == u'%') {
            // Each percent sign divides by 100; after one, only more percent signs, separators or
            // spaces may follow.
            ++percents;
        } else {
            if (percents)
                return Value::err(Error::Value);
            t += ch;
        }
    }
    // A text of only spaces, separators and percent signs is 0.
    if (t.isEmpty())
        return Value::num(0);
    bool ok = false;
    double v = t.toDouble(&ok);
    if (!ok)
        return Value::err(Error::Value);
    while (percents-- > 0)
        v /= 100;
    return Value::num(v);
}

Value ifNA(Call& c)
{
    if (c.count() != 2)
        return Value::err(Error::Value);
    const Value v = c.value(0);
    // Only #N/A is replaced; other errors pass through.
    const Value r = v.isError() && v.error == Error::NA ? c.value(1) : v;
    return r.type == Value::Type::Empty ? Value::num(0) : r;
}

Value ifs(Call& c)
{
    if (c.count() < 2 || c.count() % 2 != 0)
        return Value::err(Error::Value);
    // Conditions and values come in pairs, tested in order. A condition that is an error is the
    // result, and no true condition gives #N/A.
    for (size_t i = 0; i < c.count(); i += 2) {
        const Value b = toBoolean(c.value(i));
        if (b.isError())
            return b;
        if (b.boolean) {
            const Value v = c.value(i + 1);
            return v.type == Value::Type::Empty ? Value::num(0) : v;
        }
    }
    return Value::err(Error::NA);
}

Value switchFunction(Call& c)
{
    if (c.count() < 3)
        return Value::err(Error::Value);
    const Value key = c.value(0);
    if (key.isError())
        return key;
    size_t i = 1;
    for (; i + 1 < c.count(); i += 2) {
        const Value candidate = c.value(i);
        if (candidate.isError())
            return candidate;
        // Only values of the same type can match, so the text "1" never matches the number 1.
        if (candidate.type == key.type && compareValues(key, candidate) == 0) {
            const Value v = c.value(i + 1);
            return v.type == Value::Type::Empty ? Value::num(0) : v;
        }
    }
    // With an even count the last argument has no pair and is the default; with an odd count there
    // is no default.
    if (i < c.count()) {
        const Value v = c.value(i);
        return v.type == Value::Type::Empty ? Value::num(0) : v;
    }
    return Value::err(Error::NA);
}

Value xorFunction(Call& c)
{
    bool any = false, result = false;
    Value fail;
    for (size_t i = 0; i < c.count() && !fail.isError(); ++i)
        c.machine().each(c.item(i), [&](const Value& v, bool fromRange) {
            if (v.isError())
                return (fail = v), false;
            if (v.type == Value::Type::Empty || (fromRange && v.type == Value::Type::Text))
                return true;
            const Value b = toBoolean(v);
            if (b.isError())
                return (fail = b), false;
            any = true;
            // result flips on each TRUE, so it ends true for an odd count of them.
            result = result != b.boolean;
            return true;
        });
    if (fail.isError())
        return fail;
    return any ? Value::boolean_(result) : Value::err(Error::Value);
}

// IS… look at one value without converting it; an error is no failure.
Value isFunction(Function f, Call& c)
{
    if (c.count() != 1)
        return Value::err(Error::Value);
    const Value v = c.value(0);
    using T = Value::Type;
    switch (f) {
    // Only a reference to an empty cell is blank; ISBLANK("") and an empty direct value are FALSE.
    case Function::IsBlank: return Value::boolean_(v.type == T::Empty && c.item(0).isArea);
    case Function::IsError: return Value::boolean_(v.isError());
    case Function::IsErr: return Value::boolean_(v.isError() && v.error != Error::NA);
    case Function::IsNA: return Value::boolean_(v.isError() && v.error == Error::NA);
    case Function::IsNumber: return Value::boolean_(v.type == T::Number);
    case Function::IsText: return Value::boolean_(v.type == T::Text);
    case Function::IsNonText: return Value::boolean_(v.type != T::Text);
    case Function::IsLogical: return Value::boolean_(v.type == T::Boolean);
    default: break;
    }
    // ISEVEN and ISODD convert, as their argument must be a number.
    if (v.type == T::Boolean)
        return Value::err(Error::Value);
    const Value n = toNumber(v);
    if (n.isError())
        return n;
    // The number is truncated and its sign dropped: ISODD(-3.7) looks at 3 and is TRUE, and an
    // empty value is 0, which is even.
    const bool odd = std::fmod(std::fabs(std::trunc(n.number)), 2) == 1;
    return Value::boolean_(f == Function::IsOdd ? odd : !odd);
}

} // namespace

Value callFunction(Function f, std::vector<Item>& args, Machine& machine)
{
    Call c(args, machine);
    Value fail;
    QString s;
    switch (f) {
    case Function::Row:
        // ROW and COLUMN give the formula's own cell; their arguments are not read.
        return Value::num(machine.row());
    case Function::Column:
        return Value::num(machine.column());
    case Function::Concat:
        return joinAll(c);
    case Function::Concatenate:
        return concatenate(c);
    case Function::Text:
        return textFunction(c);
    case Function::Left:
    case Function::Right:
    case Function::Mid:
        if (c.count() < 1)
            return Value::err(Error::Value);
        return textSlice(f, c);
    case Function::Len:
        return c.text(0, &s, &fail) ? Value::num(double(s.size())) : fail;
    case Function::Upper:
        return c.text(0, &s, &fail) ? Value::str(s.toUpper()) : fail;
    case Function::Lower:
        return c.text(0, &s, &fail) ? Value::str(s.toLower()) : fail;
    case Function::Trim:
        return c.text(0, &s, &fail) ? trim(s) : fail;
    case Function::Substitute:
        return substitute(c);
    case Function::Rept:
        return rept(c);
    case Function::Value: {
        const Value v = c.value(0);
        // Booleans, which toNumber would turn into 1 or 0, and blank text are #VALUE! for VALUE.
        if (v.type == Value::Type::Boolean || (v.type == Value::Type::Text && v.text.trimmed().isEmpty()))
            return Value::err(Error::Value);
        return toNumber(v);
    }
    case Function::If:
        return ifFunction(c);
    case Function::IfError:
        return ifError(c);
    case Function::And:
    case Function::Or:
        return logical(f, c);
    case Function::Not: {
        // NOT converts as IF does: NOT(0) is TRUE, and NOT("abc") is #VALUE!.
        const Value b = toBoolean(c.value(0));
        return b.isError() ? b : Value::boolean_(!b.boolean);
    }
    case Function::Sum:
        return sum(c);
    case Function::Round:
    case Function::Int:
    case Function::Mod:
    case Function::Abs:
        if (c.count() < 1)
            return Value::err(Error::Value);
        return numeric(f, c);
    case Function::NA:
        return Value::err(Error::NA);
    case Function::True:
        return Value::boolean_(true);
    case Function::False:
        return Value::boolean_(false);
    case Function::Date: case Function::Time: case Function::DateValue: case Function::TimeValue:
    case Function::Year: case Function::Month: case Function::Day: case Function::Hour: case Function::Minute:
    case Function::Second: case Function::Weekday: case Function::EDate: case Function::EOMonth:
    case Function::Today: case Function::Now:
        return dateFunction(f, args, machine);
    case Function::VLookup: case Function::HLookup: case Function::Lookup: case Function::Match:
    case Function::Rows: case Function::Columns:
        return lookupFunction(f, args, machine);
    case Function::Index: case Function::Choose: case Function::Offset: {
        Item out;
        // The reference these functions give is reduced to one value by Machine::value, so a range
        // result meets the formula's row or column.
        referenceFunction(f, args, machine, &out);
        return machine.value(out);
    }
    case Function::Min: case Function::Max: case Function::Count: case Function::CountA:
    case Function::CountBlank: case Function::CountIf: case Function::CountIfs: case Function::SumIf:
    case Function::SumIfs: case Function::Average: case Function::Product:
        return aggregateFunction(f, args, machine);
    case Function::TextJoin:
        return textJoin(c);
    case Function::Replace:
        return replace(c);
    case Function::Find:
    case Function::Search:
        return findText(f, c);
    case Function::Proper:
        return c.count() != 1 ? Value::err(Error::Value) : c.text(0, &s, &fail) ? proper(s) : fail;
    case Function::NumberValue:
        return numberValue(c);
    case Function::Exact: {
        QString t;
        if (c.count() != 2)
            return Value::err(Error::Value);
        if (!c.text(0, &s, &fail) || !c.text(1, &t, &fail))
            return fail;
        // The two are compared with case, after conversion to text.
        return Value::boolean_(s == t);
    }
    case Function::IfNA:
        return ifNA(c);
    case Function::Ifs:
        return ifs(c);
    case Function::Switch:
        return switchFunction(c);
    case Function::Xor:
        return xorFunction(c);
    case Function::IsBlank: case Function::IsError: case Function::IsErr: case Function::IsNA:
    case Function::IsNumber: case Function::IsText: case Function::IsNonText: case Function::IsLogical:
    case Function::IsEven: case Function::IsOdd:
        return isFunction(f, c);
    case Function::RoundUp:
    case Function::RoundDown:
    case Function::Trunc:
        return roundDirected(f, c);
    case Function::Ceiling:
    case Function::Floor:
        return multiple(f, c);
    }
    // Reached for any Function the switch does not name.
    return Value::err(Error::Value);
}

} // namespace detail

} // namespace bc::formula
