// The text of an .xlsx formula, parsed by recursive descent into the
// evaluator's program: operators by the spreadsheet's precedence (range,
// negation, percent, power, * /, + -, &, comparisons), references with
// their sheet, functions by name.

#include "Formula.h"

namespace bc::formula {

namespace {

// The largest row and column a reference may name; cellAt rejects anything past them, so XFE1 or
// A1048577 is not read as a cell.
constexpr int kMaxRow = 1048576;
constexpr int kMaxColumn = 16384;

} // namespace

// ---------------------------------------------------------------------------
// Parsing the text of an .xlsx formula

namespace detail {

namespace {

// Reads the text left to right with i_ as the cursor and emits the program in postfix order, each
// operand's ops before its operator's, so "1+2*3" yields Constant 1, Constant 2, Constant 3,
// Multiply, Add. Each grammar level calls the next tighter one for its operands, which gives the
// precedence; a defined name is parsed by a nested Parser writing into the same Program.
class Parser {
public:
    // The text view is held, not copied, so it must outlive the parser; a nested parser for a
    // defined name gets the same program, lookup and limits with nameDepth raised by one.
    Parser(QStringView text, int originRow, int originColumn, SheetLookup lookup, void* data, Program* program,
           const ParseLimits& limits, const DefinedNames* names = nullptr, int nameDepth = 0)
        : s_(text), lookup_(lookup), lookupData_(data), p_(program), limits_(limits), names_(names),
          nameDepth_(nameDepth)
    {
        p_->originRow = originRow;
        p_->originColumn = originColumn;
    }

