/*
 * Walks the bytes of a BIFF formula once and turns each token into ops appended to a
 * formula::Program, in the token order, so operands come before the operator that uses them.
 * Constants and references go into side tables of the program, and each op that pushes one carries
 * its index there. The first token the evaluator cannot run records a reason and marks the program
 * unsupported, which ends the walk; a token whose bytes run past the data makes token() return
 * false, which gives the generic reason. biffFormulaAnchor reads a lone PtgExp token separately,
 * without decoding.
 */
#include "BiffFormula.h"

#include "LittleEndian.h"

#include <cstring>

namespace bc {

using formula::Function;
using formula::Op;
using formula::Value;

namespace {

// Maps the function number of a PtgFunc or PtgFuncVar token to the evaluator's function; call()
// searches it front to back and takes the first match.
struct FunctionIndex {
    uint16_t index;
    Function function;
    int8_t fixedArgs; // for PtgFunc; -1 where the function takes a variable count
};

// The spreadsheet's own numbers of the functions the evaluator runs.
const FunctionIndex kFunctions[] = {
    {1, Function::If, -1},      {4, Function::Sum, -1},     {8, Function::Row, -1},
    {9, Function::Column, -1},  {10, Function::NA, 0},      {24, Function::Abs, 1},
    {25, Function::Int, 1},     {27, Function::Round, 2},   {30, Function::Rept, 2},
    {31, Function::Mid, 3},     {32, Function::Len, 1},     {33, Function::Value, 1},
    {34, Function::True, 0},    {35, Function::False, 0},   {36, Function::And, -1},
    {37, Function::Or, -1},     {38, Function::Not, 1},     {39, Function::Mod, 2},
    {48, Function::Text, 2},    {112, Function::Lower, 1},  {113, Function::Upper, 1},
    {115, Function::Left, -1},  {116, Function::Right, -1}, {118, Function::Trim, 1},
    {120, Function::Substitute, -1}, {336, Function::Concatenate, -1},
    {0, Function::Count, -1},   {2, Function::IsNA, 1},     {3, Function::IsError, 1},
    {5, Function::Average, -1}, {6, Function::Min, -1},     {7, Function::Max, -1},
    {28, Function::Lookup, -1}, {29, Function::Index, -1},  {64, Function::Match, -1},
    {65, Function::Date, 3},    {66, Function::Time, 3},    {67, Function::Day, 1},
    {68, Function::Month, 1},   {69, Function::Year, 1},    {70, Function::Weekday, -1},
    {71, Function::Hour, 1},    {72, Function::Minute, 1},  {73, Function::Second, 1},
    {74, Function::Now, 0},     {76, Function::Rows, 1},    {77, Function::Columns, 1},
    {78, Function::Offset, -1}, {82, Function::Search, -1}, {100, Function::Choose, -1},
    {101, Function::HLookup, -1}, {102, Function::VLookup, -1}, {114, Function::Proper, 1},
    {117, Function::Exact, 2},  {119, Function::Replace, 4}, {124, Function::Find, -1},
    {126, Function::IsErr, 1},  {127, Function::IsText, 1}, {128, Function::IsNumber, 1},
    {129, Function::IsBlank, 1}, {140, Function::DateValue, 1}, {141, Function::TimeValue, 1},
    {169, Function::CountA, -1}, {183, Function::Product, -1}, {190, Function::IsNonText, 1},
    {197, Function::Trunc, -1}, {198, Function::IsLogical, 1}, {212, Function::RoundUp, 2},
    {213, Function::RoundDown, 2}, {221, Function::Today, 0}, {285, Function::Floor, 2},
    {288, Function::Ceiling, 2}, {345, Function::SumIf, -1}, {346, Function::CountIf, 2},
    {347, Function::CountBlank, 1},
};

// Names of a few others, for the message that asks to save the file.
const char* otherName(uint16_t index)
{
    // Consulted only for numbers missing from kFunctions; any other number is named by its digits
    // in the message.
    switch (index) {
    case 20: return "SQRT";
    case 63: return "RAND";
    case 148: return "INDIRECT";
    case 228: return "SUMPRODUCT";
    case 255: return "IFERROR";
    default: return nullptr;
    }
}

class Decoder {
public:
    Decoder(std::string_view rgce, int row, int column, bool shared, const BiffFormulaContext& c)
        : s_(rgce), shared_(shared), c_(c)
    {
        // A shared formula's relative parts are offsets from the evaluating
        // cell; a cell's own formula holds them as the places they are.
        p_.originRow = shared ? 0 : row;
        p_.originColumn = shared ? 0 : column;
    }

