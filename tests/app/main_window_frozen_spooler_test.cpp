// The main window's print while the spooler does not answer (a cupsd frozen
// with SIGSTOP, its socket still taking connections), on a real X server
// (Xvfb). During the wait for the answer the window must keep painting: a
// text changed in the middle of the wait reaches the screen, and a picture
// of the screen taken then is kept as an artefact to look at. The print
// then fails with the spooler's reason, and prints once it answers again.
// The test runs itself a second time under xvfb-run; that inner run does it.

#include "MainWindowFixture.h"
#include "SpoolerQueues.h"
#include "XvfbSelfRun.h"

#include "CupsPrinterBackend.h"
#include "SymbologyTable.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace {

using printtest::QueueFault;

QString u(const char* s) { return QString::fromUtf8(s); }

QString artifactPath() { return QStringLiteral(BARCODE_ARTIFACT_DIR "/main-window-frozen-spooler.png"); }

TEST(FrozenSpoolerWindow, KeepsPaintingWhileItWaitsUnderXvfb)
{
    if (bctest::insideXvfbRun())
        GTEST_SKIP() << "inner run";
    if (!printtest::TestSpooler::fromEnvironment().valid())
        GTEST_SKIP() << "needs the private spooler: run through ctest";
    QFile::remove(artifactPath());
    const bctest::XvfbRunResult run = bctest::runSelfUnderXvfb(QStringLiteral("FrozenSpoolerWindowInner.*"));
    if (!run.started)
        GTEST_SKIP() << "xvfb-run is not installed";
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    ASSERT_TRUE(run.output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << run.output.toStdString();
    EXPECT_FALSE(QImage(artifactPath()).isNull());
}

TEST(FrozenSpoolerWindowInner, PrintsWithAFrozenSpooler)
{
    if (!bctest::insideXvfbRun())
        GTEST_SKIP() << "runs under xvfb-run only";

    // A spooler of the test's own: the shared one must keep answering.
    printtest::FaultQueue faultQueue;
    QString err;
    ASSERT_TRUE(faultQueue.open(QueueFault::SpoolerFrozen, QStringLiteral("Frozen"), &err)) << err.toStdString();
    const printtest::TestSpooler& spooler = faultQueue.spooler();
    const printtest::ProcessOnSpooler onSpooler(spooler);

    bctest::ProgramFolder folder;
    bc::ScriptedUserPrompts prompts;
    bctest::RunningShell shell;
    bc::CupsPrinterBackend printers;
    std::unique_ptr<bc::TfrmMain> window;
    ASSERT_NO_FATAL_FAILURE(bctest::openMainWindow(window, folder, prompts, shell, printers));
    struct Close {
        std::unique_ptr<bc::TfrmMain>& window;
        ~Close() { bctest::closeMainWindow(window); }
    } close{window};
    bc::MainForm& ui = window->form();

    window->printConfig()->cb_printers->setCurrentText(QStringLiteral("Label203"));
    window->printConfig()->cb_cols->setCurrentIndex(0);
    window->printConfig()->btn_OKClick();
    ui.cb_codetype->setCurrentIndex(bc::kCode128);
    ui.memo1->setText(QStringLiteral("FROZEN-1"));
    ui.edt_copys->setText(QStringLiteral("1"));

    // A text of the window that is on the screen.
    QLabel* shown = nullptr;
    for (QLabel* label : {ui.Label_print, ui.Label_copies, ui.Label_data})
        if (!shown && label && label->isVisible())
            shown = label;
    ASSERT_NE(shown, nullptr);

    ASSERT_TRUE(spooler.freeze());
    // A second and a half into the wait the screen is taken, at two seconds
    // the text changes, a second later the screen is taken again. The largest gap between ticks tells whether the window's
    // events ran all along.
    QElapsedTimer clock;
    clock.start();
    qint64 lastTick = 0, largestGap = 0;
    bool changed = false;
    QImage before, screen;
    QTimer tick;
    tick.setInterval(50);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        if (lastTick > 0)
            largestGap = std::max(largestGap, now - lastTick);
        lastTick = now;
        if (before.isNull() && now >= 1500) {
            before = QGuiApplication::primaryScreen()->grabWindow(window->winId()).toImage();
        } else if (!changed && now >= 2000) {
            shown->setText(u("正在等待打印服务"));
            shown->adjustSize();
            changed = true;
        } else if (changed && screen.isNull() && now >= 3000) {
            screen = QGuiApplication::primaryScreen()->grabWindow(window->winId()).toImage();
        }
    });
    tick.start();
    prompts.clear();
    ui.btn_print_v->click();
    tick.stop();
    const qint64 waited = clock.elapsed();

    EXPECT_GE(waited, 7500) << "the print waited for the answer";
    EXPECT_LT(waited, 15000);
    // Far below the eight seconds of the wait, whatever the machine's load.
    EXPECT_LT(largestGap, 2500) << "the window's events ran during the wait";
    ASSERT_FALSE(before.isNull() || screen.isNull()) << "the screen was taken during the wait";
    screen.save(artifactPath());
    // Where the text is, the screen changed with it: the window painted.
    const QRect at(shown->mapTo(window.get(), QPoint(0, 0)), shown->size());
    EXPECT_NE(before.copy(at), screen.copy(at)) << "the changed text reached the screen";
    EXPECT_EQ(before.size(), screen.size());

    ASSERT_EQ(prompts.calls().size(), 1) << prompts.texts().join(u(" | ")).toStdString();
    EXPECT_TRUE(prompts.calls()[0].text.contains(u("）8 秒没有应答，标签没有打印（打印机“Label203”）")))
        << prompts.calls()[0].text.toStdString();
    EXPECT_TRUE(ui.btn_print_v->isEnabled());

    // Answering again, the same window prints.
    ASSERT_TRUE(spooler.thaw());
    prompts.clear();
    ui.btn_print_v->click();
    EXPECT_EQ(spooler.waitForJobFiles(QStringLiteral("Label203"), 1).size(), 1);
    EXPECT_TRUE(prompts.calls().isEmpty()) << prompts.texts().join(u(" | ")).toStdString();
}

} // namespace
