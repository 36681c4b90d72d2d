#pragma once
// A number format code taken apart: the tokens of each section and what the
// parser found in them. Shared by the parser and the renderers of number and
// date sections; nothing outside the number formats includes it.

#include "NumberFormat.h"

#include <QStringList>

#include <vector>

namespace bc::numfmt {

enum class Tok {
    Literal,
    Digit,      // 0 # ?
    Point,
    Comma,
    Percent,
    Exponent,   // E+ E-
    Slash,
    TextAt,     // @
    General,
    Year,
    Month,
    MonthOrMinute,
    Minute,
    Day,
    Hour,
    Second,
    FracSecond, // .0 .00 .000 after seconds
    AmPm,
    ElapsedHours,
    ElapsedMinutes,
    ElapsedSeconds,
    WeekdayChinese, // aaa, aaaa
};

struct Token {
    Tok kind;
    QString text;    // Literal
    char ch = 0;     // Digit placeholder, Exponent sign, AmPm style ('A' AM/PM, 'a'/'P' A/P, 'C' 上午/下午)
    int count = 0;   // run length of a date letter, digits of FracSecond
};

inline bool isDateKind(Tok k)
{
    switch (k) {
    case Tok::Year: case Tok::Month: case Tok::MonthOrMinute: case Tok::Minute: case Tok::Day:
    case Tok::Hour: case Tok::Second: case Tok::FracSecond: case Tok::AmPm: case Tok::ElapsedHours:
    case Tok::ElapsedMinutes: case Tok::ElapsedSeconds: case Tok::WeekdayChinese:
        return true;
    default:
        return false;
    }
}

} // namespace bc::numfmt

namespace bc {

struct NumberFormat::Section {
    enum class Kind { Number, Date, General, Text };
    Kind kind = Kind::Number;
    std::vector<numfmt::Token> tokens;

    bool hasCondition = false;
    QString conditionOp;
    double conditionValue = 0;

    // Number sections
    int percent = 0;
    int scale = 0; // trailing commas, each a division by 1000
    bool thousands = false;
    int integerDigits = 0;
    int fractionDigits = 0;
    bool exponent = false;
    bool fraction = false;
    bool hasTextAt = false;
    bool hasDigits = false;

    // Chinese numerals ([DBNum1] to [DBNum3]): 0 for Latin digits
    int numerals = 0;

    // Date sections
    bool twelveHour = false;
    // Month and day names and AM/PM in English: the section names a locale
    // of another language ([$-409]); without a locale, or with a Chinese
    // one, they are Chinese, as the users' spreadsheet shows them.
    bool englishNames = false;
    int fracSecondDigits = 0;

    bool matches(double v) const
    {
        if (conditionOp == QLatin1String("<"))
            return v < conditionValue;
        if (conditionOp == QLatin1String("<="))
            return v <= conditionValue;
        if (conditionOp == QLatin1String(">"))
            return v > conditionValue;
        if (conditionOp == QLatin1String(">="))
            return v >= conditionValue;
        if (conditionOp == QLatin1String("<>"))
            return v != conditionValue;
        return v == conditionValue;
    }
};

} // namespace bc

namespace bc::numfmt {

using Section = NumberFormat::Section;

// The sections of a code between its unquoted semicolons.
QStringList splitSections(const QString& code);

// One section parsed and analysed: its kind, its marks and its literals.
Section compileSection(const QString& text);

// A number >= 0 through a number section (placeholders, percent, scale,
// exponent or fraction).
QString renderNumberSection(const Section& s, double x);

// A serial through a date section; false when the serial is no date
// (before day 0 or after 9999-12-31).
bool renderDateSection(const Section& s, double v, DateSystem system, QString* out);

// The last serial that is still a date: 9999-12-31.
double lastDateSerial(DateSystem system);

} // namespace bc::numfmt
