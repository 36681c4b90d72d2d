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

// How a program run ended, with what it said.
struct ProgramRun {
    bool started = false;
    bool finished = false;     // ended by itself, within the time allowed
    int exitCode = -1;
    QString output;            // its standard output and error, trimmed (at most a few lines)

    ProgramRun() = default;
    // From a runner that only tells success: a start, an end and status 0,
    // or nothing known.
    ProgramRun(bool succeeded) : started(succeeded), finished(succeeded), exitCode(succeeded ? 0 : -1) {}

    bool succeeded() const { return started && finished && exitCode == 0; }
    explicit operator bool() const { return succeeded(); }
};

// Runs the program to its end (a program that hangs is killed) and keeps
// what it wrote on its standard output and error.
ProgramRun runProgram(const QString& program, const QStringList& arguments, const ProgramRunOptions& options = {});

// True when the program started, finished within the timeout and exited
// with status 0.
bool runProgramToEnd(const QString& program, const QStringList& arguments, const ProgramRunOptions& options = {});

} // namespace bc
