#pragma once
// The main window: the label design page, the preview, the batch group and
// the menu bar. Its handlers are thin: they read the controls into a core
// value, call the core, and reflect what comes back. Run-time state lives in
// the Session the window owns.

#include "BatchRun.h"
#include "DesignControls.h"
#include "MainForm.h"
#include "Session.h"

#include <QMainWindow>
#include <functional>
#include <memory>

class QCloseEvent;

namespace bc {

class ShellServices;
class UserPrompts;
class Tfrm_Print_config;
class Tfrm_a4_position;
class Tfrm_a4_position_re;
class TfrmFolder;
class TfrmAbout;
class Tfrm_color;
struct LabelSettings;
class LabelOutput;
class PictureWriter;
class PrintDesignHost;
class PrintSink;
class PrintSinkHost;
class PrinterBackend;
struct LabelOutcome;

struct MainWindowOptions {
    // The executable's folder; empty means the folder of the running program.
    // Tests point it at a folder of their own.
    QString programDir;
    // Message boxes and file dialogs; null means the real Qt ones.
    UserPrompts* prompts = nullptr;
    // Shell and file operations; null means the real Qt ones.
    ShellServices* shell = nullptr;
    // Installed font families for the font lists; empty means the system's.
    QStringList fontFamilies;
    // The printers the print settings list and the print commands use; null
    // means the system's (CUPS).
    PrinterBackend* printers = nullptr;
};

class TfrmMain : public QMainWindow {
    Q_OBJECT

public:
    explicit TfrmMain(const MainWindowOptions& options = {});
    ~TfrmMain() override;

    // Creates the other windows in their start-up order (about, print
    // settings, the two A4 start-position dialogs, colour, default folder)
    // and wires the first settings load to the print dialog's timer.
    void createSecondaryWindows();

    // The settings database was missing: the program ends as soon as its
    // message loop runs, without showing the window.
    bool terminateRequested() const { return terminate_requested_; }

    MainForm& form() { return ui_; }
    Session& session() { return session_; }
    UserPrompts& prompts() { return *prompts_; }
    ShellServices& shell() { return *shell_; }

    Tfrm_Print_config* printConfig() const { return print_config_; }
    Tfrm_color* colorDialog() const { return color_dialog_; }
    TfrmAbout* aboutDialog() const { return about_; }
    TfrmFolder* folderDialog() const { return folder_; }

    // The label design as the controls hold it (colour from the session).
    LabelSettings readLabelSettings() const;

    // Closing asks the exit question; this ends the program without it and
    // without saving (restore defaults).
    void closeWithoutSaving();

    // ---- Handlers ------------------------------------------------------
    // Start-up and layout
    void Showbatch(int unused = 0);
    void FormResize();

    // Settings
    void LoadSettings(const QString& source = {});
    void SaveSettings();
    void BackupConfig();

    // Preview and save
    void btn_createClick();
    void btn_createPicClick();
    void cb_pic_typeChange();

    // Code type and data text
    void cb_codetypeChange();
    void cb_typeChange();
    void cb_hide_gs1Click();
    void cb_itf14_noborderClick();
    void Cust_type(bool enabled);
    void Memo1Change();
    // A command's text for the data field (a sequence start, a batch record)
    // arrives whole: the code type's length limit holds back typing only, and
    // the next application of the code type cuts the text by its own rules.
    void placeData(const QString& text);
    bool flag_error(const QString& input_code);
    void btn_clear_errClick();
    void Timer_errorTimer();
    void referencePageClick();

    // Geometry editors
    void edt_wChange();
    void edt_hChange();
    void marginChange(QLineEdit* field);
    void marginExit(QLineEdit* field);
    void cb_ratioChange();

    // Batch group
    void cb_autoaddClick();
    void edt_startChange();
    void edt_startExit();
    void edt_qtyChange();
    void edt_qtyExit();
    void btn_exClick();
    void btn_txtClick();
    void btn_txt_tClick();
    void btn_clearxClick();
    void btn_cleartClick();
    void btn_clearttClick();
    void cb_name_codeClick();
    void btn_open_exClick();
    void btn_open_txtClick();
    void btn_open_txt_tClick();
    void btn_start_vClick();
    void btn_print_batchClick();
    void btn_cancelClick();
    // The batch run (started by the two batch buttons and Timer_batch).
    void btn_startClick();
    // Called after each batch run with what it did; tests use it.
    std::function<void(const BatchRun::Summary&)> afterBatch;

