#pragma once
// Runs an outside program (the zint encoder) to its end: started with an
// argument vector, never through a shell, and waited for, so whoever reports
// a file as written knows it is on disk.

#include <QString>
#include <QStringList>

namespace bc {

// True when the program started, finished within `timeoutMs` and exited
// with status 0. A program that hangs is killed.
bool runProgramToEnd(const QString& program, const QStringList& arguments, int timeoutMs = 30000);

} // namespace bc
