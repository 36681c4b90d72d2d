#pragma once
// Runs the barcode-cli of the program folder as a real process.

#include <QProcess>
#include <QString>
#include <QStringList>

namespace bctest {

struct CliRun {
    int code = -1;   // -1 when the program crashed or did not finish
    QString err;
};

inline QString cliProgram() { return QStringLiteral(BARCODE_PROGRAM_DIR "/barcode-cli"); }

// Waits for a run already started, on barcode-cli or on a runner in front of
// it, and takes what it said.
inline CliRun finishCli(QProcess& p, int timeoutMs = 60000)
{
    p.waitForFinished(timeoutMs);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromLocal8Bit(p.readAllStandardError())};
}

inline CliRun runCli(const QStringList& args)
{
    QProcess p;
    p.start(cliProgram(), args);
    return finishCli(p);
}

} // namespace bctest
