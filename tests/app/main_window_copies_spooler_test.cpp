// The main window's batch print of a workbook row of many copies on a real
// CUPS backend over the private spooler (the ctest fixture's), on a real X
// server: the window keeps painting in the waits between strips, and either
// cancel button stops the run before the next copy of the row, with the
// wait after every strip that went out kept.

#include "CupsPrinterBackend.h"
#include "MainWindowFixture.h"
#include "SpoolerQueues.h"
#include "SymbologyTable.h"
#include "XvfbSelfRun.h"

#include <QElapsedTimer>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>

#include <xlsxwriter.h>

#include <unistd.h>

namespace {

using Kind = bc::ScriptedUserPrompts::Kind;
using printtest::TestSpooler;

QString u(const char* s) { return QString::fromUtf8(s); }

QString artifact(const char* name) { return QStringLiteral(BARCODE_ARTIFACT_DIR "/") + QString::fromUtf8(name); }

TEST(CopiesCancelWindow, IsRunUnderXvfb)
{
    if (bctest::insideXvfbRun())
        GTEST_SKIP() << "inner run";
    if (!TestSpooler::fromEnvironment().valid())
        GTEST_SKIP() << "needs the private spooler: run through ctest";
    for (const char* name : {"copies-cancel-batch.png", "copies-cancel-print.png"})
        QFile::remove(artifact(name));
    const bctest::XvfbRunResult run = bctest::runSelfUnderXvfb(QStringLiteral("CopiesCancelWindowInner.*"));
    if (!run.started)
        GTEST_SKIP() << "xvfb-run is not installed";
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    ASSERT_TRUE(run.output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << run.output.toStdString();
    for (const char* name : {"copies-cancel-batch.png", "copies-cancel-print.png"}) {
        const QImage shot(artifact(name));
        ASSERT_FALSE(shot.isNull()) << name;
        EXPECT_GE(shot.width(), 900) << name;
    }
}

QString writeWorkbook(const QString& path)
{
    lxw_workbook* wb = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    const char* header[] = {"条码内容", "图片名", "标题", "份数"};
    for (int c = 0; c < 4; ++c)
        worksheet_write_string(ws, 0, lxw_col_t(c), header[c], nullptr);
    worksheet_write_string(ws, 1, 0, "ROW-300", nullptr);
    worksheet_write_string(ws, 1, 1, "ROW-300", nullptr);
    worksheet_write_number(ws, 1, 3, 300, nullptr);
    worksheet_write_string(ws, 2, 0, "ROW-NEXT", nullptr);
    worksheet_write_string(ws, 2, 1, "ROW-NEXT", nullptr);
    EXPECT_EQ(workbook_close(wb), LXW_NO_ERROR);
    return path;
}

TEST(CopiesCancelWindowInner, ACancelInARowOfCopiesStopsBeforeTheNextCopy)
{
    if (!bctest::insideXvfbRun())
        GTEST_SKIP() << "runs under xvfb-run only";
    const TestSpooler spooler = TestSpooler::fromEnvironment();
    ASSERT_TRUE(spooler.valid());
    const QString queue = QStringLiteral("WinCopies_%1").arg(::getpid());
    QString err;
    ASSERT_TRUE(spooler.addQueue(queue, &err)) << err.toStdString();

    bctest::ProgramFolder folder;
    bc::ScriptedUserPrompts prompts;
    bctest::RunningShell shell;
    bc::CupsPrinterBackend printers;
    std::unique_ptr<bc::TfrmMain> window;
    ASSERT_NO_FATAL_FAILURE(bctest::openMainWindow(window, folder, prompts, shell, printers));
    bc::MainForm& ui = window->form();
    bc::Tfrm_Print_config* config = window->printConfig();
    config->cb_printers->setCurrentText(queue);
    ASSERT_EQ(config->cb_printers->currentText(), queue);
    config->cb_print_freq->setCurrentIndex(2);   // 60 strips a minute: a second after each
    config->cb_cols->setCurrentIndex(0);         // one label a strip
    config->btn_OKClick();
    ui.cb_codetype->setCurrentIndex(bc::kCode128);
    ui.cb_autoadd->setChecked(false);
    QTemporaryDir work;
    ui.lb_xfile->setText(writeWorkbook(work.filePath(QStringLiteral("copies.xlsx"))));
    std::vector<bc::BatchRun::Summary> summaries;
    window->afterBatch = [&](const bc::BatchRun::Summary& s) { summaries.push_back(s); };

    struct Case {
        const char* what;
        QPushButton* cancel;
        const char* shot;
    };
    const Case cases[] = {
        {"取消", ui.btn_cancel, "copies-cancel-batch.png"},
        {"取消打印", ui.btn_pnt_cancel, "copies-cancel-print.png"},
    };
    int jobsBefore = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prompts.clear();
        // Watches the spooler while the window waits after its strips: once
        // two strips of this run are there, the window is grabbed (it must
        // have painted the row meanwhile) and the cancel pressed.
        int levelAtCancel = -1;
        int jobsAtCancel = -1;
        QTimer watch;
        watch.setInterval(50);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (levelAtCancel >= 0 || spooler.jobsListed(queue) < jobsBefore + 2)
                return;
            levelAtCancel = int(QThread::currentThread()->loopLevel());
            QDir().mkpath(QStringLiteral(BARCODE_ARTIFACT_DIR));
            window->grab().toImage().save(artifact(c.shot));
            jobsAtCancel = spooler.jobsListed(queue) - jobsBefore;
            c.cancel->click();
        });
        watch.start();
        QElapsedTimer clock;
        clock.start();
        ui.btn_print_batch->click();
        watch.stop();
        const qint64 took = clock.elapsed();

