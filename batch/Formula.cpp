/*
 * Parses the text of an .xlsx formula into a postfix Program of ops over constants and references,
 * then evaluates that program on a value stack for a given cell. The Parser is recursive descent,
 * with one method per precedence level from comparison down to primary; each level pushes its
 * operator after its operands. A parse failure sets supported to false and records a reason in
 * unsupported. evaluate shifts relative references by the distance between the evaluated cell and
 * the program's origin, resolves them into Areas, and lets Machine read cells through the Context.
 * Errors travel as Values, so an operand error becomes the result instead of stopping the run.
 */
#include "Formula.h"

#include "FormulaEval.h"

#include <cmath>

namespace bc::formula {

namespace {

constexpr int kMaxRow = 1048576;
constexpr int kMaxColumn = 16384;

// Index i of this table is Error(i) in both directions: errorText reads it by int(e), and
// errorFromText and errorLiteral build Error(i) from a match.
const char* const kErrorNames[] = {"#NULL!", "#DIV/0!", "#VALUE!", "#REF!", "#NAME?", "#NUM!", "#N/A"};

} // namespace

QString errorText(Error e)
{
    return QString::fromLatin1(kErrorNames[int(e)]);
}

bool errorFromText(QStringView text, Error* e)
{
    // Matching ignores case; text that is no error name leaves *e untouched and returns false.
    for (int i = 0; i < 7; ++i)
        if (text.compare(QLatin1String(kErrorNames[i]), Qt::CaseInsensitive) == 0) {
            *e = Error(i);
            return true;
        }
    return false;
}

Value Value::num(double v)
{
    // Infinite or NaN results, such as an overflowing power, become #NUM! here, so every Number
    // value is finite.
    if (!std::isfinite(v))
        return err(Error::Num);
    Value r;
    r.type = Type::Number;
    // -0.0 compares equal to 0 and is replaced by 0, so it never prints as "-0".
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
    const qsizetype e = s.indexOf(QLatin1Char('e'));
    if (e >= 0)
        s[e] = QLatin1Char('E');
    return s;
}

// ---------------------------------------------------------------------------
// Parsing the text of an .xlsx formula

namespace detail {

namespace {

// Each level method parses its operands first and then pushes its operator, so p_->ops ends up in
// postfix order: "1+2*3" gives 1, 2, 3, Multiply, Add. i_ is the read position in s_, and depth_
// counts the nested calls still active.
class Parser {
public:
    Parser(QStringView text, int originRow, int originColumn, SheetLookup lookup, void* data, Program* program,
           const ParseLimits& limits)
        : s_(text), lookup_(lookup), lookupData_(data), p_(program), limits_(limits)
    {
        p_->originRow = originRow;
        p_->originColumn = originColumn;
    }

    ParseResult run()
    {
        // Length is checked before any parsing, so an overlong text fails with TooLong without
        // adding any ops.
        if (s_.size() > limits_.maxLength)
            return fail(ParseResult::TooLong);
        if (!comparison())
            return failed_;
        skipSpace();
        // Text left over after a full expression, as in "1 2", makes the whole formula invalid.
        if (i_ != s_.size())
            return fail(ParseResult::Invalid);
        return ParseResult::Ok;
    }

private:
    ParseResult fail(ParseResult r)
    {
        // failed_ takes the latest result and is what run returns once comparison fails, while
        // unsupported keeps the first reason given.
        failed_ = r;
        p_->supported = false;
        if (p_->unsupported.isEmpty())
            p_->unsupported = r == ParseResult::TooLong ? QStringLiteral("公式过长") : QStringLiteral("无法识别的公式");
        return r;
    }
    bool bad(ParseResult r = ParseResult::Invalid)
    {
        // Lets a parse step record a failure and return false in one statement.
        fail(r);
        return false;
    }
    void skipSpace()
    {
        while (i_ < s_.size() && (s_[i_] == u' ' || s_[i_] == u'\n' || s_[i_] == u'\r' || s_[i_] == u'\t'))
            ++i_;
    }
    bool peek(char16_t c)
    {
        // peek skips blanks first, so operators may be surrounded by spaces and line breaks.
        skipSpace();
        return i_ < s_.size() && s_[i_] == c;
    }
    bool take(char16_t c)
    {
        if (!peek(c))
            return false;
        ++i_;
        return true;
    }
    void pushOp(Op::Kind k)
    {
        Op op;
        op.kind = k;
        p_->ops.push_back(op);
    }
    void constant(Value v)
    {
        Op op;
        op.kind = Op::Kind::Constant;
        op.index = uint32_t(p_->constants.size());
        p_->constants.push_back(std::move(v));
        p_->ops.push_back(op);
    }
    void reference(const Reference& r)
    {
        Op op;
        op.kind = Op::Kind::Ref;
        op.index = uint32_t(p_->references.size());
        p_->references.push_back(r);
        p_->ops.push_back(op);
    }

