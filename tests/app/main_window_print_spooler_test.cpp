// The main window's batch print on a real CUPS backend over a private
// spooler (the ctest fixture's, or one of the test's own that it stops):
// while the window waits after the second strip, the queue is disabled,
// starts rejecting jobs, the spooler ends, or it stops answering (the
// window keeps painting while it waits for an answer that does not come).
// The window must say so once,
// from outside the wait, end the run without a word of success, count only
// what the spooler holds, and take the next job as usual.

#include "CupsPrinterBackend.h"
#include "Decoders.h"
#include "MainWindowFixture.h"
#include "SpoolerQueues.h"
#include "SymbologyTable.h"

#include <QElapsedTimer>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>

#include <optional>

namespace {

using Kind = bc::ScriptedUserPrompts::Kind;
using printtest::QueueFault;
using printtest::TestSpooler;

QString u(const char* s) { return QString::fromUtf8(s); }

int loopLevel() { return int(QThread::currentThread()->loopLevel()); }

// Message boxes that also note how deep in nested event loops each was shown.
class LoopNotingPrompts : public bc::ScriptedUserPrompts {
public:
    QList<int> levels;
    void plain(const QString& text) override { levels << loopLevel(); ScriptedUserPrompts::plain(text); }
    void information(const QString& text) override { levels << loopLevel(); ScriptedUserPrompts::information(text); }
    void warning(const QString& text) override { levels << loopLevel(); ScriptedUserPrompts::warning(text); }
    void error(const QString& text) override { levels << loopLevel(); ScriptedUserPrompts::error(text); }
};

class SpoolerWindow : public ::testing::TestWithParam<QueueFault> {
protected:
    void SetUp() override
    {
        const TestSpooler shared = TestSpooler::fromEnvironment();
        if (!shared.valid())
            GTEST_SKIP() << "needs the private spooler: run through ctest";
        QString err;
        ASSERT_TRUE(faultQueue_.open(GetParam(), QStringLiteral("Win_") + QString::fromLatin1(printtest::faultName(GetParam())),
                                     &err))
            << err.toStdString();
        spooler_ = faultQueue_.spooler();
        queue_ = faultQueue_.queue();
        if (faultQueue_.ownSpooler())
            processOnOwnSpooler_.emplace(spooler_);

        // The window lists the printers when it opens: the queue is there.
        ASSERT_NO_FATAL_FAILURE(bctest::openMainWindow(window, folder, prompts, shell, printers));

        // One label a strip, fed at 60 rows a minute: a second's wait after each.
        config()->cb_printers->setCurrentText(queue_);
        ASSERT_EQ(config()->cb_printers->currentText(), queue_);
        config()->cb_print_freq->setCurrentIndex(2);
        config()->cb_cols->setCurrentIndex(0);
        config()->btn_OKClick();
        ASSERT_TRUE(QFileInfo::exists(folder.file(QStringLiteral("print.dll"))));
        ui().cb_codetype->setCurrentIndex(bc::kCode128);
        ui().cb_autoadd->setChecked(true);
        ui().edt_start->setText(QStringLiteral("W1"));
        ui().edt_qty->setText(QStringLiteral("6"));
        window->afterBatch = [this](const bc::BatchRun::Summary& s) { summaries.push_back(s); };
    }

    void TearDown() override { bctest::closeMainWindow(window); }

    bc::MainForm& ui() { return window->form(); }
    bc::Tfrm_Print_config* config() { return window->printConfig(); }

    QString expectedReason() const { return printtest::faultReason(GetParam(), queue_, spooler_.socket()); }
    // The whole spooler ends or freezes: only its files can be looked at.
    bool spoolerGoes() const { return GetParam() == QueueFault::SpoolerStopped || GetParam() == QueueFault::SpoolerFrozen; }

    // Every start, print and preview button takes clicks again.
    void expectUsable()
    {
        EXPECT_FALSE(window->session().batch_running);
        for (QPushButton* b : {ui().btn_start_v, ui().btn_print_batch, ui().btn_create, ui().btn_createPic,
                               ui().btn_print, ui().btn_print_v})
            EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
        EXPECT_EQ(loopLevel(), 0) << "no wait loop is left running";
    }

    std::optional<printtest::ProcessOnSpooler> processOnOwnSpooler_;
    printtest::FaultQueue faultQueue_;
    TestSpooler spooler_;
    QString queue_;

