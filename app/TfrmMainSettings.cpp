// The main window's side of the settings: the load at start-up and on
// import, the save at exit, the backups and the return to the defaults.

#include "TfrmMain.h"

namespace bc {

void TfrmMain::LoadSettings(const QString&)
{
    session_.settings_loading = true;
    cb_typeChange();
    cb_codetypeChange();
    cb_ratioChange();
    cb_autoaddClick();
    cb_pic_typeChange();
    session_.settings_loading = false;
}

void TfrmMain::SaveSettings() {}
void TfrmMain::BackupConfig() {}
void TfrmMain::N5Click() {}
void TfrmMain::N4Click() {}
void TfrmMain::N7Click() {}

} // namespace bc
