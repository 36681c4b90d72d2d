// Where the program's files are: beside the executable while its folder can
// be written, in the user's data folder when it cannot (an installed
// program), and what the settings commands then do with each place.

#include "ProgramFolder.h"
#include "ReadOnlyPath.h"
#include "SettingsCommands.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// An unopenable file reads as an empty array, so a missing file compares unequal to "shipped" or
// "factory".
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Truncates first. Returns true only when the open succeeds and every byte is written.
bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QString u(const char* s) { return QString::fromUtf8(s); }

// A program folder as the package ships it (a settings database, its factory
// copy, a template) and a home of its own, with XDG_DATA_HOME pointing into it
// unless a test says otherwise. Every test gets new folders, as the decision
// is made once per program folder and process.
class ProgramFolderPlaces : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(program.isValid() && home.isValid());
        QDir(program.path()).mkpath(QStringLiteral("ico"));
        QDir(program.path()).mkpath(QStringLiteral("template"));
        // Different contents per file show which source a copied database came from.
        ASSERT_TRUE(writeAll(program.filePath(QStringLiteral("config.mdb")), "shipped"));
        ASSERT_TRUE(writeAll(program.filePath(QStringLiteral("ico/config_o.mdb")), "factory"));
        // Both the value and whether it was set are kept, so TearDown can tell unset from empty.
        savedXdg = qgetenv("XDG_DATA_HOME");
        hadXdg = qEnvironmentVariableIsSet("XDG_DATA_HOME");
        // Saved because one test replaces HOME.
        savedHome = qgetenv("HOME");
        // Points the data home inside the test's home, which makes the user folder
        // home/data/barcode/ (userDir()).
        qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
    }
    void TearDown() override
    {
        if (hadXdg)
            qputenv("XDG_DATA_HOME", savedXdg);
        else
            qunsetenv("XDG_DATA_HOME");
        qputenv("HOME", savedHome);
    }
    // The marker file, written into a folder that can still be written, makes it count as
    // installed.
    void markInstalled() { ASSERT_TRUE(writeAll(program.filePath(QLatin1String(bc::kPerUserMarker)), "x")); }
    QString programDir() const { return program.path() + QLatin1Char('/'); }
    QString userDir() const { return home.filePath(QStringLiteral("data/barcode")) + QLatin1Char('/'); }

    QTemporaryDir program;
    QTemporaryDir home;
    QByteArray savedXdg, savedHome;
    bool hadXdg = false;
};

// Every file the program writes, and every file it only reads.
struct Paths {
    QStringList written;
    QStringList shipped;
};

// Splits the folder's paths into files the program writes and files it only reads from the shipped
// tree.
Paths pathsOf(const bc::ProgramFolder& f)
{
    return {{f.configPath(), f.colorFile(), f.folderFile(), f.printMarkerFile(), f.backupDir(),
             f.sheetPreviewFile(), f.sheetPreviewBase()},
            {f.factoryPath(), f.iconFolder(), f.templateFolder(), f.zintProgram(), f.workbookTemplate(),
             f.dataTemplate(), f.titleTemplate()}};
}

// A prefix check on the string. The message names the path that fell outside.
void expectAllUnder(const QStringList& paths, const QString& dir)
{
    for (const QString& p : paths)
        EXPECT_TRUE(p.startsWith(dir)) << p.toStdString() << " not under " << dir.toStdString();
}

TEST_F(ProgramFolderPlaces, AWritableFolderKeepsEverythingBesideAndTouchesNoUserFolder)
{
    const bc::ProgramFolder folder(program.path());
    EXPECT_FALSE(folder.settingsPerUser());
    // In the writable case the user path is the program folder itself, with its trailing slash.
    EXPECT_EQ(folder.userPath(), programDir());
    const Paths paths = pathsOf(folder);
    expectAllUnder(paths.written, programDir());
    expectAllUnder(paths.shipped, programDir());
    EXPECT_EQ(folder.configPath(), programDir() + QStringLiteral("config.mdb"));
    // No data folder may be created when the files stay beside the program.
    EXPECT_FALSE(QFileInfo::exists(home.filePath(QStringLiteral("data"))));
    // The write test leaves nothing behind.
    EXPECT_EQ(QDir(program.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("config.mdb")});
}

