#include "NumberFormat.h"

#include "ChineseNumerals.h"

#include <QDate>
#include <QRegularExpression>

#include <QStringList>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

namespace bc {

namespace {

// ---------------------------------------------------------------------------
// Decimal digits of a double, as the spreadsheet sees them: rounded to 15
// significant digits first (so 2.675 is 2.675 and not 2.67499...), then
// rounded half away from zero at the place a format asks for.

struct Decimal {
    std::string digits; // no leading zero; empty for 0
    int point = 0;      // value = 0.digits × 10^point
};

Decimal decimal15(double x) // x >= 0, finite
{
    Decimal d;
    if (x == 0 || !std::isfinite(x))
        return d;
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, 14);
    const std::string_view s(buf, size_t(res.ptr - buf)); // d.dddddddddddddde±XX
    const size_t e = s.find('e');
    for (size_t i = 0; i < e; ++i)
        if (s[i] != '.')
            d.digits += s[i];
    int exponent = 0;
    std::from_chars(s.data() + e + 1 + (s[e + 1] == '+' ? 1 : 0), s.data() + s.size(), exponent);
    d.point = exponent + 1;
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    return d;
}

// Keeps `keep` leading digits, rounding half up; a carry adds a digit in front.
void roundDigits(Decimal* d, int keep)
{
    if (keep < 0) {
        d->digits.clear();
        return;
    }
    if (keep >= int(d->digits.size()))
        return;
    const bool up = d->digits[size_t(keep)] >= '5';
    d->digits.resize(size_t(keep));
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d->digits[size_t(i)] == '9') {
            d->digits[size_t(i)] = '0';
            --i;
        }
        if (i < 0) {
            d->digits.insert(d->digits.begin(), '1');
            ++d->point;
        } else {
            ++d->digits[size_t(i)];
        }
    }
    while (!d->digits.empty() && d->digits.back() == '0')
        d->digits.pop_back();
}

struct Fixed {
    std::string integer;  // without leading zeros, empty for 0
    std::string fraction; // exactly the asked number of digits
};

Fixed roundFixed(double x, int fractionDigits)
{
    Decimal d = decimal15(x);
    roundDigits(&d, d.point + fractionDigits);
    Fixed f;
    for (int i = 0; i < d.point; ++i)
        f.integer += i < int(d.digits.size()) ? d.digits[size_t(i)] : '0';
    for (int i = 0; i < fractionDigits; ++i) {
        const int idx = d.point + i;
        f.fraction += idx >= 0 && idx < int(d.digits.size()) ? d.digits[size_t(idx)] : '0';
    }
    return f;
}

QString exponentText(int exponent, int minDigits, bool plusSign)
{
    QString s = QString::number(std::abs(exponent)).rightJustified(minDigits, QLatin1Char('0'));
    if (exponent < 0)
        return QLatin1Char('-') + s;
    return plusSign ? QLatin1Char('+') + s : s;
}

QString generalText(double x) // x >= 0
{
    if (x == 0)
        return QStringLiteral("0");
    if (x < 1e15 && x == std::floor(x))
        return QString::number(qint64(x));
    Decimal d = decimal15(x);
    const int exponent = d.point - 1;
    if (exponent >= 15 || exponent < -9) {
        roundDigits(&d, 10);
        QString s(QChar(d.digits[0]));
        if (d.digits.size() > 1)
            s += QLatin1Char('.') + QString::fromLatin1(d.digits.data() + 1, qsizetype(d.digits.size() - 1));
        return s + QLatin1Char('E') + exponentText(d.point - 1, 2, true);
    }
    // Ten significant digits, but the whole part of a number below 10^15 is
    // never cut: 1234567890123.5 shows as 1234567890124.
    const Fixed f = roundFixed(x, std::max(0, 9 - exponent));
    QString s = f.integer.empty() ? QStringLiteral("0") : QString::fromLatin1(f.integer.data(), qsizetype(f.integer.size()));
    std::string frac = f.fraction;
    while (!frac.empty() && frac.back() == '0')
        frac.pop_back();
    if (!frac.empty())
        s += QLatin1Char('.') + QString::fromLatin1(frac.data(), qsizetype(frac.size()));
    return s;
}

// ---------------------------------------------------------------------------
// Calendar

struct CivilDate {
    int year, month, day;
};

// Days since 1970-01-01 to a proleptic Gregorian date.
CivilDate civilFromDays(qint64 z)
{
    z += 719468;
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const qint64 doe = z - era * 146097;
    const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 y = yoe + era * 400;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const qint64 mp = (5 * doy + 2) / 153;
    const qint64 d = doy - (153 * mp + 2) / 5 + 1;
    const qint64 m = mp < 10 ? mp + 3 : mp - 9;
    return CivilDate{int(y + (m <= 2)), int(m), int(d)};
}