    // depth_ rises for the life of a comparison or unary call and falls on every return path,
    // failures included.
    struct Nest {
        explicit Nest(Parser& p) : p_(p) { ++p_.depth_; }
        ~Nest() { --p_.depth_; }
        Parser& p_;
    };

    bool comparison()
    {
        Nest nest(*this);
        // Nesting that is too deep is reported as TooLong, the same result as an overlong text.
        if (depth_ > limits_.maxNesting)
            return bad(ParseResult::TooLong);
        if (!concatenation())
            return false;
        for (;;) {
            skipSpace();
            Op::Kind k;
            const QStringView rest = s_.mid(i_);
            int len = 2;
            // Two-character operators are tried before their one-character prefixes, so "<=" is
            // not read as "<" followed by "=".
            if (rest.startsWith(u"<>"))
                k = Op::Kind::NotEqual;
            else if (rest.startsWith(u"<="))
                k = Op::Kind::LessEqual;
            else if (rest.startsWith(u">="))
                k = Op::Kind::GreaterEqual;
            else if ((len = 1), rest.startsWith(u"<"))
                k = Op::Kind::Less;
            else if (rest.startsWith(u">"))
                k = Op::Kind::Greater;
            else if (rest.startsWith(u"="))
                k = Op::Kind::Equal;
            else
                return true;
            // The loop makes comparisons left-associative: "1<2<3" is evaluated as (1<2)<3.
            i_ += len;
            if (!concatenation())
                return false;
            pushOp(k);
        }
    }
    bool concatenation()
    {
        if (!additive())
            return false;
        while (take(u'&')) {
            if (!additive())
                return false;
            pushOp(Op::Kind::Concatenate);
        }
        return true;
    }
    bool additive()
    {
        if (!multiplicative())
            return false;
        for (;;) {
            // Missing serves only as the no-operator marker here; peek has already skipped the
            // blanks, so ++i_ consumes the sign itself.
            const Op::Kind k = peek(u'+') ? Op::Kind::Add : peek(u'-') ? Op::Kind::Subtract : Op::Kind::Missing;
            if (k == Op::Kind::Missing)
                return true;
            ++i_;
            if (!multiplicative())
                return false;
            pushOp(k);
        }
    }
    bool multiplicative()
    {
        if (!power())
            return false;
        for (;;) {
            const Op::Kind k = peek(u'*') ? Op::Kind::Multiply : peek(u'/') ? Op::Kind::Divide : Op::Kind::Missing;
            if (k == Op::Kind::Missing)
                return true;
            ++i_;
            if (!power())
                return false;
            pushOp(k);
        }
    }
    bool power()
    {
        if (!percent())
            return false;
        // Power is left-associative: 2^3^2 gives (2^3)^2 = 64.
        while (take(u'^')) {
            if (!percent())
                return false;
            pushOp(Op::Kind::Power);
        }
        return true;
    }
    bool percent()
    {
        if (!unary())
            return false;
        // A postfix percent binds tighter than ^ and may repeat, so 50%% divides by 100 twice.
        while (take(u'%'))
            pushOp(Op::Kind::Percent);
        return true;
    }
    bool unary()
    {
        Nest nest(*this);
        // unary recurses once per sign, so its limit is four times the one for nested comparisons.
        if (depth_ > limits_.maxNesting * 4)
            return bad(ParseResult::TooLong);
        // Signs bind tighter than ^ here: -2^2 parses as (-2)^2 and gives 4.
        if (take(u'-')) {
            if (!unary())
                return false;
            pushOp(Op::Kind::Negate);
            return true;
        }
        if (take(u'+')) {
            if (!unary())
                return false;
            pushOp(Op::Kind::Plus);
            return true;
        }
        if (!primary())
            return false;
        // referenceAfterSheet already takes A1:B2, so this loop handles further colons: in
        // A1:B2:C5 it joins A1:B2 and C5 with a Range op.
        while (take(u':')) {
            if (!primary())
                return false;
            pushOp(Op::Kind::Range);
        }
        return true;
    }

