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

namespace bc {

namespace {

ProgramFolder folderOf(const Session& session)
{
    QString dir = session.programDir;
    if (dir.endsWith(QLatin1Char('/')))
        dir.chop(1);
    return ProgramFolder{dir};
}

} // namespace

void TfrmMain::LoadSettings(const QString& source)
{
    session_.settings_loading = true;
    const LoadResult loaded = loadSettings(configPathIn(session_.programDir), source);
    // Controls take their values as if the user had set them, so their
    // change handlers run as they would for a typed value.
    SettingsBinder(this, print_config_).apply(loaded.values);

    if (loaded.completed()) {
        cb_typeChange();
        cb_codetypeChange();
        cb_ratioChange();
        cb_autoaddClick();
        if (print_config_) {
            print_config_->cb_print_freqChange();
            print_config_->cb_colsChange();
            print_config_->cb_a4Click();
            print_config_->btn_OKClick();
        }
        cb_pic_typeChange();
    }
    session_.settings_loading = false;
}

void TfrmMain::SaveSettings()
{
    saveSettings(configPathIn(session_.programDir), SettingsBinder(this, print_config_).read());
}

namespace {

SettingsCommandHooks commandHooks(TfrmMain& window)
{
    SettingsCommandHooks hooks;
    ShellServices& shell = window.shell();
    UserPrompts& prompts = window.prompts();
    hooks.copyFile = [&shell](const QString& from, const QString& to) { return shell.copyOver(from, to); };
    hooks.chooseSaveFile = [&prompts](const SettingsCommandHooks::FileDialog& d) {
        return prompts.saveFile(FileDialogRequest{d.filter, d.folder, d.proposedName, QString()});
    };
    hooks.chooseOpenFile = [&prompts](const SettingsCommandHooks::FileDialog& d) {
        return prompts.openFile(FileDialogRequest{d.filter, d.folder, d.proposedName, QString()});
    };
    hooks.askYesNo = [&prompts](const QString& question) { return prompts.askYesNo(question); };
    hooks.showMessage = [&prompts](const QString& message) { prompts.plain(message); };
    hooks.saveSettings = [&window] { window.SaveSettings(); };
    hooks.importFrom = [&window](const QString& source) {
        window.LoadSettings(source);
        window.btn_createClick();
    };
    hooks.restart = [&window, &shell] {
        shell.restartProgram();
        window.closeWithoutSaving();
    };
    return hooks;
}

} // namespace

void TfrmMain::BackupConfig()
{
    bc::BackupConfig(folderOf(session_), commandHooks(*this));
}

void TfrmMain::N5Click()
{
    manualBackup(folderOf(session_), commandHooks(*this));
}

void TfrmMain::N4Click()
{
    importSettings(folderOf(session_), commandHooks(*this));
}

void TfrmMain::N7Click()
{
    restoreDefaults(folderOf(session_), commandHooks(*this));
}

} // namespace bc