    formula::Program run()
    {
        // Stops at the end of the tokens or at the first unsupported token; the size check here is
        // what lets token() read its type byte without need().
        while (i_ < s_.size() && p_.supported) {
            // A false return means the token's data ran past the end.
            if (!token())
                unsupported(QStringLiteral("无法识别的公式"));
        }
        return std::move(p_);
    }

private:
    bool need(size_t n) const { return i_ + n <= s_.size(); }
    uint16_t word(size_t at) const { return u16(s_.data() + at); }
    void unsupported(const QString& what)
    {
        // Only the first reason is kept, so a later generic message cannot replace a more specific
        // one.
        if (p_.supported)
            p_.unsupported = what;
        p_.supported = false;
    }
    void op(Op::Kind k, Function f = Function::Row, int argc = 0)
    {
        Op o;
        o.kind = k;
        o.function = f;
        o.argc = uint8_t(argc);
        p_.ops.push_back(o);
    }
    void constant(Value v)
    {
        Op o;
        o.kind = Op::Kind::Constant;
        // The op carries the constant's position in the table, so the two stay in step through
        // push order.
        o.index = uint32_t(p_.constants.size());
        p_.constants.push_back(std::move(v));
        p_.ops.push_back(o);
    }
    void reference(const formula::Reference& r)
    {
        Op o;
        o.kind = Op::Kind::Ref;
        // Same scheme as constant(): the op points at the reference by its position.
        o.index = uint32_t(p_.references.size());
        p_.references.push_back(r);
        p_.ops.push_back(o);
    }

    // One cell address: BIFF8 row (2) and column with flags (2); BIFF5 row
    // with flags (2) and column (1). `relativeOffsets` for PtgRefN/AreaN.
    void address(size_t at, bool relativeOffsets, int* row, int* column, bool* rowRel, bool* colRel) const
    {
        uint16_t rw, col;
        if (c_.biff8) {
            rw = word(at);
            const uint16_t c = word(at + 2);
            *rowRel = c & 0x8000;
            *colRel = c & 0x4000;
            col = c & 0x3FFF;
        } else {
            const uint16_t r = word(at);
            *rowRel = r & 0x8000;
            *colRel = r & 0x4000;
            rw = r & 0x3FFF;
            col = uint8_t(s_[at + 2]);
        }
        // Offsets are signed: a BIFF8 row as 16 bits, a BIFF5 row as 14 bits through the xor and
        // subtract, so 0x3FFF gives -1. Places are 0-based in the file and become 1-based, so row
        // word 0 is row 1.
        if (relativeOffsets && *rowRel)
            *row = c_.biff8 ? int(int16_t(rw)) : (int(rw) ^ 0x2000) - 0x2000; // 14-bit signed in BIFF5
        else
            *row = int(rw) + 1;
        // A column offset is the low byte taken as signed, so 0xFF gives -1.
        if (relativeOffsets && *colRel)
            *column = int(int8_t(uint8_t(col & 0xFF)));
        else
            *column = int(col) + 1;
    }
    size_t addressSize() const { return c_.biff8 ? 4 : 3; }

    // sheet is -1 for tokens that are not 3-D.
    bool cellReference(bool relativeOffsets, int sheet)
    {
        if (!need(addressSize()))
            return false;
        formula::Reference r;
        r.sheet = sheet;
        address(i_, relativeOffsets, &r.row, &r.column, &r.rowRelative, &r.columnRelative);
        // A single cell is stored as an area whose two corners are the same.
        r.lastRow = r.row;
        r.lastColumn = r.column;
        r.lastRowRelative = r.rowRelative;
        r.lastColumnRelative = r.columnRelative;
        i_ += addressSize();
        reference(r);
        return true;
    }