    bool primary();
    bool number();
    bool string();
    bool errorLiteral();
    bool call(const QString& name);
    bool referenceAfterSheet(int sheet);
    // A cell ($A$1) or a whole column (A:A as `column` alone) at i_.
    bool cellAt(qsizetype* at, int* row, bool* rowRel, int* column, bool* columnRel);
    static bool nameChar(QChar c)
    {
        return c.isLetterOrNumber() || c == u'_' || c == u'.' || c == u'\\' || c == u'?' || c == u'$';
    }
    QString sheetName(); // after a quote or at a bare name; i_ past the '!'

    QStringView s_;
    qsizetype i_ = 0;
    SheetLookup lookup_;
    void* lookupData_;
    Program* p_;
    ParseLimits limits_;
    int depth_ = 0;
    ParseResult failed_ = ParseResult::Invalid;
};

bool Parser::number()
{
    const qsizetype start = i_;
    while (i_ < s_.size() && (s_[i_].isDigit() || s_[i_] == u'.'))
        ++i_;
    // An exponent is taken only when digits follow the E and its optional sign; in "2E" the E is
    // left unread.
    if (i_ < s_.size() && (s_[i_] == u'E' || s_[i_] == u'e')) {
        qsizetype j = i_ + 1;
        if (j < s_.size() && (s_[j] == u'+' || s_[j] == u'-'))
            ++j;
        if (j < s_.size() && s_[j].isDigit()) {
            i_ = j;
            while (i_ < s_.size() && s_[i_].isDigit())
                ++i_;
        }
    }
    bool ok = false;
    const double v = s_.mid(start, i_ - start).toString().toDouble(&ok);
    if (!ok)
        return bad();
    constant(Value::num(v));
    return true;
}

bool Parser::string()
{
    // Inside a string a doubled quote stands for one quote, so "a""b" gives a"b. A string without
    // its closing quote is invalid.
    ++i_; // the opening quote
    QString text;
    for (;;) {
        if (i_ >= s_.size())
            return bad();
        if (s_[i_] == u'"') {
            if (i_ + 1 < s_.size() && s_[i_ + 1] == u'"') {
                text += u'"';
                i_ += 2;
                continue;
            }
            ++i_;
            break;
        }
        text += s_[i_++];
    }
    constant(Value::str(text));
    return true;
}

bool Parser::errorLiteral()
{
    for (int e = 0; e < 7; ++e) {
        const QLatin1String name(kErrorNames[e]);
        // The first name that prefixes the rest of the text wins, and case is ignored.
        if (s_.mid(i_).startsWith(name, Qt::CaseInsensitive)) {
            i_ += name.size();
            constant(Value::err(Error(e)));
            return true;
        }
    }
    return bad();
}

bool Parser::cellAt(qsizetype* at, int* row, bool* rowRel, int* column, bool* columnRel)
{
    // *at moves only on success, so a failed attempt leaves the caller's position unchanged.
    qsizetype j = *at;
    *columnRel = !(j < s_.size() && s_[j] == u'$');
    if (!*columnRel)
        ++j;
    int col = 0, letters = 0;
    // Up to four letters are read so that a fourth letter can be seen and refused. Letters count
    // base 26 with A = 1: AB gives 1*26+2 = 28, and XFD gives 16384.
    while (j < s_.size() && letters < 4) {
        const char16_t c = s_[j].toUpper().unicode();
        if (c < u'A' || c > u'Z')
            break;
        col = col * 26 + (c - u'A' + 1);
        ++letters;
        ++j;
    }
    if (letters == 0 || letters > 3 || col > kMaxColumn)
        return false;
    *column = col;
    *row = 0;
    *rowRel = !(j < s_.size() && s_[j] == u'$');
    if (!*rowRel)
        ++j;
    int r = 0, digits = 0;
    // At most eight digits are read, so r cannot overflow; a further digit is a name character,
    // which refuses the cell below.
    while (j < s_.size() && s_[j].isDigit() && digits < 8) {
        r = r * 10 + s_[j].digitValue();
        ++digits;
        ++j;
    }
    if (j < s_.size() && nameChar(s_[j]))
        return false; // a longer name, such as LOG10 or a defined name
    // With no digits, only a column remains; a trailing $, as in A$, is refused.
    if (digits == 0) {
        if (!*rowRel)
            return false;
        *at = j; // a column alone: only as part of A:A
        return true;
    }
    // Row 0, or a row beyond 1048576, is not a cell.
    if (r < 1 || r > kMaxRow)
        return false;
    *row = r;
    *at = j;
    return true;
}

bool Parser::referenceAfterSheet(int sheet)
{
    Reference ref;
    ref.sheet = sheet;
    // Sheet -2 marks a sheet name the lookup did not know, and -1 means the formula's own sheet.
    ref.deleted = sheet == -2;
    // A reference written as Sheet!#REF! becomes a #REF! constant.
    if (s_.mid(i_).startsWith(u"#REF!", Qt::CaseInsensitive)) {
        i_ += 5;
        constant(Value::err(Error::Ref));
        return true;
    }
    qsizetype j = i_;
    if (!cellAt(&j, &ref.row, &ref.rowRelative, &ref.column, &ref.columnRelative))
        return bad();
    ref.lastRow = ref.row;
    ref.lastColumn = ref.column;
    ref.lastRowRelative = ref.rowRelative;
    ref.lastColumnRelative = ref.columnRelative;
    const bool wholeColumn = ref.row == 0;
    if (j < s_.size() && s_[j] == u':') {
        qsizetype k = j + 1;
        Reference end;
        // The end is taken only if it is the same kind as the start, so A:B and A1:B2 form areas.
        // A1:B leaves the colon for unary, where B then fails as a lone column.
        if (cellAt(&k, &end.row, &end.rowRelative, &end.column, &end.columnRelative) && (end.row == 0) == wholeColumn) {
            ref.area = true;
            ref.lastRow = end.row;
            ref.lastColumn = end.column;
            ref.lastRowRelative = end.rowRelative;
            ref.lastColumnRelative = end.columnRelative;
            j = k;
        }
    }
    // A whole column must be written as an area, as in A:A. It spans rows 1 to 1048576 absolutely,
    // so it never shifts with the formula's row.
    if (wholeColumn) {
        if (!ref.area)
            return bad();
        ref.row = 1;
        ref.lastRow = kMaxRow;
        ref.rowRelative = ref.lastRowRelative = false;
    }
    i_ = j;
    // An unknown sheet still consumes the cell text, then yields #REF! instead of a reference.
    if (ref.deleted) {
        constant(Value::err(Error::Ref));
        return true;
    }
    reference(ref);
    return true;
}

QString Parser::sheetName()
{
    QString name;
    // A quoted name may hold any character, with a doubled quote standing for one quote; a bare
    // name stops at $ or at any non-name character. A null result means no '!' followed, which
    // callers treat as invalid.
    if (s_[i_] == u'\'') {
        ++i_;
        for (;;) {
            if (i_ >= s_.size())
                return QString();
            if (s_[i_] == u'\'') {
                if (i_ + 1 < s_.size() && s_[i_ + 1] == u'\'') {
                    name += u'\'';
                    i_ += 2;
                    continue;
                }
                ++i_;
                break;
            }
            name += s_[i_++];
        }
    } else {
        while (i_ < s_.size() && nameChar(s_[i_]) && s_[i_] != u'$')
            name += s_[i_++];
    }
    if (i_ >= s_.size() || s_[i_] != u'!')
        return QString();
    ++i_;
    return name;
}

bool Parser::call(const QString& rawName)
{
    QString name = rawName;
    bool userDefined = false;
    // The _xlfn. prefix is dropped before the lookup; names with _xludf. are never looked up.
    if (name.startsWith(QLatin1String("_xlfn."), Qt::CaseInsensitive))
        name = name.mid(6);
    else if (name.startsWith(QLatin1String("_xludf."), Qt::CaseInsensitive))
        userDefined = true;
    ++i_; // '('
    int argc = 0;
    const size_t opsBefore = p_->ops.size();
    if (!take(u')')) {
        for (;;) {
            skipSpace();
            // An empty slot, as in F(1,,2) or F(,), pushes a Missing op, so the argument count
            // still matches the commas: F(,) has two arguments.
            if (peek(u',') || peek(u')'))
                pushOp(Op::Kind::Missing);
            else if (!comparison())
                return false;
            ++argc;
            if (take(u','))
                continue;
            if (take(u')'))
                break;
            return bad();
        }
    }
    // argc is stored in a uint8_t, so more than 255 arguments are refused before the cast.
    if (argc > 255)
        return bad(ParseResult::TooLong);
    Function f;
    if (!userDefined && functionByName(name, &f)) {
        Op op;
        op.kind = Op::Kind::Call;
        op.function = f;
        op.argc = uint8_t(argc);
        p_->ops.push_back(op);
        return true;
    }
    // A known spreadsheet function that the evaluator lacks marks the whole formula unsupported,
    // naming it in upper case; any other unknown name only becomes #NAME? here.
    if (!userDefined && isSpreadsheetFunction(name)) {
        p_->supported = false;
        if (p_->unsupported.isEmpty())
            p_->unsupported = name.toUpper();
    }
    // No such function: the arguments are not evaluated, the call is #NAME?.
    p_->ops.resize(opsBefore);
    constant(Value::err(Error::Name));
    return true;
}

bool Parser::primary()
{
    skipSpace();
    if (i_ >= s_.size())
        return bad();
    const QChar c = s_[i_];
    if (c == u'(') {
        ++i_;
        if (!comparison() || !take(u')'))
            return bad();
        return true;
    }
    // A leading point needs a digit after it, so .5 is a number.
    if (c.isDigit() || (c == u'.' && i_ + 1 < s_.size() && s_[i_ + 1].isDigit()))
        return number();
    if (c == u'"')
        return string();
    if (c == u'#')
        return errorLiteral();
    // Array constants are not parsed, and this reason replaces any earlier one.
    if (c == u'{') {
        p_->supported = false;
        p_->unsupported = QStringLiteral("数组常量");
        return bad();
    }
    if (c == u'\'') {
        const QString sheet = sheetName();
        if (sheet.isNull())
            return bad();
        const int index = lookup_(lookupData_, sheet);
        // lookup_ returns a negative index for an unknown sheet, which becomes -2 so that
        // referenceAfterSheet yields #REF!.
        return referenceAfterSheet(index < 0 ? -2 : index);
    }
    if (!nameChar(c))
        return bad();
    // A name: a function, a sheet, TRUE/FALSE, a cell or a column range.
    qsizetype j = i_;
    while (j < s_.size() && nameChar(s_[j]))
        ++j;
    const QString word = s_.mid(i_, j - i_).toString();
    // Only a name directly followed by ( is a call; a blank before the parenthesis stops it.
    if (j < s_.size() && s_[j] == u'(') {
        i_ = j;
        return call(word);
    }
    if (j < s_.size() && s_[j] == u'!') {
        const QString sheet = sheetName();
        if (sheet.isNull())
            return bad();
        const int index = lookup_(lookupData_, sheet);
        return referenceAfterSheet(index < 0 ? -2 : index);
    }
    // TRUE and FALSE are checked before cells so that they are not read as references; word.size()
    // == 4 tells TRUE from FALSE.
    if (word.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0
        || word.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0) {
        i_ = j;
        constant(Value::boolean_(word.size() == 4));
        return true;
    }
    qsizetype k = i_;
    int row = 0, column = 0;
    bool rr = false, cr = false;
    // cellAt runs on a copy of i_ only as a test; referenceAfterSheet parses again from i_, so it
    // can also take a range end.
    if (cellAt(&k, &row, &rr, &column, &cr))
        return referenceAfterSheet(-1);
    // A defined name: the evaluator does not look names up.
    p_->supported = false;
    if (p_->unsupported.isEmpty())
        p_->unsupported = word;
    return bad();
}

} // namespace

ParseResult parse(QStringView text, int originRow, int originColumn, SheetLookup lookup, void* lookupData,
                  Program* program, const ParseLimits& limits)
{
    *program = Program();
    Parser parser(text, originRow, originColumn, lookup, lookupData, program, limits);
    return parser.run();
}

} // namespace detail

// ---------------------------------------------------------------------------
// Evaluation

namespace detail {

Value Machine::value(const Item& item)
{
    // An area is reduced to one value. A single cell is read directly; a one-column area gives the
    // cell in the evaluated row, and a one-row area the cell in the evaluated column. Anything
    // else is #VALUE!. With A1:A10 evaluated in row 4, it reads A4.
    if (!item.isArea)
        return item.value;
    const Area& a = item.area;
    if (a.single())
        return context_.cell(a.sheet, a.row, a.column);
    if (a.column == a.lastColumn && row_ >= a.row && row_ <= a.lastRow)
        return context_.cell(a.sheet, row_, a.column);
    if (a.row == a.lastRow && column_ >= a.column && column_ <= a.lastColumn)
        return context_.cell(a.sheet, a.row, column_);
    return Value::err(Error::Value);
}

void Machine::each(const Item& item, const std::function<bool(const Value&, bool)>& visit)
{
    if (!item.isArea) {
        visit(item.value, false);
        return;
    }
    const Area& a = item.area;
    for (int r = a.row; r <= a.lastRow; ++r)
        for (int c = a.column; c <= a.lastColumn; ++c) {
            // visit returns false to stop early, and an aborted context also ends the walk; the
            // bool argument says that the value came from a cell.
            if (context_.aborted() || !visit(context_.cell(a.sheet, r, c), true))
                return;
        }
}

namespace {

// Returns -1, 0 or 1, ordering numbers before text before booleans, with text compared without
// case. An empty side takes the form of the other side's nothing ("", FALSE or 0), so two empty
// cells compare equal as 0 and 0.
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

Value arithmetic(Op::Kind k, const Value& a, const Value& b)
{
    // Both operands go through toNumber, and the left error wins when both fail.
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
        // 0^0 gives #NUM!, and 0 raised to a negative power gives #DIV/0!.
        if (x.number == 0 && y.number <= 0)
            return Value::err(y.number == 0 ? Error::Num : Error::Div0);
        return Value::num(std::pow(x.number, y.number));
    default:
        return Value::err(Error::Value);
    }
}

// Shifts each relative part by dr and dc, puts the corners in order, and fails when the area
// leaves the grid. A relative reference to A1, written in B2 and evaluated in B1, ends at row 0
// and fails.
bool resolve(const Reference& ref, int sheet, int dr, int dc, Area* out)
{
    if (ref.deleted)
        return false;
    // A negative sheet means the sheet being evaluated.
    out->sheet = ref.sheet < 0 ? sheet : ref.sheet;
    out->row = ref.row + (ref.rowRelative ? dr : 0);
    out->column = ref.column + (ref.columnRelative ? dc : 0);
    out->lastRow = ref.lastRow + (ref.lastRowRelative ? dr : 0);
    out->lastColumn = ref.lastColumn + (ref.lastColumnRelative ? dc : 0);
    if (out->row > out->lastRow)
        std::swap(out->row, out->lastRow);
    if (out->column > out->lastColumn)
        std::swap(out->column, out->lastColumn);
    return out->row >= 1 && out->lastRow <= kMaxRow && out->column >= 1 && out->lastColumn <= kMaxColumn;
}

} // namespace

} // namespace detail

