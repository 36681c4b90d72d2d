// A picture of the main window after start-up on a real X server (Xvfb),
// kept as a build artefact for people to look at. The test runs itself a
// second time under xvfb-run; that inner run starts the window and grabs it.

#include "Decoders.h"
#include "MainWindowFixture.h"
#include "XvfbSelfRun.h"

#include "MainTexts.h"
#include "QtTranslation.h"
#include "QtUserPrompts.h"
#include "SymbologyTable.h"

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
#include <QPushButton>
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

// Once a modal window of type W is shown and its `control` is on the
// screen, saves a picture of it as an artefact and hands it to `close`.
template <class W>
void grabWhenShown(const QString& fileName, std::function<QWidget*(W*)> control, std::function<void(W*)> close)
{
    auto* poll = new QTimer;
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, [poll, fileName, control, close] {
        auto* w = qobject_cast<W*>(QApplication::activeModalWidget());
        if (!w || !w->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        const QImage shot = bctest::screenWhen(w, [&](const QImage& s) { return bctest::shownShare(s, control(w)) > bctest::kShown; });
        EXPECT_GT(bctest::shownShare(shot, control(w)), bctest::kShown) << fileName.toStdString();
        w->grab().save(QStringLiteral(BARCODE_ARTIFACT_DIR "/") + fileName);
        close(w);
    });
    poll->start();
}

// What the preview shows on the screen, decoded.
bctest::Decoded previewOnScreen(const QImage& screen, const bc::MainForm& ui)
{
    const QRect shown = ui.Image_bar->visibleRegion().boundingRect();
    const QRect onScreen(ui.Image_bar->mapTo(ui.Image_bar->window(), shown.topLeft()), shown.size());
    return bctest::zxingDecode(screen.copy(onScreen));
}

