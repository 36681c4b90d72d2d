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

// A shownShare() or ownPictureShare() above this: the control is on the
// screen.
inline constexpr double kShown = 0.8;

// The share of the pixels at `widget`'s place that `screen` (a screenOf() of
// its window) shows as Qt draws the window there now; 0 for a widget that is
// not visible or draws nothing but one colour. A screen that has not caught
// up, or a control covered by another window, gives less.
inline double shownShare(const QImage& screen, const QWidget* widget)
{
    if (!widget->isVisible())
        return 0;
    const QRect place(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
    const QImage drawn =
        const_cast<QWidget*>(widget->window())->grab(place).toImage().convertToFormat(QImage::Format_RGB32);
    qint64 same = 0;
    bool oneColour = true;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x) {
            oneColour = oneColour && drawn.pixel(x, y) == drawn.pixel(0, 0);
            const QPoint p(place.x() + x, place.y() + y);
            same += screen.valid(p) && screen.pixel(p) == drawn.pixel(x, y);
        }
    if (oneColour || drawn.isNull())
        return 0;
    return double(same) / (qint64(drawn.width()) * drawn.height());
}

// The share of the pixels of `widget`'s own picture (drawn alone, on its
// own background) that `screen` shows at the widget's place: for a picture
// that fills its place, near 1 when it is the one on the screen there.
inline double ownPictureShare(const QImage& screen, const QWidget* widget)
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
