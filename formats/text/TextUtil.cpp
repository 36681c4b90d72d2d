/*
 * Trimming, blank padding, colour packing and a strict int parse, each a standalone function over
 * QString with no shared state.
 */
#include "TextUtil.h"

#include <limits>

namespace bc {

QString trimControl(const QString& s)
{
    qsizetype begin = 0;
    qsizetype end = s.size();
    // Codes up to 32 cover the C0 controls and the blank; an all-blank text leaves begin equal to
    // end and gives an empty string.
    while (begin < end && s.at(begin).unicode() <= 32)
        ++begin;
    while (end > begin && s.at(end - 1).unicode() <= 32)
        --end;
    return s.mid(begin, end - begin);
}

bool isDigitText(const QString& s)
{
    const QString t = trimControl(s);
    for (QChar c : t) {
        const char16_t u = c.unicode();
        // Blanks inside count like digits, so "1 2" passes, while a tab or other control inside
        // fails.
        if (u != u' ' && (u < u'0' || u > u'9'))
            return false;
    }
    return true;
}

QString spaceAdd(const QString& ss, int spaces)
{
    if (spaces <= 0)
        return trimControl(ss);
    QString out;
    out.reserve(ss.size() * (spaces + 1));
    const QString pad(spaces, QLatin1Char(' '));
    for (QChar c : ss) {
        out.append(c);
        // The pad follows every character, the last one too; the final trim drops that trailing
        // pad, so "ab" with 1 gives "a b".
        out.append(pad);
    }
    return trimControl(out);
}

QString spaceRemove(const QString& ss)
{
    QString out = ss;
    out.remove(QLatin1Char(' '));
    return out;
}

uint32_t rgbToColor(int r, int g, int b)
{
    // Each component is masked to 8 bits first, so (255, 0, 1) packs to 0x0100FF.
    return (uint32_t(r) & 0xFF) | ((uint32_t(g) & 0xFF) << 8) | ((uint32_t(b) & 0xFF) << 16);
}

bool parseWholeNumber(const QString& s, int* out)
{
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n && s.at(i) == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < n && (s.at(i) == QLatin1Char('-') || s.at(i) == QLatin1Char('+'))) {
        negative = s.at(i) == QLatin1Char('-');
        ++i;
    }
    // An empty text, blanks only, or a lone sign fail here.
    if (i == n)
        return false;
    long long value = 0;
    for (; i < n; ++i) {
        const char16_t u = s.at(i).unicode();
        if (u < u'0' || u > u'9')
            return false;
        value = value * 10 + (u - u'0');
        // Allowing one past INT_MAX lets -2147483648 through, and stopping here keeps a long run
        // of digits from overflowing long long.
        if (value > static_cast<long long>(std::numeric_limits<int>::max()) + 1)
            return false;
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min())
        return false;
    // A null out only validates.
    if (out)
        *out = static_cast<int>(value);
    return true;
}

} // namespace bc