// Controls of the window that must be drawn where they are.
QList<const QWidget*> mainControls(const bc::MainForm& ui)
{
    const QWidget* const controls[] = {ui.cb_codetype, ui.memo1,          ui.btn_create,  ui.btn_createPic,
                                       ui.btn_print_v, ui.btn_start_v,    ui.btn_print_batch, ui.cb_autoadd,
                                       ui.Label_type,  ui.btn_color};
    return QList<const QWidget*>(std::begin(controls), std::end(controls));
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
    ASSERT_TRUE(bctest::waitUntil([&] { return !window.session().settings_loading; }));
    ASSERT_TRUE(bctest::waitUntil([&] { return !window.form().Image_bar->pixmap().isNull(); }));
    bc::MainForm& ui = window.form();
    ASSERT_TRUE(bctest::waitForSteadyLayout(&window));

    // On a real X server too, the window opens with its lower half at the
    // design places.
    EXPECT_EQ(ui.gb_alot->pos(), QPoint(8, 408));
    EXPECT_EQ(ui.lb_error->y(), 638);

    // The screen shows the first label, which scans as the data field's
    // text, and every main control drawn at its place.
    const QString data = ui.memo1->text();
    ASSERT_FALSE(data.isEmpty());
    auto complete = [&](const QImage& screen) {
        if (!previewOnScreen(screen, ui).found)
            return false;
        for (const QWidget* control : mainControls(ui))
            if (bctest::shownShare(screen, control) < bctest::kShown)
                return false;
        return true;
    };
    const QImage screen = bctest::screenWhen(&window, complete);
    const bctest::Decoded preview = previewOnScreen(screen, ui);
    ASSERT_TRUE(preview.found) << "the preview on the screen does not scan";
    EXPECT_TRUE(preview.text.startsWith(data)) << preview.text.toStdString() << " for " << data.toStdString();
    for (const QWidget* control : mainControls(ui))
        EXPECT_GT(bctest::shownShare(screen, control), bctest::kShown) << control->objectName().toStdString();

    const QImage shot = window.grab().toImage();
    QDir().mkpath(QStringLiteral(BARCODE_ARTIFACT_DIR));
    ASSERT_TRUE(shot.save(artifactPath()));

    // The longest code type in the closed list, for the eye: whole, with
    // the colour button beside it.
    const int code = ui.cb_codetype->currentIndex();
    ui.cb_codetype->setCurrentIndex(bc::kInd25);
    const QRect row = ui.Label_type->geometry().united(ui.btn_color->geometry()).adjusted(-4, -4, 4, 4);
    const QImage ind25 = bctest::screenWhen(&window, [&](const QImage& s) {
        return bctest::shownShare(s, ui.cb_codetype) > bctest::kShown && bctest::shownShare(s, ui.btn_color) > bctest::kShown;
    });
    EXPECT_GT(bctest::shownShare(ind25, ui.cb_codetype), bctest::kShown);
    ind25.copy(QRect(ui.TabBase->mapTo(&window, row.topLeft()), row.size()))
        .save(QStringLiteral(BARCODE_ARTIFACT_DIR "/code-type-ind25.png"));
    ui.cb_codetype->setCurrentIndex(code);

    // The two small dialogs of the window, for the eye; each with a control
    // that must be on the screen.
    const std::pair<QDialog*, QWidget*> dialogs[] = {
        {window.colorDialog(), window.colorDialog()->tb_red},
        {window.aboutDialog(), window.aboutDialog()->Label_version},
    };
    for (const auto& [dialog, control] : dialogs) {
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        const QImage drawn = bctest::screenWhen(dialog, [&](const QImage& s) { return bctest::shownShare(s, control) > bctest::kShown; });
        EXPECT_GT(bctest::shownShare(drawn, control), bctest::kShown) << dialog->objectName().toStdString();
        dialog->grab().save(QStringLiteral(BARCODE_ARTIFACT_DIR "/") + dialog->objectName() + QStringLiteral(".png"));
        dialog->reject();
    }

    // Qt's own dialogs in the program's language: a question box with the
    // standard buttons, and the save dialog.
    bc::QtUserPrompts realPrompts(QString::fromUtf8(bc::main_text::kProductName), &window);
    QStringList buttons;
    grabWhenShown<QMessageBox>(QStringLiteral("question-box.png"),
                               [](QMessageBox* box) -> QWidget* { return box->button(QMessageBox::Yes); },
                               [&](QMessageBox* box) {
        for (QAbstractButton* b : box->buttons())
            buttons << b->text();
        box->button(QMessageBox::Cancel)->click();
    });
    realPrompts.askYesNoCancel(QString::fromUtf8("只有按照模板制作的Excel才能成功导入，是否继续？\n【是】继续导入，【否】打开模板。"));
    EXPECT_TRUE(buttons.contains(QString::fromUtf8("是(&Y)"))) << buttons.join(u'|').toStdString();
    QString saveLabel;
    grabWhenShown<QFileDialog>(QStringLiteral("save-dialog.png"),
                               [](QFileDialog* dialog) -> QWidget* {
                                   auto* label = dialog->findChild<QLabel*>(QStringLiteral("fileNameLabel"));
                                   return label ? static_cast<QWidget*>(label) : dialog;
                               },
                               [&](QFileDialog* dialog) {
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
    ui.Label_fit->show();   // as a preview in a maximised window shows it
    ASSERT_TRUE(bctest::waitForSteadyLayout(&window));
    const QImage wide = bctest::screenWhen(&window, [&](const QImage& s) {
        return s.width() == window.width() && bctest::shownShare(s, ui.Label_fit) > bctest::kShown && previewOnScreen(s, ui).found;
    });
    EXPECT_EQ(wide.width(), window.width());
    EXPECT_GT(bctest::shownShare(wide, ui.Label_fit), bctest::kShown);
    EXPECT_TRUE(previewOnScreen(wide, ui).text.startsWith(data));
    EXPECT_LE(ui.Label_fit->geometry().right(), window.width() - 1);
    window.grab().save(QStringLiteral(BARCODE_ARTIFACT_DIR "/main-window-1280.png"));
    window.closeWithoutSaving();
}

} // namespace