TEST_F(ProgramFolderPlaces, AnInstalledFolderSendsWrittenFilesToTheUsersFolderAndFillsIt)
{
    // Marked before construction, because the place is decided when the first ProgramFolder for
    // this folder is made.
    markInstalled();
    const bc::ProgramFolder folder(program.path());
    EXPECT_TRUE(folder.settingsPerUser());
    EXPECT_EQ(folder.path(), programDir());
    EXPECT_EQ(folder.userPath(), userDir());
    const Paths paths = pathsOf(folder);
    expectAllUnder(paths.written, userDir());
    expectAllUnder(paths.shipped, programDir());
    EXPECT_EQ(folder.colorFile(), userDir() + QStringLiteral("color.dll"));
    // Read-only material still resolves to the program folder, with a trailing slash.
    EXPECT_EQ(folder.templateFolder(), programDir() + QStringLiteral("template/"));

    // The first start copies the shipped database and makes the backup folder.
    EXPECT_EQ(readAll(folder.configPath()), QByteArray("shipped"));
    // Construction also creates the backup folder.
    EXPECT_TRUE(QFileInfo(folder.backupDir()).isDir());
    // Group and other read and write bits; the user's folder must have none of them.
    const QFile::Permissions others = QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup;
    EXPECT_EQ((QFile::permissions(userDir()) & others).toInt(), 0) << "one user's settings are not the others' business";
}

TEST_F(ProgramFolderPlaces, TheUsersOwnSettingsAreNeverReplacedByTheShippedOnes)
{
    markInstalled();
    QDir().mkpath(userDir());
    // A settings file already in the user folder must survive construction unchanged.
    ASSERT_TRUE(writeAll(userDir() + QStringLiteral("config.mdb"), "mine"));
    const bc::ProgramFolder folder(program.path());
    EXPECT_EQ(readAll(folder.configPath()), QByteArray("mine"));
    EXPECT_TRUE(QFileInfo(folder.backupDir()).isDir());
}

TEST_F(ProgramFolderPlaces, WithoutAShippedDatabaseTheFactoryCopyStartsTheUser)
{
    markInstalled();
    // With config.mdb gone, the factory copy in ico/ is what seeds the user's database.
    QFile::remove(program.filePath(QStringLiteral("config.mdb")));
    const bc::ProgramFolder folder(program.path());
    EXPECT_EQ(readAll(folder.configPath()), QByteArray("factory"));
}

TEST_F(ProgramFolderPlaces, AFolderThatCannotBeWrittenCountsAsInstalled)
{
    bctest::ReadOnlyPath readOnly(program.path());
    // The assertions below only mean something when the folder really cannot be written.
    if (!readOnly.active)
        GTEST_SKIP() << "cannot make a folder read-only here";
    const bc::ProgramFolder folder(program.path());
    EXPECT_TRUE(folder.settingsPerUser());
    EXPECT_EQ(folder.configPath(), userDir() + QStringLiteral("config.mdb"));
    // Here there is no marker, and the shipped database is still copied to the user folder.
    EXPECT_EQ(readAll(folder.configPath()), QByteArray("shipped"));
}

TEST_F(ProgramFolderPlaces, TheDecisionIsMadeOnceAndSpellingsOfTheFolderAgree)
{
    // The first instance decides the place for this folder and process.
    const bc::ProgramFolder first(program.path());
    ASSERT_FALSE(first.settingsPerUser());
    // Marked later: this run keeps the place it started with.
    markInstalled();
    // The same folder is spelled with a trailing slash this time. It must still map to the first
    // decision and the same config path.
    const bc::ProgramFolder second(programDir());
    EXPECT_FALSE(second.settingsPerUser());
    EXPECT_EQ(second.configPath(), first.configPath());
}

TEST_F(ProgramFolderPlaces, AFolderThatDoesNotExistKeepsItsNamesBeside)
{
    // A folder that does not exist keeps its files beside it and creates no data folder.
    const QString missing = program.filePath(QStringLiteral("gone"));
    const bc::ProgramFolder folder(missing);
    EXPECT_FALSE(folder.settingsPerUser());
    EXPECT_EQ(folder.configPath(), missing + QStringLiteral("/config.mdb"));
    EXPECT_FALSE(QFileInfo::exists(home.filePath(QStringLiteral("data"))));
    // An empty folder name gives bare relative file names.
    EXPECT_EQ(bc::ProgramFolder(QString()).configPath(), QStringLiteral("config.mdb"));
}

