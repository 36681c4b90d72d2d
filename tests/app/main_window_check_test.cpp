// 检查批量数据 in the 文件 menu: the batch source the batch group has chosen,
// checked with the window's design, shown in a dialog that sorts and copies;
// nothing else changes and no run starts. A picture of the dialog after a
// workbook with three problems is taken under Xvfb.

#include "MainWindowFixture.h"
#include "TfrmBatchCheck.h"
#include "SymbologyTable.h"
#include "XvfbSelfRun.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QMenu>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableView>

#include <functional>

namespace {

// Full path of a workbook under the generated batch fixture folder.
QString fixture(const char* name)
{
    return QStringLiteral(BATCH_GENERATED_FIXTURE_DIR "/") + QString::fromUtf8(name);
}

// Triggers the menu item and hands the dialog it opens to `look` before
// closing it; false when no dialog came.
bool checkAndLook(bc::TfrmMain& window, const std::function<void(bc::TfrmBatchCheck&)>& look)
{
    // Set once the dialog is seen, so look runs only once even if the timer fires again before the
    // dialog closes.
    bool seen = false;
    QTimer poll;
    poll.setInterval(20);
    // Polls every 20 ms for the active modal widget; the timer fires inside the menu action's
    // call, while the dialog is open.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<bc::TfrmBatchCheck*>(QApplication::activeModalWidget());
        if (!dialog || seen)
            return;
        seen = true;
        poll.stop();
        look(*dialog);
        // Closing the dialog lets the trigger call below return.
        dialog->btn_close->click();
    });
    poll.start();
    // Returns only after the dialog has closed; if no dialog came, seen stays false.
    window.form().M_check->trigger();
    return seen;
}

class MainWindowCheck : public bctest::MainWindowFixture {
protected:
    // Turns off the sequence and the text source so the workbook is the one source, and uses
    // EAN-13 for the fixture's 13-digit codes.
    void chooseWorkbook(const char* name)
    {
        ui().cb_autoadd->setChecked(false);
        ui().lb_tfile->clear();
        ui().lb_xfile->setText(fixture(name));
        ui().cb_codetype->setCurrentIndex(bc::kEan13);
    }
};

TEST_F(MainWindowCheck, TheFileMenuHoldsIt)
{
    // The check sits second in the File menu, right after the folder item.
    const QList<QAction*> items = ui().m_file->actions();
    ASSERT_GE(items.size(), 2);
    EXPECT_EQ(items.at(0), ui().M_folder);
    EXPECT_EQ(items.at(1), ui().M_check);
    EXPECT_EQ(ui().M_check->text(), QStringLiteral("检查批量数据"));
}

