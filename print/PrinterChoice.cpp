/*
 * Maps a stored printer name to an installed printer, falling back to the last one listed.
 */
#include "PrinterChoice.h"

namespace bc {

int printerIndexFor(const QStringList& installed, const QString& stored)
{
    if (installed.isEmpty())
        return -1;
    const qsizetype found = stored.isEmpty() ? -1 : installed.indexOf(stored);
    // With {"A","B"} installed and "C" stored: index 1, "B".
    return found >= 0 ? int(found) : int(installed.size() - 1);
}

QString printerFor(const QStringList& installed, const QString& stored)
{
    const int index = printerIndexFor(installed, stored);
    return index < 0 ? QString() : installed.at(index);
}

} // namespace bc
