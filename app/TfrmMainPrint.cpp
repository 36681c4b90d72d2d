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

namespace {

// The label design the print settings' confirmation writes into: the main
// window's image size, margins, font lists and resolution label.
class WindowPrintDesign : public PrintDesignHost {
public:
    explicit WindowPrintDesign(TfrmMain& window) : w_(window), f_(window.form()) {}

    bool settingsLoading() override { return w_.session().settings_loading; }
    bool sizeFollowsPaper() override { return f_.cb_ratio->currentIndex() == 0; }
    void showResolution(const QString& text) override { f_.lb_px->setText(text); }
    void setImageSize(int width, int height) override
    {
        f_.edt_w->setText(QString::number(width));
        f_.edt_h->setText(QString::number(height));
    }
    void setImageMargins(int leftRight, int topBottom) override
    {
        f_.edt_left->setText(QString::number(leftRight));
        f_.edt_right->setText(QString::number(leftRight));
        f_.edt_top->setText(QString::number(topBottom));
        f_.edt_bot->setText(QString::number(topBottom));
    }
    // Entry n of the size lists is size n + 1.
    void selectFontEntry(int entry) override
    {
        for (QComboBox* list : {f_.cb_size, f_.cb_size1})
            list->setCurrentIndex(std::clamp(entry, 0, list->count() - 1));
    }
    void runPreview() override { w_.btn_createClick(); }
    void sheetPreview() override { w_.sheetPreview(); }

private:
    TfrmMain& w_;
    MainForm& f_;
};

// The window as the print sink's host: the print dialog's settings, a
// warning box, a wait that keeps the window painting.
class WindowPrintSinkHost : public PrintSinkHost {
public:
    explicit WindowPrintSinkHost(TfrmMain& window) : w_(window) {}

    PrintSettings printSettings() override { return w_.printConfig()->settings(); }
    void warnNoPrinter(const QString& text) override { w_.prompts().warning(text); }
    void pauseAfterStrip(int ms) override { w_.waitBetweenStrips(ms); }
    int sheetPictureType() override { return w_.form().cb_pic_type->currentIndex(); }

private:
    TfrmMain& w_;
};

} // namespace

void TfrmMain::connectPrinting()
{
    MainForm& f = ui_;
    print_design_ = std::make_unique<WindowPrintDesign>(*this);
    print_config_->setDesign(print_design_.get(), session_.programDir);

    print_sink_host_ = std::make_unique<WindowPrintSinkHost>(*this);
    print_sink_ = std::make_unique<PrintSink>(*print_sink_host_, &print_config_->printerBackend());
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
    const ProgramFolder folder(session_.programDir);
    print_sink_->setSheetPreview(true, folder.sheetPreviewFile());
    QApplication::setOverrideCursor(Qt::WaitCursor);
    WindowBatchHost host(*this);
    const PrintJobResult result =
        previewSheet(host, labelOutput(), session_, settings.sheet_rows, settings.sheet_cols, folder.sheetPreviewBase());
    QApplication::restoreOverrideCursor();
    print_sink_->setSheetPreview(false, {});
    setBatchRunning(false);
    if (result.end != PrintJobResult::End::Failed)
        openOrTellWhere(*shell_, *prompts_, folder.sheetPreviewFile(), false);
}

} // namespace bc