    bool areaReference(bool relativeOffsets, int sheet)
    {
        const size_t n = c_.biff8 ? 8 : 6;
        if (!need(n))
            return false;
        formula::Reference r;
        r.sheet = sheet;
        r.area = true;
        // Rows first, then columns, in both versions.
        std::string a, b;
        // Copies each corner into address layout (row word, then column) so that address() can
        // read it from offset 0.
        if (c_.biff8) {
            a = {s_[i_], s_[i_ + 1], s_[i_ + 4], s_[i_ + 5]};
            b = {s_[i_ + 2], s_[i_ + 3], s_[i_ + 6], s_[i_ + 7]};
        } else {
            a = {s_[i_], s_[i_ + 1], s_[i_ + 4]};
            b = {s_[i_ + 2], s_[i_ + 3], s_[i_ + 5]};
        }
        // These decoders serve only address() on their three or four bytes; they get the same
        // context so the version and the flags read alike.
        Decoder da(a, 0, 0, shared_, c_), db(b, 0, 0, shared_, c_);
        da.address(0, relativeOffsets, &r.row, &r.column, &r.rowRelative, &r.columnRelative);
        db.address(0, relativeOffsets, &r.lastRow, &r.lastColumn, &r.lastRowRelative, &r.lastColumnRelative);
        i_ += n;
        reference(r);
        return true;
    }

    // The sheet of a 3-D reference; false for one the evaluator cannot read.
    bool sheetOf3d(int* sheet)
    {
        if (c_.biff8) {
            if (!need(2))
                return false;
            // The index is consumed before the checks; a refused reference marks the program
            // unsupported, so the loose position is never read on.
            const uint16_t ixti = word(i_);
            i_ += 2;
            // Only an EXTERNSHEET entry naming a single sheet of this workbook is accepted; a
            // range of sheets or an outside book is refused.
            if (!c_.externs || ixti >= c_.externs->size())
                return false;
            const auto& e = (*c_.externs)[ixti];
            if (e.firstTab < 0 || e.firstTab != e.lastTab)
                return false;
            *sheet = e.firstTab;
            return true;
        }
        // The BIFF5 3-D header is 14 bytes: the index word first, the first and last sheet at
        // offsets 10 and 12.
        if (!need(14))
            return false;
        const int16_t ixals = int16_t(word(i_));
        const uint16_t first = word(i_ + 10), last = word(i_ + 12);
        i_ += 14;
        // Read only when the index is negative and first and last name the same sheet.
        if (ixals >= 0 || first != last || first == 0xFFFF)
            return false;
        *sheet = first;
        return true;
    }

    bool string()
    {
        if (!need(1))
            return false;
        // The count is in characters; in BIFF8 bit 0 of the next byte doubles the bytes, so 3 wide
        // characters need 2 + 6 bytes.
        const size_t count = uint8_t(s_[i_]);
        if (!c_.biff8) {
            if (!need(1 + count))
                return false;
            const std::string_view bytes = s_.substr(i_ + 1, count);
            // Without a code-page decoder the bytes are taken as Latin-1.
            constant(Value::str(c_.decode8bit ? c_.decode8bit(bytes, c_.decodeData) : QString::fromLatin1(bytes)));
            i_ += 1 + count;
            return true;
        }
        if (!need(2))
            return false;
        const bool wide = s_[i_ + 1] & 1;
        const size_t bytes = count * (wide ? 2 : 1);
        if (!need(2 + bytes))
            return false;
        QString text;
        for (size_t k = 0; k < count; ++k)
            text += wide ? QChar(u16(s_.data() + i_ + 2 + 2 * k)) : QChar(uchar(s_[i_ + 2 + k]));
        constant(Value::str(text));
        i_ += 2 + bytes;
        return true;
    }

