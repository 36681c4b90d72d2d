// The batch group of the main window: the source choosers and their clear
// and template buttons, the sequence fields, and the run itself. The run's
// rules are the core's BatchRun; the window hosts it, so every record shows
// in the data field, the preview and the progress bar as it is made.

#include "TfrmMain.h"
#include "WindowBatchHost.h"

#include "BatchRun.h"
#include "BatchTexts.h"
#include "LabelOutput.h"
#include "LabelSettings.h"
#include "ProgramFolder.h"
#include "ShellServices.h"
#include "SymbologyTable.h"
#include "TextUtil.h"
#include "TfrmFolder.h"
#include "Tfrm_Print_config.h"
#include "Tfrm_a4_position.h"
#include "UserPrompts.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

namespace bc {

namespace {

// Shown by btn_exClick through askYesNoCancel. Yes goes on to the file dialog, No opens the
// workbook template instead, and Cancel leaves everything as it was.
constexpr char kWorkbookQuestion[] =
    "只有按照模板制作的Excel才能成功导入，是否继续？\n【是】继续导入，【否】打开模板。";
// Shown only after a chosen path that names an existing file has been put into lb_xfile.
constexpr char kWorkbookChosen[] = "数据文件已选择好，可以批量制作了。";
// Workbooks of Excel and LibreOffice, and CSV exports, under the one button.
constexpr char kWorkbookFilter[] = "Excel文件(*.xls *.xlsx *.ods *.csv)|*.xls;*.xlsx;*.ods;*.csv";
// Both text choosers use this filter, the one for the data file and the one for the title file.
constexpr char kTextFilter[] = "文本文件 *.txt|*.txt";
// cb_name_codeClick puts this caption into Label_txt while cb_name_code is checked, and the next
// one while it is not.
constexpr char kNameFromData[] = "Txt文件，每行生成一个条形码，源码内容作为条码图片名";
constexpr char kNameNumbered[] = "Txt文件，每行生成一个条形码，，条码图片名从 1 开始自动编号";
} // namespace

// Collects what BatchRun needs. It reads the width and height texts only after fillEmptyImageSize,
// so a blank field reaches the run as the default number the window now also shows. Without a
// folder_ window the folder option and default folder stay as BatchRunSetup constructs them.
BatchRunSetup TfrmMain::batchSetup()
{
    MainForm& f = ui_;
    fillEmptyImageSize();
    BatchRunSetup setup;
    setup.widthText = f.edt_w->text();
    setup.heightText = f.edt_h->text();
    setup.source = batchSourceChoice();
    if (folder_) {
        setup.folderOption = folder_->folderOption();
        setup.defaultFolder = folder_->defaultFolder();
    }
    setup.a4Mode = isA4Mode();
    return setup;
}

// Copies the batch group's texts and boxes as they stand, with no checking. M_checkClick uses the
// same choice without starting a run.
SourceChoice TfrmMain::batchSourceChoice() const
{
    const MainForm& f = ui_;
    SourceChoice source;
    source.autoadd = f.cb_autoadd->isChecked();
    source.startCode = f.edt_start->text();
    source.quantity = f.edt_qty->text();
    // The path labels are the sources themselves. btn_exClick and btn_txtClick each clear the
    // other label, so these two choosers leave at most one of workbookPath and textPath set.
    source.workbookPath = f.lb_xfile->text();
    source.textPath = f.lb_tfile->text();
    source.titlePath = f.lb_tfile_t->text();
    source.nameFromData = f.cb_name_code->isChecked();
    return source;
}

bool TfrmMain::isA4Mode() const
{
    // Without a print configuration window the run is never in A4 mode.
    return print_config_ && print_config_->settings().a4_mode;
}

void TfrmMain::setBatchRunning(bool running)
{
    MainForm& f = ui_;
    // Every start handler checks this flag first. btn_cancel is left out of the disabled list
    // below, so it stays usable during the run.
    session_.batch_running = running;
    // A cancel pressed for an earlier job, or while nothing ran, must not
    // cut this job's waits between strips short (the wait ends on either
    // cancel) nor end it.
    if (running) {
        session_.cancel_requested = false;
        session_.print_cancel_requested = false;
    }
    // The run shares the composer and the run flags with every other
    // command, so nothing else may start while it lets events run.
    for (QWidget* w : std::initializer_list<QWidget*>{f.btn_start_v, f.btn_print_batch, f.btn_create,
                                                      f.btn_createPic, f.btn_print})
        w->setEnabled(!running);
}

// ---- Starting and cancelling -------------------------------------------------

void TfrmMain::btn_start_vClick()
{
    if (session_.batch_running)
        return;
    // Saving pictures, not printing. In A4 mode save_files stays false here; the position dialog
    // takes over.
    session_.print_mode = false;
    session_.save_files = false;
    if (isA4Mode()) {
        // A vector picture type only gets a notice, and the position dialog still opens.
        if (isVectorPicType(ui_.cb_pic_type->currentIndex()))
            prompts_->plain(u(batch_text::kA4NoVector));
        if (a4_position_)
            a4_position_->exec();   // its confirmation starts Timer_batch
        return;
    }
    // Set only for the direct run; btn_startClick clears it again once the run returns.
    session_.save_files = true;
    btn_startClick();
}

void TfrmMain::btn_print_batchClick()
{
    if (session_.batch_running)
        return;
    // A failed print setup returns before either mode flag is touched.
    if (!preparePrinting())
        return;
    session_.print_mode = true;
    session_.save_files = false;
    if (isA4Mode()) {
        if (a4_position_)
            a4_position_->exec();
        return;
    }
    btn_startClick();
}

void TfrmMain::btn_cancelClick()
{
    // Only raises the flag. A running BatchRun reads it from session_ while it lets events run,
    // and setBatchRunning(true) clears it at the next start.
    session_.cancel_requested = true;
}

void TfrmMain::btn_startClick()
{
    // Keeps a second run from starting inside the first while events are processed.
    if (session_.batch_running)
        return;
    setBatchRunning(true);
    WindowBatchHost host(*this);
    // The host and the run exist only for this call. run() returns after the whole batch, with the
    // composer shared through labelOutput().
    BatchRun run(host, labelOutput(), session_);
    const BatchRun::Summary summary = run.run();
    // Cleared whatever the summary says, so the flag the start buttons set never outlasts the run.
    session_.save_files = false;
    setBatchRunning(false);
    // The optional callback runs after the commands are enabled again.
    if (afterBatch)
        afterBatch(summary);
}

// ---- Sources -------------------------------------------------------------------

void TfrmMain::btn_exClick()
{
    const PromptAnswer answer = prompts_->askYesNoCancel(u(kWorkbookQuestion));
    if (answer == PromptAnswer::Yes) {
        FileDialogRequest request;
        request.filter = u(kWorkbookFilter);
        const QString chosen = prompts_->openFile(request);
        // A cancelled dialog gives an empty path. That, or a path that is not a regular file,
        // leaves both labels as they were.
        if (!chosen.isEmpty() && QFileInfo(chosen).isFile()) {
            ui_.lb_xfile->setText(chosen);
            ui_.lb_tfile->clear();
            prompts_->plain(u(kWorkbookChosen));
        }
        // Hidden after Yes even when no file was chosen; btn_txtClick shows it again.
        ui_.Memo2->hide();
    } else if (answer == PromptAnswer::No) {
        btn_open_exClick();
    }
}

void TfrmMain::btn_txtClick()
{
    // Shown before the dialog, so it stays visible even if the dialog is cancelled.
    ui_.Memo2->show();
    FileDialogRequest request;
    request.filter = u(kTextFilter);
    const QString chosen = prompts_->openFile(request);
    if (!chosen.isEmpty() && QFileInfo(chosen).isFile()) {
        ui_.lb_tfile->setText(chosen);
        ui_.lb_xfile->clear();
    }
}

void TfrmMain::btn_txt_tClick()
{
    ui_.Memo2->show();
    FileDialogRequest request;
    request.filter = u(kTextFilter);
    const QString chosen = prompts_->openFile(request);
    // The title file does not replace the data source, so neither of the other labels is cleared.
    if (!chosen.isEmpty() && QFileInfo(chosen).isFile())
        ui_.lb_tfile_t->setText(chosen);
}

// Emptying a label drops that source, because batchSourceChoice reads the paths from these labels.
void TfrmMain::btn_clearxClick() { ui_.lb_xfile->clear(); }
void TfrmMain::btn_cleartClick() { ui_.lb_tfile->clear(); }
void TfrmMain::btn_clearttClick() { ui_.lb_tfile_t->clear(); }

void TfrmMain::cb_name_codeClick()
{
    ui_.Label_txt->setText(ui_.cb_name_code->isChecked() ? u(kNameFromData) : u(kNameNumbered));
}

void TfrmMain::btn_open_exClick()
{
    // The template path is derived from session_.programDir through ProgramFolder; the title and
    // data buttons below differ only in the template.
    openOrTellWhere(*shell_, *prompts_, ProgramFolder(session_.programDir).workbookTemplate(), false);
}

void TfrmMain::btn_open_txtClick()
{
    openOrTellWhere(*shell_, *prompts_, ProgramFolder(session_.programDir).dataTemplate(), false);
}

void TfrmMain::btn_open_txt_tClick()
{
    openOrTellWhere(*shell_, *prompts_, ProgramFolder(session_.programDir).titleTemplate(), false);
}

// ---- Sequence fields ---------------------------------------------------------------

void TfrmMain::cb_autoaddClick()
{
    MainForm& f = ui_;
    // Auto-increment enables the sequence fields and disables every file-source control, and
    // unchecking swaps both sets back.
    const bool on = f.cb_autoadd->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{f.Label_start, f.edt_start, f.Label_qty, f.edt_qty, f.lb_long})
        w->setEnabled(on);
    for (QWidget* w : std::initializer_list<QWidget*>{
             f.btn_ex, f.btn_txt, f.btn_open_ex, f.btn_open_txt, f.lb_xfile, f.lb_tfile, f.btn_clearx,
             f.btn_cleart, f.btn_cleartt, f.btn_open_txt_t, f.btn_txt_t, f.lb_tfile_t, f.Label_excel_note,
             f.Label_txt, f.cb_name_code})
        w->setEnabled(!on);
    // Hidden when switched on, but not shown again when switched off.
    if (on)
        f.Memo2->hide();
}

