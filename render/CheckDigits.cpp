/*
 * Pads or cuts digit text to n digits and appends the GS1 modulo-10 check digit; the three code
 * wrappers only choose n.
 */
#include "CheckDigits.h"

#include "TextUtil.h"

namespace bc {

QString gs1CheckCreate(const QString& s, int n)
{
    if (!isDigitText(s))
        return {};
    QString t = trimControl(s);
    // Longer text keeps its first n digits, so 13 digits given to EAN-13 lose the last one, which
    // is then computed afresh.
    if (t.size() < n)
        t = QString(n - t.size(), QLatin1Char('0')) + t;
    else
        t.truncate(n);

    int total = 0;
    for (int pos = 1; pos <= n; ++pos) {
        const char16_t u = t.at(pos - 1).unicode();
        if (u < u'0' || u > u'9')
            return {};
        const int digit = u - u'0';
        // Positions with the parity of n weigh 3: weights 3,1,3,... from the right.
        total += (pos % 2 == n % 2) ? digit * 3 : digit;
    }
    const int r = total % 10;
    // A sum ending in 0 gives 0, not 10: for 400638133393 the weighted sum is 89, so the check
    // digit is 1.
    const int check = r == 0 ? 0 : 10 - r;
    return t + QChar(u'0' + check);
}

QString ean13Create(const QString& s) { return gs1CheckCreate(s, 12); }
QString ean14Create(const QString& s) { return gs1CheckCreate(s, 13); }
QString upcaCreate(const QString& s) { return gs1CheckCreate(s, 11); }

} // namespace bc
