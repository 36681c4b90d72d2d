#pragma once
// Backup, import and return to the factory settings: the settings file is
// handled as a whole here. Dialogs, message boxes, the settings save/load of
// the windows and the restart are reached through SettingsCommandHost, so
// the commands run without a screen; the main window is the real host.

#include "FileCopy.h"
#include "ProgramFolder.h"

#include <QDateTime>
#include <QString>

namespace bc {


enum class BackupKind { Automatic, Manual };

// Program texts of the commands.
namespace settings_text {
inline constexpr char kAutomaticPrefix[] = "自动备份";
inline constexpr char kManualPrefix[] = "手动备份";
inline constexpr char kBackupExtension[] = ".mdb";
inline constexpr char kBackupFilter[] = "设置文件|*.mdb";
inline constexpr char kImportFilter[] = "设置文件 *.mdb|*.mdb";
inline constexpr char kBackupDone[] = "备份成功。";
inline constexpr char kBackupFailed[] = "备份失败。";
inline constexpr char kRestoreQuestion[] = "确认要恢复默认设置吗，所有当前设置将会被删除？";
} // namespace settings_text

// "自动备份20241031-173005.mdb": prefix, local time as yyyyMMdd-hhmmss, ".mdb".
QString backupFileName(BackupKind kind, const QDateTime& when);

// The name a manual backup is written under: the chosen name, with ".mdb"
// appended unless its last four characters already are ".mdb" in any case.
QString withBackupExtension(const QString& chosenName);

// What the commands need from the windows and the platform.
class SettingsCommandHost {
public:
    struct FileDialog {
        QString folder;       // folder the dialog opens in
        QString proposedName; // file name offered (save dialog only)
        QString filter;       // "text|*.ext" filter
    };

    virtual ~SettingsCommandHost() = default;

    // The time a backup is named after: the clock unless a test holds it.
    virtual QDateTime now() { return QDateTime::currentDateTime(); }
    // Copies `from` over `to`, replacing it whole.
    virtual bool copyFile(const QString& from, const QString& to) { return copyFileOver(from, to); }
    // The chosen path, or an empty text when cancelled.
    virtual QString chooseSaveFile(const FileDialog& dialog) = 0;
    virtual QString chooseOpenFile(const FileDialog& dialog) = 0;
    // True only for "Yes".
    virtual bool askYesNo(const QString& question) = 0;
    virtual void showMessage(const QString& message) = 0;
    // SaveSettings from the current controls.
    virtual void saveSettings() = 0;
    // LoadSettings with the file, then the single preview.
    virtual void importFrom(const QString& source) = 0;
    // Start a new instance of the program and end this one at once, without
    // the exit question, without SaveSettings and without BackupConfig.
    virtual void restart() = 0;
};

// Automatic backup at exit: copies config.mdb to bk/ under the automatic
// name. Nothing when config.mdb is missing; a missing bk folder means no
// backup. Returns whether a backup was written.
bool BackupConfig(const ProgramFolder& folder, SettingsCommandHost& host);

// "备份设置": proposes the manual name in bk/, saves the settings, copies
// config.mdb to the chosen file and says whether that worked.
void manualBackup(const ProgramFolder& folder, SettingsCommandHost& host);

// "导入设置": loads the settings from a chosen existing file. Nothing is
// written; the values reach config.mdb at the next save.
void importSettings(const ProgramFolder& folder, SettingsCommandHost& host);

// "恢复默认": after a "Yes", copies ico/config_o.mdb over config.mdb and
// restarts without saving, so the copied defaults are what the new instance
// loads.
void restoreDefaults(const ProgramFolder& folder, SettingsCommandHost& host);

} // namespace bc