TEST_F(ProgramFolderPlaces, TheUsersFolderFollowsTheBaseDirectoryRules)
{
    // Worked example: "@/xdg" becomes "<home>/xdg", so the user folder is "<home>/xdg/barcode/". A
    // relative or empty value falls back to "<home>/.local/share/barcode/".
    const struct {
        const char* xdg;     // nullptr: unset
        const char* expected; // below the home folder
    } cases[] = {
        {nullptr, ".local/share/barcode/"},
        {"", ".local/share/barcode/"},
        {"relative/data", ".local/share/barcode/"},   // a relative value is ignored
        {"@/xdg", "xdg/barcode/"},                    // '@' stands for the home folder
    };
    // HOME is pointed at the test's home, so every expected path can be built under home.path().
    qputenv("HOME", QFile::encodeName(home.path()));
    for (const auto& c : cases) {
        if (!c.xdg)
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", QByteArray(c.xdg).replace('@', QFile::encodeName(home.path())));
        // Called afresh for each case. The result follows the environment changed just above.
        EXPECT_EQ(bc::ProgramFolder::userDataFolder(), home.path() + QLatin1Char('/') + QLatin1String(c.expected))
            << (c.xdg ? c.xdg : "(unset)");
    }
}

// ---- Backup, import and defaults in the user's folder -----------------------

TEST_F(ProgramFolderPlaces, BackupImportAndDefaultsWorkOnTheUsersFiles)
{
    markInstalled();
    const bc::ProgramFolder folder(program.path());
    // The user's database gets new contents, so every copy below can be told apart from the
    // shipped and factory files.
    ASSERT_TRUE(writeAll(folder.configPath(), "changed by the user"));

    // Every dialog opens in the backup folder and takes the name offered;
    // every question is answered "Yes".
    struct Host : bc::SettingsCommandHost {
        QList<FileDialog> dialogs;
        QString imported;
        int restarts = 0;
        // A fixed clock, so automatic and manual backup names carry one known stamp.
        QDateTime now() override { return QDateTime(QDate(2024, 10, 31), QTime(17, 30, 5)); }
        // Accepts whatever folder and name the command offers.
        QString chooseSaveFile(const FileDialog& d) override
        {
            dialogs << d;
            return d.folder + QLatin1Char('/') + d.proposedName;
        }
        // Picks the manual backup name for the same fixed instant, i.e. the file manualBackup has
        // just written.
        QString chooseOpenFile(const FileDialog& d) override
        {
            dialogs << d;
            return d.folder + QLatin1Char('/') + bc::backupFileName(bc::BackupKind::Manual, now());
        }
        // Every confirmation is accepted, so restoreDefaults goes ahead.
        bool askYesNo(const QString&) override { return true; }
        void showMessage(const QString&) override {}
        void saveSettings() override {}
        void importFrom(const QString& source) override { imported = source; }
        void restart() override { ++restarts; }
    } hooks;
    // Read-only aliases let the checks below read what the host recorded.
    const QList<bc::SettingsCommandHost::FileDialog>& dialogs = hooks.dialogs;
    const QString& imported = hooks.imported;
    const int& restarts = hooks.restarts;

    // The automatic backup opens no dialog. It copies the current database into bk under the
    // automatic name.
    ASSERT_TRUE(bc::BackupConfig(folder, hooks));
    EXPECT_EQ(readAll(userDir() + u("bk/自动备份20241031-173005.mdb")), QByteArray("changed by the user"));

    bc::manualBackup(folder, hooks);
    bc::importSettings(folder, hooks);
    // One dialog comes from manualBackup and one from importSettings.
    ASSERT_EQ(dialogs.size(), 2);
    EXPECT_EQ(dialogs[0].folder, userDir() + QStringLiteral("bk"));
    EXPECT_EQ(dialogs[1].folder, userDir() + QStringLiteral("bk"));
    EXPECT_EQ(readAll(userDir() + u("bk/手动备份20241031-173005.mdb")), QByteArray("changed by the user"));
    // importSettings passes the chosen path to the host's importFrom instead of copying the file
    // itself.
    EXPECT_EQ(imported, userDir() + u("bk/手动备份20241031-173005.mdb"));

    // Replaces the user's database with the factory copy and asks the host for exactly one
    // restart.
    bc::restoreDefaults(folder, hooks);
    EXPECT_EQ(readAll(folder.configPath()), QByteArray("factory"));
    EXPECT_EQ(restarts, 1);
    EXPECT_EQ(readAll(program.filePath(QStringLiteral("config.mdb"))), QByteArray("shipped"))
        << "the program folder is never written";
    // Only the shipped database and the marker remain, so no probe or copy was left in the program
    // folder.
    EXPECT_EQ(QDir(program.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("config.mdb"), QLatin1String(bc::kPerUserMarker)}));
}

} // namespace