    bool call(uint16_t index, int argc)
    {
        // PtgFunc passes -1 so the table's fixed count is used; PtgFuncVar passes the count from
        // the token.
        for (const FunctionIndex& f : kFunctions)
            if (f.index == index) {
                op(Op::Kind::Call, f.function, argc < 0 ? f.fixedArgs : argc);
                return true;
            }
        const char* name = otherName(index);
        // True because the bytes were read; the unsupported mark alone ends run().
        unsupported(name ? QString::fromLatin1(name) : QStringLiteral("函数 %1").arg(index));
        return true;
    }

    bool attribute()
    {
        if (!need(3))
            return false;
        const uint8_t flags = uint8_t(s_[i_]);
        const uint16_t w = word(i_ + 1);
        i_ += 3;
        if (flags & 0x04) { // tAttrChoose: a jump table follows
            // A count word w is followed by w + 1 jump words, all of which are skipped.
            if (!need(2 * (size_t(w) + 1)))
                return false;
            // Every choice follows as tokens of its own, then CHOOSE
            // itself: the evaluator takes them all, and the jumps are not
            // needed.
            i_ += 2 * (size_t(w) + 1);
        } else if (flags & 0x10) { // tAttrSum: SUM of the one argument before it
            // The sum attribute stands for SUM over the one argument already pushed.
            op(Op::Kind::Call, Function::Sum, 1);
        }
        return true; // the others mark spaces, jumps and volatility
    }

    bool token()
    {
        // The type byte; run() guarantees it exists.
        const uint8_t ptg = uint8_t(s_[i_++]);
        // The twelve binary operators are in the table's order, so ptg - 0x03 indexes it.
        if (ptg >= 0x03 && ptg <= 0x0E) {
            static const Op::Kind binary[] = {
                Op::Kind::Add, Op::Kind::Subtract, Op::Kind::Multiply, Op::Kind::Divide, Op::Kind::Power,
                Op::Kind::Concatenate, Op::Kind::Less, Op::Kind::LessEqual, Op::Kind::Equal,
                Op::Kind::GreaterEqual, Op::Kind::Greater, Op::Kind::NotEqual};
            op(binary[ptg - 0x03]);
            return true;
        }
        if (ptg < 0x20)
            return operatorOrConstant(ptg);
        // No token type above 0x7F is read.
        if (ptg > 0x7F) {
            unsupported(QStringLiteral("无法识别的公式"));
            return true;
        }
        return operand(ptg);
    }

    // The tokens below 0x20: unary operators, constants and attributes.
    bool operatorOrConstant(uint8_t ptg)
    {
        switch (ptg) {
        case 0x11: op(Op::Kind::Range); return true;
        case 0x12: op(Op::Kind::Plus); return true;
        case 0x13: op(Op::Kind::Negate); return true;
        case 0x14: op(Op::Kind::Percent); return true;
        case 0x15: return true; // parentheses, shown only
        case 0x16: op(Op::Kind::Missing); return true;
        case 0x17: return string();
        case 0x19: return attribute();
        // An error constant: its position in codes is the formula::Error value, and an unknown
        // code counts as data that cannot be read.
        case 0x1C: {
            if (!need(1))
                return false;
            const uint8_t code = uint8_t(s_[i_++]);
            static const uint8_t codes[] = {0x00, 0x07, 0x0F, 0x17, 0x1D, 0x24, 0x2A};
            for (int e = 0; e < 7; ++e)
                if (codes[e] == code) {
                    constant(Value::err(formula::Error(e)));
                    return true;
                }
            return false;
        }
        case 0x1D:
            if (!need(1))
                return false;
            constant(Value::boolean_(s_[i_++] != 0));
            return true;
        case 0x1E:
            if (!need(2))
                return false;
            // A 16-bit unsigned integer, so 0 to 65535.
            constant(Value::num(word(i_)));
            i_ += 2;
            return true;
        case 0x1F: {
            if (!need(8))
                return false;
            // memcpy reads the eight bytes without needing aligned data.
            double d;
            std::memcpy(&d, s_.data() + i_, 8);
            i_ += 8;
            constant(Value::num(d));
            return true;
        }
        // A PtgExp inside a program is not run here; biffFormulaAnchor reads it instead.
        case 0x01:
            unsupported(QStringLiteral("共享公式"));
            return true;
        default:
            unsupported(QStringLiteral("无法识别的公式"));
            return true;
        }
    }

