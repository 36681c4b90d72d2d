#pragma once
// Screenshots need a real X server. A screenshot test runs its own program a
// second time under xvfb-run with a gtest filter naming the inner test; the
// inner test knows it is inside by the marker variable.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QScreen>
#include <QString>
#include <QTest>
#include <QWidget>

#include <functional>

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

// What the X server shows of the top-level window of `w`: its client area,
// one pixel per device pixel.
inline QImage screenOf(const QWidget* w)
{
    const QWidget* top = w->window();
    QScreen* screen = top->screen() ? top->screen() : QGuiApplication::primaryScreen();
    return screen->grabWindow(top->winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

// The share of the pixels of `widget`'s own picture that `screen` (a
// screenOf() of its window) shows at the widget's place: near 1 when the
// control is drawn there, low when it is hidden, covered or elsewhere.
inline double shownShare(const QImage& screen, const QWidget* widget)
{
    // Drawing a picture of a widget changes nothing of it.
    const QImage own = const_cast<QWidget*>(widget)->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QPoint at = widget->mapTo(widget->window(), QPoint(0, 0));
    if (own.isNull() || own.width() * own.height() == 0)
        return 0;
    qint64 same = 0;
    for (int y = 0; y < own.height(); ++y)
        for (int x = 0; x < own.width(); ++x) {
            const QPoint p(at.x() + x, at.y() + y);
            same += screen.valid(p) && screen.pixel(p) == own.pixel(x, y);
        }
    return double(same) / (qint64(own.width()) * own.height());
}

// Looks at the screen every 20 ms, events running between, until `ready`
// holds for what it shows of `w`'s window or `timeoutMs` passed; returns the
// last look, so the caller's checks on it say what was wrong.
inline QImage screenWhen(const QWidget* w, const std::function<bool(const QImage&)>& ready, int timeoutMs = 10000)
{
    const QDeadlineTimer deadline(timeoutMs);
    QImage shot = screenOf(w);
    while (!ready(shot) && !deadline.hasExpired()) {
        QTest::qWait(20);
        shot = screenOf(w);
    }
    return shot;
}

} // namespace bctest