TEST_F(MainWindowCheck, AWorkbookWithThreeProblemsShowsThemInATable)
{
    chooseWorkbook("check_three.xlsx");
    const QString dataBefore = ui().memo1->text();
    const QString progressBefore = ui().lb_progress->text();
    bool ranBatch = false;
    // Set only if a batch run finishes, which lets the test prove that the check started none.
    window->afterBatch = [&](const bc::BatchRun::Summary&) { ranBatch = true; };

    ASSERT_TRUE(checkAndLook(*window, [](bc::TfrmBatchCheck& d) {
        // The summary names the file, the records checked and the problems found.
        EXPECT_EQ(d.lb_summary->text(), QStringLiteral("check_three.xlsx：检查了 4 条记录，发现 3 个问题"));
        QAbstractItemModel* m = d.tv_problems->model();
        ASSERT_EQ(m->rowCount(), 3);
        QStringList headers;
        for (int c = 0; c < m->columnCount(); ++c)
            headers << m->headerData(c, Qt::Horizontal).toString();
        EXPECT_EQ(headers, (QStringList{"记录", "行", "数据", "图片名", "问题"}));
        // The row column runs one ahead of the record number: record 2 is on row 3, record 4 on
        // row 5.
        EXPECT_EQ(m->index(0, 0).data().toString(), QStringLiteral("2"));
        EXPECT_EQ(m->index(0, 1).data().toString(), QStringLiteral("3"));
        EXPECT_EQ(m->index(0, 2).data().toString(), QStringLiteral("6971234567891"));
        EXPECT_EQ(m->index(0, 3).data().toString(), QStringLiteral("label-2"));
        // The third problem quotes the bad quantity value "abc".
        EXPECT_TRUE(m->index(2, 4).data().toString().contains(QStringLiteral("份数 “abc”")));

        // Sorted by the row, largest first, numbers as numbers.
        d.tv_problems->sortByColumn(1, Qt::DescendingOrder);
        // After the descending sort, row 5 comes first and row 3 last.
        EXPECT_EQ(m->index(0, 1).data().toString(), QStringLiteral("5"));
        EXPECT_EQ(m->index(2, 1).data().toString(), QStringLiteral("3"));

        // Copied as tab-separated lines: everything, or the selected rows.
        d.btn_copy->click();
        const QStringList lines = QApplication::clipboard()->text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 4);
        EXPECT_EQ(lines[0], QStringLiteral("记录\t行\t数据\t图片名\t问题"));
        EXPECT_TRUE(lines[1].startsWith(QStringLiteral("4\t5\t6971234567918\tlabel-4\t份数")));
        // With one row selected, the text holds the header and that row only, hence two newlines;
        // after the sort, row 1 is record 3, whose picture name repeats record 1's.
        d.tv_problems->selectRow(1);
        EXPECT_EQ(d.tableText().count(QLatin1Char('\n')), 2);
        EXPECT_TRUE(d.tableText().contains(QStringLiteral("3\t4\t6971234567901\tlabel-1\t图片名与第 1 条相同")));
    }));
    // The check changed neither the preview nor the progress, and asked nothing.
    EXPECT_FALSE(ranBatch);
    EXPECT_EQ(ui().memo1->text(), dataBefore);
    EXPECT_EQ(ui().lb_progress->text(), progressBefore);
    EXPECT_TRUE(shell.calls().isEmpty());   // no folder was asked for
    EXPECT_TRUE(prompts.calls().isEmpty());
}

TEST_F(MainWindowCheck, ACleanSourceSaysSoAndNoSourceIsAMessage)
{
    chooseWorkbook("check_clean.xlsx");
    ASSERT_TRUE(checkAndLook(*window, [](bc::TfrmBatchCheck& d) {
        EXPECT_EQ(d.lb_summary->text(), QStringLiteral("check_clean.xlsx：检查了 3 条记录，没有发现问题"));
        // With no problems, the table is hidden and copy is disabled.
        EXPECT_TRUE(d.tv_problems->isHidden());
        EXPECT_FALSE(d.btn_copy->isEnabled());
    }));

    // The sequence of the batch group, as its fields say.
    ui().cb_autoadd->setChecked(true);
    ui().edt_start->setText(QStringLiteral("697123456789"));
    ui().edt_qty->setText(QStringLiteral("20"));
    ASSERT_TRUE(checkAndLook(*window, [](bc::TfrmBatchCheck& d) {
        EXPECT_EQ(d.lb_summary->text(), QStringLiteral("数字自动递增 697123456789，共 20 个：检查了 20 条记录，没有发现问题"));
    }));

    // With no source at all, no dialog opens; one information box says so.
    ui().cb_autoadd->setChecked(false);
    ui().lb_xfile->clear();
    ui().lb_tfile->clear();
    EXPECT_FALSE(checkAndLook(*window, [](bc::TfrmBatchCheck&) {}));
    ASSERT_EQ(prompts.calls().size(), 1);
    EXPECT_EQ(prompts.calls().at(0).kind, bc::ScriptedUserPrompts::Kind::Information);
    EXPECT_EQ(prompts.calls().at(0).text, QString::fromUtf8(bc::check_text::kNoSourceChosen));
}

TEST_F(MainWindowCheck, ALongCheckShowsItsProgressAndCanBeCancelled)
{
    ui().cb_autoadd->setChecked(true);
    ui().edt_start->setText(QStringLiteral("697123400001"));
    ui().edt_qty->setText(QStringLiteral("99999"));
    // A zero threshold makes the progress dialog appear at once, even on a fast machine.
    window->checkProgressAfterMs = 0;
    int progressShown = 0;
    bool resultShown = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        // The progress range is the sequence count; cancelling it on the first poll ends the
        // check.
        if (auto* progress = qobject_cast<QProgressDialog*>(modal)) {
            ++progressShown;
            EXPECT_EQ(progress->maximum(), 99999);
            progress->cancel();
        } else if (auto* dialog = qobject_cast<bc::TfrmBatchCheck*>(modal)) {
            resultShown = true;
            dialog->reject();
        }
    });
    poll.start();
    ui().M_check->trigger();
    poll.stop();
    EXPECT_GE(progressShown, 1);
    EXPECT_FALSE(resultShown);   // a cancelled check shows nothing
    EXPECT_TRUE(prompts.calls().isEmpty());
}

