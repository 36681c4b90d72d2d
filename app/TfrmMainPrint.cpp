// Printing from the main window: the single print with copies, the wiring of
// the print settings dialog to the label design, the two start-position
// dialogs and the sheet preview. The jobs themselves are the core's
// (PrintJob.h); the window hosts them as it hosts the batch run.

#include "TfrmMain.h"
#include "WindowBatchHost.h"

#include "LabelOutput.h"
#include "PrintJob.h"
#include "PrintSink.h"
#include "ProgramFolder.h"
#include "ShellServices.h"
#include "TextUtil.h"
#include "Tfrm_Print_config.h"
#include "Tfrm_a4_position.h"
#include "UserPrompts.h"

#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace bc {

void TfrmMain::connectPrinting()
{
    MainForm& f = ui_;
    PrintDesignHooks hooks;
    hooks.programDir = session_.programDir;
    hooks.settingsLoading = [this] { return session_.settings_loading; };
    hooks.sizeFollowsPaper = [this] { return ui_.cb_ratio->currentIndex() == 0; };
    hooks.showResolution = [this](const QString& text) { ui_.lb_px->setText(text); };
    hooks.setImageSize = [this](int width, int height) {
        ui_.edt_w->setText(QString::number(width));
        ui_.edt_h->setText(QString::number(height));
    };
    hooks.setImageMargins = [this](int leftRight, int topBottom) {
        ui_.edt_left->setText(QString::number(leftRight));
        ui_.edt_right->setText(QString::number(leftRight));
        ui_.edt_top->setText(QString::number(topBottom));
        ui_.edt_bot->setText(QString::number(topBottom));
    };
    // Entry n of the size lists is size n + 1.
    hooks.selectFontEntry = [this](int entry) {
        for (QComboBox* list : {ui_.cb_size, ui_.cb_size1})
            list->setCurrentIndex(std::clamp(entry, 0, list->count() - 1));
    };
    hooks.runPreview = [this] { btn_createClick(); };
    hooks.sheetPreview = [this] { sheetPreview(); };
    print_config_->setDesignHooks(std::move(hooks));

    PrintSink::Hooks sink;
    sink.settings = [this] { return print_config_->settings(); };
    sink.printer = &print_config_->printerBackend();
    sink.warn = [this](const QString& text) { prompts_->warning(text); };
    sink.pause = [this](int ms) { waitBetweenStrips(ms); };
    sink.picType = [this] { return ui_.cb_pic_type->currentIndex(); };
    sink.previewPath = ProgramFolder(session_.programDir).sheetPreviewFile();
    print_sink_ = std::make_unique<PrintSink>(std::move(sink));
    labelOutput().setPrintSink(print_sink_.get());

    // A confirmed start cell is where the next sheet job begins.
    auto startAt = [this](int row, int colBefore) { setSheetStart(session_.job, row, colBefore + 1); };
    connect(a4_position_re_, &A4StartPositionDialog::startPositionChosen, this, startAt);
    connect(a4_position_, &A4StartPositionDialog::startPositionChosen, this, startAt);

    connect(f.btn_print_v, &QPushButton::clicked, this, &TfrmMain::btn_print_vClick);
    connect(f.btn_pnt_cancel, &QPushButton::clicked, this, &TfrmMain::btn_pnt_cancelClick);
    connect(f.edt_copys, &QLineEdit::textChanged, this, &TfrmMain::edt_copysChange);
    connect(f.edt_copys, &QLineEdit::editingFinished, this, &TfrmMain::edt_copysExit);
}

void TfrmMain::waitBetweenStrips(int ms)
{
    // The printer is fed no faster than its speed; the window keeps painting
    // and the cancel buttons keep working meanwhile (they end the wait).
    QEventLoop loop;
    QTimer done;
    done.setSingleShot(true);
    connect(&done, &QTimer::timeout, &loop, &QEventLoop::quit);
    QTimer poll;
    connect(&poll, &QTimer::timeout, &loop, [&] {
        if (session_.print_cancel_requested || session_.cancel_requested)
            loop.quit();
    });
    done.start(ms);
    poll.start(50);
    loop.exec();
}

bool TfrmMain::preparePrinting()
{
    // The image size follows the paper while printing.
    if (ui_.cb_ratio->currentIndex() > 0) {
        ui_.cb_ratio->setCurrentIndex(0);
        if (print_config_)
            print_config_->btn_OKClick();
    }
    if (!QFileInfo::exists(ProgramFolder(session_.programDir).printMarkerFile())) {
        if (print_config_)
            print_config_->exec();
        return false;
    }
    return true;
}

void TfrmMain::btn_print_vClick()
{
    if (session_.batch_running || !preparePrinting())
        return;
    if (isA4Mode()) {
        if (a4_position_re_)
            a4_position_re_->exec();   // its confirmation starts Timer_re
        return;
    }
    btn_printClick();
}

void TfrmMain::btn_printClick()
{
    if (session_.batch_running)
        return;
    setBatchRunning(true);
    WindowBatchHost host(*this);
    const bool sheetMode = isA4Mode();
    if (ui_.edt_copys->text().isEmpty())
        ui_.edt_copys->setText(QStringLiteral("1"));
    printCopies(host, labelOutput(), session_, [this] { return ui_.edt_copys->text(); }, sheetMode);
    setBatchRunning(false);
}

void TfrmMain::btn_pnt_cancelClick()
{
    session_.print_cancel_requested = true;
}

void TfrmMain::edt_copysChange()
{
    if (!isDigitText(ui_.edt_copys->text()))
        ui_.edt_copys->clear();
}

void TfrmMain::edt_copysExit()
{
    if (ui_.edt_copys->text().isEmpty())
        ui_.edt_copys->setText(QStringLiteral("1"));
}

void TfrmMain::printSettingsConfirm()
{
    // The confirmation runs the preview itself once the paper is confirmed;
    // one that stops on a field leaves the picture as it was.
    if (print_config_)
        print_config_->btn_OKClick();
}

void TfrmMain::sheetPreview()
{
    if (session_.batch_running || !print_config_)
        return;
    const PrintSettings settings = print_config_->settings();
    setBatchRunning(true);
    print_sink_->hooks().preview = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    WindowBatchHost host(*this);
    const ProgramFolder folder(session_.programDir);
    const PrintJobResult result =
        previewSheet(host, labelOutput(), session_, settings.sheet_rows, settings.sheet_cols, folder.sheetPreviewBase());
    QApplication::restoreOverrideCursor();
    print_sink_->hooks().preview = false;
    setBatchRunning(false);
    if (result.end != PrintJobResult::End::Failed)
        openOrTellWhere(*shell_, *prompts_, folder.sheetPreviewFile(), false);
}

} // namespace bc