    // Menus and links
    void N_codetypeItemClick(int index);
    void N_formatItemClick(int index);
    void N_A4Click();
    void N_print_configClick();
    void M_folderClick();
    // Checks the chosen batch source against the design and shows what it
    // found; starts no run. A check taking longer than checkProgressAfterMs
    // shows a progress bar.
    void M_checkClick();
    int checkProgressAfterMs = 300;
    void N5Click();
    void N4Click();
    void N7Click();
    void N_webClick();
    void N_aboutClick();
    void m_cn_enClick();
    void Image_awClick();
    void btn_colorClick();

    // Printing. The two one-shot timers start a single print or a batch once
    // a modal start-position dialog has closed.
    void Timer_reTimer();
    void Timer_batchTimer();
    void btn_print_vClick();
    // The print job: copies of the current label.
    void btn_printClick();
    void btn_pnt_cancelClick();
    void edt_copysChange();
    void edt_copysExit();
    void printSettingsConfirm();
    // The print settings' "预览图": a whole sheet of the current label in
    // temp.png, opened in the picture viewer.
    void sheetPreview();

    // Called after each preview ran; tests use it to observe the refreshes.
    std::function<void()> afterPreview;

    // ---- What the batch run and the print jobs ask of the window ---------
    // (WindowBatchHost, and the print sink's host.)
    // What the batch group holds, read at a run's start (empty image sizes
    // become "500" / "200" first).
    BatchRunSetup batchSetup();
    // Mirrors a composition into the window: normalised fields, the CODE-128
    // fallback, the preview and the composer's report.
    void reflectLabel(const LabelOutcome& outcome, const LabelSettings& settings);
    // After a strip went to the printer: waits `ms`, the window painting and
    // the cancel buttons working meanwhile (they end the wait).
    void waitBetweenStrips(int ms);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormCreate();
    void connectHandlers();
    void connectBatchHandlers();
    // What the batch group has chosen, as the run reads it.
    SourceChoice batchSourceChoice() const;
    bool isA4Mode() const;
    void setBatchRunning(bool running);
    void connectPrinting();
    // cb_ratio follows the paper, and print.dll must exist (else the print
    // settings open); false when printing must not start.
    bool preparePrinting();
    void loadIcons();
    void drawExplanation();
    void layoutClient();

    // One composition from the window: reads the controls, composes, shows
    // the preview, writes the file when `basePath` is set, reports the
    // composer's failure. False when the command must stop (a field that is
    // no number, a size the composer refuses, a file that cannot be
    // written); the reason has then been shown.
    bool CreateBase(int width, int height, const QString& basePath, const QString& data,
                    const QString& title);
    // The one label pipeline, made on first use (the program folder and the
    // seams are known by then).
    LabelOutput& labelOutput();
    // Puts the defaults into empty image size fields.
    void fillEmptyImageSize();
    // Reads edt_w / edt_h, filling empty fields first.
    bool readImageSize(int* width, int* height);
    void fitFontSizes(int width, int height);
    void showNumberError(const QString& fieldName, const QString& text);
    void showError(const QString& text);
    void setCodeTypeSilently(int index);
    QString programFile(const QString& name) const;

    MainForm ui_;
    DesignControls design_controls_;   // the design fields' controls in ui_
    Session session_;
    std::unique_ptr<UserPrompts> own_prompts_;
    std::unique_ptr<ShellServices> own_shell_;
    UserPrompts* prompts_ = nullptr;
    ShellServices* shell_ = nullptr;

    bool terminate_requested_ = false;
    bool closing_without_save_ = false;
    bool in_memo1_change_ = false;
    bool error_blue_ = true;

    TfrmAbout* about_ = nullptr;
    Tfrm_Print_config* print_config_ = nullptr;
    Tfrm_a4_position_re* a4_position_re_ = nullptr;
    Tfrm_a4_position* a4_position_ = nullptr;
    Tfrm_color* color_dialog_ = nullptr;
    TfrmFolder* folder_ = nullptr;
    std::unique_ptr<PictureWriter> pictures_;
    std::unique_ptr<LabelOutput> label_output_;
    std::unique_ptr<PrintDesignHost> print_design_;
    std::unique_ptr<PrintSinkHost> print_sink_host_;
    std::unique_ptr<PrintSink> print_sink_;
    PrinterBackend* printers_ = nullptr;
};

} // namespace bc