QString artifact(const char* name) { return QStringLiteral(BARCODE_ARTIFACT_DIR "/") + QString::fromUtf8(name); }

// Reruns this binary under xvfb-run, filtered to the inner test, then checks the pictures it
// saved.
TEST(BatchCheckScreenshot, IsTakenUnderXvfb)
{
    // Inside the rerun, this test skips so that it does not start xvfb-run again.
    if (bctest::insideXvfbRun())
        GTEST_SKIP() << "inner run";
    // Removing the old picture stops a stale file from passing.
    QFile::remove(artifact("batch-check.png"));
    const bctest::XvfbRunResult run = bctest::runSelfUnderXvfb(QStringLiteral("BatchCheckScreenshotInner.*"));
    if (!run.started)
        GTEST_SKIP() << "xvfb-run is not installed";
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    // Requiring "1 test" passed rules out an inner test that was skipped or matched no test.
    ASSERT_TRUE(run.output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << run.output.toStdString();
    const QImage shot(artifact("batch-check.png"));
    ASSERT_FALSE(shot.isNull());
    EXPECT_GE(shot.width(), 600);
    EXPECT_FALSE(QImage(artifact("batch-check-small.png")).isNull());
}

TEST(BatchCheckScreenshotInner, GrabsTheDialogAfterAWorkbookWithThreeProblems)
{
    if (!bctest::insideXvfbRun())
        GTEST_SKIP() << "runs under xvfb-run only";
    bctest::ProgramFolder folder;
    bc::ScriptedUserPrompts prompts;
    bctest::RunningShell shell;
    bc::RecordingPrinterBackend printers;
    // The window is opened with the scripted prompts, the shell and the recording printers, so no
    // real printer or dialog is used.
    std::unique_ptr<bc::TfrmMain> window;
    bctest::openMainWindow(window, folder, prompts, shell, printers);
    window->form().lb_xfile->setText(fixture("check_three.xlsx"));
    window->form().cb_codetype->setCurrentIndex(bc::kEan13);
    QDir().mkpath(QStringLiteral(BARCODE_ARTIFACT_DIR));
    ASSERT_TRUE(checkAndLook(*window, [](bc::TfrmBatchCheck& d) {
        // Exposed first, so the screen can be read.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
        // The summary and the table of problems on the screen, at the
        // dialog's size and again once it is made small.
        for (const QSize size : {QSize(), QSize(480, 300)}) {
            SCOPED_TRACE(size.isValid() ? "small" : "first");
            if (size.isValid())
                d.resize(size);
            ASSERT_TRUE(bctest::waitForSteadyLayout(&d));
            auto shown = [&](const QImage& s) {
                // The size check waits until the resize has reached the screen before the widgets
                // are measured.
                return s.size() == d.size() && bctest::shownShare(s, d.lb_summary) > bctest::kShown
                    && bctest::shownShare(s, d.tv_problems) > bctest::kShown;
            };
            const QImage screen = bctest::screenWhen(&d, shown);
            EXPECT_EQ(screen.size(), d.size());
            EXPECT_GT(bctest::shownShare(screen, d.lb_summary), bctest::kShown);
            EXPECT_GT(bctest::shownShare(screen, d.tv_problems), bctest::kShown);
            // Every problem row is in the table's view.
            const QRect rows = d.tv_problems->visualRect(d.tv_problems->model()->index(2, 0));
            EXPECT_TRUE(d.tv_problems->viewport()->rect().intersects(rows));
            EXPECT_TRUE(d.grab().save(artifact(size.isValid() ? "batch-check-small.png" : "batch-check.png")));
        }
    }));
    // Closes the window opened by openMainWindow before the test ends.
    bctest::closeMainWindow(window);
}

} // namespace
