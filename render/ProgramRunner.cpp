/*
 * Starts a program with QProcess, discards its output, passes its error output through, and waits
 * for it to start and then to finish. Each wait has its own timeout, so a hung program takes about
 * twice the timeout plus a second.
 */
#include "ProgramRunner.h"

#include <QProcess>

#include <csignal>

namespace bc {

bool runProgramToEnd(const QString& program, const QStringList& arguments, const ProgramRunOptions& options)
{
    const int timeoutMs = options.timeoutMs;
    if (program.isEmpty())
        return false;
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    if (options.ignoreInterrupt) {
        // Runs in the child before the program replaces it, so only the child ignores SIGINT.
        process.setChildProcessModifier([] {
            struct sigaction ignore {};
            ignore.sa_handler = SIG_IGN;
            sigemptyset(&ignore.sa_mask);
            sigaction(SIGINT, &ignore, nullptr);
        });
    }
    process.start(program, arguments);
    if (!process.waitForStarted(timeoutMs))
        return false;
    if (!process.waitForFinished(timeoutMs)) {
        // The short wait lets the killed process end before QProcess goes out of scope.
        process.kill();
        process.waitForFinished(1000);
        return false;
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace bc
