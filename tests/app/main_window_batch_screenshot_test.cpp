// A picture of the main window right after a finished text batch (progress
// full, "3 / 3"), and of the print settings in both modes, taken on a real X
// server and kept as build artefacts.

#include "FileBytes.h"
#include "MainWindowFixture.h"
#include "XvfbSelfRun.h"

#include <QProgressBar>
#include <QPushButton>

namespace {

QString artifactPath() { return QStringLiteral(BARCODE_ARTIFACT_DIR "/batch-window.png"); }

TEST(BatchWindowScreenshot, IsTakenUnderXvfb)
{
    if (bctest::insideXvfbRun())
        GTEST_SKIP() << "inner run";
    QFile::remove(artifactPath());
    const bctest::XvfbRunResult run = bctest::runSelfUnderXvfb(QStringLiteral("BatchWindowScreenshotInner.*"));
    if (!run.started)
        GTEST_SKIP() << "xvfb-run is not installed";
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    ASSERT_TRUE(run.output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << run.output.toStdString();
    const QImage shot(artifactPath());
    ASSERT_FALSE(shot.isNull());
    EXPECT_GE(shot.width(), 900);
}

TEST(BatchWindowScreenshotInner, GrabsTheWindowAfterATextBatch)
{
    if (!bctest::insideXvfbRun())
        GTEST_SKIP() << "runs under xvfb-run only";

    bctest::ProgramFolder folder;
    bc::ScriptedUserPrompts prompts;
    bctest::RunningShell shell;
    QTemporaryDir work;
    bc::RecordingPrinterBackend printers;   // no printer: the machine's own spooler is not asked
    bc::TfrmMain window(bc::MainWindowOptions{.programDir = folder.path(), .prompts = &prompts, .shell = &shell, .printers = &printers});
    window.createSecondaryWindows();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY_WITH_TIMEOUT(!window.session().settings_loading, 10000);

    const QString codes = work.filePath(QStringLiteral("codes.txt"));
    bctest::writeAll(codes, "6971234567895\r\n6971234567901\r\n6971234567918\r\n");
    prompts.fileAnswers.push_back(codes);
    window.form().btn_txt->click();
    shell.folderAnswers.push_back(work.path());
    prompts.answers.push_back(bc::PromptAnswer::No);
    window.form().btn_start_v->click();
    ASSERT_EQ(window.form().lb_progress->text(), QStringLiteral("3 / 3"));
    ASSERT_EQ(window.form().ProgressBar1->value(), window.form().ProgressBar1->maximum());
    QTest::qWait(300);

    QDir().mkpath(QStringLiteral(BARCODE_ARTIFACT_DIR));
    ASSERT_TRUE(window.grab().toImage().save(artifactPath()));

    // The print settings in roll mode and in sheet mode, for the eye.
    bc::Tfrm_Print_config* config = window.printConfig();
    for (bool sheet : {false, true}) {
        config->cb_a4->setChecked(sheet);
        config->cb_a4Click();
        config->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(config));
        QTest::qWait(200);
        ASSERT_TRUE(config->grab().save(QStringLiteral(BARCODE_ARTIFACT_DIR "/print-settings-")
                                        + (sheet ? QStringLiteral("sheet") : QStringLiteral("roll"))
                                        + QStringLiteral(".png")));
        config->hide();
    }
    window.closeWithoutSaving();
}

} // namespace
