#pragma once
// Waiting on windows by watching them instead of by the clock: a modal
// dialog is answered once it is really shown, and a layout is read once it
// has stopped moving. A slow or busy machine only makes these take longer;
// it does not make them answer the wrong window or read a layout half-way.

#include <QApplication>
#include <QDeadlineTimer>
#include <QRect>
#include <QTest>
#include <QTimer>
#include <QVector>
#include <QWidget>

#include <functional>
#include <memory>

namespace bctest {

// Acts on the next modal window of type W once it is shown, looking every
// 10 ms. The look stops when this object goes, so a window that never came
// cannot be answered in a later test.
class ModalAnswer {
public:
    template <class W>
    void whenShown(std::function<void(W*)> act)
    {
        poll_ = std::make_unique<QTimer>();
        poll_->setInterval(10);
        QObject::connect(poll_.get(), &QTimer::timeout, [this, act] {
            if (auto* w = qobject_cast<W*>(QApplication::activeModalWidget())) {
                poll_->stop();
                act(w);
            }
        });
        poll_->start();
    }
    void stop() { poll_.reset(); }

private:
    std::unique_ptr<QTimer> poll_;
};

// Runs events until `condition` holds, looking every 10 ms; false when it
// still does not after `timeoutMs`. For gtest tests: the QTRY_ macros report
// to a QTest run only, and under gtest one that times out ends the test
// without a failure.
inline bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 10000)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(10);
    }
    return true;
}

// Geometry of `top` and everything in it, in the order Qt keeps them.
inline QVector<QRect> layoutOf(const QWidget* top)
{
    QVector<QRect> out{top->geometry()};
    for (const QWidget* w : top->findChildren<QWidget*>())
        out << w->geometry();
    return out;
}

// Returns once no widget in `top` has moved or changed size for three looks
// 10 ms apart, with pending events delivered between looks; false when the
// layout was still moving after `timeoutMs`.
inline bool waitForSteadyLayout(const QWidget* top, int timeoutMs = 5000)
{
    const QDeadlineTimer deadline(timeoutMs);
    QVector<QRect> last = layoutOf(top);
    int steady = 0;
    while (steady < 3) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QTest::qWait(10);
        const QVector<QRect> now = layoutOf(top);
        steady = now == last ? steady + 1 : 0;
        last = now;
    }
    return true;
}

} // namespace bctest
