// A picture of the main window after start-up on a real X server (Xvfb),
// kept as a build artefact for people to look at. The test runs itself a
// second time under xvfb-run; that inner run starts the window and grabs it.

#include "MainWindowFixture.h"
#include "XvfbSelfRun.h"

#include "MainTexts.h"
#include "QtTranslation.h"
#include "QtUserPrompts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QGroupBox>
#include "TfrmAbout.h"
#include "Tfrm_color.h"
#include <QImage>
#include <QPixmap>
#include <QSet>

#include <functional>

namespace {

QString artifactPath()
{
    return QStringLiteral(BARCODE_ARTIFACT_DIR "/main-window.png");
}

TEST(MainWindowScreenshot, IsTakenUnderXvfb)
{
    if (bctest::insideXvfbRun())
        GTEST_SKIP() << "inner run";
    QFile::remove(artifactPath());
    const bctest::XvfbRunResult run = bctest::runSelfUnderXvfb(QStringLiteral("MainWindowScreenshotInner.*"));
    if (!run.started)
        GTEST_SKIP() << "xvfb-run is not installed";
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    ASSERT_TRUE(run.output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << run.output.toStdString();

    const QImage shot(artifactPath());
    ASSERT_FALSE(shot.isNull());
    // The design's client area, with the menu bar above it.
    EXPECT_EQ(shot.width(), 974);
    EXPECT_GT(shot.height(), 668);
}

// Once a modal window of type W is shown and drawn, saves a picture of it
// as an artefact and hands it to `close`.
template <class W>
void grabWhenShown(const QString& fileName, std::function<void(W*)> close)
{
    auto* poll = new QTimer;
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, [poll, fileName, close] {
        auto* w = qobject_cast<W*>(QApplication::activeModalWidget());
        if (!w || !w->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        QTest::qWait(300);
        w->grab().save(QStringLiteral(BARCODE_ARTIFACT_DIR "/") + fileName);
        close(w);
    });
    poll->start();
}

TEST(MainWindowScreenshotInner, GrabsTheWindowAfterTheFirstLoad)
{
    if (!bctest::insideXvfbRun())
        GTEST_SKIP() << "runs under xvfb-run only";

    ASSERT_TRUE(bc::installQtChineseTranslation());   // as the program starts
    bctest::ProgramFolder folder;
    bc::ScriptedUserPrompts prompts;
    bctest::RunningShell shell;
    bc::RecordingPrinterBackend printers;   // no printer: the machine's own spooler is not asked
    bc::TfrmMain window(bc::MainWindowOptions{.programDir = folder.path(), .prompts = &prompts, .shell = &shell, .printers = &printers});
    window.createSecondaryWindows();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY_WITH_TIMEOUT(!window.session().settings_loading, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!window.form().Image_bar->pixmap().isNull(), 10000);
    QTest::qWait(500);

    // On a real X server too, the window opens with its lower half at the
    // design places.
    EXPECT_EQ(window.form().gb_alot->pos(), QPoint(8, 408));
    EXPECT_EQ(window.form().lb_error->y(), 638);

    const QImage shot = window.grab().toImage();
    // A window that drew nothing is one flat colour; the design page, the
    // preview and the batch group give many.
    QSet<QRgb> colours;
    for (int y = 0; y < shot.height(); y += 3)
        for (int x = 0; x < shot.width(); x += 3)
            colours.insert(shot.pixel(x, y));
    EXPECT_GT(colours.size(), 20);
    QDir().mkpath(QStringLiteral(BARCODE_ARTIFACT_DIR));
    ASSERT_TRUE(shot.save(artifactPath()));

    // The two small dialogs of the window, for the eye only.
    for (QDialog* dialog : {static_cast<QDialog*>(window.colorDialog()), static_cast<QDialog*>(window.aboutDialog())}) {
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        QTest::qWait(200);
        dialog->grab().save(QStringLiteral(BARCODE_ARTIFACT_DIR "/") + dialog->objectName() + QStringLiteral(".png"));
        dialog->reject();
    }

    // Qt's own dialogs in the program's language: a question box with the
    // standard buttons, and the save dialog.
    bc::QtUserPrompts realPrompts(QString::fromUtf8(bc::main_text::kProductName), &window);
    QStringList buttons;
    grabWhenShown<QMessageBox>(QStringLiteral("question-box.png"), [&](QMessageBox* box) {
        for (QAbstractButton* b : box->buttons())
            buttons << b->text();
        box->button(QMessageBox::Cancel)->click();
    });
    realPrompts.askYesNoCancel(QString::fromUtf8("只有按照模板制作的Excel才能成功导入，是否继续？\n【是】继续导入，【否】打开模板。"));
    EXPECT_TRUE(buttons.contains(QString::fromUtf8("是(&Y)"))) << buttons.join(u'|').toStdString();
    QString saveLabel;
    grabWhenShown<QFileDialog>(QStringLiteral("save-dialog.png"), [&](QFileDialog* dialog) {
        if (const auto* label = dialog->findChild<QLabel*>(QStringLiteral("fileNameLabel")))
            saveLabel = label->text();
        dialog->reject();
    });
    realPrompts.saveFile(bc::FileDialogRequest{QStringLiteral("PNG|*.PNG"), folder.path(),
                                               QStringLiteral("6971234567895-101010"), {}});
    EXPECT_EQ(saveLabel, QString::fromUtf8("文件名称(&N)："));

    // A window as wide as the screen: the preview follows the larger area at
    // once, and the red note wraps before the right edge.
    window.resize(1280, 900);
    QTest::qWait(300);
    window.form().Label_fit->show();   // as a preview in a maximised window shows it
    QTest::qWait(200);
    EXPECT_LE(window.form().Label_fit->geometry().right(), window.width() - 1);
    window.grab().save(QStringLiteral(BARCODE_ARTIFACT_DIR "/main-window-1280.png"));
    window.closeWithoutSaving();
}

} // namespace
