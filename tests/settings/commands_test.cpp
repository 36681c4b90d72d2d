// Backup, import and restore of defaults on a real program folder, with the
// dialogs, messages and restart answered and recorded by the test.

#include "SettingsCommands.h"
#include "SettingsFixture.h"

#include <QDir>
#include <QFileInfo>

namespace bc::test {
namespace {

TEST(BackupNames, PrefixTimeStampAndExtension)
{
    struct Case {
        BackupKind kind;
        QDateTime when;
        const char* expected;
    };
    // A name is the kind's prefix, then the year, month and day, a dash, and the hours, minutes
    // and seconds, all zero-padded, then .mdb. For example, 3:04:09 becomes 030409.
    const Case cases[] = {
        {BackupKind::Automatic, QDateTime(QDate(2024, 10, 31), QTime(17, 30, 5)), "自动备份20241031-173005.mdb"},
        {BackupKind::Manual, QDateTime(QDate(2024, 10, 31), QTime(17, 30, 5)), "手动备份20241031-173005.mdb"},
        {BackupKind::Automatic, QDateTime(QDate(2025, 1, 2), QTime(3, 4, 9)), "自动备份20250102-030409.mdb"},
        {BackupKind::Manual, QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59)), "手动备份19991231-235959.mdb"},
        {BackupKind::Automatic, QDateTime(QDate(2024, 2, 29), QTime(0, 0, 0)), "自动备份20240229-000000.mdb"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(backupFileName(c.kind, c.when), QString::fromUtf8(c.expected));
}

TEST(BackupNames, ManualExtensionRule)
{
    struct Case {
        const char* chosen;
        const char* written;
    };
    // .mdb is added unless the name already ends in .mdb in any letter case. A name with .mdb in
    // the middle, with a shorter .md, or with mdb and no dot gets it added.
    const Case cases[] = {
        {"/bk/mine", "/bk/mine.mdb"},
        {"/bk/mine.mdb", "/bk/mine.mdb"},
        {"/bk/mine.MDB", "/bk/mine.MDB"},
        {"/bk/mine.mDb", "/bk/mine.mDb"},
        {"/bk/mine.mdb.old", "/bk/mine.mdb.old.mdb"},
        {"/bk/mine.md", "/bk/mine.md.mdb"},
        {"/bk/minemdb", "/bk/minemdb.mdb"},
        {"/bk/手动备份20241031-173005.mdb", "/bk/手动备份20241031-173005.mdb"},
        {"mdb", "mdb.mdb"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(withBackupExtension(QString::fromUtf8(c.chosen)), QString::fromUtf8(c.written)) << c.chosen;
}

// A program folder with config.mdb, ico/config_o.mdb and bk/, and a host that
// records what the commands ask for.
class CommandsTest : public SettingsFolderTest {
protected:
    void SetUp() override
    {
        SettingsFolderTest::SetUp();
        // The backups need bk/, and the factory file at factoryPath() needs ico/.
        ASSERT_TRUE(QDir(dir()).mkpath(QStringLiteral("ico")));
        ASSERT_TRUE(QDir(dir()).mkpath(QStringLiteral("bk")));
        // The factory database holds the factory row, encrypted with the same key the settings
        // use.
        ASSERT_TRUE(createSettingsDatabase(folder.factoryPath(), factorySettingsRow(), databaseKey()));
        // The live settings differ from the factory ones.
        ASSERT_TRUE(saveSettings(config(), generationRow(3)));
    }

    // Answers from the fixture and records what the commands ask for.
    struct RecordingHost : SettingsCommandHost {
        CommandsTest& t;
        // Holds a reference to the fixture, so answers a test sets after construction are seen on
        // the next call.
        explicit RecordingHost(CommandsTest& test) : t(test) {}

        // The fixed clock makes backup names predictable.
        QDateTime now() override { return t.clock; }
        bool copyFile(const QString& from, const QString& to) override
        {
            t.events << QStringLiteral("copy");
            // Records the copy, then does a real copyFileOver, so the files on disk change.
            return copyFileOver(from, to);
        }
        QString chooseSaveFile(const FileDialog& d) override
        {
            t.dialogs.push_back(d);
            t.events << QStringLiteral("save dialog");
            // An empty answerPath is how a test cancels a dialog.
            return t.answerPath;
        }
        QString chooseOpenFile(const FileDialog& d) override
        {
            t.dialogs.push_back(d);
            t.events << QStringLiteral("open dialog");
            return t.answerPath;
        }
        bool askYesNo(const QString& question) override
        {
            t.questions << question;
            return t.answerYes;
        }
        void showMessage(const QString& message) override { t.messages << message; }
        // Writes windowRow into config. A copy made after this holds the window values, not the
        // stored generation 3.
        void saveSettings() override
        {
            t.events << QStringLiteral("save");
            bc::saveSettings(t.config(), t.windowRow);
        }
        void importFrom(const QString& source) override
        {
            t.events << QStringLiteral("import");
            // Loads the chosen source and keeps the result in imported for the test to inspect;
            // nothing is written.
            t.imported = loadSettings(t.config(), source);
        }
        // Only recorded; nothing restarts.
        void restart() override { t.events << QStringLiteral("restart"); }
    };

    // Files in bk/ sorted by name, which for timestamped names is also time order.
    QStringList backups() const { return QDir(folder.backupDir()).entryList(QDir::Files, QDir::Name); }

    ProgramFolder folder{tmp.path()};
    RecordingHost hooks{*this};
    QDateTime clock{QDate(2024, 10, 31), QTime(17, 30, 5)};
    SettingsRow windowRow = generationRow(11); // what the windows would save
    QString answerPath;
    bool answerYes = false;
    std::vector<SettingsCommandHost::FileDialog> dialogs;
    QStringList questions;
    QStringList messages;
    QStringList events;
    LoadResult imported;
};

TEST_F(CommandsTest, AutomaticBackupCopiesConfigIntoBk)
{
    EXPECT_TRUE(BackupConfig(folder, hooks));
    ASSERT_EQ(backups(), QStringList{QStringLiteral("自动备份20241031-173005.mdb")});
    const QString backup = folder.backupDir() + QStringLiteral("/自动备份20241031-173005.mdb");
    // The automatic backup is a byte-for-byte copy of config.
    EXPECT_EQ(fileBytes(backup), fileBytes(config()));

    // A second exit within the same second overwrites that backup.
    ASSERT_TRUE(saveSettings(config(), generationRow(4)));
    EXPECT_TRUE(BackupConfig(folder, hooks));
    EXPECT_EQ(backups().size(), 1);
    EXPECT_EQ(loadSettings(config(), backup).values, expectedAfterSave(generationRow(4)));

    // One second later gives a new name and a second file.
    clock = clock.addSecs(1);
    EXPECT_TRUE(BackupConfig(folder, hooks));
    EXPECT_EQ(backups(), (QStringList{QStringLiteral("自动备份20241031-173005.mdb"),
                                      QStringLiteral("自动备份20241031-173006.mdb")}));
    // Automatic backups show no message.
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(CommandsTest, AutomaticBackupNeedsConfigAndBkAndCreatesNeither)
{
    // Without bk/, the backup fails and does not create the folder.
    ASSERT_TRUE(QDir(folder.backupDir()).removeRecursively());
    EXPECT_FALSE(BackupConfig(folder, hooks));
    EXPECT_FALSE(QFileInfo::exists(folder.backupDir()));

    ASSERT_TRUE(QDir(dir()).mkpath(QStringLiteral("bk")));
    // Without config, it fails too: bk/ stays empty and no config is created.
    ASSERT_TRUE(QFile::remove(config()));
    EXPECT_FALSE(BackupConfig(folder, hooks));
    EXPECT_TRUE(backups().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(config()));
}

TEST_F(CommandsTest, ManualBackupSavesFirstThenCopiesUnderTheChosenName)
{
    // The chosen name has no extension, so the written file gets .mdb added.
    answerPath = folder.backupDir() + QStringLiteral("/before update");
    manualBackup(folder, hooks);

    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].folder, folder.backupDir());
    EXPECT_EQ(dialogs[0].proposedName, QStringLiteral("手动备份20241031-173005.mdb"));
    EXPECT_EQ(dialogs[0].filter, QStringLiteral("设置文件|*.mdb"));
    // The save comes after the dialog and before the copy, so the backup holds windowRow.
    EXPECT_EQ(events, (QStringList{"save dialog", "save", "copy"}));
    EXPECT_EQ(messages, QStringList{QStringLiteral("备份成功。")});
    // The backup holds what the windows showed, not the older stored row.
    const QString written = answerPath + QStringLiteral(".mdb");
    EXPECT_EQ(loadSettings(config(), written).values, expectedAfterSave(windowRow));
    EXPECT_EQ(fileBytes(written), fileBytes(config()));
}

TEST_F(CommandsTest, ManualBackupKeepsAnExtensionInCapitals)
{
    const QString elsewhere = path(QStringLiteral("USB"));
    ASSERT_TRUE(QDir(dir()).mkpath(QStringLiteral("USB")));
    // SETTINGS.MDB already ends in .mdb in capitals, so it is written exactly as chosen.
    answerPath = elsewhere + QStringLiteral("/SETTINGS.MDB");
    manualBackup(folder, hooks);
    EXPECT_EQ(QDir(elsewhere).entryList(QDir::Files), QStringList{QStringLiteral("SETTINGS.MDB")});
}

TEST_F(CommandsTest, CancelledManualBackupChangesNothing)
{
    const QByteArray before = fileBytes(config());
    // An empty answer cancels: only the dialog happens, with no save, copy or message.
    answerPath.clear();
    manualBackup(folder, hooks);
    EXPECT_EQ(events, QStringList{"save dialog"});
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_TRUE(backups().isEmpty());
    EXPECT_EQ(fileBytes(config()), before);
}

TEST_F(CommandsTest, FailedManualBackupIsNotReportedAsDone)
{
    // The folder does not exist, so the copy fails, the failure message is shown and no file
    // appears.
    answerPath = path(QStringLiteral("no such folder/backup.mdb"));
    manualBackup(folder, hooks);
    EXPECT_EQ(messages, QStringList{QStringLiteral("备份失败。")});
    EXPECT_FALSE(QFileInfo::exists(answerPath));
}

// A link planted in bk/ under the backup's name (to the factory settings,
// or to a file outside the folder) is replaced by the backup; what it
// points to stays as it was.
TEST_F(CommandsTest, BackupReplacesALinkUnderItsNameAndLeavesItsTargetAlone)
{
    const QByteArray factory = fileBytes(folder.factoryPath());
    const QString outside = path(QStringLiteral("outside.txt"));
    ASSERT_TRUE(QFile(outside).open(QIODevice::WriteOnly));
    const QString automatic = folder.backupDir() + QStringLiteral("/自动备份20241031-173005.mdb");
    const QString manual = folder.backupDir() + QStringLiteral("/mine.mdb");
    // Both backup names in bk/ are made links: one to the factory file, and one by relative path
    // to an empty file outside bk/.
    ASSERT_TRUE(QFile::link(folder.factoryPath(), automatic));
    ASSERT_TRUE(QFile::link(QStringLiteral("../outside.txt"), manual));

    EXPECT_TRUE(BackupConfig(folder, hooks));
    // These are config's bytes after the automatic backup but before manualBackup saves windowRow,
    // so the two backups differ.
    const QByteArray automaticBytes = fileBytes(config());
    answerPath = manual;
    manualBackup(folder, hooks);   // saves the windows' settings first
    EXPECT_EQ(messages, QStringList{QStringLiteral("备份成功。")});

    // Neither link target changed: the factory file keeps its bytes and the outside file stays
    // empty.
    EXPECT_EQ(fileBytes(folder.factoryPath()), factory);
    EXPECT_EQ(QFileInfo(outside).size(), 0);
    EXPECT_FALSE(QFileInfo(automatic).isSymLink());
    EXPECT_EQ(fileBytes(automatic), automaticBytes);
    EXPECT_FALSE(QFileInfo(manual).isSymLink());
    EXPECT_EQ(fileBytes(manual), fileBytes(config()));
    // Exactly two entries remain, hidden ones counted, so no temporary file is left in bk/.
    EXPECT_EQ(QDir(folder.backupDir()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 2);
}

TEST_F(CommandsTest, ManualBackupOntoConfigItselfLeavesItIntact)
{
    // The chosen file is config itself, so the copy's source and target are the same file.
    answerPath = config();
    manualBackup(folder, hooks);
    EXPECT_EQ(messages, QStringList{QStringLiteral("备份成功。")});
    // Config still loads and holds the windowRow saved just before the copy.
    EXPECT_EQ(loadSettings(config()).values, expectedAfterSave(windowRow));
}

TEST_F(CommandsTest, ImportLoadsAnExistingChosenFileAndWritesNothing)
{
    const QString backup = folder.backupDir() + QStringLiteral("/old.mdb");
    // old.mdb in bk/ holds generation 7.
    ASSERT_TRUE(createSettingsDatabase(backup, generationRow(7), databaseKey()));
    const QByteArray configBefore = fileBytes(config());
    const QByteArray backupBefore = fileBytes(backup);

    answerPath = backup;
    importSettings(folder, hooks);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].folder, folder.backupDir());
    EXPECT_EQ(dialogs[0].filter, QStringLiteral("设置文件 *.mdb|*.mdb"));
    EXPECT_EQ(events, (QStringList{"open dialog", "import"}));
    EXPECT_EQ(imported.readFrom, backup);
    EXPECT_EQ(imported.values, expectedAfterSave(generationRow(7)));
    // Import writes neither config nor the chosen file.
    EXPECT_EQ(fileBytes(config()), configBefore);
    EXPECT_EQ(fileBytes(backup), backupBefore);
}

TEST_F(CommandsTest, ImportOfAMissingOrCancelledFileLoadsNothing)
{
    // A missing file, a cancelled dialog (empty path) and a folder each stop after the dialog,
    // with no import.
    for (const QString& answer : {path(QStringLiteral("bk/gone.mdb")), QString(), folder.backupDir()}) {
        events.clear();
        answerPath = answer;
        importSettings(folder, hooks);
        EXPECT_EQ(events, QStringList{"open dialog"}) << answer.toStdString();
    }
}

TEST_F(CommandsTest, RestoreDefaultsCopiesFactoryFileAndRestartsWithoutSaving)
{
    answerYes = true;
    restoreDefaults(folder, hooks);
    EXPECT_EQ(questions, QStringList{QStringLiteral("确认要恢复默认设置吗，所有当前设置将会被删除？")});
    // Restore copies the factory file and restarts without saving, so windowRow is never written.
    EXPECT_EQ(events, (QStringList{"copy", "restart"}));
    EXPECT_EQ(fileBytes(config()), fileBytes(folder.factoryPath()));
    EXPECT_EQ(loadSettings(config()).values, expectedAfterSave(factorySettingsRow()));
    // Restore makes no backup.
    EXPECT_TRUE(backups().isEmpty());
}

TEST_F(CommandsTest, RestoreDefaultsAnsweredNoChangesNothing)
{
    const QByteArray before = fileBytes(config());
    answerYes = false;
    restoreDefaults(folder, hooks);
    // Answered no, the question is still asked once, but nothing is copied or restarted.
    EXPECT_EQ(questions.size(), 1);
    EXPECT_TRUE(events.isEmpty());
    EXPECT_EQ(fileBytes(config()), before);
}

TEST_F(CommandsTest, RestoreDefaultsWithoutFactoryFileStillRestartsWithOldSettings)
{
    // Without the factory file, the copy is still tried and fails. Config keeps its bytes, the
    // restart still happens, and no message is shown.
    ASSERT_TRUE(QFile::remove(folder.factoryPath()));
    const QByteArray before = fileBytes(config());
    answerYes = true;
    restoreDefaults(folder, hooks);
    EXPECT_EQ(events, (QStringList{"copy", "restart"}));
    EXPECT_EQ(fileBytes(config()), before);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(CommandsTest, ImportThenRestoreLosesTheImportedValues)
{
    const QString backup = folder.backupDir() + QStringLiteral("/old.mdb");
    ASSERT_TRUE(createSettingsDatabase(backup, generationRow(7), databaseKey()));
    answerPath = backup;
    // The import loads generation 7 but saves nothing, so the restore that follows leaves config
    // as the factory file.
    importSettings(folder, hooks);
    answerYes = true;
    restoreDefaults(folder, hooks);
    EXPECT_FALSE(events.contains(QStringLiteral("save")));
    EXPECT_EQ(loadSettings(config()).values, expectedAfterSave(factorySettingsRow()));
}

TEST(CopyFileOver, ReplacesTargetOrLeavesItAsItWas)
{
    QTemporaryDir tmp;
    const QString source = tmp.filePath(QStringLiteral("source"));
    const QString target = tmp.filePath(QStringLiteral("target"));
    // A source of 200000 bytes over a target of 3, so a partial copy would show in the target's
    // size.
    ASSERT_TRUE(writeBytes(source, QByteArray(200000, 'n')));
    ASSERT_TRUE(writeBytes(target, QByteArray("old")));

    EXPECT_TRUE(copyFileOver(source, target));
    EXPECT_EQ(fileBytes(target), QByteArray(200000, 'n'));

    ASSERT_TRUE(writeBytes(target, QByteArray("old")));
    // Each failing copy (a missing source, a folder as source, a target in a missing folder)
    // leaves the target exactly as it was.
    EXPECT_FALSE(copyFileOver(tmp.filePath(QStringLiteral("missing")), target));
    EXPECT_EQ(fileBytes(target), QByteArray("old"));
    EXPECT_FALSE(copyFileOver(tmp.path(), target)); // a folder is no file to copy
    EXPECT_EQ(fileBytes(target), QByteArray("old"));
    EXPECT_FALSE(copyFileOver(source, tmp.filePath(QStringLiteral("missing/target"))));
    // The missing target folder is not created.
    EXPECT_FALSE(QFileInfo::exists(tmp.filePath(QStringLiteral("missing"))));

    // Copying a file onto itself succeeds and keeps its contents.
    EXPECT_TRUE(copyFileOver(source, source));
    EXPECT_EQ(fileBytes(source), QByteArray(200000, 'n'));
    // No temporary files are left behind.
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files), (QStringList{"source", "target"}));
}

} // namespace
} // namespace bc::test