    // Fails as TooLong before any parsing when the text is over the limit; after one full
    // expression only whitespace may remain, so "1 2" is Invalid.
    ParseResult run()
    {
        if (s_.size() > limits_.maxLength)
            return fail(ParseResult::TooLong);
        if (!comparison())
            return failed_;
        skipSpace();
        if (i_ != s_.size())
            return fail(ParseResult::Invalid);
        return ParseResult::Ok;
    }

private:
    // Records the reason and marks the program unsupported; the message is set only when none is
    // there yet, so a more specific one set earlier, such as a function or name, is kept.
    ParseResult fail(ParseResult r)
    {
        failed_ = r;
        p_->supported = false;
        if (p_->unsupported.isEmpty())
            p_->unsupported = r == ParseResult::TooLong ? QStringLiteral("公式过长") : QStringLiteral("无法识别的公式");
        return r;
    }
    bool bad(ParseResult r = ParseResult::Invalid)
    {
        fail(r);
        return false;
    }
    void skipSpace()
    {
        while (i_ < s_.size() && (s_[i_] == u' ' || s_[i_] == u'\n' || s_[i_] == u'\r' || s_[i_] == u'\t'))
            ++i_;
    }
    // Skips whitespace first, so i_ may move even when the answer is false; callers that then step
    // i_ past the peeked character rely on this.
    bool peek(char16_t c)
    {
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
    // Stores the value in the program's constants pool and pushes an op that points at it by
    // index; reference() does the same with the references pool.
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

    // Counts the comparison and unary frames on the stack; the destructor takes the count back on
    // every return path, failures included.
    struct Nest {
        explicit Nest(Parser& p) : p_(p) { ++p_.depth_; }
        ~Nest() { --p_.depth_; }
        Parser& p_;
    };

    // The loosest level, used for the whole text, each argument and each parenthesis. Comparisons
    // chain left to right, so "1<2=TRUE" compares the result of 1<2 with TRUE.
    bool comparison()
    {
        Nest nest(*this);
        // Each parenthesis level passes through both comparison and unary, so depth_ grows by at
        // least two per level.
        if (depth_ > limits_.maxNesting)
            return bad(ParseResult::TooLong);
        if (!concatenation())
            return false;
        for (;;) {
            skipSpace();
            Op::Kind k;
            const QStringView rest = s_.mid(i_);
            // Two-character operators are tested first so "<=" is not read as "<" then "="; the
            // comma expression drops len to 1 only after those tests fail.
            int len = 2;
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
    // Left-associative: "8-3-2" pushes Subtract after 8 and 3, then again after 2, giving 3.
    bool additive()
    {
        if (!multiplicative())
            return false;
        for (;;) {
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
    // Also left-associative, so "2^3^2" is (2^3)^2 = 64; percent binds tighter, so "2^50%" raises
    // 2 to 0.5.
    bool power()
    {
        if (!percent())
            return false;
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
        while (take(u'%'))
            pushOp(Op::Kind::Percent);
        return true;
    }
    // Signs bind tighter than ^ and %, so "-2^2" is (-2)^2 = 4; ':' binds tighter still, joining
    // primaries in a row such as A1:B2:C3.
    bool unary()
    {
        Nest nest(*this);
        // A chain of signs like "---1" nests one unary frame per sign, so this bound is four times
        // the one in comparison.
        if (depth_ > limits_.maxNesting * 4)
            return bad(ParseResult::TooLong);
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
        // A ':' that referenceAfterSheet did not fold into an area is read here as the Range
        // operator.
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
    bool referenceAfterSheet(int sheet, int lastSheet = -1);
    // A sheet name, or two joined by ':' (a 3-D reference), looked up.
    bool sheetReference(const QString& name);
    // A cell ($A$1) or a whole column (A:A as `column` alone) at i_.
    bool cellAt(qsizetype* at, int* row, bool* rowRel, int* column, bool* columnRel);
    // '$' and '.' count so a single scan covers "$A$1" and "_xlfn.CONCAT"; sheetName leaves '$'
    // out.
    static bool nameChar(QChar c)
    {
        return c.isLetterOrNumber() || c == u'_' || c == u'.' || c == u'\\' || c == u'?' || c == u'$';
    }
    QString sheetName(); // after a quote or at a bare name; i_ past the '!'

    QStringView s_;
    qsizetype i_ = 0;
    // Maps a sheet name to its index, negative when the sheet is not found.
    SheetLookup lookup_;
    void* lookupData_;
    // Shared with every nested parser for defined names, which append to the same pools and ops.
    Program* p_;
    ParseLimits limits_;
    const DefinedNames* names_;
    int nameDepth_; // names standing for names
    // Carried into nested parsers so that a defined name cannot reset the nesting bound.
    int depth_ = 0;
    // What run returns when the grammar fails: set by fail, or copied from a nested parser's
    // result.
    ParseResult failed_ = ParseResult::Invalid;
};

bool Parser::number()
{
    const qsizetype start = i_;
    while (i_ < s_.size() && (s_[i_].isDigit() || s_[i_] == u'.'))
        ++i_;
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

// Two double quotes inside the string stand for one, so "a""b" gives a"b; text ending before the
// closing quote is Invalid.
bool Parser::string()
{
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

// Takes the first of the seven error values, in enum order, whose text starts the input, ignoring
// case; any other '#' is Invalid.
bool Parser::errorLiteral()
{
    for (int e = 0; e < 7; ++e) {
        const QString name = errorText(Error(e));
        if (s_.mid(i_).startsWith(name, Qt::CaseInsensitive)) {
            i_ += name.size();
            constant(Value::err(Error(e)));
            return true;
        }
    }
    return bad();
}

// Reads an optional '$', one to three letters, an optional '$' and up to eight digits, moving *at
// only on success. Letters count base 26 from 1: "AB" is 1*26+2 = 28. A name character right
// after, as in "A1B", means no cell; the outputs may be written even when it fails.
bool Parser::cellAt(qsizetype* at, int* row, bool* rowRel, int* column, bool* columnRel)
{
    qsizetype j = *at;
    *columnRel = !(j < s_.size() && s_[j] == u'$');
    if (!*columnRel)
        ++j;
    int col = 0, letters = 0;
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
    // Eight digits keep r within int; a ninth is a name character and fails the check below.
    while (j < s_.size() && s_[j].isDigit() && digits < 8) {
        r = r * 10 + s_[j].digitValue();
        ++digits;
        ++j;
    }
    if (j < s_.size() && nameChar(s_[j]))
        return false; // a longer name, such as LOG10 or a defined name
    // Letters without digits are a column; a '$' before the missing row, as in "A$", is rejected.
    if (digits == 0) {
        if (!*rowRel)
            return false;
        *at = j; // a column alone: only as part of A:A
        return true;
    }
    if (r < 1 || r > kMaxRow)
        return false;
    *row = r;
    *at = j;
    return true;
}

// sheet is -1 when no sheet was written and -2 when the named one was not found; lastSheet is set
// only for a 3-D reference.
bool Parser::referenceAfterSheet(int sheet, int lastSheet)
{
    Reference ref;
    ref.sheet = sheet;
    ref.lastSheet = lastSheet;
    ref.deleted = sheet == -2;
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
    // Only an end of the same kind joins into an area, A1:B2 or A:C; in "A1:B" the ':' is left for
    // unary, where the lone column fails.
    if (j < s_.size() && s_[j] == u':') {
        qsizetype k = j + 1;
        Reference end;
        if (cellAt(&k, &end.row, &end.rowRelative, &end.column, &end.columnRelative) && (end.row == 0) == wholeColumn) {
            ref.area = true;
            ref.lastRow = end.row;
            ref.lastColumn = end.column;
            ref.lastRowRelative = end.rowRelative;
            ref.lastColumnRelative = end.columnRelative;
            j = k;
        }
    }
    // A whole column spans rows 1 to kMaxRow, both absolute.
    if (wholeColumn) {
        if (!ref.area)
            return bad();
        ref.row = 1;
        ref.lastRow = kMaxRow;
        ref.rowRelative = ref.lastRowRelative = false;
    }
    i_ = j;
    // A reference to a missing sheet is still read so the cursor passes it, then becomes #REF!.
    if (ref.deleted) {
        constant(Value::err(Error::Ref));
        return true;
    }
    reference(ref);
    return true;
}

// Quoted names take '' as one quote; bare names take name characters except '$', and "Jan:Mar" is
// joined only when '!' follows. Returns a null string when no '!' follows, with i_ already moved,
// so callers reset it.
QString Parser::sheetName()
{
    QString name;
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
        if (i_ < s_.size() && s_[i_] == u':') { // Jan:Mar!
            qsizetype j = i_ + 1;
            QString last;
            while (j < s_.size() && nameChar(s_[j]) && s_[j] != u'$')
                last += s_[j++];
            if (j < s_.size() && s_[j] == u'!' && !last.isEmpty()) {
                name += u':' + last;
                i_ = j;
            }
        }
    }
    if (i_ >= s_.size() || s_[i_] != u'!')
        return QString();
    ++i_;
    return name;
}

// "_xlfn." is stripped before the lookup; "_xludf." names are never looked up. Empty arguments
// push Missing, so "IF(A1,,2)" has three arguments and "F()" none.
bool Parser::call(const QString& rawName)
{
    QString name = rawName;
    bool userDefined = false;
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
    // argc is stored in eight bits, hence this bound.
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
    // A name the spreadsheet knows but functionByName lacks marks the program unsupported; other
    // names only yield #NAME?.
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

// A name found as a sheet is used whole, even with a ':'. Otherwise both sides are looked up and
// ordered: "'Mar:Jan'!A1" with Jan at 0 and Mar at 2 spans sheets 0 to 2; an unknown side gives
// #REF!.
bool Parser::sheetReference(const QString& name)
{
    const int index = lookup_(lookupData_, name);
    if (index >= 0 || !name.contains(u':'))
        return referenceAfterSheet(index < 0 ? -2 : index);
    const qsizetype colon = name.indexOf(u':');
    int first = lookup_(lookupData_, QStringView(name).left(colon));
    int last = lookup_(lookupData_, QStringView(name).mid(colon + 1));
    if (first < 0 || last < 0)
        return referenceAfterSheet(-2);
    if (first > last)
        std::swap(first, last);
    return referenceAfterSheet(first, last);
}

// Chooses by the first character. A word is tried as a call, a sheet prefix, TRUE/FALSE, a cell
// and a defined name in that order, so a name shaped like a cell reads as the cell.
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
    if (c.isDigit() || (c == u'.' && i_ + 1 < s_.size() && s_[i_ + 1].isDigit()))
        return number();
    if (c == u'"')
        return string();
    if (c == u'#')
        return errorLiteral();
    if (c == u'{') {
        p_->supported = false;
        // Overwrites any earlier message so the array constant is what gets reported.
        p_->unsupported = QStringLiteral("数组常量");
        return bad();
    }
    if (c == u'\'') {
        const QString sheet = sheetName();
        if (sheet.isNull())
            return bad();
        return sheetReference(sheet);
    }
    if (!nameChar(c))
        return bad();
    // A name: a function, a sheet, TRUE/FALSE, a cell or a column range.
    qsizetype j = i_;
    while (j < s_.size() && nameChar(s_[j]))
        ++j;
    const QString word = s_.mid(i_, j - i_).toString();
    if (j < s_.size() && s_[j] == u'(') {
        i_ = j;
        return call(word);
    }
    if (j < s_.size() && (s_[j] == u'!' || s_[j] == u':')) {
        const qsizetype at = i_;
        const QString sheet = sheetName();
        if (!sheet.isNull())
            return sheetReference(sheet);
        // In "A1:B2" sheetName reads past the colon, finds no '!' and returns null, so the cursor
        // goes back.
        i_ = at; // A1:B2 and the like
    }
    if (word.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0
        || word.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0) {
        i_ = j;
        // TRUE has four letters, FALSE five.
        constant(Value::boolean_(word.size() == 4));
        return true;
    }
    qsizetype k = i_;
    int row = 0, column = 0;
    bool rr = false, cr = false;
    if (cellAt(&k, &row, &rr, &column, &cr))
        return referenceAfterSheet(-1);
    // A defined name: read as the text it stands for, in place.
    if (names_) {
        const auto it = names_->find(word.toUpper());
        if (it != names_->end()) {
            // Sixteen levels of names within names, or the nesting bound, end as TooLong, which
            // also stops a name that refers to itself.
            if (nameDepth_ >= 16 || depth_ > limits_.maxNesting)
                return bad(ParseResult::TooLong);
            // The nested parser must consume the name's whole text; its ops land in p_ where the
            // name stands.
            Parser inner(it->second, p_->originRow, p_->originColumn, lookup_, lookupData_, p_, limits_, names_,
                         nameDepth_ + 1);
            inner.depth_ = depth_;
            const ParseResult r = inner.run();
            if (r != ParseResult::Ok) {
                failed_ = r;
                return false;
            }
            i_ = j;
            return true;
        }
    }
    p_->supported = false;
    if (p_->unsupported.isEmpty())
        p_->unsupported = word;
    return bad();
}

} // namespace

// Resets the program so nothing from an earlier parse remains.
ParseResult parse(QStringView text, int originRow, int originColumn, SheetLookup lookup, void* lookupData,
                  Program* program, const ParseLimits& limits, const DefinedNames* names)
{
    *program = Program();
    Parser parser(text, originRow, originColumn, lookup, lookupData, program, limits, names);
    return parser.run();
}

} // namespace detail

} // namespace bc::formula
