#pragma once
// Runs an outside program (the zint encoder) to its end: started with an
// argument vector, never through a shell, and waited for, so whoever reports
// a file as written knows it is on disk.

#include <QString>
#include <QStringList>

namespace bc {

// How the program is started.
struct ProgramRunOptions {
    int timeoutMs = 30000;
    // The program ignores SIGINT, so a Ctrl-C at the terminal (sent to the
    // whole foreground group) does not kill it halfway through its file.
    bool ignoreInterrupt = false;
};

// True when the program started, finished within the timeout and exited
// with status 0. A program that hangs is killed.
bool runProgramToEnd(const QString& program, const QStringList& arguments, const ProgramRunOptions& options = {});

} // namespace bc
