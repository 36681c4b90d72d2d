#pragma once
// Which installed printer the print settings mean. The window's printer
// list and barcode-cli decide it here alike, so one settings database
// prints on one printer (and at its resolution) from both.

#include <QString>
#include <QStringList>

namespace bc {

// The position in `installed` (the spooler's order) of the printer the
// stored name `stored` means: that printer when it is installed; otherwise
// (no name stored, or one no longer installed) the last printer listed, as
// the printer list keeps its last entry when a settings load names none of
// its entries. -1 when nothing is installed.
int printerIndexFor(const QStringList& installed, const QString& stored);

// The name of that printer; empty when nothing is installed.
QString printerFor(const QStringList& installed, const QString& stored);

} // namespace bc
