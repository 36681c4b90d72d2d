// The main window's side of the settings: the load at start-up and on
// import, the save at exit, the backups and the return to the defaults.
// The store and the commands are core code; this file binds them to the
// controls (by objectName), the dialogs and the shell.

#include "TfrmMain.h"

#include "SettingsBinder.h"
#include "SettingsCommands.h"
#include "SettingsStore.h"
#include "ShellServices.h"
#include "Tfrm_Print_config.h"
#include "UserPrompts.h"

#include <QScopeGuard>

#include <exception>
#include <functional>
#include <utility>

namespace bc {

namespace {

ProgramFolder folderOf(const Session& session)
{
    return ProgramFolder(session.programDir);
}

// The prompts in force while a load refreshes the dependent state. An error
// box there stands for a failure of the refresh (the print confirmation
// reports a size that is no number that way): the load ends at that point,
// and it never shows a message itself. Everything else reaches the user.
class RefreshPrompts final : public UserPrompts {
public:
    explicit RefreshPrompts(UserPrompts& shown) : shown_(shown) {}
    bool failed() const { return failed_; }

    void plain(const QString& text) override { shown_.plain(text); }
    void information(const QString& text) override { shown_.information(text); }
    void warning(const QString& text) override { shown_.warning(text); }
    void error(const QString&) override { failed_ = true; }
    bool askYesNo(const QString& text) override { return shown_.askYesNo(text); }
    bool askYesNoInformation(const QString& text) override { return shown_.askYesNoInformation(text); }
    PromptAnswer askYesNoCancel(const QString& text) override { return shown_.askYesNoCancel(text); }
    QString openFile(const FileDialogRequest& request) override { return shown_.openFile(request); }
    QString saveFile(const FileDialogRequest& request) override { return shown_.saveFile(request); }

private:
    UserPrompts& shown_;
    bool failed_ = false;
};

} // namespace

void TfrmMain::LoadSettings(const QString& source)
{
    session_.settings_loading = true;
    // However the load ends, the preview and the print confirmation work
    // normally again afterwards.
    const auto loadEnded = qScopeGuard([this] { session_.settings_loading = false; });
    try {
        const LoadResult loaded = loadSettings(configPathIn(session_.programDir), source);
        // Controls take their values as if the user had set them, so their
        // change handlers run as they would for a typed value. The stored
        // values belong with the stored code type, which the refresh below
        // applies, not with the one applied before: until then no code type
        // counts as applied, as before the first load (else the start-code
        // field would cut an imported CODE-128 start code to EAN-13's twelve
        // digits and say so).
        const int appliedSymbology = std::exchange(session_.current_symbology, 0);
        SettingsBinder(this, print_config_).apply(loaded.values);
        if (session_.current_symbology == 0)
            session_.current_symbology = appliedSymbology;
        // A load that stopped part-way keeps what it put into the controls
        // and refreshes nothing.
        if (!loaded.completed()) {
            session_.settings_load_failed = !session_.settings_loaded;
            return;
        }
        if (loaded.outcome == LoadOutcome::Read)
            session_.settings_loaded = true;

        RefreshPrompts refreshPrompts(*prompts_);
        UserPrompts* const shownPrompts = std::exchange(prompts_, &refreshPrompts);
        const auto restorePrompts = qScopeGuard([this, shownPrompts] { prompts_ = shownPrompts; });
        const std::function<void()> refresh[] = {
            [this] { cb_typeChange(); },
            [this] { cb_codetypeChange(); },
            [this] { cb_ratioChange(); },
            [this] { cb_autoaddClick(); },
            [this] { if (print_config_) print_config_->cb_print_freqChange(); },
            [this] { if (print_config_) print_config_->cb_colsChange(); },
            [this] { if (print_config_) print_config_->cb_a4Click(); },
            [this] { if (print_config_) print_config_->btn_OKClick(); },
            [this] { cb_pic_typeChange(); },
        };
        for (const std::function<void()>& step : refresh) {
            step();
            if (refreshPrompts.failed())
                return;
        }
    } catch (const std::exception&) {
        // The load never reports an error; the controls keep what they got.
        session_.settings_load_failed = !session_.settings_loaded;
    }
}

void TfrmMain::SaveSettings()
{
    // Until the stored settings have reached the controls (the first load,
    // about a second after start, or a later one when that failed) the
    // controls hold the design defaults; writing them would replace what the
    // user stored.
    if (session_.settings_loading || !session_.settings_loaded)
        return;
    saveSettings(configPathIn(session_.programDir), SettingsBinder(this, print_config_).read());
}

namespace {

// The window as the host of the settings commands: its file dialogs and
// boxes, its settings save and load, the shell's restart.
class WindowSettingsCommands : public SettingsCommandHost {
public:
    explicit WindowSettingsCommands(TfrmMain& window)
        : window_(window), shell_(window.shell()), prompts_(window.prompts())
    {
    }

    bool copyFile(const QString& from, const QString& to) override { return shell_.copyOver(from, to); }
    QString chooseSaveFile(const FileDialog& d) override
    {
        return prompts_.saveFile(FileDialogRequest{d.filter, d.folder, d.proposedName, QString()});
    }
    QString chooseOpenFile(const FileDialog& d) override
    {
        return prompts_.openFile(FileDialogRequest{d.filter, d.folder, d.proposedName, QString()});
    }
    bool askYesNo(const QString& question) override { return prompts_.askYesNo(question); }
    void showMessage(const QString& message) override { prompts_.plain(message); }
    void saveSettings() override { window_.SaveSettings(); }
    void importFrom(const QString& source) override
    {
        window_.LoadSettings(source);
        window_.btn_createClick();
    }
    void restart() override
    {
        shell_.restartProgram();
        window_.closeWithoutSaving();
    }

private:
    TfrmMain& window_;
    ShellServices& shell_;
    UserPrompts& prompts_;
};

} // namespace

void TfrmMain::BackupConfig()
{
    WindowSettingsCommands host(*this);
    bc::BackupConfig(folderOf(session_), host);
}

void TfrmMain::N5Click()
{
    WindowSettingsCommands host(*this);
    manualBackup(folderOf(session_), host);
}

void TfrmMain::N4Click()
{
    WindowSettingsCommands host(*this);
    importSettings(folderOf(session_), host);
}

void TfrmMain::N7Click()
{
    WindowSettingsCommands host(*this);
    restoreDefaults(folderOf(session_), host);
}

} // namespace bc
