#pragma once
// Decimal digits of a double, as the spreadsheet sees them: rounded to 15
// significant digits first (so 2.675 is 2.675 and not 2.67499...), then
// rounded half away from zero at the place a format asks for.

#include <QString>

#include <string>

namespace bc::numfmt {

struct Decimal {
    std::string digits; // no leading zero; empty for 0
    int point = 0;      // value = 0.digits × 10^point
};

Decimal decimal15(double x); // x >= 0, finite

// Keeps `keep` leading digits, rounding half up; a carry adds a digit in front.
void roundDigits(Decimal* d, int keep);

struct Fixed {
    std::string integer;  // without leading zeros, empty for 0
    std::string fraction; // exactly the asked number of digits
};

Fixed roundFixed(double x, int fractionDigits);

// "+05", "-7": at least `minDigits` digits, the plus sign only when asked.
QString exponentText(int exponent, int minDigits, bool plusSign);

// The General format of a number >= 0.
QString generalText(double x);

} // namespace bc::numfmt
