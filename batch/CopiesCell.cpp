#include "CopiesCell.h"

#include "SequenceSource.h"
#include "TextUtil.h"

#include <limits>

namespace bc {

CopiesCell copiesFromCell(const QString& cellText)
{
    const QString t4 = trimControl(cellText);
    if (t4.isEmpty())
        return {};
    qint64 copies = 0;
    if (!isDigitText(t4) || !convertBatchInteger(t4, &copies) || copies > std::numeric_limits<int>::max())
        return {1, false};
    return {int(copies), true};
}

} // namespace bc
