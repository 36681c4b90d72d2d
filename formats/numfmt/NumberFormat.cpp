/*
 * Turns a number or a text into what a cell format code shows. A NumberFormat compiles its code
 * into sections once, or stays General for an empty or "General" code. format picks a section by
 * condition or by the value's sign, and renderSection writes it, adding '-' only when the first
 * section serves a negative value. Text passes through the last section when that one changes
 * text, and builtInCode maps built-in format ids to their codes.
 */
#include "NumberFormat.h"

#include "ChineseNumerals.h"
#include "DecimalDigits.h"
#include "FormatCode.h"

#include <charconv>
#include <cmath>

// The format codes are parsed in FormatCodeParser.cpp, their number sections
// rendered in NumberSections.cpp and their date sections in DateSections.cpp;
// this file picks the section a value goes through.

namespace bc {

using numfmt::Section;
using numfmt::Tok;
using numfmt::Token;

namespace {

// Only literal and General tokens are written; x arrives without its sign, which renderSection
// adds.
QString renderGeneralSection(const Section& s, double x)
{
    QString out;
    for (const Token& t : s.tokens) {
        if (t.kind == Tok::Literal)
            out += t.text;
        else if (t.kind == Tok::General)
            out += numfmt::generalText(x);
    }
    return out;
}

// Date and Text sections return before the sign step; a section with numerals set has its finished
// text converted by chineseNumberText.
QString renderSection(const Section& s, double v, bool minus, DateSystem system)
{
    QString out;
    switch (s.kind) {
    case Section::Kind::Date:
        if (numfmt::renderDateSection(s, v, system, &out))
            return out;
        // Before day 0 or after 9999-12-31 there is no date to show.
        return generalNumberText(v);
    case Section::Kind::General:
        out = renderGeneralSection(s, std::fabs(v));
        break;
    case Section::Kind::Text:
        // A text section meets a number: General, without the literals.
        return generalNumberText(v);
    case Section::Kind::Number:
        out = numfmt::renderNumberSection(s, std::fabs(v));
        break;
    }
    if (minus)
        out.prepend(QLatin1Char('-'));
    return s.numerals != 0 ? chineseNumberText(out, s.numerals) : out;
}

} // namespace

// Zero is tested first so both 0 and -0 give "0". to_chars writes the shortest text that reads
// back to the same double, and the exponent letter is raised: 1e21 gives "1E+21".
QString numberValueText(double value)
{
    if (value == 0)
        return QStringLiteral("0");
    if (!std::isfinite(value))
        return QStringLiteral("#NUM!");
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    QString s = QString::fromLatin1(buf, qsizetype(res.ptr - buf));
    s.replace(QLatin1Char('e'), QLatin1Char('E'));
    return s;
}

QString generalNumberText(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("#NUM!");
    // generalText only sees non-negative values; the sign is put in front here.
    return value < 0 ? QLatin1Char('-') + numfmt::generalText(-value) : numfmt::generalText(value);
}

NumberFormat::NumberFormat() = default;
NumberFormat::~NumberFormat() = default;
NumberFormat::NumberFormat(const NumberFormat&) = default;
NumberFormat& NumberFormat::operator=(const NumberFormat&) = default;
NumberFormat::NumberFormat(NumberFormat&&) noexcept = default;
NumberFormat& NumberFormat::operator=(NumberFormat&&) noexcept = default;

// An empty or "General" code keeps the format General with no sections; otherwise each part of the
// code is compiled in order.
NumberFormat::NumberFormat(const QString& code)
{
    if (code.isEmpty() || code.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0)
        return;
    general_ = false;
    for (const QString& part : numfmt::splitSections(code))
        sections_.push_back(numfmt::compileSection(part));
}

bool NumberFormat::isGeneral() const
{
    return general_;
}

// Ids without a code here, such as 23 to 26 or above 58, give a null string.
QString NumberFormat::builtInCode(int id)
{
    switch (id) {
    case 0: return QStringLiteral("General");
    case 1: return QStringLiteral("0");
    case 2: return QStringLiteral("0.00");
    case 3: return QStringLiteral("#,##0");
    case 4: return QStringLiteral("#,##0.00");
    case 5: return QStringLiteral("\"¥\"#,##0;\"¥\"\\-#,##0");
    case 6: return QStringLiteral("\"¥\"#,##0;[Red]\"¥\"\\-#,##0");
    case 7: return QStringLiteral("\"¥\"#,##0.00;\"¥\"\\-#,##0.00");
    case 8: return QStringLiteral("\"¥\"#,##0.00;[Red]\"¥\"\\-#,##0.00");
    case 9: return QStringLiteral("0%");
    case 10: return QStringLiteral("0.00%");
    case 11: return QStringLiteral("0.00E+00");
    case 12: return QStringLiteral("# ?/?");
    case 13: return QStringLiteral("# ?\?/?\?");
    // 14 and 22 follow the system's short date, yyyy/m/d on Chinese Windows.
    case 14: return QStringLiteral("yyyy/m/d");
    case 15: return QStringLiteral("d-mmm-yy");
    case 16: return QStringLiteral("d-mmm");
    case 17: return QStringLiteral("mmm-yy");
    case 18: return QStringLiteral("h:mm AM/PM");
    case 19: return QStringLiteral("h:mm:ss AM/PM");
    case 20: return QStringLiteral("h:mm");
    case 21: return QStringLiteral("h:mm:ss");
    case 22: return QStringLiteral("yyyy/m/d h:mm");
    case 27: case 36: case 50: case 52: case 57: return QStringLiteral("yyyy\"年\"m\"月\"");
    case 28: case 29: case 51: case 53: case 54: case 58: return QStringLiteral("m\"月\"d\"日\"");
    case 30: return QStringLiteral("m-d-yy");
    case 31: return QStringLiteral("yyyy\"年\"m\"月\"d\"日\"");
    case 32: return QStringLiteral("h\"时\"mm\"分\"");
    case 33: return QStringLiteral("h\"时\"mm\"分\"ss\"秒\"");
    case 34: case 55: return QStringLiteral("上午/下午h\"时\"mm\"分\"");
    case 35: case 56: return QStringLiteral("上午/下午h\"时\"mm\"分\"ss\"秒\"");
    case 37: return QStringLiteral("#,##0 ;(#,##0)");
    case 38: return QStringLiteral("#,##0 ;[Red](#,##0)");
    case 39: return QStringLiteral("#,##0.00;(#,##0.00)");
    case 40: return QStringLiteral("#,##0.00;[Red](#,##0.00)");
    case 41: return QStringLiteral("_ * #,##0_ ;_ * \\-#,##0_ ;_ * \"-\"_ ;_ @_ ");
    case 42: return QStringLiteral("_ \"¥\"* #,##0_ ;_ \"¥\"* \\-#,##0_ ;_ \"¥\"* \"-\"_ ;_ @_ ");
    case 43: return QStringLiteral("_ * #,##0.00_ ;_ * \\-#,##0.00_ ;_ * \"-\"??_ ;_ @_ ");
    case 44: return QStringLiteral("_ \"¥\"* #,##0.00_ ;_ \"¥\"* \\-#,##0.00_ ;_ \"¥\"* \"-\"??_ ;_ @_ ");
    case 45: return QStringLiteral("mm:ss");
    case 46: return QStringLiteral("[h]:mm:ss");
    case 47: return QStringLiteral("mm:ss.0");
    case 48: return QStringLiteral("##0.0E+0");
    case 49: return QStringLiteral("@");
    default: return QString();
    }
}

QString NumberFormat::format(double value, DateSystem dates) const
{
    if (!std::isfinite(value))
        return QStringLiteral("#NUM!");
    if (general_ || sections_.empty())
        return generalNumberText(value);

    // The number sections, without a trailing text section.
    size_t numeric = sections_.size();
    if (numeric > 1 && sections_.back().kind == Section::Kind::Text)
        --numeric;
    if (numeric > 3)
        numeric = 3;

    // Only a condition on the first section selects this path: with "[>100]0.0;[<=-5]0;0", 7 fails
    // both conditions and uses the third section.
    if (sections_[0].hasCondition) {
        // [>100]...;[<=-5]...;...: the first section whose condition holds,
        // else the next one without a condition.
        for (size_t i = 0; i < numeric; ++i) {
            const Section& s = sections_[i];
            if (!s.hasCondition || s.matches(value))
                return renderSection(s, value, value < 0, dates);
        }
        return generalNumberText(value);
    }
    // One section serves every value with '-' added; with two, zero goes to the first; with three,
    // to the third. With "0;(0)", -3 renders through "(0)" as (3).
    if (numeric == 1 || (value >= 0 && (value > 0 || numeric == 2)))
        return renderSection(sections_[0], value, value < 0, dates);
    if (value < 0)
        return renderSection(sections_[1], value, false, dates);
    return renderSection(sections_[2], value, false, dates);
}

// Text changes only when the last section is a text section or there are four or more sections,
// and never for a lone "@".
bool NumberFormat::changesText() const
{
    if (general_)
        return false;
    const Section& s = sections_.back();
    if (sections_.size() < 4 && s.kind != Section::Kind::Text)
        return false;
    // "@" alone shows the text as it is.
    return !(s.tokens.size() == 1 && s.tokens[0].kind == Tok::TextAt);
}

// The last section's literals are written with each @ replaced by the text; its other tokens are
// dropped.
QString NumberFormat::formatText(const QString& text) const
{
    if (!changesText())
        return text;
    QString out;
    for (const Token& t : sections_.back().tokens) {
        if (t.kind == Tok::Literal)
            out += t.text;
        else if (t.kind == Tok::TextAt)
            out += text;
    }
    return out;
}

} // namespace bc