        EXPECT_GE(levelAtCancel, 1) << "the cancel came while the window waited after a strip";
        ASSERT_EQ(summaries.size(), size_t(&c - cases) + 1);
        const bc::BatchRun::Summary& s = summaries.back();
        EXPECT_EQ(s.end, bc::BatchRun::End::Cancelled);
        // At most the strip being made when the button was pressed followed.
        EXPECT_GE(s.labels, jobsAtCancel);
        EXPECT_LE(s.labels, jobsAtCancel + 1);
        // The spooler lists a job once it has taken it, before the window
        // goes on: what the run sent is listed now. A copy sent later would
        // be counted by the next check (the next run, or the marker below).
        EXPECT_EQ(spooler.jobsListed(queue), jobsBefore + s.labels) << "a copy went out after the cancel";
        // Every strip was followed by its second, until the cancel.
        EXPECT_GE(took, (s.labels - 1) * 950);
        EXPECT_LT(took, 30000);
        EXPECT_EQ(ui.lb_progress->text(), u("0 / 2 行"));
        ASSERT_EQ(prompts.callsOf(Kind::Plain).size(), 1) << prompts.texts().join(u" | ").toStdString();
        EXPECT_EQ(prompts.callsOf(Kind::Plain)[0].text, u("成功取消。"));
        EXPECT_EQ(ui.memo1->text(), QStringLiteral("ROW-300"));
        EXPECT_TRUE(ui.btn_print_batch->isEnabled());
        jobsBefore += s.labels;
    }
    // A single label from the window marks the end: whatever the cancelled
    // run still had queued in the window's events would go out before it.
    ui.memo1->setText(QStringLiteral("MARKER"));
    ui.edt_copys->setText(QStringLiteral("1"));
    prompts.clear();
    ui.btn_print_v->click();
    EXPECT_TRUE(spooler.waitForJobsListed(queue, jobsBefore + 1));
    EXPECT_EQ(spooler.jobsListed(queue), jobsBefore + 1) << "a copy went out after the cancel";
    bctest::closeMainWindow(window);
    spooler.removeQueue(queue);
}

} // namespace
