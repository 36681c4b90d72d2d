#pragma once
// Every side file lives in the executable's folder; this names them all in
// one place. The folder text is kept with exactly one trailing '/', so
// appending a name never depends on how the caller spelled the folder (an
// empty folder means the current one).

#include <QString>

namespace bc {

class ProgramFolder {
public:
    ProgramFolder() = default;
    explicit ProgramFolder(const QString& dir);

    // The folder of the running executable.
    static ProgramFolder ofRunningProgram();

    // The folder itself, ending in '/' ("" for the current folder).
    const QString& path() const { return dir_; }
    QString file(const QString& name) const { return dir_ + name; }

    QString configPath() const { return file(QStringLiteral("config.mdb")); }
    QString factoryPath() const { return file(QStringLiteral("ico/config_o.mdb")); }
    QString colorFile() const { return file(QStringLiteral("color.dll")); }
    QString folderFile() const { return file(QStringLiteral("folder.dll")); }
    QString printMarkerFile() const { return file(QStringLiteral("print.dll")); }
    QString iconFolder() const { return file(QStringLiteral("ico/")); }
    // The backup folder, as the backup dialogs start in it (no trailing '/');
    // it ships with the program and is never created here.
    QString backupDir() const { return file(QStringLiteral("bk")); }
    QString templateFolder() const { return file(QStringLiteral("template/")); }
    QString zintProgram() const { return file(QStringLiteral("zint")); }
    QString sheetPreviewFile() const { return file(QStringLiteral("temp.png")); }

    // The templates the batch group opens.
    QString workbookTemplate() const { return file(QStringLiteral("template/模板.xlsx")); }
    QString dataTemplate() const { return file(QStringLiteral("template/例子.txt")); }
    QString titleTemplate() const { return file(QStringLiteral("template/标题.txt")); }

private:
    QString dir_;
};

} // namespace bc
