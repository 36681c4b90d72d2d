/*
 * Turns the displayed text of a copies cell into a copy count and a problem kind. A whole number
 * in int range is used as it is; anything else falls back to one copy, with the reason recorded.
 * copiesFromCell tries plain digits first, and only for other text uses looksNumeric to tell a
 * fraction or a negative number from words.
 */
#include "CopiesCell.h"

#include "SequenceSource.h"
#include "TextUtil.h"

#include <limits>

namespace bc {

namespace {

// Digits with at most one decimal point and an optional sign: a number the
// reader shows, which the run still cannot use as a count.
bool looksNumeric(const QString& t, bool* negative, bool* fraction)
{
    qsizetype i = 0;
    *negative = false;
    *fraction = false;
    // One leading sign is accepted, and only a minus counts as negative, so "+5" is numeric and
    // not negative.
    if (i < t.size() && (t.at(i) == QLatin1Char('-') || t.at(i) == QLatin1Char('+'))) {
        *negative = t.at(i) == QLatin1Char('-');
        ++i;
    }
    bool digits = false;
    for (; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits = true;
        else if (c == QLatin1Char('.') && !*fraction)
            *fraction = true;
        else
            return false;
    }
    // A sign or a point with no digits, as in "-" or ".", is not numeric.
    return digits;
}

} // namespace

CopiesCell copiesFromCell(const QString& cellText)
{
    auto answer = [](int copies, CopiesCellProblem p) {
        // Only None and Zero mark the cell as taken; every other problem reports ok as false, with
        // one copy.
        const bool taken = p == CopiesCellProblem::None || p == CopiesCellProblem::Zero;
        return CopiesCell{copies, taken, p};
    };
    const QString t = trimControl(cellText);
    if (t.isEmpty())
        return answer(1, CopiesCellProblem::None);
    qint64 value = 0;
    if (isDigitText(t)) {
        // A failed conversion counts as OutOfRange, unless the text holds a blank, which makes it
        // NotANumber.
        if (!convertBatchInteger(t, &value))
            return answer(1, t.contains(QLatin1Char(' ')) ? CopiesCellProblem::NotANumber
                                                          : CopiesCellProblem::OutOfRange);
        // The value is read as qint64, so a count such as 3000000000 is caught here and gives one
        // copy.
        if (value > std::numeric_limits<int>::max())
            return answer(1, CopiesCellProblem::OutOfRange);
        return answer(int(value), value == 0 ? CopiesCellProblem::Zero : CopiesCellProblem::None);
    }
    bool negative = false, fraction = false;
    if (!looksNumeric(t, &negative, &fraction))
        return answer(1, CopiesCellProblem::NotANumber);
    // Numeric-looking text gives one copy: "-3" is OutOfRange and "2.5" is Fraction. The sign is
    // checked first, so "-2.5" is OutOfRange.
    return answer(1, negative ? CopiesCellProblem::OutOfRange : fraction ? CopiesCellProblem::Fraction
                                                                         : CopiesCellProblem::NotANumber);
}

} // namespace bc