    bctest::ProgramFolder folder;
    LoopNotingPrompts prompts;
    bctest::RunningShell shell;
    bc::CupsPrinterBackend printers;
    std::unique_ptr<bc::TfrmMain> window;
    std::vector<bc::BatchRun::Summary> summaries;
};

TEST_P(SpoolerWindow, QueueLostInTheWaitAfterTheSecondStripEndsTheRunOnceAndTheWindowPrintsAgain)
{
    const QueueFault fault = GetParam();
    // Watches the spooler while the window runs its events; the fault
    // strikes once the second strip is there. Blocking here holds the
    // window's wait until the spooler is in that state.
    int levelAtFault = -1;
    QTimer watch;
    watch.setInterval(20);
    // After the fault, the largest gap between two ticks: the window's
    // events run even while it waits for a spooler that does not answer.
    QElapsedTimer sinceTick;
    qint64 largestGap = 0;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (levelAtFault >= 0) {
            if (sinceTick.isValid())
                largestGap = std::max(largestGap, sinceTick.restart());
            else
                sinceTick.start();
            return;
        }
        if (spooler_.jobsListed(queue_) < 2)
            return;
        levelAtFault = loopLevel();
        if (spoolerGoes())
            ASSERT_EQ(spooler_.waitForJobFiles(queue_, 2).size(), 2);
        ASSERT_TRUE(spooler_.apply(fault, queue_));
    });
    watch.start();
    prompts.clear();
    ui().btn_print_batch->click();
    watch.stop();

    EXPECT_EQ(levelAtFault, 1) << "the queue went while the window waited after a strip";
    // Far below the eight seconds a frozen spooler is waited for.
    EXPECT_LT(largestGap, 2500) << "the window's events ran all along";
    ASSERT_EQ(summaries.size(), 1u);
    EXPECT_EQ(summaries[0].end, bc::BatchRun::End::Failed);

    // One box with the spooler's reason, shown once the wait had ended.
    ASSERT_EQ(prompts.calls().size(), 1) << prompts.texts().join(u" | ").toStdString();
    EXPECT_EQ(prompts.calls()[0].kind, Kind::Plain);
    EXPECT_TRUE(prompts.calls()[0].text.startsWith(u("出错了\n") + expectedReason()))
        << prompts.calls()[0].text.toStdString();
    EXPECT_EQ(prompts.levels, (QList<int>{0}));

    // The progress says two of six, as many as the spooler holds.
    EXPECT_EQ(ui().lb_progress->text(), QStringLiteral("2 / 6"));
    EXPECT_EQ(ui().ProgressBar1->value(), 2);
    if (spoolerGoes())
        EXPECT_EQ(spooler_.jobFiles(queue_).size(), 2);
    else
        EXPECT_EQ(spooler_.jobsListed(queue_), 2);
    expectUsable();

    // Released, the window previews, prints the batch and a single copy.
    ASSERT_TRUE(spooler_.release(fault, queue_));
    const int held = fault == QueueFault::SpoolerStopped ? 0 : 2;   // a restarted spooler starts empty
    EXPECT_EQ(spooler_.waitForJobFiles(queue_, held).size(), held);

    prompts.clear();
    ui().cb_autoadd->setChecked(false);
    ui().memo1->setText(QStringLiteral("AFTER-1"));
    ui().btn_create->click();
    EXPECT_EQ(bctest::zxingDecode(window->session().composer.label()).text, QStringLiteral("AFTER-1"));

    ui().cb_autoadd->setChecked(true);
    ui().edt_start->setText(QStringLiteral("W1"));
    ui().btn_print_batch->click();
    ASSERT_EQ(summaries.size(), 2u);
    EXPECT_EQ(summaries[1].end, bc::BatchRun::End::Completed);
    EXPECT_EQ(ui().lb_progress->text(), QStringLiteral("6 / 6"));
    ASSERT_EQ(prompts.calls().size(), 1) << prompts.texts().join(u" | ").toStdString();
    EXPECT_EQ(prompts.calls()[0].text, u("打印完成，已经发送到默认打印机。"));
    expectUsable();

    ui().edt_copys->setText(QStringLiteral("1"));
    ui().btn_print_v->click();
    const QStringList files = spooler_.waitForJobFiles(queue_, held + 7);
    ASSERT_EQ(files.size(), held + 7);
    EXPECT_EQ(prompts.calls().size(), 1) << prompts.texts().join(u" | ").toStdString();
    expectUsable();
}

INSTANTIATE_TEST_SUITE_P(MidBatch, SpoolerWindow,
                         ::testing::Values(QueueFault::Disabled, QueueFault::Rejecting, QueueFault::SpoolerStopped,
                                           QueueFault::SpoolerFrozen),
                         [](const ::testing::TestParamInfo<QueueFault>& info) {
                             return std::string(printtest::faultName(info.param));
                         });

} // namespace
