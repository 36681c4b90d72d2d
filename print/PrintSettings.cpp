/*
 * Filters the dialog's millimetre texts and turns positions in its speed and column lists into
 * rows per minute and labels side by side.
 */
#include "PrintSettings.h"

#include "TextUtil.h"

#include <iterator>

namespace bc {

bool isDecimalText(const QString& s)
{
    for (const QChar c : trimControl(s)) {
        if (c != u'.' && (c < u'0' || c > u'9'))
            return false;
    }
    return true;
}

std::optional<int> rowsPerMinuteForEntry(int index)
{
    if (index < 0 || index >= int(std::size(kPrintFreqEntries)))
        return std::nullopt;
    // Parses the entry text: position 5 gives 30.
    return QString::fromLatin1(kPrintFreqEntries[index]).toInt();
}

std::optional<int> stripColumnsForEntry(int index)
{
    if (index < 0 || index >= int(std::size(kStripColumnEntries)))
        return std::nullopt;
    return index + 1;
}

} // namespace bc
