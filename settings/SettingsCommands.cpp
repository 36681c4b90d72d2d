/*
 * Runs the whole-file settings commands: automatic backup at exit, manual backup, import and
 * return to factory settings. Each command gets paths, answers, the time and file copies from a
 * SettingsCommandHost. The commands themselves only decide order and names, so a test host can
 * replace the windows and the file system.
 */
#include "SettingsCommands.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>

namespace bc {
namespace {

QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

} // namespace

QString backupFileName(BackupKind kind, const QDateTime& when)
{
    // HH is the 24-hour clock, so a manual backup at 17:30:05 is named "手动备份" followed by the date
    // digits, "-173005" and ".mdb".
    const char* prefix = kind == BackupKind::Automatic ? settings_text::kAutomaticPrefix
                                                       : settings_text::kManualPrefix;
    // The C locale keeps the digits ASCII whatever the user's locale is.
    return text(prefix) + QLocale::c().toString(when, QStringLiteral("yyyyMMdd-HHmmss"))
        + text(settings_text::kBackupExtension);
}

QString withBackupExtension(const QString& chosenName)
{
    const QString extension = text(settings_text::kBackupExtension);
    // The last four characters are lowered and compared: "a.MDB" stays as it is, "a" becomes
    // "a.mdb", and "a.mdb.bak" becomes "a.mdb.bak.mdb".
    if (chosenName.right(4).toLower() == extension)
        return chosenName;
    return chosenName + extension;
}

bool BackupConfig(const ProgramFolder& folder, SettingsCommandHost& host)
{
    const QString config = folder.configPath();
    if (!QFileInfo(config).isFile())
        return false;
    return host.copyFile(config, folder.backupDir() + QLatin1Char('/')
                                     + backupFileName(BackupKind::Automatic, host.now()));
}

void manualBackup(const ProgramFolder& folder, SettingsCommandHost& host)
{
    const QString chosen = host.chooseSaveFile({folder.backupDir(),
                                                backupFileName(BackupKind::Manual, host.now()),
                                                text(settings_text::kBackupFilter)});
    if (chosen.isEmpty())
        return;
    const QString target = withBackupExtension(chosen);
    // Saving before the copy makes the backup hold what the controls show now, not the last saved
    // state.
    host.saveSettings();
    const bool copied = host.copyFile(folder.configPath(), target);
    // Only a backup that exists is reported as made.
    host.showMessage(text(copied ? settings_text::kBackupDone : settings_text::kBackupFailed));
}

void importSettings(const ProgramFolder& folder, SettingsCommandHost& host)
{
    const QString chosen = host.chooseOpenFile({folder.backupDir(), QString(),
                                                text(settings_text::kImportFilter)});
    if (chosen.isEmpty() || !QFileInfo(chosen).isFile())
        return;
    host.importFrom(chosen);
}

void restoreDefaults(const ProgramFolder& folder, SettingsCommandHost& host)
{
    if (!host.askYesNo(text(settings_text::kRestoreQuestion)))
        return;
    // A failed copy is not reported: the new instance simply starts with the
    // settings that were there.
    host.copyFile(folder.factoryPath(), folder.configPath());
    // The copy must come before the restart, which skips SaveSettings, so nothing writes the old
    // controls back over the copied defaults.
    host.restart();
}

} // namespace bc
