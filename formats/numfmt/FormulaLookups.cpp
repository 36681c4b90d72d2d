// Lookups (VLOOKUP, HLOOKUP, LOOKUP, MATCH, INDEX, CHOOSE, OFFSET) and the
// aggregates (MIN, MAX, COUNT…, SUMIF…, AVERAGE, PRODUCT), with the
// criteria of COUNTIF and SUMIF.

#include "FormulaEval.h"

#include <cmath>

namespace bc::formula::detail {

// Matches the whole of `text` against `pattern`, comparing characters case-folded: '*' takes any
// run, '?' one character, and '~' makes a following '*', '?' or '~' literal. On a mismatch the
// last '*' takes one more text character and matching resumes after it. For example, "a*c" against
// "abbc": the star first takes nothing, 'c' fails on 'b' twice, then succeeds after the star has
// taken "bb".
bool wildcardMatch(const QString& pattern, const QString& text)
{
    // Iterative match with one backtrack point for the last '*'.
    qsizetype p = 0, t = 0, star = -1, mark = 0;
    auto same = [](QChar a, QChar b) { return a.toCaseFolded() == b.toCaseFolded(); };
    while (t < text.size()) {
        if (p < pattern.size()) {
            const QChar c = pattern[p];
            // A '~' that is not followed by one of the three special characters falls through to
            // the literal branch below and must match a '~' in the text. An escape that fails to
            // match drops to the backtrack step.
            if (c == u'~' && p + 1 < pattern.size() && (pattern[p + 1] == u'*' || pattern[p + 1] == u'?' || pattern[p + 1] == u'~')) {
                if (same(pattern[p + 1], text[t])) {
                    p += 2, ++t;
                    continue;
                }
            } else if (c == u'*') {
                star = p++;
                mark = t;
                continue;
            } else if (c == u'?' || same(c, text[t])) {
                ++p, ++t;
                continue;
            }
        }
        // The mismatch came before any '*', so no backtrack point exists to retry from.
        if (star < 0)
            return false;
        // Retry just after the star, with the star now covering one more character of the text.
        p = star + 1;
        t = ++mark;
    }
    // The text is used up, so only trailing stars, each matching nothing, may remain in the
    // pattern.
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

namespace {

bool hasWildcard(const QString& s)
{
    // '~' counts too, so a criterion that only escapes characters still goes through wildcardMatch
    // and loses its tildes.
    return s.contains(u'*') || s.contains(u'?') || s.contains(u'~');
}

} // namespace

// A criterion that is not text is used as is, with an empty one taken as 0. For text, a leading
// operator is stripped and the rest is read as an error name, a number, TRUE or FALSE, or plain
// text, in that order. For example, ">=10" becomes GreaterEqual with 10, and "<>a*" becomes
// NotEqual with wildcard text "a*".
Criterion::Criterion(const Value& criterion)
{
    if (criterion.type != Value::Type::Text) {
        operand_ = criterion.type == Value::Type::Empty ? Value::num(0) : criterion;
        return;
    }
    QString t = criterion.text;
    static const struct {
        const char16_t* text;
        Op op;
    } ops[] = {{u"<=", Op::LessEqual}, {u">=", Op::GreaterEqual}, {u"<>", Op::NotEqual},
               {u"<", Op::Less},       {u">", Op::Greater},       {u"=", Op::Equal}};
    // Two-character operators come first in the table, so "<=" is not taken as "<" followed by the
    // text "=".
    for (const auto& o : ops) {
        const QString s = QString::fromUtf16(o.text);
        if (t.startsWith(s)) {
            op_ = o.op;
            t = t.mid(s.size());
            break;
        }
    }
    Value e;
    Error err;
    if (t.isEmpty())
        operand_ = Value::str(QString());
    else if (errorFromText(t, &err))
        operand_ = Value::err(err);
    else if (!(e = toNumber(Value::str(t))).isError())
        operand_ = e;
    else if (t.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0 || t.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0)
        operand_ = Value::boolean_(t.size() == 4);
    else {
        operand_ = Value::str(t);
        // Wildcards apply only to "=" and "<>"; with an ordering operator, '*' and '?' compare as
        // ordinary characters.
        wildcard_ = (op_ == Op::Equal || op_ == Op::NotEqual) && hasWildcard(t);
    }
}

// Compares a cell with the parsed operand by the operator.
bool Criterion::matches(const Value& cell) const
{
    // "" and "=" look for empty cells; "<>" for any that is not empty.
    if (operand_.type == Value::Type::Text && operand_.text.isEmpty()) {
        // For "=", an empty text counts as blank, but "<>" rejects only truly empty cells, so a
        // cell holding empty text matches both.
        const bool empty = cell.type == Value::Type::Empty || (cell.type == Value::Type::Text && cell.text.isEmpty());
        if (op_ == Op::Equal)
            return empty;
        if (op_ == Op::NotEqual)
            return cell.type != Value::Type::Empty;
        // An ordering operator with nothing after it matches no cell.
        return false;
    }
    // Equal to a number: a number stored as text is that number too.
    if (operand_.type == Value::Type::Number && cell.type == Value::Type::Text
        && (op_ == Op::Equal || op_ == Op::NotEqual)) {
        // Only equality gets this conversion. With "<" or ">", a text cell is of another kind and
        // fails the check below.
        const Value n = toNumber(cell);
        const bool equal = !n.isError() && n.number == operand_.number;
        return op_ == Op::Equal ? equal : !equal;
    }
    const bool sameKind = cell.type == operand_.type;
    // For example, ">5" against a text "abc" is false, while "<>5" against it is true.
    if (!sameKind) {
        // A cell of another kind equals nothing, so it differs.
        return op_ == Op::NotEqual;
    }
    int c;
    if (operand_.type == Value::Type::Text) {
        if (wildcard_) {
            const bool m = wildcardMatch(operand_.text, cell.text);
            return op_ == Op::Equal ? m : !m;
        }
        // Case is ignored, so "<b" matches a cell holding "A".
        c = cell.text.compare(operand_.text, Qt::CaseInsensitive);
    } else if (operand_.type == Value::Type::Error) {
        // Errors can only be equal or unequal; any ordering of them matches nothing.
        c = cell.error == operand_.error ? 0 : 1;
        if (op_ != Op::Equal && op_ != Op::NotEqual)
            return false;
    } else {
        // Numbers and booleans are ordered by compareValues, and only the sign of its result is
        // read below.
        c = compareValues(cell, operand_);
    }
    switch (op_) {
    case Op::Equal: return c == 0;
    case Op::NotEqual: return c != 0;
    case Op::Less: return c < 0;
    case Op::LessEqual: return c <= 0;
    case Op::Greater: return c > 0;
    case Op::GreaterEqual: return c >= 0;
    }
    return false;
}

namespace {

Value tooFew()
{
    // Used for every wrong argument count, too many as well as too few.
    return Value::err(Error::Value);
}

bool numberArg(Machine& m, const Item& item, double* out, Value* fail)
{
    // On failure the error is stored in `*fail` and false is returned, so callers can hand the
    // error straight back.
    const Value n = toNumber(m.value(item));
    if (n.isError())
        return (*fail = n), false;
    *out = n.number;
    return true;
}

// A table argument: a reference, or one value standing for a 1×1 table.
struct Table {
    Machine& m;
    const Item& item;
    // Area bounds are inclusive; a value that is not a reference is one row by one column.
    int rows() const { return item.isArea ? item.area.lastRow - item.area.row + 1 : 1; }
    int columns() const { return item.isArea ? item.area.lastColumn - item.area.column + 1 : 1; }
    // 0-based within the table.
    Value at(int r, int c) const
    {
        if (!item.isArea)
            return item.value;
        // Offsets are added to the area's top-left cell. Callers keep r below rows() and c below
        // columns().
        return m.context().cell(item.area.sheet, item.area.row + r, item.area.column + c);
    }
};

// Where `key` is found among n values: exact (with wildcards for text) or
// the last not greater than it (sorted ascending) or, for MATCH -1, the last
// not smaller (sorted descending). -1 when none.
int find(const Value& key, int n, const std::function<Value(int)>& at, int mode)
{
    // Exact search: the first value of the key's kind that is equal, or that the pattern matches.
    // An empty text key also finds empty cells.
    if (mode == 0) {
        const bool wild = key.type == Value::Type::Text && hasWildcard(key.text);
        for (int i = 0; i < n; ++i) {
            const Value v = at(i);
            if (v.type != key.type && !(key.type == Value::Type::Text && v.type == Value::Type::Empty && key.text.isEmpty()))
                continue;
            if (wild ? (v.type == Value::Type::Text && wildcardMatch(key.text, v.text)) : compareValues(v, key) == 0)
                return i;
        }
        return -1;
    }
    // A sorted search reads the values of the key's own kind, as the
    // spreadsheet's binary search does on data of mixed kinds.
    int found = -1;
    // Values of other kinds are skipped, not treated as a break in the order. With mode 1, key 25
    // over 10, 20, 30 keeps index 0, then 1, and stops at 30, so it gives 1. With mode -1, key 25
    // over 30, 20, 10 keeps 0 and stops at 20.
    for (int i = 0; i < n; ++i) {
        const Value v = at(i);
        if (v.type != key.type)
            continue;
        const int c = compareValues(v, key);
        // Without this, an equal value under mode 1 would end the scan at the test below. Here the
        // scan goes on, so a run of equal values gives the last of them.
        if (c == 0 && mode > 0) {
            found = i;
            continue;
        }
        if (mode > 0 ? c < 0 : c >= 0)
            found = i;
        else
            break;
    }
    return found;
}

Value lookupKey(Machine& m, const Item& item)
{
    Value key = m.value(item);
    // An empty key searches for 0.
    if (key.type == Value::Type::Empty)
        key = Value::num(0);
    return key;
}

Value vhLookup(Function f, std::vector<Item>& args, Machine& m)
{
    if (args.size() < 3 || args.size() > 4)
        return tooFew();
    const Value key = lookupKey(m, args[0]);
    if (key.isError())
        return key;
    // An error given as the table is returned before the index is read.
    if (!args[1].isArea && args[1].value.isError())
        return args[1].value;
    Value fail;
    double index = 0;
    if (!numberArg(m, args[2], &index, &fail))
        return fail;
    bool approximate = true;
    // A fourth argument that is omitted or written empty leaves the search approximate.
    if (args.size() == 4 && !(!args[3].isArea && args[3].value.type == Value::Type::Empty)) {
        const Value b = toBoolean(m.value(args[3]));
        if (b.isError())
            return b;
        approximate = b.boolean;
    }
    const Table t{m, args[1]};
    const bool vertical = f == Function::VLookup;
    // A fractional index is cut toward zero, so 2.9 reads the second column (or row).
    index = std::trunc(index);
    const int across = vertical ? t.columns() : t.rows();
    const int along = vertical ? t.rows() : t.columns();
    if (index < 1)
        return Value::err(Error::Value);
    if (index > across)
        return Value::err(Error::Ref);
    // VLOOKUP searches down the first column, HLOOKUP across the first row, then reads the found
    // position in column (or row) `index`.
    const int i = find(key, along, [&](int k) { return vertical ? t.at(k, 0) : t.at(0, k); }, approximate ? 1 : 0);
    if (i < 0)
        return Value::err(Error::NA);
    const Value v = vertical ? t.at(i, int(index) - 1) : t.at(int(index) - 1, i);
    // An empty result cell is returned as 0.
    return v.type == Value::Type::Empty ? Value::num(0) : v;
}

Value lookup(std::vector<Item>& args, Machine& m)
{
    if (args.size() < 2 || args.size() > 3)
        return tooFew();
    const Value key = lookupKey(m, args[0]);
    if (key.isError())
        return key;
    const Table t{m, args[1]};
    // One table alone: searched along its longer side, the answer from its
    // last row or column.
    const bool byRows = t.rows() >= t.columns();
    const int n = byRows ? t.rows() : t.columns();
    const int i = find(key, n, [&](int k) { return byRows ? t.at(k, 0) : t.at(0, k); }, 1);
    if (i < 0)
        return Value::err(Error::NA);
    Value v;
    if (args.size() == 3) {
        const Table r{m, args[2]};
        // The result range must be a single row or column and long enough to reach the found
        // position.
        if (r.rows() > 1 && r.columns() > 1)
            return Value::err(Error::NA);
        const int rn = std::max(r.rows(), r.columns());
        if (i >= rn)
            return Value::err(Error::NA);
        // A 1×1 result range is read across, so only position 0 fits it.
        v = r.rows() > 1 ? r.at(i, 0) : r.at(0, i);
    } else {
        v = byRows ? t.at(i, t.columns() - 1) : t.at(t.rows() - 1, i);
    }
    return v.type == Value::Type::Empty ? Value::num(0) : v;
}

Value match(std::vector<Item>& args, Machine& m)
{
    if (args.size() < 2 || args.size() > 3)
        return tooFew();
    const Value key = lookupKey(m, args[0]);
    if (key.isError())
        return key;
    Value fail;
    double mode = 1;
    // The mode defaults to 1; an omitted or empty third argument keeps that value.
    if (args.size() == 3 && !(!args[2].isArea && args[2].value.type == Value::Type::Empty) && !numberArg(m, args[2], &mode, &fail))
        return fail;
    const Table t{m, args[1]};
    // MATCH searches one row or one column only. A 1×1 table is taken as a row with one value.
    if (t.rows() > 1 && t.columns() > 1)
        return Value::err(Error::NA);
    const bool byRows = t.rows() > 1;
    const int n = byRows ? t.rows() : t.columns();
    // Only the sign of the mode counts: 0.5 searches as 1 and -2 as -1. The result is 1-based.
    const int i = find(key, n, [&](int k) { return byRows ? t.at(k, 0) : t.at(0, k); }, mode > 0 ? 1 : mode < 0 ? -1 : 0);
    return i < 0 ? Value::err(Error::NA) : Value::num(i + 1);
}

// Goes through the values of every argument: cells of a reference as they
// are (`fromRange`), other arguments as written.
template<typename Visit>
Value eachValue(std::vector<Item>& args, Machine& m, size_t from, Visit visit)
{
    Value fail;
    // After a failure no later argument is started; a false from `visit` is what the callback
    // returns to m.each.
    for (size_t i = from; i < args.size() && !fail.isError(); ++i)
        m.each(args[i], [&](const Value& v, bool fromRange) {
            if (!visit(v, fromRange, &fail))
                return false;
            return true;
        });
    return fail;
}

// MIN, MAX, AVERAGE, PRODUCT and COUNT read numbers: a reference's
// numbers only, a written argument converted (a text that is no number is
// #VALUE!; COUNT just passes it over).
Value numbersOf(Function f, std::vector<Item>& args, Machine& m)
{
    // PRODUCT starts from 1; the other functions sum from 0, or take their first number for MIN
    // and MAX.
    double acc = f == Function::Product ? 1 : 0;
    double count = 0;
    bool any = false;
    const Value fail = eachValue(args, m, 0, [&](const Value& v, bool fromRange, Value* failed) {
        // Non-numbers inside a reference are passed over, but an error cell ends the call with
        // that error, except under COUNT.
        if (fromRange && v.type != Value::Type::Number) {
            if (v.isError() && f != Function::Count)
                return (*failed = v), false;
            return true;
        }
        // Whichever way it converts, a written empty argument is never counted. For COUNT it is
        // dropped either here, at the conversion check, or just below.
        if (!fromRange && v.type == Value::Type::Empty && f != Function::Count)
            return true;
        const Value n = toNumber(v);
        if (n.isError()) {
            if (f == Function::Count)
                return true;
            return (*failed = n), false;
        }
        if (!fromRange && v.type == Value::Type::Empty)
            return true;
        ++count;
        switch (f) {
        // The first number seeds MIN and MAX, so no sentinel is needed. With no numbers at all
        // they give 0.
        case Function::Min: acc = any ? std::min(acc, n.number) : n.number; break;
        case Function::Max: acc = any ? std::max(acc, n.number) : n.number; break;
        case Function::Product: acc *= n.number; break;
        default: acc += n.number; break;
        }
        any = true;
        return true;
    });
    if (fail.isError())
        return fail;
    switch (f) {
    case Function::Count: return Value::num(count);
    // AVERAGE of no numbers is #DIV/0!, and PRODUCT of no numbers is 0, not the starting 1.
    case Function::Average: return count == 0 ? Value::err(Error::Div0) : Value::num(acc / count);
    case Function::Product: return Value::num(any ? acc : 0);
    default: return Value::num(acc);
    }
}

Value countA(std::vector<Item>& args, Machine& m)
{
    double count = 0;
    eachValue(args, m, 0, [&](const Value& v, bool fromRange, Value*) {
        // Every written argument counts, even an empty one. Cells count unless truly empty, so
        // error cells and cells holding empty text count too.
        if (!(fromRange && v.type == Value::Type::Empty))
            ++count;
        return true;
    });
    return Value::num(count);
}

Value countBlank(std::vector<Item>& args, Machine& m)
{
    if (args.size() != 1)
        return tooFew();
    // A written value that is not a reference is #VALUE!, or its own error if it is one.
    if (!args[0].isArea)
        return args[0].value.isError() ? args[0].value : Value::err(Error::Value);
    double count = 0;
    m.each(args[0], [&](const Value& v, bool) {
        // Cells holding empty text count as blank, in line with the "" criterion.
        if (v.type == Value::Type::Empty || (v.type == Value::Type::Text && v.text.isEmpty()))
            ++count;
        return true;
    });
    return Value::num(count);
}

// COUNTIF(S) and SUMIF(S): ranges of one shape, each with its criterion;
// SUMIF without a sum range sums the range it tests.
Value conditional(Function f, std::vector<Item>& args, Machine& m)
{
    // Each (range, criterion) pair is stored with its criterion parsed once, then every cell
    // offset of the shared shape is tested against all pairs.
    const bool sums = f == Function::SumIf || f == Function::SumIfs;
    const bool multi = f == Function::CountIfs || f == Function::SumIfs;
    std::vector<std::pair<const Item*, Criterion>> tests;
    const Item* sumRange = nullptr;
    if (!multi) {
        // COUNTIF takes exactly two arguments and SUMIF two or three.
        if (args.size() < 2 || args.size() > (sums ? 3u : 2u))
            return tooFew();
        tests.emplace_back(&args[0], Criterion(m.value(args[1])));
        sumRange = sums ? (args.size() == 3 ? &args[2] : &args[0]) : nullptr;
    } else {
        // SUMIFS has its sum range first, followed by range/criterion pairs; COUNTIFS is pairs
        // only, and an unpaired range is an error.
        const size_t first = sums ? 1 : 0;
        if (args.size() < first + 2 || (args.size() - first) % 2 != 0)
            return tooFew();
        for (size_t i = first; i < args.size(); i += 2)
            tests.emplace_back(&args[i], Criterion(m.value(args[i + 1])));
        sumRange = sums ? &args[0] : nullptr;
    }
    // Every tested range, and the sum range, must be a reference; a written error is passed back
    // as is.
    for (const auto& t : tests)
        if (!t.first->isArea)
            return t.first->value.isError() ? t.first->value : Value::err(Error::Value);
    if (sumRange && !sumRange->isArea)
        return sumRange->value.isError() ? sumRange->value : Value::err(Error::Value);
    const Area& shape = tests.front().first->area;
    const int rows = shape.lastRow - shape.row + 1, columns = shape.lastColumn - shape.column + 1;
    // Under COUNTIFS and SUMIFS every range must match the first one's size. SUMIF's sum range is
    // not checked for size.
    if (multi)
        for (const auto& t : tests) {
            const Area& a = t.first->area;
            if (a.lastRow - a.row + 1 != rows || a.lastColumn - a.column + 1 != columns)
                return Value::err(Error::Value);
        }
    if (sums && multi) {
        const Area& a = sumRange->area;
        if (a.lastRow - a.row + 1 != rows || a.lastColumn - a.column + 1 != columns)
            return Value::err(Error::Value);
    }
    double total = 0;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            // An aborted context ends the scan early with #N/A.
            if (m.context().aborted())
                return Value::err(Error::NA);
            bool all = true;
            for (const auto& t : tests) {
                const Area& a = t.first->area;
                // Each test reads the cell at the same offset within its own range, and the first
                // failing test ends the checks for that offset.
                if (!t.second.matches(m.context().cell(a.sheet, a.row + r, a.column + c))) {
                    all = false;
                    break;
                }
            }
            if (!all)
                continue;
            if (!sums) {
                ++total;
                continue;
            }
            // A sum range of another size is read from its first cell in
            // the shape of the tested range.
            const Area& a = sumRange->area;
            const Value v = m.context().cell(a.sheet, a.row + r, a.column + c);
            // An error in a summed cell ends the whole call with that error. Text and boolean
            // cells add nothing. For example, SUMIF(A1:A3,">1",B1:B3) with A holding 1, 2, 3 and B
            // holding 10, 20, 30 gives 20 + 30 = 50.
            if (v.isError())
                return v;
            if (v.type == Value::Type::Number)
                total += v.number;
        }
    return Value::num(total);
}

} // namespace

Value lookupFunction(Function f, std::vector<Item>& args, Machine& m)
{
    switch (f) {
    case Function::VLookup:
    case Function::HLookup:
        return vhLookup(f, args, m);
    case Function::Lookup:
        return lookup(args, m);
    case Function::Match:
        return match(args, m);
    case Function::Rows:
    case Function::Columns: {
        if (args.size() != 1)
            return tooFew();
        if (!args[0].isArea)
            return args[0].value.isError() ? args[0].value : Value::num(1);
        const Table t{m, args[0]};
        return Value::num(f == Function::Rows ? t.rows() : t.columns());
    }
    default:
        return Value::err(Error::Value);
    }
}

Value aggregateFunction(Function f, std::vector<Item>& args, Machine& m)
{
    switch (f) {
    case Function::Min:
    case Function::Max:
    case Function::Count:
    case Function::Average:
    case Function::Product:
        if (args.empty())
            return tooFew();
        return numbersOf(f, args, m);
    case Function::CountA:
        return args.empty() ? tooFew() : countA(args, m);
    case Function::CountBlank:
        return countBlank(args, m);
    default:
        // Every other function is handed to conditional, which tells its forms apart by `f` alone.
        return conditional(f, args, m);
    }
}

// Returns false for a function it does not handle. Otherwise it fills `*out`, either with a
// reference or, through `value`, with a plain value (which may be an error), and returns true.
bool referenceFunction(Function f, std::vector<Item>& args, Machine& m, Item* out)
{
    auto value = [out](Value v) {
        *out = Item{false, {}, std::move(v)};
        return true;
    };
    Value fail;
    switch (f) {
    case Function::Choose: {
        double k = 0;
        if (args.size() < 2)
            return value(tooFew());
        if (!numberArg(m, args[0], &k, &fail))
            return value(fail);
        k = std::trunc(k);
        // The choice runs from 1 to the count of options. For example, CHOOSE(2,"a","b") picks
        // args[2], "b". A picked reference stays a reference.
        if (k < 1 || k >= double(args.size()))
            return value(Value::err(Error::Value));
        Item picked = args[size_t(k)];
        if (!picked.isArea && picked.value.type == Value::Type::Empty)
            picked.value = Value::num(0);
        *out = std::move(picked);
        return true;
    }
    case Function::Index: {
        if (args.size() < 2 || args.size() > 3)
            return value(tooFew());
        double r = 0, c = 0;
        if (!numberArg(m, args[1], &r, &fail))
            return value(fail);
        if (args.size() == 3 && !numberArg(m, args[2], &c, &fail))
            return value(fail);
        r = std::trunc(r), c = std::trunc(c);
        // An index of 0 keeps the whole row or column, so only negative indices are rejected.
        if (r < 0 || c < 0)
            return value(Value::err(Error::Value));
        if (!args[0].isArea) {
            if (args[0].value.isError())
                return value(args[0].value);
            // A single value answers only indices 0 and 1.
            return value(r <= 1 && c <= 1 ? args[0].value : Value::err(Error::Ref));
        }
        Area a = args[0].area;
        const int rows = a.lastRow - a.row + 1, columns = a.lastColumn - a.column + 1;
        // One row or one column: the single index counts along it; in a
        // table of both it picks a whole row.
        if (args.size() == 2 && rows == 1 && columns > 1) {
            c = r;
            r = 1;
        } else if (args.size() == 2 && columns == 1) {
            c = 1;
        }
        // Any index past the area's size gives #REF!, before the area is narrowed.
        if (r > rows || c > columns)
            return value(Value::err(Error::Ref));
        if (r > 0)
            a.row = a.lastRow = a.row + int(r) - 1;
        if (c > 0)
            a.column = a.lastColumn = a.column + int(c) - 1;
        *out = Item{true, a, {}};
        return true;
    }
    case Function::Offset: {
        if (args.size() < 3 || args.size() > 5)
            return value(tooFew());
        if (!args[0].isArea)
            return value(args[0].value.isError() ? args[0].value : Value::err(Error::Value));
        double dr = 0, dc = 0;
        if (!numberArg(m, args[1], &dr, &fail) || !numberArg(m, args[2], &dc, &fail))
            return value(fail);
        Area a = args[0].area;
        // Height and width default to those of the reference; an omitted or empty argument keeps
        // the default.
        double h = a.lastRow - a.row + 1, w = a.lastColumn - a.column + 1;
        if (args.size() > 3 && !(!args[3].isArea && args[3].value.type == Value::Type::Empty) && !numberArg(m, args[3], &h, &fail))
            return value(fail);
        if (args.size() > 4 && !(!args[4].isArea && args[4].value.type == Value::Type::Empty) && !numberArg(m, args[4], &w, &fail))
            return value(fail);
        dr = std::trunc(dr), dc = std::trunc(dc), h = std::trunc(h), w = std::trunc(w);
        if (h == 0 || w == 0)
            return value(Value::err(Error::Ref));
        const double top = a.row + dr, left = a.column + dc;
        // A negative height or width extends up or left from the moved corner. For example, row 5
        // with a height of -3 gives bottom 5 + (-2) = 3, so the area covers rows 3 to 5.
        const double bottom = top + (h > 0 ? h - 1 : h + 1), right = left + (w > 0 ? w - 1 : w + 1);
        // An area reaching outside rows 1 to 1048576 or columns 1 to 16384 gives #REF!.
        if (std::min(top, bottom) < 1 || std::max(top, bottom) > 1048576 || std::min(left, right) < 1
            || std::max(left, right) > 16384)
            return value(Value::err(Error::Ref));
        a.row = int(std::min(top, bottom));
        a.lastRow = int(std::max(top, bottom));
        a.column = int(std::min(left, right));
        a.lastColumn = int(std::max(left, right));
        *out = Item{true, a, {}};
        return true;
    }
    default:
        return false;
    }
}

} // namespace bc::formula::detail
