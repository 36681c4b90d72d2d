/*
 * Reduces a double to its 15 significant decimal digits and rounds them half up at a chosen place.
 * decimal15 yields a digit string and a point position, roundDigits cuts it and carries, and
 * roundFixed pads the result into whole and fraction digits. exponentText and generalText build
 * the General format's text from these.
 */
#include "DecimalDigits.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace bc::numfmt {

Decimal decimal15(double x)
{
    Decimal d;
    if (x == 0 || !std::isfinite(x))
        return d;
    char buf[64];
    // Fourteen digits after the point give 15 significant ones. 2.675 prints as
    // 2.67500000000000e+00, which becomes digits 2675 with point 1 once the zeros go.
    const auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, 14);
    const std::string_view s(buf, size_t(res.ptr - buf)); // d.dddddddddddddde±XX
    const size_t e = s.find('e');
    for (size_t i = 0; i < e; ++i)
        if (s[i] != '.')
            d.digits += s[i];
    int exponent = 0;
    // from_chars accepts no plus sign, so a plus sign is skipped before the exponent is read.
    std::from_chars(s.data() + e + 1 + (s[e + 1] == '+' ? 1 : 0), s.data() + s.size(), exponent);
    d.point = exponent + 1;
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    return d;
}

void roundDigits(Decimal* d, int keep)
{
    if (keep < 0) {
        d->digits.clear();
        return;
    }
    if (keep >= int(d->digits.size()))
        return;
    // Rounds on the first dropped digit alone. A run of nines carries into a new leading 1: 9.995
    // kept to 3 digits gives digits 1 with point 2, which is 10.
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

Fixed roundFixed(double x, int fractionDigits)
{
    Decimal d = decimal15(x);
    // 0.004 has point -2, so with two fraction digits it keeps no digit. The integer is then empty
    // and the fraction is 00.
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

QString generalText(double x)
{
    if (x == 0)
        return QStringLiteral("0");
    if (x < 1e15 && x == std::floor(x))
        return QString::number(qint64(x));
    Decimal d = decimal15(x);
    const int exponent = d.point - 1;
    // Outside 1e-9 up to just below 1e15 the number takes exponent form with ten significant
    // digits. The exponent is read again after rounding, because a carry moves it.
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

} // namespace bc::numfmt
