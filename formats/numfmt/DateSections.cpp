/*
 * Renders the date sections of a number format, and parses ISO dates into serials.
 * renderDateSection checks the range of the serial. It then has datePartsOf split the serial into
 * a civil date, a weekday and a rounded time of day, and writes each token. A token goes first
 * through appendChinese when the section asks for Chinese numerals, and otherwise through
 * appendDateToken and its month, day and AM/PM helpers. serialFromIsoDate applies the same day
 * offsets as dateOfSerial, in the other direction.
 */
#include "ChineseNumerals.h"
#include "FormatCode.h"

#include <QDate>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace bc::numfmt {

namespace {

struct CivilDate {
    int year, month, day;
};

// Days since 1970-01-01 to a proleptic Gregorian date.
CivilDate civilFromDays(qint64 z)
{
    // Shifts the count to years that start on March 1 so that the leap day falls last. It then
    // splits the count into 400-year eras of 146097 days, and the year, month and day within one.
    // Day 0 gives era 4, day 306 of shifted year 1969, month index 10, and so 1970-01-01.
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
    // 24107 days lie between 1904-01-01 and 1970-01-01, so serial 0 of this system is 1904-01-01.
    if (system == DateSystem::Days1904)
        return civilFromDays(days - 24107);
    // Day 0 is shown as 1900-01-00 and day 60 as the leap day 1900 never had;
    // every later day is one off the true count from 1899-12-31.
    if (days == 0)
        return CivilDate{1900, 1, 0};
    if (days == 60)
        return CivilDate{1900, 2, 29};
    // Serial 25569 lands on day 0, 1970-01-01. Below 60 the offset is one smaller, so serial 1
    // maps to day -25567, which is 1900-01-01.
    return civilFromDays(days - (days < 60 ? 25568 : 25569));
}

// 0 = Sunday. In the 1900 system day 1 is a Sunday, as the spreadsheet has it.
int weekdayOfSerial(qint64 days, DateSystem system)
{
    return int((days + (system == DateSystem::Days1904 ? 5 : 6)) % 7);
}

const char* const kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};
const char* const kDayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char16_t* const kChineseWeekdays = u"日一二三四五六";
const char16_t* const kChineseMonths[] = {u"一月", u"二月", u"三月", u"四月",   u"五月",   u"六月",
                                          u"七月", u"八月", u"九月", u"十月", u"十一月", u"十二月"};

QString twoDigits(qint64 v)
{
    return QString::number(v).rightJustified(2, QLatin1Char('0'));
}

// What a date section may show of one serial, rounded to the section's
// fractions of a second.
struct DateParts {
    qint64 days = 0;
    qint64 seconds = 0; // in the day
    qint64 hour = 0, minute = 0, second = 0;
    qint64 fraction = 0; // in units of the section's fraction digits
    CivilDate date{};
    int weekday = 0;
};

DateParts datePartsOf(const Section& s, double v, DateSystem system)
{
    qint64 perSecond = 1;
    for (int i = 0; i < s.fracSecondDigits; ++i)
        perSecond *= 10;
    const qint64 perDay = 86400 * perSecond;
    // Rounding to whole units of the fraction first lets a time that rounds up carry into the
    // seconds, the day and the date. With no fraction digits, 1.5 is 129600 units: day 1 and 43200
    // seconds, so 12:00:00.
    const qint64 units = std::llround(v * double(perDay));
    DateParts p;
    p.days = units / perDay;
    const qint64 inDay = units % perDay;
    p.seconds = inDay / perSecond;
    p.fraction = inDay % perSecond;
    p.hour = p.seconds / 3600;
    p.minute = p.seconds / 60 % 60;
    p.second = p.seconds % 60;
    p.date = dateOfSerial(p.days, system);
    p.weekday = weekdayOfSerial(p.days, system);
    return p;
}

qint64 hourShown(const Section& s, qint64 hour)
{
    if (!s.twelveHour)
        return hour;
    // In twelve-hour form the hours 0 and 12 show as 12, and 13 shows as 1.
    return hour % 12 == 0 ? 12 : hour % 12;
}

// With Chinese numerals a year is written digit by digit, a month or a day in
// words without a leading 一 (十月, 二十日), a time in words. False for a
// token that keeps its Latin form.
bool appendChinese(const Section& s, const Token& t, const DateParts& p, QString* r)
{
    // Month and day tokens longer than two are names, left to monthText and dayText. Literals,
    // fractions of a second, AM/PM, elapsed fields and the weekday reach the default and keep
    // their form too.
    if (s.numerals == 0 || ((t.kind == Tok::Month || t.kind == Tok::Day) && t.count > 2))
        return false;
    qint64 value = 0;
    switch (t.kind) {
    case Tok::Year:
        *r += chineseDigits(t.count <= 2 ? twoDigits(p.date.year % 100) : QString::number(p.date.year), s.numerals);
        return true;
    case Tok::Month: value = p.date.month; break;
    case Tok::Day: value = p.date.day; break;
    case Tok::Hour: value = hourShown(s, p.hour); break;
    case Tok::Minute: value = p.minute; break;
    case Tok::Second: value = p.second; break;
    default:
        return false;
    }
    *r += chineseInteger(quint64(value), s.numerals, t.kind != Tok::Month && t.kind != Tok::Day);
    return true;
}

// The names as the Chinese spreadsheet writes them: mmm 3月, mmmm 三月,
// mmmmm the first character of the full name; ddd 二, dddd 星期二.
QString chineseMonthText(int count, int month)
{
    switch (count) {
    case 3: return QString::number(month) + QChar(u'月');
    case 4: return QString::fromUtf16(kChineseMonths[month - 1]);
    default: return QString(QChar(kChineseMonths[month - 1][0]));
    }
}

