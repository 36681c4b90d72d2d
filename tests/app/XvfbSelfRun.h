#pragma once
// Screenshots need a real X server. A screenshot test runs its own program a
// second time under xvfb-run with a gtest filter naming the inner test; the
// inner test knows it is inside by the marker variable.

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>

namespace bctest {

inline constexpr char kXvfbInnerMarker[] = "BARCODE_SCREENSHOT_INNER";

inline bool insideXvfbRun() { return qEnvironmentVariableIsSet(kXvfbInnerMarker); }

struct XvfbRunResult {
    bool started = false;   // false: xvfb-run is not installed
    int exitCode = -1;
    QString output;
};

// Runs this test program under xvfb-run (a 1280 × 1024 screen) with
// `gtestFilter`, waiting at most three minutes.
inline XvfbRunResult runSelfUnderXvfb(const QString& gtestFilter)
{
    XvfbRunResult result;
    const QString xvfbRun = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    if (xvfbRun.isEmpty())
        return result;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QString::fromLatin1(kXvfbInnerMarker), QStringLiteral("1"));
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(xvfbRun, {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1280x1024x24"),
                      QCoreApplication::applicationFilePath(), QStringLiteral("--gtest_filter=") + gtestFilter});
    result.started = p.waitForStarted(10000);
    p.waitForFinished(180000);
    result.exitCode = p.exitCode();
    result.output = QString::fromUtf8(p.readAll());
    return result;
}

} // namespace bctest
