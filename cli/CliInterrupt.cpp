/*
 * Turns SIGINT into a flag that runs and jobs poll: the handler object clears it, installs a
 * one-shot action unless SIGINT is ignored, and restores the earlier action when destroyed, while
 * sleepUnlessInterrupted polls the flag in naps of at most 20 ms.
 */
#include "CliInterrupt.h"

#include <QElapsedTimer>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <thread>

namespace bc::cli {

namespace {

volatile std::sig_atomic_t g_interrupted = 0;

extern "C" void onInterrupt(int)
{
    g_interrupted = 1;
}

} // namespace

bool interruptRequested() { return g_interrupted != 0; }

struct InterruptHandler::Saved {
    struct sigaction previous {};
    bool installed = false;
};

InterruptHandler::InterruptHandler() : saved_(new Saved)
{
    g_interrupted = 0;
    struct sigaction current {};
    sigaction(SIGINT, nullptr, &current);
    if (current.sa_handler == SIG_IGN)
        return;
    struct sigaction sa {};
    sa.sa_handler = onInterrupt;
    sigemptyset(&sa.sa_mask);
    // SA_RESETHAND puts back the default action once the first signal arrives; SA_RESTART resumes
    // system calls the signal broke off.
    sa.sa_flags = SA_RESTART | SA_RESETHAND;
    saved_->installed = sigaction(SIGINT, &sa, &saved_->previous) == 0;
}

InterruptHandler::~InterruptHandler()
{
    if (saved_->installed)
        sigaction(SIGINT, &saved_->previous, nullptr);
    delete saved_;
}

void sleepUnlessInterrupted(int ms)
{
    // Short naps, so Ctrl-C ends the wait at once rather than after it.
    QElapsedTimer clock;
    clock.start();
    while (!interruptRequested()) {
        const qint64 left = ms - clock.elapsed();
        if (left <= 0)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min<qint64>(left, 20)));
    }
}

} // namespace bc::cli
