#pragma once
// Where the program's files are, named in one place.
//
// What ships with the program (templates, icons, help pages, the zint link,
// the factory settings) is always found beside the executable. The files the
// program writes (config.mdb, color.dll, folder.dll, print.dll, bk/,
// temp.png) lie there too while that folder can be written: a build's program
// folder, a copied folder. An installed program's folder cannot be written
// (or carries the marker below, so that root does not write into it either);
// then the written files live in the user's data folder, $XDG_DATA_HOME/barcode
// (by default ~/.local/share/barcode), which the first start fills with the
// shipped config.mdb and an empty bk/. Each user of a machine so keeps
// settings of their own.
//
// The decision is made once per program folder and process. Folder texts are
// kept with exactly one trailing '/', so appending a name never depends on
// how the caller spelled the folder (an empty folder means the current one
// and always keeps everything beside).

#include <QString>

namespace bc {

// A file in the program folder that keeps the written files per user even
// where the folder could be written (an installed program run by root).
inline constexpr char kPerUserMarker[] = "per-user-settings";

class ProgramFolder {
public:
    ProgramFolder() = default;
    explicit ProgramFolder(const QString& dir);

    // The folder of the running executable.
    static ProgramFolder ofRunningProgram();

    // The program folder itself, ending in '/' ("" for the current folder).
    const QString& path() const { return dir_; }
    // The folder of the written files: path() itself, or the user's folder.
    const QString& userPath() const { return userDir_; }
    bool settingsPerUser() const { return userDir_ != dir_; }

    // A file that ships beside the executable.
    QString file(const QString& name) const { return dir_ + name; }
    // A file the program writes.
    QString userFile(const QString& name) const { return userDir_ + name; }

    QString configPath() const { return userFile(QStringLiteral("config.mdb")); }
    QString factoryPath() const { return file(QStringLiteral("ico/config_o.mdb")); }
    QString colorFile() const { return userFile(QStringLiteral("color.dll")); }
    QString folderFile() const { return userFile(QStringLiteral("folder.dll")); }
    QString printMarkerFile() const { return userFile(QStringLiteral("print.dll")); }
    QString iconFolder() const { return file(QStringLiteral("ico/")); }
    // The backup folder, as the backup dialogs start in it (no trailing '/').
    // Beside the executable it ships with the program and is never created
    // here; the user's folder gets one on first start.
    QString backupDir() const { return userFile(QStringLiteral("bk")); }
    QString templateFolder() const { return file(QStringLiteral("template/")); }
    QString zintProgram() const { return file(QStringLiteral("zint")); }
    // The sheet preview, written under its base name plus ".png".
    QString sheetPreviewBase() const { return userFile(QStringLiteral("temp")); }
    QString sheetPreviewFile() const { return userFile(QStringLiteral("temp.png")); }

    // The templates the batch group opens.
    QString workbookTemplate() const { return file(QStringLiteral("template/模板.xlsx")); }
    QString dataTemplate() const { return file(QStringLiteral("template/例子.txt")); }
    QString titleTemplate() const { return file(QStringLiteral("template/标题.txt")); }

    // The user's data folder for this program: $XDG_DATA_HOME/barcode/, or
    // ~/.local/share/barcode/ when the variable is unset or not absolute.
    static QString userDataFolder();

private:
    QString dir_;
    QString userDir_;
};

} // namespace bc