void TfrmMain::edt_startChange()
{
    MainForm& f = ui_;
    const QString start = f.edt_start->text();
    // Shows the length in characters, for example "001" shows 3.
    f.lb_long->setText(QString::number(start.size()));
    // Only in auto mode does the start code go into the data field, so the preview shows the first
    // code.
    if (f.cb_autoadd->isChecked())
        placeData(start);
    // A longer EAN-13 start is cut to 12 characters, for example 13 digits become the first 12.
    // The setText re-enters this handler through textChanged with the cut text, so the notice
    // appears after the nested call.
    if (session_.current_symbology == kSymEan13 && start.size() > 12) {
        f.edt_start->setText(start.left(12));
        prompts_->plain(u(batch_text::kEan13StartTooLong));
    }
}

void TfrmMain::edt_startExit()
{
    // A field that is blank, or holds only characters trimControl removes, becomes "001" on
    // leaving.
    if (trimControl(ui_.edt_start->text()).isEmpty())
        ui_.edt_start->setText(QStringLiteral("001"));
}

void TfrmMain::edt_qtyChange()
{
    // Any text that fails the digit check is replaced entirely, for example "12a" becomes "10".
    if (!isDigitText(ui_.edt_qty->text()))
        ui_.edt_qty->setText(QStringLiteral("10"));
}

