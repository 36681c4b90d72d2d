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

inline CliRun runCli(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral(BARCODE_PROGRAM_DIR "/barcode-cli"), args);
    p.waitForFinished(60000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromLocal8Bit(p.readAllStandardError())};
}

} // namespace bctest