CivilDate dateOfSerial(qint64 days, DateSystem system)
{
    if (system == DateSystem::Days1904)
        return civilFromDays(days - 24107);
    // Day 0 is shown as 1900-01-00 and day 60 as the leap day 1900 never had;
    // every later day is one off the true count from 1899-12-31.
    if (days == 0)
        return CivilDate{1900, 1, 0};
    if (days == 60)
        return CivilDate{1900, 2, 29};
    return civilFromDays(days - (days < 60 ? 25568 : 25569));
}

// 0 = Sunday. In the 1900 system day 1 is a Sunday, as the spreadsheet has it.
int weekdayOfSerial(qint64 days, DateSystem system)
{
    return int((days + (system == DateSystem::Days1904 ? 5 : 6)) % 7);
}

// The last serial that is still a date: 9999-12-31.
double lastDateSerial(DateSystem system)
{
    return system == DateSystem::Days1904 ? 2957003.0 : 2958465.0;
}

const char* const kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};
const char* const kDayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char16_t* const kChineseWeekdays = u"日一二三四五六";

} // namespace

// ---------------------------------------------------------------------------
// Parsed format codes

namespace {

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

bool isDateKind(Tok k)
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

} // namespace

struct NumberFormat::Section {
    enum class Kind { Number, Date, General, Text };
    Kind kind = Kind::Number;
    std::vector<Token> tokens;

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

namespace {

using Section = NumberFormat::Section;

QStringList splitSections(const QString& code)
{
    QStringList parts;
    QString cur;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (c == QLatin1Char('"')) {
            const qsizetype j = code.indexOf(QLatin1Char('"'), i + 1);
            const qsizetype end = j < 0 ? code.size() : j + 1;
            cur += code.mid(i, end - i);
            i = end - 1;
        } else if ((c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*')) && i + 1 < code.size()) {
            cur += c;
            cur += code.at(++i);
        } else if (c == QLatin1Char('[')) {
            const qsizetype j = code.indexOf(QLatin1Char(']'), i + 1);
            const qsizetype end = j < 0 ? code.size() : j + 1;
            cur += code.mid(i, end - i);
            i = end - 1;
        } else if (c == QLatin1Char(';')) {
            parts << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    parts << cur;
    return parts;
}

void addLiteral(std::vector<Token>* tokens, const QString& text)
{
    if (text.isEmpty())
        return;
    if (!tokens->empty() && tokens->back().kind == Tok::Literal)
        tokens->back().text += text;
    else
        tokens->push_back(Token{Tok::Literal, text});
}

qsizetype runLength(const QString& s, qsizetype i, char lower)
{
    qsizetype j = i;
    while (j < s.size() && s.at(j).toLower() == QLatin1Char(lower))
        ++j;
    return j - i;
}

bool startsWithAt(const QString& s, qsizetype i, QLatin1String what)
{
    return QStringView(s).mid(i, what.size()).compare(what, Qt::CaseInsensitive) == 0;
}

void parseBracket(const QString& content, Section* section)
{
    const QString lower = content.toLower();
    if (!lower.isEmpty()) {
        const QChar first = lower.at(0);
        if ((first == QLatin1Char('h') || first == QLatin1Char('m') || first == QLatin1Char('s'))
            && lower.count(first) == lower.size()) {
            const Tok kind = first == QLatin1Char('h') ? Tok::ElapsedHours
                : first == QLatin1Char('m')            ? Tok::ElapsedMinutes
                                                       : Tok::ElapsedSeconds;
            section->tokens.push_back(Token{kind, {}, 0, int(lower.size())});
            return;
        }
        if (first == QLatin1Char('$')) {
            // [$¥-804]: a currency symbol and a locale; only the symbol shows.
            // The locale's high byte may ask for Chinese numerals ([$-1E000804]).
            const qsizetype dash = content.indexOf(QLatin1Char('-'));
            addLiteral(&section->tokens, content.mid(1, (dash < 0 ? content.size() : dash) - 1));
            bool ok = false;
            const uint32_t locale = dash < 0 ? 0 : content.mid(dash + 1).toUInt(&ok, 16);
            if (ok && numeralsOfLocaleCode(locale) != 0)
                section->numerals = numeralsOfLocaleCode(locale);
            return;
        }
        if (lower.startsWith(QLatin1String("dbnum")) && lower.size() == 6 && lower.at(5) >= QLatin1Char('1')
            && lower.at(5) <= QLatin1Char('3')) {
            section->numerals = lower.at(5).unicode() - u'0';
            return;
        }
        if (first == QLatin1Char('<') || first == QLatin1Char('>') || first == QLatin1Char('=')) {
            qsizetype n = 1;
            if (n < content.size() && (content.at(n) == QLatin1Char('=') || content.at(n) == QLatin1Char('>')))
                ++n;
            bool ok = false;
            const double v = content.mid(n).trimmed().toDouble(&ok);
            if (ok) {
                section->hasCondition = true;
                section->conditionOp = content.left(n);
                section->conditionValue = v;
            }
            return;
        }
    }
    // Colours, [DBNum1] and the like change nothing in the text.
}

Section parseSection(const QString& s)
{
    Section section;
    auto& t = section.tokens;
    for (qsizetype i = 0; i < s.size();) {
        const QChar c = s.at(i);
        const char16_t u = c.unicode();
        switch (u) {
        case u'"': {
            const qsizetype j = s.indexOf(QLatin1Char('"'), i + 1);
            const qsizetype end = j < 0 ? s.size() : j;
            addLiteral(&t, s.mid(i + 1, end - i - 1));
            i = end + 1;
            continue;
        }
        case u'\\':
            if (i + 1 < s.size())
                addLiteral(&t, s.mid(i + 1, 1));
            i += 2;
            continue;
        case u'_': // the width of the next character: a blank
            addLiteral(&t, QStringLiteral(" "));
            i += 2;
            continue;
        case u'*': // repeat to fill the column: nothing in a text
            i += 2;
            continue;
        case u'[': {
            const qsizetype j = s.indexOf(QLatin1Char(']'), i + 1);
            const qsizetype end = j < 0 ? s.size() : j;
            parseBracket(s.mid(i + 1, end - i - 1), &section);
            i = end + 1;
            continue;
        }
        case u'0': case u'#': case u'?':
            t.push_back(Token{Tok::Digit, {}, char(u)});
            ++i;
            continue;
        case u'.':
            t.push_back(Token{Tok::Point});
            ++i;
            continue;
        case u',':
            t.push_back(Token{Tok::Comma});
            ++i;
            continue;
        case u'%':
            t.push_back(Token{Tok::Percent});
            ++i;
            continue;
        case u'/':
            t.push_back(Token{Tok::Slash});
            ++i;
            continue;
        case u'@':
            t.push_back(Token{Tok::TextAt});
            ++i;
            continue;
        default:
            break;
        }
        if ((u == u'E' || u == u'e') && i + 1 < s.size()
            && (s.at(i + 1) == QLatin1Char('+') || s.at(i + 1) == QLatin1Char('-'))) {
            t.push_back(Token{Tok::Exponent, {}, char(s.at(i + 1).unicode())});
            i += 2;
            continue;
        }
        if (startsWithAt(s, i, QLatin1String("General"))) {
            t.push_back(Token{Tok::General});
            i += 7;
            continue;
        }
        if (startsWithAt(s, i, QLatin1String("AM/PM"))) {
            t.push_back(Token{Tok::AmPm, {}, 'A'});
            i += 5;
            continue;
        }
        if (startsWithAt(s, i, QLatin1String("A/P"))) {
            t.push_back(Token{Tok::AmPm, {}, u == u'a' ? 'a' : 'P'});
            i += 3;
            continue;
        }
        if (QStringView(s).mid(i, 5) == u"上午/下午") {
            t.push_back(Token{Tok::AmPm, {}, 'C'});
            i += 5;
            continue;
        }
        const QChar lower = c.toLower();
        if (lower == QLatin1Char('y') || lower == QLatin1Char('m') || lower == QLatin1Char('d')
            || lower == QLatin1Char('h') || lower == QLatin1Char('s') || lower == QLatin1Char('e')) {
            const char l = char(lower.unicode());
            const int n = int(runLength(s, i, l));
            const Tok kind = l == 'y' || l == 'e' ? Tok::Year
                : l == 'm'                        ? Tok::MonthOrMinute
                : l == 'd'                        ? Tok::Day
                : l == 'h'                        ? Tok::Hour
                                                  : Tok::Second;
            t.push_back(Token{kind, {}, 0, l == 'e' ? 4 : n});
            i += n;
            continue;
        }
        if (lower == QLatin1Char('a') && runLength(s, i, 'a') >= 3) {
            const int n = int(runLength(s, i, 'a'));
            t.push_back(Token{Tok::WeekdayChinese, {}, 0, n});
            i += n;
            continue;
        }
        addLiteral(&t, QString(c));
        ++i;
    }
    return section;
}

void analyseDate(Section* s)
{
    auto& t = s->tokens;
    // m after an hour or before a second is minutes; otherwise the month.
    for (size_t k = 0; k < t.size(); ++k) {
        if (t[k].kind != Tok::MonthOrMinute)
            continue;
        bool minute = false;
        for (size_t j = k; j-- > 0;) {
            if (isDateKind(t[j].kind)) {
                minute = t[j].kind == Tok::Hour || t[j].kind == Tok::ElapsedHours;
                break;
            }
        }
        if (!minute) {
            for (size_t j = k + 1; j < t.size(); ++j) {
                if (isDateKind(t[j].kind)) {
                    minute = t[j].kind == Tok::Second || t[j].kind == Tok::ElapsedSeconds;
                    break;
                }
            }
        }
        t[k].kind = minute ? Tok::Minute : Tok::Month;
    }
    // A point followed by zeros is a fraction of a second; number marks are
    // plain characters in a date.
    std::vector<Token> out;
    for (size_t k = 0; k < t.size(); ++k) {
        if (t[k].kind == Tok::Point && k + 1 < t.size() && t[k + 1].kind == Tok::Digit && t[k + 1].ch == '0') {
            int n = 0;
            while (k + 1 < t.size() && t[k + 1].kind == Tok::Digit && t[k + 1].ch == '0') {
                ++n;
                ++k;
            }
            out.push_back(Token{Tok::FracSecond, {}, 0, std::min(n, 3)});
            s->fracSecondDigits = std::max(s->fracSecondDigits, std::min(n, 3));
            continue;
        }
        switch (t[k].kind) {
        case Tok::Digit: addLiteral(&out, QString(QLatin1Char(t[k].ch))); break;
        case Tok::Point: addLiteral(&out, QStringLiteral(".")); break;
        case Tok::Comma: addLiteral(&out, QStringLiteral(",")); break;
        case Tok::Percent: addLiteral(&out, QStringLiteral("%")); break;
        case Tok::Slash: addLiteral(&out, QStringLiteral("/")); break;
        case Tok::Exponent: addLiteral(&out, QStringLiteral("E") + QLatin1Char(t[k].ch)); break;
        case Tok::TextAt: case Tok::General: break;
        case Tok::Literal: addLiteral(&out, t[k].text); break;
        default:
            if (t[k].kind == Tok::AmPm)
                s->twelveHour = true;
            out.push_back(t[k]);
        }
    }
    t = std::move(out);
}

void analyseNumber(Section* s)
{
    auto& t = s->tokens;
    // Only the first point and the first exponent are marks.
    size_t pointAt = t.size();
    size_t exponentAt = t.size();
    for (size_t k = 0; k < t.size(); ++k) {
        if (t[k].kind == Tok::Point) {
            if (pointAt == t.size() && exponentAt == t.size())
                pointAt = k;
            else
                t[k] = Token{Tok::Literal, QStringLiteral(".")};
        } else if (t[k].kind == Tok::Exponent) {
            if (exponentAt == t.size())
                exponentAt = k;
            else
                t[k] = Token{Tok::Literal, QStringLiteral("E") + QLatin1Char(t[k].ch)};
        }
    }
    s->exponent = exponentAt < t.size();

    // A fraction: digit placeholders on both sides of a slash (or a fixed
    // denominator written as digits).
    for (size_t k = 0; k < t.size(); ++k) {
        if (t[k].kind != Tok::Slash)
            continue;
        const bool before = k > 0 && t[k - 1].kind == Tok::Digit;
        const bool after = k + 1 < t.size()
            && (t[k + 1].kind == Tok::Digit
                || (t[k + 1].kind == Tok::Literal && t[k + 1].text.at(0).isDigit()));
        if (before && after && !s->exponent && !s->fraction && pointAt == t.size())
            s->fraction = true;
        else
            t[k] = Token{Tok::Literal, QStringLiteral("/")};
    }

    // Commas: between digit placeholders a thousands separator; right after
    // the last placeholder of a part a division by 1000; elsewhere a comma.
    auto digitAfter = [&](size_t k) {
        const size_t end = k < pointAt ? pointAt : exponentAt;
        for (size_t j = k + 1; j < end && j < t.size(); ++j)
            if (t[j].kind == Tok::Digit)
                return true;
        return false;
    };
    std::vector<bool> scaling(t.size(), false);
    for (size_t k = 0; k < t.size(); ++k) {
        if (t[k].kind != Tok::Comma)
            continue;
        const bool afterDigit = k > 0 && (t[k - 1].kind == Tok::Digit || scaling[k - 1]);
        if (afterDigit && !digitAfter(k)) {
            scaling[k] = true;
            ++s->scale;
        } else if (k < pointAt && afterDigit) {
            s->thousands = true;
        } else if (k < pointAt && k > 0 && digitAfter(k)) {
            bool digitBefore = false;
            for (size_t j = 0; j < k; ++j)
                digitBefore = digitBefore || t[j].kind == Tok::Digit;
            if (digitBefore)
                s->thousands = true;
            else
                t[k] = Token{Tok::Literal, QStringLiteral(",")};
        } else {
            t[k] = Token{Tok::Literal, QStringLiteral(",")};
        }
    }
    std::vector<Token> out;
    for (size_t k = 0; k < t.size(); ++k) {
        if (t[k].kind == Tok::Comma)
            continue;
        if (t[k].kind == Tok::Literal)
            addLiteral(&out, t[k].text);
        else
            out.push_back(t[k]);
    }
    t = std::move(out);

    bool pastPoint = false, pastExponent = false;
    for (const Token& tok : t) {
        switch (tok.kind) {
        case Tok::Point: pastPoint = true; break;
        case Tok::Exponent: pastExponent = true; break;
        case Tok::Percent: ++s->percent; break;
        case Tok::TextAt: s->hasTextAt = true; break;
        case Tok::Digit:
            s->hasDigits = true;
            if (!pastExponent) {
                if (pastPoint)
                    ++s->fractionDigits;
                else
                    ++s->integerDigits;
            }
            break;
        default:
            break;
        }
    }
}

Section compileSection(const QString& text)
{
    Section s = parseSection(text);
    bool date = false, general = false, digits = false, at = false;
    for (const Token& t : s.tokens) {
        date = date || isDateKind(t.kind);
        general = general || t.kind == Tok::General;
        digits = digits || t.kind == Tok::Digit;
        at = at || t.kind == Tok::TextAt;
    }
    if (date) {
        s.kind = Section::Kind::Date;
        analyseDate(&s);
    } else if (general) {
        s.kind = Section::Kind::General;
    } else if (at && !digits) {
        s.kind = Section::Kind::Text;
        s.hasTextAt = true;
    } else {
        s.kind = Section::Kind::Number;
        analyseNumber(&s);
    }
    return s;
}

// ---------------------------------------------------------------------------
// Rendering

QString digitsFor(char placeholder)
{
    return placeholder == '0' ? QStringLiteral("0") : placeholder == '?' ? QStringLiteral(" ") : QString();
}

// The integer digits into the placeholders before the point, right to left;
// the leftmost placeholder takes every digit left over.
QString renderInteger(const std::vector<const Token*>& tokens, const std::string& digits, bool thousands)
{
    int placeholders = 0;
    for (const Token* t : tokens)
        placeholders += t->kind == Tok::Digit;
    QString out;
    int position = int(digits.size()) > placeholders ? int(digits.size()) - 1 : placeholders - 1;
    int seen = 0;
    auto emitDigit = [&](QChar ch, bool isDigit) {
        out += ch;
        if (thousands && isDigit && position > 0 && position % 3 == 0)
            out += QLatin1Char(',');
        --position;
    };
    for (const Token* t : tokens) {
        if (t->kind == Tok::Literal) {
            out += t->text;
            continue;
        }
        if (t->kind == Tok::Percent) {
            out += QLatin1Char('%');
            continue;
        }
        if (t->kind != Tok::Digit)
            continue;
        if (seen == 0) {
            // Digits beyond the placeholders all go to the first one.
            while (position >= placeholders) {
                const int idx = int(digits.size()) - 1 - position;
                emitDigit(QChar(digits[size_t(idx)]), true);
            }
        }
        ++seen;
        const int idx = int(digits.size()) - 1 - position;
        if (idx >= 0)
            emitDigit(QChar(digits[size_t(idx)]), true);
        else if (t->ch == '0')
            emitDigit(QLatin1Char('0'), true);
        else if (t->ch == '?')
            emitDigit(QLatin1Char(' '), false);
        else
            --position;
    }
    return out;
}

QString renderFractionDigits(const std::vector<const Token*>& tokens, const std::string& digits)
{
    // Trailing zeros vanish under # and become blanks under ?.
    std::vector<char> placeholders;
    for (const Token* t : tokens)
        if (t->kind == Tok::Digit)
            placeholders.push_back(t->ch);
    size_t significant = digits.size();
    while (significant > 0 && digits[significant - 1] == '0' && placeholders[significant - 1] != '0')
        --significant;
    QString out;
    size_t i = 0;
    for (const Token* t : tokens) {
        if (t->kind == Tok::Literal) {
            out += t->text;
        } else if (t->kind == Tok::Digit) {
            if (i < significant)
                out += QLatin1Char(digits[i]);
            else
                out += digitsFor(t->ch);
            ++i;
        } else if (t->kind == Tok::Percent) {
            out += QLatin1Char('%');
        }
    }
    return out;
}

QString renderPlain(const Section& s, double x)
{
    const Fixed f = roundFixed(x, s.fractionDigits);
    std::vector<const Token*> integerPart, fractionPart;
    bool point = false;
    for (const Token& t : s.tokens) {
        if (t.kind == Tok::Point)
            point = true;
        else
            (point ? fractionPart : integerPart).push_back(&t);
    }
    QString out = renderInteger(integerPart, f.integer, s.thousands);
    if (point) {
        // ".00" still shows the whole part of 12.5.
        if (s.integerDigits == 0)
            out += QString::fromLatin1(f.integer.data(), qsizetype(f.integer.size()));
        out += QLatin1Char('.');
        out += renderFractionDigits(fractionPart, f.fraction);
    }
    return out;
}

QString renderScientific(const Section& s, double x)
{
    std::vector<const Token*> mantissaInt, mantissaFrac;
    const Token* exponentToken = nullptr;
    int exponentDigits = 0;
    QString afterExponent;
    bool point = false;
    for (const Token& t : s.tokens) {
        if (t.kind == Tok::Exponent) {
            exponentToken = &t;
        } else if (exponentToken) {
            if (t.kind == Tok::Digit)
                ++exponentDigits;
            else if (t.kind == Tok::Literal)
                afterExponent += t.text;
        } else if (t.kind == Tok::Point) {
            point = true;
        } else {
            (point ? mantissaFrac : mantissaInt).push_back(&t);
        }
    }
    // The placeholders before the point fix the mantissa's whole digits; with
    // a # among them (##0.0E+0) the exponent steps in multiples of their count.
    const int n = std::max(1, s.integerDigits);
    bool engineering = false;
    for (const Token* t : mantissaInt)
        engineering = engineering || (t->kind == Tok::Digit && t->ch == '#');
    auto exponentFor = [&](int e) {
        return engineering ? int(std::floor(double(e) / n)) * n : e - (n - 1);
    };
    const int e = x == 0 ? 0 : decimal15(x).point - 1;
    int exponent = x == 0 ? 0 : exponentFor(e);
    Fixed f = roundFixed(x / std::pow(10.0, exponent), s.fractionDigits);
    if (x != 0 && int(f.integer.size()) > n) { // rounded up to the next power of ten
        exponent = exponentFor(e + 1);
        f = roundFixed(x / std::pow(10.0, exponent), s.fractionDigits);
    }
    QString out = renderInteger(mantissaInt, f.integer, s.thousands);
    if (point) {
        out += QLatin1Char('.');
        out += renderFractionDigits(mantissaFrac, f.fraction);
    }
    out += QLatin1Char('E');
    out += exponentText(exponent, std::max(1, exponentDigits), exponentToken->ch == '+');
    return out + afterExponent;
}

QString renderFraction(const Section& s, double x)
{
    // [whole placeholders and literals] numerator / denominator [literals]
    const auto& t = s.tokens;
    size_t slash = 0;
    while (t[slash].kind != Tok::Slash)
        ++slash;
    size_t numStart = slash;
    while (numStart > 0 && t[numStart - 1].kind == Tok::Digit)
        --numStart;
    std::vector<const Token*> wholePart;
    bool hasWhole = false;
    for (size_t k = 0; k < numStart; ++k) {
        wholePart.push_back(&t[k]);
        hasWhole = hasWhole || t[k].kind == Tok::Digit;
    }
    const int numeratorWidth = int(slash - numStart);
    int denominatorWidth = 0;
    int fixedDenominator = 0;
    QString trailing;
    size_t k = slash + 1;
    if (k < t.size() && t[k].kind == Tok::Literal) {
        // "# ?/8": a denominator written out.
        const QString& lit = t[k].text;
        qsizetype n = 0;
        while (n < lit.size() && lit.at(n).isDigit())
            ++n;
        fixedDenominator = lit.left(n).toInt();
        trailing = lit.mid(n);
        ++k;
    } else {
        for (; k < t.size() && t[k].kind == Tok::Digit; ++k)
            ++denominatorWidth;
    }
    for (; k < t.size(); ++k) {
        if (t[k].kind == Tok::Literal)
            trailing += t[k].text;
        else if (t[k].kind == Tok::Percent)
            trailing += QLatin1Char('%');
    }

    if (x >= 1e15) // no fraction left to show
        return generalText(x);
    double whole = hasWhole ? std::floor(x) : 0;
    const double rest = x - whole;
    long long num = 0, den = 1;
    if (fixedDenominator > 0) {
        den = fixedDenominator;
        num = std::llround(rest * double(den));
    } else {
        // The closest fraction with at most as many denominator digits as
        // placeholders; the smallest denominator wins a tie.
        const int maxDen = int(std::pow(10.0, std::min(std::max(1, denominatorWidth), 4))) - 1;
        double bestErr = 2;
        for (int d = 1; d <= maxDen; ++d) {
            const long long n = std::llround(rest * d);
            const double err = std::fabs(rest - double(n) / d);
            if (err < bestErr - 1e-12) {
                bestErr = err;
                num = n;
                den = d;
            }
        }
    }
    if (hasWhole && num == den) {
        whole += 1;
        num = 0;
    }
    std::string wholeDigits = whole >= 1 ? std::to_string((long long)whole) : std::string();
    if (hasWhole && num == 0 && wholeDigits.empty())
        wholeDigits = "0";
    const QString out = renderInteger(wholePart, wholeDigits, false);
    if (hasWhole && num == 0) {
        const int denWidth = fixedDenominator ? int(QString::number(fixedDenominator).size()) : denominatorWidth;
        return out + QString(numeratorWidth + 1 + denWidth, QLatin1Char(' ')) + trailing;
    }
    QString denText = QString::number(den);
    if (!fixedDenominator)
        denText = denText.leftJustified(denominatorWidth, QLatin1Char(' '));
    return out + QString::number(num).rightJustified(numeratorWidth, QLatin1Char(' ')) + QLatin1Char('/') + denText
        + trailing;
}

QString renderNumberSection(const Section& s, double x)
{
    x *= std::pow(100.0, s.percent);
    x /= std::pow(1000.0, s.scale);
    if (!std::isfinite(x))
        return QStringLiteral("#NUM!");
    if (!s.hasDigits) {
        // Literals only ("-" in the zero section of an accounting format).
        QString out;
        for (const Token& t : s.tokens)
            if (t.kind == Tok::Literal)
                out += t.text;
            else if (t.kind == Tok::Percent)
                out += QLatin1Char('%');
        return out;
    }
    if (s.exponent)
        return renderScientific(s, x);
    if (s.fraction)
        return renderFraction(s, x);
    return renderPlain(s, x);
}

QString twoDigits(qint64 v)
{
    return QString::number(v).rightJustified(2, QLatin1Char('0'));
}

bool renderDateSection(const Section& s, double v, DateSystem system, QString* out)
{
    if (!(v >= 0) || v >= lastDateSerial(system) + 1)
        return false;
    qint64 perSecond = 1;
    for (int i = 0; i < s.fracSecondDigits; ++i)
        perSecond *= 10;
    const qint64 perDay = 86400 * perSecond;
    const qint64 units = std::llround(v * double(perDay));
    const qint64 days = units / perDay;
    const qint64 inDay = units % perDay;
    const qint64 seconds = inDay / perSecond;
    const qint64 fraction = inDay % perSecond;
    const qint64 hour = seconds / 3600, minute = seconds / 60 % 60, second = seconds % 60;
    const CivilDate date = dateOfSerial(days, system);

    QString r;
    // With Chinese numerals a year is written digit by digit, a month or a
    // day in words without a leading 一 (十月, 二十日), a time in words.
    auto chinese = [&](Tok kind, int count, qint64 value) {
        if (s.numerals == 0 || (kind == Tok::Month && count > 2) || (kind == Tok::Day && count > 2))
            return false;
        if (kind == Tok::Year)
            r += chineseDigits(count <= 2 ? twoDigits(date.year % 100) : QString::number(date.year), s.numerals);
        else
            r += chineseInteger(quint64(value), s.numerals, kind != Tok::Month && kind != Tok::Day);
        return true;
    };
    for (const Token& t : s.tokens) {
        const qint64 hour12 = s.twelveHour ? (hour % 12 == 0 ? 12 : hour % 12) : hour;
        const qint64 value = t.kind == Tok::Month ? date.month
            : t.kind == Tok::Day                  ? date.day
            : t.kind == Tok::Hour                 ? hour12
            : t.kind == Tok::Minute               ? minute
                                                  : second;
        if ((t.kind == Tok::Year || t.kind == Tok::Month || t.kind == Tok::Day || t.kind == Tok::Hour
             || t.kind == Tok::Minute || t.kind == Tok::Second)
            && chinese(t.kind, t.count, value))
            continue;
        switch (t.kind) {
        case Tok::Literal: r += t.text; break;
        case Tok::Year:
            r += t.count <= 2 ? twoDigits(date.year % 100) : QString::number(date.year);
            break;
        case Tok::Month:
            if (t.count == 1)
                r += QString::number(date.month);
            else if (t.count == 2)
                r += twoDigits(date.month);
            else if (t.count == 3)
                r += QLatin1String(kMonthNames[date.month - 1], 3);
            else if (t.count == 4)
                r += QLatin1String(kMonthNames[date.month - 1]);
            else
                r += QLatin1Char(kMonthNames[date.month - 1][0]);
            break;
        case Tok::Day:
            if (t.count == 1)
                r += QString::number(date.day);
            else if (t.count == 2)
                r += twoDigits(date.day);
            else if (t.count == 3)
                r += QLatin1String(kDayNames[weekdayOfSerial(days, system)], 3);
            else
                r += QLatin1String(kDayNames[weekdayOfSerial(days, system)]);
            break;
        case Tok::WeekdayChinese:
            if (t.count >= 4)
                r += QStringLiteral("星期");
            r += QChar(kChineseWeekdays[weekdayOfSerial(days, system)]);
            break;
        case Tok::Hour: {
            qint64 h = hour;
            if (s.twelveHour) {
                h %= 12;
                if (h == 0)
                    h = 12;
            }
            r += t.count >= 2 ? twoDigits(h) : QString::number(h);
            break;
        }
        case Tok::Minute: r += t.count >= 2 ? twoDigits(minute) : QString::number(minute); break;
        case Tok::Second: r += t.count >= 2 ? twoDigits(second) : QString::number(second); break;
        case Tok::FracSecond: {
            QString digits = QString::number(fraction).rightJustified(s.fracSecondDigits, QLatin1Char('0'));
            r += QLatin1Char('.') + digits.left(t.count);
            break;
        }
        case Tok::AmPm: {
            const bool pm = hour >= 12;
            if (t.ch == 'A')
                r += pm ? QStringLiteral("PM") : QStringLiteral("AM");
            else if (t.ch == 'a')
                r += pm ? QStringLiteral("p") : QStringLiteral("a");
            else if (t.ch == 'P')
                r += pm ? QStringLiteral("P") : QStringLiteral("A");
            else
                r += pm ? QStringLiteral("下午") : QStringLiteral("上午");
            break;
        }
        case Tok::ElapsedHours:
            r += QString::number(days * 24 + hour).rightJustified(t.count, QLatin1Char('0'));
            break;
        case Tok::ElapsedMinutes:
            r += QString::number((days * 24 + hour) * 60 + minute).rightJustified(t.count, QLatin1Char('0'));
            break;
        case Tok::ElapsedSeconds:
            r += QString::number(days * 86400 + seconds).rightJustified(t.count, QLatin1Char('0'));
            break;
        default:
            break;
        }
    }
    *out = r;
    return true;
}

QString renderGeneralSection(const Section& s, double x)
{
    QString out;
    for (const Token& t : s.tokens) {
        if (t.kind == Tok::Literal)
            out += t.text;
        else if (t.kind == Tok::General)
            out += generalText(x);
    }
    return out;
}

QString renderSection(const Section& s, double v, bool minus, DateSystem system)
{
    QString out;
    switch (s.kind) {
    case Section::Kind::Date:
        if (renderDateSection(s, v, system, &out))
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
        out = renderNumberSection(s, std::fabs(v));
        break;
    }
    if (minus)
        out.prepend(QLatin1Char('-'));
    return s.numerals != 0 ? chineseNumberText(out, s.numerals) : out;
}

} // namespace

// ---------------------------------------------------------------------------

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

bool serialFromIsoDate(QStringView text, DateSystem dates, double* serial)
{
    static const QRegularExpression iso(QStringLiteral(
        "^(?:(\\d{4})-(\\d{2})-(\\d{2}))?(?:T?(\\d{2}):(\\d{2})(?::(\\d{2})(?:\\.(\\d{1,9}))?)?)?(?:Z|[+-]\\d{2}:?\\d{2})?$"));
    const QRegularExpressionMatch m = iso.match(text);
    if (text.isEmpty() || !m.hasMatch() || (m.capturedLength(1) == 0 && m.capturedLength(4) == 0))
        return false;
    double days = 0;
    if (m.capturedLength(1) > 0) {
        const int y = m.capturedView(1).toInt(), mo = m.capturedView(2).toInt(), d = m.capturedView(3).toInt();
        const QDate date(y, mo, d);
        if (!date.isValid())
            return false;
        const qint64 z = date.toJulianDay() - QDate(1970, 1, 1).toJulianDay();
        if (dates == DateSystem::Days1904) {
            days = double(z - (QDate(1904, 1, 1).toJulianDay() - QDate(1970, 1, 1).toJulianDay()));
        } else {
            days = double(z + 25569); // serial 25569 = 1970-01-01
            if (days < 61)
                days -= 1; // before the leap day that never was
        }
        if (days < 0 || days > lastDateSerial(dates))
            return false;
    }
    if (m.capturedLength(4) > 0) {
        const int h = m.capturedView(4).toInt(), mi = m.capturedView(5).toInt(), se = m.capturedView(6).toInt();
        if (h > 24 || mi > 59 || se > 59)
            return false;
        double fraction = 0;
        if (m.capturedLength(7) > 0)
            fraction = (QStringLiteral("0.") + m.captured(7)).toDouble();
        days += (h * 3600 + mi * 60 + se + fraction) / 86400.0;
    }
    *serial = days;
    return true;
}

QString generalNumberText(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("#NUM!");
    return value < 0 ? QLatin1Char('-') + generalText(-value) : generalText(value);
}

NumberFormat::NumberFormat() = default;
NumberFormat::~NumberFormat() = default;
NumberFormat::NumberFormat(const NumberFormat&) = default;
NumberFormat& NumberFormat::operator=(const NumberFormat&) = default;
NumberFormat::NumberFormat(NumberFormat&&) noexcept = default;
NumberFormat& NumberFormat::operator=(NumberFormat&&) noexcept = default;

NumberFormat::NumberFormat(const QString& code)
{
    if (code.isEmpty() || code.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0)
        return;
    general_ = false;
    for (const QString& part : splitSections(code))
        sections_.push_back(compileSection(part));
}

bool NumberFormat::isGeneral() const
{
    return general_;
}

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
    if (numeric == 1 || (value >= 0 && (value > 0 || numeric == 2)))
        return renderSection(sections_[0], value, value < 0, dates);
    if (value < 0)
        return renderSection(sections_[1], value, false, dates);
    return renderSection(sections_[2], value, false, dates);
}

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
