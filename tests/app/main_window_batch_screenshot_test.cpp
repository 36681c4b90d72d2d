// A picture of the main window right after a finished text batch (progress
// full, "3 / 3"), and of the print settings in both modes, taken on a real X
// server and kept as build artefacts.

#include "Decoders.h"
#include "FileBytes.h"
#include "MainWindowFixture.h"
#include "XvfbSelfRun.h"

#include <QGroupBox>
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
    ASSERT_TRUE(bctest::waitUntil([&] { return !window.session().settings_loading; }));

    const QString codes = work.filePath(QStringLiteral("codes.txt"));
    bctest::writeAll(codes, "6971234567895\r\n6971234567901\r\n6971234567918\r\n");
    prompts.fileAnswers.push_back(codes);
    window.form().btn_txt->click();
    shell.folderAnswers.push_back(work.path());
    prompts.answers.push_back(bc::PromptAnswer::No);
    window.form().btn_start_v->click();
    ASSERT_EQ(window.form().lb_progress->text(), QStringLiteral("3 / 3"));
    ASSERT_EQ(window.form().ProgressBar1->value(), window.form().ProgressBar1->maximum());

    // The screen shows the full bar, its count, and the last label of the
    // batch in the preview, where it scans.
    bc::MainForm& ui = window.form();
    auto previewText = [&](const QImage& screen) {
        const QRect shown = ui.Image_bar->visibleRegion().boundingRect();
        return bctest::zxingDecode(screen.copy(QRect(ui.Image_bar->mapTo(&window, shown.topLeft()), shown.size()))).text;
    };
    const QList<const QWidget*> drawn{static_cast<const QWidget*>(ui.ProgressBar1), ui.lb_progress, ui.btn_start_v};
    auto finished = [&](const QImage& screen) {
        for (const QWidget* w : drawn)
            if (bctest::shownShare(screen, w) < bctest::kShown)
                return false;
        return previewText(screen) == QStringLiteral("6971234567918");
    };
    const QImage screen = bctest::screenWhen(&window, finished);
    for (const QWidget* w : drawn)
        EXPECT_GT(bctest::shownShare(screen, w), bctest::kShown) << w->objectName().toStdString();
    EXPECT_EQ(previewText(screen), QStringLiteral("6971234567918"));

    QDir().mkpath(QStringLiteral(BARCODE_ARTIFACT_DIR));
    ASSERT_TRUE(window.grab().toImage().save(artifactPath()));

    // The print settings in roll mode and in sheet mode: the group and the
    // picture of the mode on the screen, the other mode's nowhere.
    bc::Tfrm_Print_config* config = window.printConfig();
    for (bool sheet : {false, true}) {
        SCOPED_TRACE(sheet ? "sheet" : "roll");
        config->cb_a4->setChecked(sheet);
        config->cb_a4Click();
        config->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(config));
        const QWidget* group = sheet ? config->gb_a4 : config->gb_not_a4;
        const QWidget* picture = sheet ? config->Image_a4 : config->Image_noa4;
        const QWidget* otherPicture = sheet ? config->Image_noa4 : config->Image_a4;
        const QImage shown = bctest::screenWhen(config, [&](const QImage& s) {
            return bctest::shownShare(s, group) > bctest::kShown && bctest::ownPictureShare(s, picture) > 0.95
                && bctest::shownShare(s, config->cb_printers) > bctest::kShown;
        });
        EXPECT_GT(bctest::shownShare(shown, group), bctest::kShown);
        // The picture of the mode is on the screen, the other one's not.
        EXPECT_GT(bctest::ownPictureShare(shown, picture), 0.95);
        EXPECT_LT(bctest::ownPictureShare(shown, otherPicture), 0.9);
        EXPECT_GT(bctest::shownShare(shown, config->cb_printers), bctest::kShown);
        ASSERT_TRUE(config->grab().save(QStringLiteral(BARCODE_ARTIFACT_DIR "/print-settings-")
                                        + (sheet ? QStringLiteral("sheet") : QStringLiteral("roll"))
                                        + QStringLiteral(".png")));
        config->hide();
    }
    window.closeWithoutSaving();
}

} // namespace