Value evaluate(const Program& program, int sheet, int row, int column, Context& context)
{
    using namespace detail;
    // A program marked unsupported at parse time evaluates to #NAME? without running.
    if (!program.supported)
        return Value::err(Error::Name);
    Machine machine(context, sheet, row, column);
    std::vector<Item> stack;
    stack.reserve(8);
    // dr and dc are how far the evaluated cell lies from the cell the formula was written for:
    // written in C1 and evaluated in C5 gives dr = 4.
    const int dr = row - program.originRow, dc = column - program.originColumn;
    auto pop = [&stack]() {
        Item it = std::move(stack.back());
        stack.pop_back();
        return it;
    };
    for (const Op& op : program.ops) {
        // Checking for an abort before every op bounds the work done once the context asks to
        // stop.
        if (context.aborted())
            return Value::err(Error::NA);
        switch (op.kind) {
        case Op::Kind::Constant:
            stack.push_back(Item{false, {}, program.constants[op.index]});
            break;
        case Op::Kind::Ref: {
            Item it;
            if (resolve(program.references[op.index], sheet, dr, dc, &it.area))
                it.isArea = true;
            else
                it.value = Value::err(Error::Ref);
            stack.push_back(std::move(it));
            break;
        }
        case Op::Kind::Missing:
            // An empty non-area item stands for an omitted argument.
            stack.push_back(Item{});
            break;
        case Op::Kind::Negate:
        case Op::Kind::Plus:
        case Op::Kind::Percent: {
            if (stack.empty())
                return Value::err(Error::Value);
            const Item a = pop();
            const Value v = machine.value(a);
            // Unary plus keeps the value's type, so +"a" stays text, while Negate and Percent
            // convert to a number.
            if (op.kind == Op::Kind::Plus) {
                stack.push_back(Item{false, {}, v});
                break;
            }
            const Value n = toNumber(v);
            const Value r = n.isError() ? n : Value::num(op.kind == Op::Kind::Negate ? -n.number : n.number / 100);
            stack.push_back(Item{false, {}, r});
            break;
        }
        case Op::Kind::Range: {
            if (stack.size() < 2)
                return Value::err(Error::Value);
            const Item b = pop();
            Item a = pop();
            // Range needs two areas on one sheet; otherwise the left item's error passes on, or
            // #VALUE! when the left item holds no error.
            if (!a.isArea || !b.isArea || a.area.sheet != b.area.sheet) {
                stack.push_back(Item{false, {}, Value::err(a.value.isError() ? a.value.error : Error::Value)});
                break;
            }
            // The result is the smallest box covering both areas: A1:B2 with C5 gives A1:C5.
            a.area.row = std::min(a.area.row, b.area.row);
            a.area.column = std::min(a.area.column, b.area.column);
            a.area.lastRow = std::max(a.area.lastRow, b.area.lastRow);
            a.area.lastColumn = std::max(a.area.lastColumn, b.area.lastColumn);
            stack.push_back(a);
            break;
        }
        case Op::Kind::Call: {
            if (stack.size() < op.argc)
                return Value::err(Error::Value);
            // The last argc items are the arguments in source order, and they are moved out before
            // the stack shrinks.
            std::vector<Item> args(std::make_move_iterator(stack.end() - op.argc), std::make_move_iterator(stack.end()));
            stack.resize(stack.size() - op.argc);
            Item r;
            // ROW and COLUMN of a reference take the area's top-left corner directly, without
            // reading any cell.
            if ((op.function == Function::Row || op.function == Function::Column) && args.size() == 1 && args[0].isArea) {
                r.value = Value::num(op.function == Function::Row ? args[0].area.row : args[0].area.column);
            } else {
                r.value = callFunction(op.function, args, machine);
            }
            stack.push_back(std::move(r));
            break;
        }
        default: {
            if (stack.size() < 2)
                return Value::err(Error::Value);
            const Item bi = pop();
            const Item ai = pop();
            const Value a = machine.value(ai);
            const Value b = machine.value(bi);
            Value r;
            // Errors propagate left first: in #DIV/0!+#N/A the result is #DIV/0!.
            if (a.isError())
                r = a;
            else if (b.isError())
                r = b;
            else if (op.kind == Op::Kind::Concatenate)
                r = textResult(valueText(a) + valueText(b));
            else if (op.kind >= Op::Kind::Equal && op.kind <= Op::Kind::GreaterEqual) {
                const int c = compareValues(a, b);
                const bool t = op.kind == Op::Kind::Equal ? c == 0
                    : op.kind == Op::Kind::NotEqual       ? c != 0
                    : op.kind == Op::Kind::Less           ? c < 0
                    : op.kind == Op::Kind::LessEqual      ? c <= 0
                    : op.kind == Op::Kind::Greater        ? c > 0
                                                          : c >= 0;
                r = Value::boolean_(t);
            } else {
                r = arithmetic(op.kind, a, b);
            }
            stack.push_back(Item{false, {}, r});
            break;
        }
        }
    }
    // A well-formed program leaves exactly one item on the stack; anything else, or an abort,
    // gives #VALUE!.
    if (stack.size() != 1 || context.aborted())
        return Value::err(Error::Value);
    Value v = machine.value(stack.back());
    if (v.type == Value::Type::Empty)
        return Value::num(0); // =A1 of an empty cell shows 0
    return v;
}

} // namespace bc::formula
