// The date and time functions, counting days as the spreadsheet does: in
// the 1900 system serial 1 is 1900-01-01, serial 60 the 1900-02-29 that
// never was (Lotus counted it, Excel kept it), serial 0 the "1900-01-00"
// that TEXT and YEAR still show; in the 1904 system serial 0 is 1904-01-01.

#include "FormulaEval.h"

#include <QDate>
#include <QRegularExpression>

#include <cmath>

namespace bc::formula::detail {

namespace {

// Times are fractions of this: 14:30 is 52200 / 86400 = 0.604166….
constexpr double kSecondsPerDay = 86400;

// Julian day of the day the serials count from.
qint64 epoch(DateSystem dates)
{
    // In the 1900 system the count starts at 1899-12-30, not 12-31, so that from 1900-03-01 on a
    // serial is simply the Julian day minus the epoch (1900-03-01 is 61 days after it). The days
    // before the phantom leap day come out one too high, and firstOfMonth and dayOfSerial shift
    // them.
    return dates == DateSystem::Days1904 ? QDate(1904, 1, 1).toJulianDay() : QDate(1899, 12, 30).toJulianDay();
}

double lastSerial(DateSystem dates)
{
    // The serial of 9999-12-31, the last day either system accepts.
    return double(QDate(9999, 12, 31).toJulianDay() - epoch(dates));
}

// The serial of the first day of a month (month 1..12), the leap day of
// 1900 counted in.
double firstOfMonth(int year, int month, DateSystem dates)
{
    const qint64 jd = QDate(year, month, 1).toJulianDay();
    double serial = double(jd - epoch(dates));
    // Only months before March 1900 come out below 61. They lose the day that the phantom
    // 1900-02-29 would otherwise add: 1900-02-01 is 33 days after the epoch and gets serial 32.
    if (dates == DateSystem::Days1900 && serial < 61)
        serial -= 1;
    return serial;
}

int daysInMonth(int year, int month)
{
    return QDate(year, month, 1).daysInMonth();
}

} // namespace

bool serialOfDay(int year, int month, int day, DateSystem dates, double* serial)
{
    // Months and days beyond their range roll over into the next or back
    // into the one before, as DATE(2024,14,0) does.
    long long m0 = (long long)year * 12 + (month - 1);
    // Floor division keeps the month in 1..12 for either sign. Year 2024 with month 14 gives m0 =
    // 24301, so y 2025 and m 2; month 0 gives December of the year before.
    const int y = int(std::floor(double(m0) / 12));
    const int m = int(m0 - (long long)y * 12) + 1;
    // One year before the system's first is let through, so that a month rolled back or a day
    // rolled forward from December can still land inside; the serial check below decides.
    if (y < (dates == DateSystem::Days1904 ? 1904 : 1900) - 1 || y > 9999)
        return false;
    // The day is added to the month's first serial without being checked against the month, so day
    // 0 is the last day of the month before and January 32 is February 1.
    const double s = firstOfMonth(y, m, dates) + day - 1;
    if (s < 0 || s > lastSerial(dates))
        return false;
    *serial = s;
    return true;
}

bool dayOfSerial(double serial, DateSystem dates, int* year, int* month, int* day)
{
    // Written as !(serial >= 0) so that NaN fails too; the upper bound still admits a time of day
    // on 9999-12-31.
    if (!(serial >= 0) || serial >= lastSerial(dates) + 1)
        return false;
    qint64 s = qint64(std::floor(serial));
    if (dates == DateSystem::Days1900) {
        // Serials 0 and 60 have no real day, so they are answered directly.
        if (s == 0) {
            *year = 1900, *month = 1, *day = 0;
            return true;
        }
        if (s == 60) {
            *year = 1900, *month = 2, *day = 29;
            return true;
        }
        // Below 60 a serial is one short of the days since the epoch: serial 1 becomes 2, the
        // epoch plus two, which is 1900-01-01.
        if (s < 60)
            s += 1;
    }
    const QDate d = QDate::fromJulianDay(epoch(dates) + s);
    *year = d.year(), *month = d.month(), *day = d.day();
    return true;
}

bool serialFromText(const QString& text, DateSystem dates, double* serial)
{
    // Groups 1 to 3 are year, month and day, written with - / . or 年 月 日. Groups 4 to 6 are hours,
    // minutes and seconds, separated by ASCII or full-width colons, and group 7 is the half-day
    // marker. Every part is optional, so a match alone does not prove there is anything to read.
    static const QRegularExpression re(QStringLiteral(
        "^\\s*(?:(\\d{4})\\s*(?:[-/.]|年)\\s*(\\d{1,2})\\s*(?:[-/.]|月)\\s*(\\d{1,2})\\s*日?)?"
        "(?:(?:^|\\s+|T)(\\d{1,4})\\s*[:：]\\s*(\\d{1,2})(?:\\s*[:：]\\s*(\\d{1,2}(?:\\.\\d+)?))?\\s*"
        "(AM|PM|A|P|上午|下午)?)?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(text);
    // Blank text matches with both parts empty and is refused here.
    if (!m.hasMatch() || (m.capturedLength(1) == 0 && m.capturedLength(4) == 0))
        return false;
    double days = 0;
    if (m.capturedLength(1) > 0) {
        const int y = m.capturedView(1).toInt(), mo = m.capturedView(2).toInt(), d = m.capturedView(3).toInt();
        // The 1900 system's phantom 1900-02-29 is not a valid QDate, but it has serial 60, so it
        // is let through.
        const bool leapDay1900 = dates == DateSystem::Days1900 && y == 1900 && mo == 2 && d == 29;
        if (!leapDay1900 && !QDate(y, mo, d).isValid())
            return false;
        if (!serialOfDay(y, mo, d, dates, &days))
            return false;
    }
    double time = 0;
    if (m.capturedLength(4) > 0) {
        int h = m.capturedView(4).toInt();
        const int mi = m.capturedView(5).toInt();
        // Seconds may carry a fraction, as in "1:02:03.5".
        const double se = m.capturedLength(6) > 0 ? m.captured(6).toDouble() : 0;
        const QString half = m.captured(7).toUpper();
        if (!half.isEmpty()) {
            if (h < 1 || h > 12)
                return false;
            const bool pm = half.startsWith(u'P') || half == QStringLiteral("下午");
            // 12 AM becomes 0, 12 PM stays 12, and 1 PM becomes 13.
            h = h % 12 + (pm ? 12 : 0);
        }
        // A time alone may run past a day ("25:00"), as a duration does.
        if ((h > 23 && (m.capturedLength(1) > 0 || !half.isEmpty()) ) || h > 9999 || mi > 59 || se >= 60)
            return false;
        // "25:00" alone gives 90000 / 86400 = 1.0416…, more than a day.
        time = (h * 3600 + mi * 60 + se) / kSecondsPerDay;
    }
    *serial = days + time;
    return true;
}

namespace {

// A date argument: a number, or a text that reads as one or as a date.
bool serialArg(Machine& m, const Item& item, double* out, Value* fail)
{
    // A text that reads as a number ("45000") is taken as a serial before any date reading is
    // tried. One that reads as a date is converted in the context's system, and any other text is
    // #VALUE!.
    const Value v = m.value(item);
    if (v.isError())
        return (*fail = v), false;
    if (v.type == Value::Type::Text) {
        const Value n = toNumber(v);
        if (!n.isError()) {
            *out = n.number;
            return true;
        }
        if (serialFromText(v.text, m.context().dates(), out))
            return true;
        return (*fail = Value::err(Error::Value)), false;
    }
    // toNumber cannot fail for a number, a boolean or an empty value, so its result is taken
    // unchecked: TRUE is serial 1 and an empty cell is 0.
    const Value n = toNumber(v);
    *out = n.number;
    return true;
}

bool numberArg(Machine& m, const Item& item, double* out, Value* fail)
{
    // Unlike serialArg, a text is read only as a number, never as a date.
    const Value n = toNumber(m.value(item));
    if (n.isError())
        return (*fail = n), false;
    *out = n.number;
    return true;
}

// The time of day of a serial in whole seconds, rounded as the spreadsheet
// rounds it (to the nearest second).
long long secondsOfDay(double serial)
{
    const double frac = serial - std::floor(serial);
    // A fraction that rounds up to a whole day wraps to midnight of the same day rather than
    // carrying into the next: 0.999999 is 86399.9 seconds, which rounds to 86400 and gives 0.
    long long s = std::llround(frac * kSecondsPerDay);
    return s >= 86400 ? 0 : s;
}

Value fromMoment(const QDateTime& t, bool withTime, DateSystem dates)
{
    const QDate d = t.date();
    double serial = 0;
    if (!serialOfDay(d.year(), d.month(), d.day(), dates, &serial))
        return Value::err(Error::Num);
    if (withTime)
        serial += t.time().msecsSinceStartOfDay() / 1000.0 / kSecondsPerDay;
    return Value::num(serial);
}

Value weekday(double serial, double type, DateSystem dates)
{
    // Day 0 of the 1900 system is a Saturday, as its false leap day shifts
    // every day before March 1900 by one.
    const long long s = (long long)std::floor(serial);
    // Adding 6 makes serial 0 a Saturday in the 1900 system and serial 1 (1900-01-01) a Sunday.
    // The 1904 system's serial 0, 1904-01-01, was a Friday, hence 5. The second % 7 keeps the
    // result in 0..6 for either sign.
    int sunday0 = int(((s + (dates == DateSystem::Days1904 ? 5 : 6)) % 7 + 7) % 7); // 0 = Sunday
    const int t = int(type);
    if (t != type)
        return Value::err(Error::Num);
    switch (t) {
    // Types 1 and 17 count Sunday 1 to Saturday 7; types 2 and 11 count Monday 1 to Sunday 7; type
    // 3 counts Monday 0 to Sunday 6.
    case 1: case 17: return Value::num(sunday0 + 1);
    case 2: case 11: return Value::num((sunday0 + 6) % 7 + 1);
    case 3: return Value::num((sunday0 + 6) % 7);
    case 12: case 13: case 14: case 15: case 16: {
        const int first = t - 10; // 2 = Tuesday … 6 = Saturday, as days after Sunday
        // Type 12 on a Tuesday gives (2 - 2 + 7) % 7 + 1 = 1.
        return Value::num((sunday0 - first + 7) % 7 + 1);
    }
    default: return Value::err(Error::Num);
    }
}

} // namespace

Value dateFunction(Function f, std::vector<Item>& args, Machine& m)
{
    const DateSystem dates = m.context().dates();
    Value fail;
    const size_t n = args.size();
    auto arity = [n](size_t lo, size_t hi) { return n >= lo && n <= hi; };
    switch (f) {
    case Function::Today:
    case Function::Now:
        if (n != 0)
            return Value::err(Error::Value);
        // With withTime false the time is dropped, so TODAY is a whole serial.
        return fromMoment(formulaNow(), f == Function::Now, dates);
    case Function::Date: {
        double y, mo, d;
        if (!arity(3, 3))
            return Value::err(Error::Value);
        if (!numberArg(m, args[0], &y, &fail) || !numberArg(m, args[1], &mo, &fail) || !numberArg(m, args[2], &d, &fail))
            return fail;
        // Fractions are cut towards zero before the range checks, which keep the values small
        // enough for the int conversions below.
        y = std::trunc(y), mo = std::trunc(mo), d = std::trunc(d);
        if (y < 0 || y >= 10000 || std::fabs(mo) > 1e6 || std::fabs(d) > 1e8)
            return Value::err(Error::Num);
        // DATE(24,1,1) is 1924-01-01, and DATE(1899,1,1) is 3799-01-01.
        if (y < 1900)
            y += 1900; // two-digit and short years count from 1900
        double serial = 0;
        // The month is rolled over at the first of the month and the day is added afterwards in
        // doubles, so a day count up to 1e8 never passes through an int. DATE(2024,1,0) is the
        // first of January minus one, 2023-12-31.
        if (!serialOfDay(int(y), int(mo), 1, dates, &serial))
            return Value::err(Error::Num);
        serial += d - 1;
        if (serial < 0 || serial > lastSerial(dates))
            return Value::err(Error::Num);
        return Value::num(serial);
    }
    case Function::Time: {
        double h, mi, s;
        if (!arity(3, 3))
            return Value::err(Error::Value);
        if (!numberArg(m, args[0], &h, &fail) || !numberArg(m, args[1], &mi, &fail) || !numberArg(m, args[2], &s, &fail))
            return fail;
        h = std::trunc(h), mi = std::trunc(mi), s = std::trunc(s);
        if (h > 32767 || mi > 32767 || s > 32767)
            return Value::err(Error::Num);
        // Negative parts may offset one another as long as the total is not negative:
        // TIME(1,-30,0) is half an hour.
        const double total = h * 3600 + mi * 60 + s;
        if (total < 0)
            return Value::err(Error::Num);
        // The total wraps at a day: TIME(25,0,0) is 3600 / 86400.
        return Value::num(std::fmod(total, kSecondsPerDay) / kSecondsPerDay);
    }
    case Function::DateValue:
    case Function::TimeValue: {
        if (!arity(1, 1))
            return Value::err(Error::Value);
        const Value v = m.value(args[0]);
        if (v.isError())
            return v;
        double serial = 0;
        // Only text is read; a number argument is #VALUE! here, though it would be a serial for
        // the other functions.
        if (v.type != Value::Type::Text || !serialFromText(v.text, dates, &serial))
            return Value::err(Error::Value);
        // "2024-03-05 14:30" gives its day to DATEVALUE and 14:30 to TIMEVALUE; a text holding
        // only a time gives DATEVALUE 0.
        if (f == Function::DateValue)
            return Value::num(std::floor(serial));
        return Value::num(serial - std::floor(serial));
    }
    case Function::Year:
    case Function::Month:
    case Function::Day: {
        double s;
        if (!arity(1, 1))
            return Value::err(Error::Value);
        if (!serialArg(m, args[0], &s, &fail))
            return fail;
        int y, mo, d;
        // In the 1900 system serial 0 gives year 1900, month 1, day 0, and serial 60 gives
        // 1900-02-29.
        if (!dayOfSerial(s, dates, &y, &mo, &d))
            return Value::err(Error::Num);
        return Value::num(f == Function::Year ? y : f == Function::Month ? mo : d);
    }
    case Function::Hour:
    case Function::Minute:
    case Function::Second: {
        double s;
        if (!arity(1, 1))
            return Value::err(Error::Value);
        if (!serialArg(m, args[0], &s, &fail))
            return fail;
        if (s < 0)
            return Value::err(Error::Num);
        const long long secs = secondsOfDay(s);
        // Hours stay in 0..23 because secondsOfDay is always below one day.
        return Value::num(f == Function::Hour ? secs / 3600 : f == Function::Minute ? secs / 60 % 60 : secs % 60);
    }
    case Function::Weekday: {
        double s, type = 1;
        if (!arity(1, 2))
            return Value::err(Error::Value);
        if (!serialArg(m, args[0], &s, &fail))
            return fail;
        if (n == 2 && !numberArg(m, args[1], &type, &fail))
            return fail;
        if (s < 0)
            return Value::err(Error::Num);
        // An absent type means 1, Sunday first.
        return weekday(s, std::trunc(type), dates);
    }
    case Function::EDate:
    case Function::EOMonth: {
        double s, months;
        if (!arity(2, 2))
            return Value::err(Error::Value);
        if (!serialArg(m, args[0], &s, &fail) || !numberArg(m, args[1], &months, &fail))
            return fail;
        int y, mo, d;
        // The bound on months keeps the month count, and so the new year, within int.
        if (!dayOfSerial(s, dates, &y, &mo, &d) || std::fabs(months) > 120000)
            return Value::err(Error::Num);
        if (d == 0)
            d = 1; // 1900-01-00 moves as the first
        // The months are moved as one count, then split with floor division: 2024-01-31 plus 1
        // month is 24289, which is 2024 and February.
        const long long total = (long long)y * 12 + (mo - 1) + (long long)std::trunc(months);
        const int ny = int(std::floor(double(total) / 12));
        const int nm = int(total - (long long)ny * 12) + 1;
        if (ny < 1900 || ny > 9999)
            return Value::err(Error::Num);
        const int last = daysInMonth(ny, nm);
        double serial = 0;
        // A day the new month lacks falls to its last day: EDATE from 2024-01-31 by 1 gives
        // 2024-02-29. EOMONTH always takes the last day.
        if (!serialOfDay(ny, nm, f == Function::EOMonth ? last : std::min(d, last), dates, &serial))
            return Value::err(Error::Num);
        return Value::num(serial);
    }
    default:
        return Value::err(Error::Value);
    }
}

} // namespace bc::formula::detail