void TfrmMain::edt_qtyExit()
{
    // An emptied quantity becomes "10" only when editing finishes; sourceCaption also treats an
    // empty quantity as 10.
    if (ui_.edt_qty->text().isEmpty())
        ui_.edt_qty->setText(QStringLiteral("10"));
}

void TfrmMain::connectBatchHandlers()
{
    // Each call adds another set of connections, so a second call would run every handler twice
    // per signal.
    MainForm& f = ui_;
    connect(f.btn_start_v, &QPushButton::clicked, this, &TfrmMain::btn_start_vClick);
    connect(f.btn_print_batch, &QPushButton::clicked, this, &TfrmMain::btn_print_batchClick);
    connect(f.btn_cancel, &QPushButton::clicked, this, &TfrmMain::btn_cancelClick);
    connect(f.btn_ex, &QPushButton::clicked, this, &TfrmMain::btn_exClick);
    connect(f.btn_txt, &QPushButton::clicked, this, &TfrmMain::btn_txtClick);
    connect(f.btn_txt_t, &QPushButton::clicked, this, &TfrmMain::btn_txt_tClick);
    connect(f.btn_clearx, &QPushButton::clicked, this, &TfrmMain::btn_clearxClick);
    connect(f.btn_cleart, &QPushButton::clicked, this, &TfrmMain::btn_cleartClick);
    connect(f.btn_cleartt, &QPushButton::clicked, this, &TfrmMain::btn_clearttClick);
    connect(f.btn_open_ex, &QPushButton::clicked, this, &TfrmMain::btn_open_exClick);
    connect(f.btn_open_txt, &QPushButton::clicked, this, &TfrmMain::btn_open_txtClick);
    connect(f.btn_open_txt_t, &QPushButton::clicked, this, &TfrmMain::btn_open_txt_tClick);
    // toggled also fires for setChecked from code, not only for clicks.
    connect(f.cb_name_code, &QCheckBox::toggled, this, &TfrmMain::cb_name_codeClick);
    connect(f.cb_autoadd, &QCheckBox::toggled, this, &TfrmMain::cb_autoaddClick);
    connect(f.edt_start, &QLineEdit::textChanged, this, &TfrmMain::edt_startChange);
    connect(f.edt_start, &QLineEdit::editingFinished, this, &TfrmMain::edt_startExit);
    connect(f.edt_qty, &QLineEdit::textChanged, this, &TfrmMain::edt_qtyChange);
    connect(f.edt_qty, &QLineEdit::editingFinished, this, &TfrmMain::edt_qtyExit);
}

} // namespace bc