QString monthText(int count, int month, bool english)
{
    if (count >= 3 && !english)
        return chineseMonthText(count, month);
    switch (count) {
    case 1: return QString::number(month);
    case 2: return twoDigits(month);
    case 3: return QLatin1String(kMonthNames[month - 1], 3);
    case 4: return QLatin1String(kMonthNames[month - 1]);
    default: return QString(QLatin1Char(kMonthNames[month - 1][0]));
    }
}

QString dayText(int count, const DateParts& p, bool english)
{
    switch (count) {
    case 1: return QString::number(p.date.day);
    case 2: return twoDigits(p.date.day);
    default:
        break;
    }
    if (!english)
        return (count == 3 ? QString() : QStringLiteral("星期")) + QChar(kChineseWeekdays[p.weekday]);
    switch (count) {
    case 3: return QLatin1String(kDayNames[p.weekday], 3);
    default: return QLatin1String(kDayNames[p.weekday]);
    }
}

QString amPmText(char style, bool pm, bool english)
{
    // 'A' follows the section's language. 'a' and 'P' show a single letter. 'C', which comes from
    // 上午/下午, and any other style are always Chinese.
    switch (style) {
    case 'A':
        if (!english)
            return pm ? QStringLiteral("下午") : QStringLiteral("上午");
        return pm ? QStringLiteral("PM") : QStringLiteral("AM");
    case 'a': return pm ? QStringLiteral("p") : QStringLiteral("a");
    case 'P': return pm ? QStringLiteral("P") : QStringLiteral("A");
    default: return pm ? QStringLiteral("下午") : QStringLiteral("上午");
    }
}

QString elapsedText(qint64 value, int width)
{
    return QString::number(value).rightJustified(width, QLatin1Char('0'));
}

void appendDateToken(const Section& s, const Token& t, const DateParts& p, QString* r)
{
    // Hours, minutes and seconds take two digits from a run of two or more letters; otherwise they
    // take as many digits as they need.
    auto oneOrTwo = [&](qint64 v) { return t.count >= 2 ? twoDigits(v) : QString::number(v); };
    switch (t.kind) {
    case Tok::Literal: *r += t.text; break;
    case Tok::Year: *r += t.count <= 2 ? twoDigits(p.date.year % 100) : QString::number(p.date.year); break;
    case Tok::Month: *r += monthText(t.count, p.date.month, s.englishNames); break;
    case Tok::Day: *r += dayText(t.count, p, s.englishNames); break;
    case Tok::WeekdayChinese:
        if (t.count >= 4)
            *r += QStringLiteral("星期");
        *r += QChar(kChineseWeekdays[p.weekday]);
        break;
    case Tok::Hour: *r += oneOrTwo(hourShown(s, p.hour)); break;
    case Tok::Minute: *r += oneOrTwo(p.minute); break;
    case Tok::Second: *r += oneOrTwo(p.second); break;
    case Tok::FracSecond:
        *r += QLatin1Char('.')
            + QString::number(p.fraction).rightJustified(s.fracSecondDigits, QLatin1Char('0')).left(t.count);
        break;
    case Tok::AmPm: *r += amPmText(t.ch, p.hour >= 12, s.englishNames); break;
    // Elapsed fields go on counting past a day and are padded to the letter count of the bracket:
    // [h] of 1.5 gives 36.
    case Tok::ElapsedHours: *r += elapsedText(p.days * 24 + p.hour, t.count); break;
    case Tok::ElapsedMinutes: *r += elapsedText((p.days * 24 + p.hour) * 60 + p.minute, t.count); break;
    case Tok::ElapsedSeconds: *r += elapsedText(p.days * 86400 + p.seconds, t.count); break;
    default:
        break;
    }
}

} // namespace

double lastDateSerial(DateSystem system)
{
    return system == DateSystem::Days1904 ? 2957003.0 : 2958465.0;
}

bool renderDateSection(const Section& s, double v, DateSystem system, QString* out)
{
    // The negated test also turns away NaN. The upper bound lets through any time of the last day.
    if (!(v >= 0) || v >= lastDateSerial(system) + 1)
        return false;
    const DateParts parts = datePartsOf(s, v, system);
    QString r;
    for (const Token& t : s.tokens)
        if (!appendChinese(s, t, parts, &r))
            appendDateToken(s, t, parts, &r);
    *out = r;
    return true;
}

} // namespace bc::numfmt

namespace bc {

bool serialFromIsoDate(QStringView text, DateSystem dates, double* serial)
{
    // Matches a date, a time, or both, with an optional T before the time. Seconds, up to nine
    // fraction digits and a zone suffix are optional.
    static const QRegularExpression iso(QStringLiteral(
        "^(?:(\\d{4})-(\\d{2})-(\\d{2}))?(?:T?(\\d{2}):(\\d{2})(?::(\\d{2})(?:\\.(\\d{1,9}))?)?)?(?:Z|[+-]\\d{2}:?\\d{2})?$"));
    const QRegularExpressionMatch m = iso.match(text);
    // Every part of the pattern is optional, so an empty text, or one with neither a date nor a
    // time, matches and must be turned away here.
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
            // Dates before 1900-03-01 take one off, as dateOfSerial counts them: 1900-02-28 gives
            // 59, while 1900-03-01 stays 61.
            if (days < 61)
                days -= 1; // before the leap day that never was
        }
        if (days < 0 || days > numfmt::lastDateSerial(dates))
            return false;
    }
    if (m.capturedLength(4) > 0) {
        const int h = m.capturedView(4).toInt(), mi = m.capturedView(5).toInt(), se = m.capturedView(6).toInt();
        // The hour may be 24; minutes and seconds stop at 59. A part that is missing reads as 0.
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

} // namespace bc