    // The tokens of 0x20 to 0x7F, in any of their three classes: functions
    // and references.
    bool operand(uint8_t ptg)
    {
        // Folding the class bits maps every class onto 0x20 to 0x3F: 0x44 and 0x64 both become
        // 0x24, a cell reference.
        switch ((ptg & 0x1F) | 0x20) {
        case 0x21: // PtgFunc: a function with a fixed count of arguments
            if (!need(2))
                return false;
            i_ += 2;
            // The index is read after i_ has moved, hence i_ - 2.
            return call(word(i_ - 2), -1);
        case 0x22: { // PtgFuncVar
            if (!need(3))
                return false;
            // The count is the low 7 bits and the function number the low 15 bits.
            const int argc = uint8_t(s_[i_]) & 0x7F;
            const uint16_t index = word(i_ + 1) & 0x7FFF;
            i_ += 3;
            return call(index, argc);
        }
        case 0x24: return cellReference(false, -1);
        case 0x25: return areaReference(false, -1);
        // RefN and AreaN are offsets only in shared tokens; in a cell's own formula they are read
        // as places.
        case 0x2C: return cellReference(shared_, -1);
        case 0x2D: return areaReference(shared_, -1);
        // Only the token's fixed-size data is skipped; the tokens that follow are decoded as
        // usual.
        case 0x26: case 0x27: case 0x28: // memory areas: the tokens after them are the expression
            if (!need(6))
                return false;
            i_ += 6;
            return true;
        case 0x29: // PtgMemFunc
            if (!need(2))
                return false;
            i_ += 2;
            return true;
        case 0x2A: case 0x2B: { // a deleted reference
            // A deleted cell is address-sized, a deleted area 8 or 6 bytes; either becomes a Ref
            // error constant.
            const size_t n = ((ptg & 0x1F) == 0x0A ? addressSize() : (c_.biff8 ? 8 : 6));
            if (!need(n))
                return false;
            i_ += n;
            constant(Value::err(formula::Error::Ref));
            return true;
        }
        case 0x3A: case 0x3B: {
            int sheet = -1;
            if (!sheetOf3d(&sheet)) {
                unsupported(QStringLiteral("其他工作簿的引用"));
                return true;
            }
            // The low bits tell a 3-D cell from a 3-D area; both use places, not offsets.
            return (ptg & 0x1F) == 0x1A ? cellReference(false, sheet) : areaReference(false, sheet);
        }
        case 0x23:
            unsupported(QStringLiteral("名称"));
            return true;
        default:
            unsupported(QStringLiteral("无法识别的公式"));
            return true;
        }
    }

    // The tokens and the context are held by reference, so both must outlive the decoder.
    std::string_view s_;
    size_t i_ = 0;
    bool shared_;
    const BiffFormulaContext& c_;
    // Built up token by token and moved out by run().
    formula::Program p_;
};

} // namespace

formula::Program biffFormulaProgram(std::string_view rgce, int row, int column, bool shared,
                                    const BiffFormulaContext& context)
{
    Decoder d(rgce, row, column, shared, context);
    formula::Program p = d.run();
    // Tokens that give no ops, such as only parentheses or attributes, are marked unsupported
    // rather than run as an empty program.
    if (p.supported && p.ops.empty()) {
        p.supported = false;
        p.unsupported = QStringLiteral("无法识别的公式");
    }
    return p;
}

bool biffFormulaAnchor(std::string_view rgce, bool biff8, int* row, int* column)
{
    (void)biff8;
    // Needs the PtgExp type byte and two words; row and column are read as 16-bit words in both
    // versions, so biff8 goes unused, and both become 1-based.
    if (rgce.size() < 5 || uint8_t(rgce[0]) != 0x01)
        return false;
    *row = u16(rgce.data() + 1) + 1;
    *column = u16(rgce.data() + 3) + 1;
    return true;
}

} // namespace bc
