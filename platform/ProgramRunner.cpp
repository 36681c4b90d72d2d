/*
 * Runs an outside program through QProcess with its output and error merged, waits for it to start
 * and then to end, kills it when it overruns, and reports the outcome in a ProgramRun;
 * runProgramToEnd reduces that report to success.
 */
#include "ProgramRunner.h"

#include <QProcess>

#include <csignal>

namespace bc {

namespace {
// Enough for an encoder's message; a program that talks on is cut here.
constexpr qint64 kOutputKept = 4096;
}

ProgramRun runProgram(const QString& program, const QStringList& arguments, const ProgramRunOptions& options)
{
    ProgramRun run;
    const int timeoutMs = options.timeoutMs;
    // An empty program name returns the default run: not started, exit code -1.
    if (program.isEmpty())
        return run;
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (options.ignoreInterrupt) {
        // The modifier runs in the child between fork and exec, so only the child ignores SIGINT.
        process.setChildProcessModifier([] {
            struct sigaction ignore {};
            ignore.sa_handler = SIG_IGN;
            sigemptyset(&ignore.sa_mask);
            sigaction(SIGINT, &ignore, nullptr);
        });
    }
    process.start(program, arguments);
    if (!process.waitForStarted(timeoutMs))
        return run;
    run.started = true;
    // Each wait gets the full timeout, so with the default 30000 a run may last up to 60 s before
    // it is killed.
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(1000);
        return run;
    }
    run.finished = process.exitStatus() == QProcess::NormalExit;
    run.exitCode = run.finished ? process.exitCode() : -1;
    // Only the first kOutputKept bytes are read.
    run.output = QString::fromLocal8Bit(process.read(kOutputKept)).trimmed();
    return run;
}

bool runProgramToEnd(const QString& program, const QStringList& arguments, const ProgramRunOptions& options)
{
    return runProgram(program, arguments, options).succeeded();
}

} // namespace bc
