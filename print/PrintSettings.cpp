#include "PrintSettings.h"

#include <iterator>

namespace bc {

namespace {

bool isTrimmed(QChar c) { return c.unicode() <= 32; }

} // namespace

bool isDecimalText(const QString& s)
{
    qsizetype first = 0;
    qsizetype last = s.size();
    while (first < last && isTrimmed(s[first]))
        ++first;
    while (last > first && isTrimmed(s[last - 1]))
        --last;
    for (qsizetype i = first; i < last; ++i) {
        const QChar c = s[i];
        if (c != u'.' && (c < u'0' || c > u'9'))
            return false;
    }
    return true;
}

std::optional<int> rowsPerMinuteForEntry(int index)
{
    if (index < 0 || index >= int(std::size(kPrintFreqEntries)))
        return std::nullopt;
    return QString::fromLatin1(kPrintFreqEntries[index]).toInt();
}

std::optional<int> stripColumnsForEntry(int index)
{
    if (index < 0 || index >= int(std::size(kStripColumnEntries)))
        return std::nullopt;
    return index + 1;
}

} // namespace bc
