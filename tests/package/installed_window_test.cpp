// The main window over an installed program folder that cannot be written:
// run by check-installed inside the read-only tree of the unpacked package,
// with a home of its own. Everything the window writes (the exit save, the
// automatic and manual backups, the print marker, the factory reset) lands in
// the user's data folder. Outside that run (no BARCODE_INSTALLED_DIR) the
// tests skip.

#include "ProgramFolder.h"
#include "RecordingPrinterBackend.h"
#include "RecordingShellServices.h"
#include "ScriptedUserPrompts.h"
#include "SettingsRow.h"
#include "SettingsStore.h"
#include "SymbologyTable.h"
#include "TfrmMain.h"
#include "Tfrm_Print_config.h"
#include "MainForm.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Kind = bc::ScriptedUserPrompts::Kind;
using Op = bc::RecordingShellServices::Op;

// Builds a QString from UTF-8 bytes, so the Chinese backup names and messages below compare as
// text.
QString u(const char* s) { return QString::fromUtf8(s); }

// Gives the SHA-256 of the whole file. An unreadable or missing file gives an empty array, which
// no real digest equals.
QByteArray fileHash(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Names and hashes of every file below a folder.
QMap<QString, QByteArray> treeOf(const QString& dir)
{
    QMap<QString, QByteArray> tree;
    const QDir root(dir);
    // Hidden entries are included, so a dot-file the window left in the program folder would also
    // change the map.
    const QFileInfoList entries = QDir(dir).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo& e : entries) {
        // Only real directories are descended into, and their keys get the relative path as
        // prefix, e.g. "ico/config_o.mdb". A symlinked directory counts as one entry.
        if (e.isDir() && !e.isSymLink()) {
            const auto sub = treeOf(e.filePath());
            for (auto it = sub.cbegin(); it != sub.cend(); ++it)
                tree.insert(e.fileName() + QLatin1Char('/') + it.key(), it.value());
        } else {
            // A symlink is recorded by its target text, so re-pointing a link changes the map.
            // Every other entry is recorded by the hash of its contents.
            tree.insert(e.fileName(), e.isSymLink() ? e.symLinkTarget().toUtf8() : fileHash(e.filePath()));
        }
    }
    return tree;
}

class InstalledWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // check-installed sets this to the unpacked, read-only tree. Without it the window has no
        // installed folder to run over.
        installed = qEnvironmentVariable("BARCODE_INSTALLED_DIR");
        if (installed.isEmpty())
            GTEST_SKIP() << "runs inside the unpacked package only (tests/package/check-installed)";
        // A trailing slash is needed because paths below are built by plain concatenation, e.g.
        // installed + "config.mdb".
        if (!installed.endsWith(QLatin1Char('/')))
            installed += QLatin1Char('/');
        // The default data location under the home that the run supplies. A set XDG_DATA_HOME is
        // not taken into account here.
        user = QDir::homePath() + QStringLiteral("/.local/share/barcode/");
        // The snapshot is taken before the window exists, so files written by its constructor are
        // also caught in TearDown.
        before = treeOf(installed);
        shell.performCopies = true;
        bc::MainWindowOptions options;
        options.programDir = installed;
        options.prompts = &prompts;
        options.shell = &shell;
        options.printers = &printers;
        window = std::make_unique<bc::TfrmMain>(options);
        window->createSecondaryWindows();
        // The timer is stopped and LoadSettings called directly. Settings are then loaded before
        // the test body runs, not whenever the timer fires.
        window->printConfig()->Timer_configload->stop();
        window->LoadSettings();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void TearDown() override
    {
        // A test may already have destroyed the window after its own close.
        if (window) {
            // The window is closed without saving, so TearDown adds no save or backup of its own
            // before the folder is compared.
            window->closeWithoutSaving();
            window.reset();
        }
        // A skipped test never set installed, so there is no snapshot to compare.
        if (!installed.isEmpty()) {
            EXPECT_EQ(treeOf(installed), before) << "the program folder changed";
        }
    }
    QStringList backups() const { return QDir(user + QStringLiteral("bk")).entryList(QDir::Files); }

    QString installed;
    QString user;
    QMap<QString, QByteArray> before;
    bc::ScriptedUserPrompts prompts;
    bc::RecordingShellServices shell;
    bc::RecordingPrinterBackend printers;
    std::unique_ptr<bc::TfrmMain> window;
};

TEST_F(InstalledWindow, StartsFromTheShippedSettingsCopiedForTheUser)
{
    EXPECT_FALSE(window->terminateRequested());
    EXPECT_TRUE(window->session().settings_loaded);
    EXPECT_EQ(fileHash(user + QStringLiteral("config.mdb")), fileHash(installed + QStringLiteral("config.mdb")));
    EXPECT_TRUE(QFileInfo(user + QStringLiteral("bk")).isDir());
}

TEST_F(InstalledWindow, TheExitSaveAndItsBackupLandInTheUsersFolder)
{
    window->form().cb_codetype->setCurrentIndex(bc::kCode128);
    window->form().memo1->setText(QStringLiteral("SAVED-BY-INSTALLED"));
    // The print settings confirmation writes its marker file.
    window->printConfig()->btn_OKClick();
    // The marker goes to the user's folder. TearDown's tree comparison shows that nothing went
    // beside the program.
    EXPECT_TRUE(QFileInfo::exists(user + QStringLiteral("print.dll")));

    // Answers the one yes/no question that close() asks about saving.
    prompts.answers.push_back(bc::PromptAnswer::Yes);
    ASSERT_TRUE(window->close());
    EXPECT_EQ(prompts.callsOf(Kind::YesNo).size(), 1);
    window.reset();

    const bc::LoadResult stored = bc::loadSettings(user + QStringLiteral("config.mdb"));
    ASSERT_EQ(stored.outcome, bc::LoadOutcome::Read);
    EXPECT_EQ(bc::rowText(stored.values, "memo1"), QStringLiteral("SAVED-BY-INSTALLED"));
    // Automatic backups are the files in bk whose names contain this word. The exit save must make
    // exactly one, identical to the saved database.
    const QStringList automatic = backups().filter(u("自动备份"));
    ASSERT_EQ(automatic.size(), 1);
    EXPECT_EQ(fileHash(user + QStringLiteral("bk/") + automatic[0]), fileHash(user + QStringLiteral("config.mdb")));
}

TEST_F(InstalledWindow, ManualBackupImportAndFactoryResetWorkThere)
{
    // Counted first, so the end of the test can show the reset added no automatic backup.
    const qsizetype automaticBefore = backups().filter(u("自动备份")).size();
    window->form().cb_codetype->setCurrentIndex(bc::kCode128);
    window->form().memo1->setText(QStringLiteral("BACKED-UP-HERE"));
    // The answer has no extension. The backup is read back below as bk/mine.mdb, so ".mdb" is
    // appended to the chosen name.
    prompts.fileAnswers.push_back(user + QStringLiteral("bk/mine"));
    window->form().N5->trigger();
    const auto saves = prompts.callsOf(Kind::SaveFile);
    ASSERT_EQ(saves.size(), 1);
    // The save dialog opens in the user's backup folder, not in the read-only program folder.
    EXPECT_EQ(QDir(saves[0].request.folder), QDir(user + QStringLiteral("bk")));
    ASSERT_EQ(prompts.callsOf(Kind::Plain).size(), 1);
    EXPECT_EQ(prompts.callsOf(Kind::Plain)[0].text, u("备份成功。"));
    EXPECT_EQ(bc::rowText(bc::loadSettings(user + QStringLiteral("config.mdb"), user + QStringLiteral("bk/mine.mdb")).values,
                          "memo1"),
              QStringLiteral("BACKED-UP-HERE"));

    // The text is changed after the backup, so the restore below shows up as the earlier text
    // coming back.
    window->form().memo1->setText(QStringLiteral("TYPED-AFTER"));
    prompts.fileAnswers.push_back(user + QStringLiteral("bk/mine.mdb"));
    window->form().N4->trigger();
    EXPECT_EQ(window->form().memo1->text(), QStringLiteral("BACKED-UP-HERE"));

    // Confirms the question asked before the settings are replaced.
    prompts.answers.push_back(bc::PromptAnswer::Yes);
    window->form().N7->trigger();
    // The user's database now equals the factory copy in the installed tree's ico folder, and
    // exactly one restart was asked for.
    EXPECT_EQ(fileHash(user + QStringLiteral("config.mdb")), fileHash(installed + QStringLiteral("ico/config_o.mdb")));
    EXPECT_EQ(shell.callsOf(Op::RestartProgram).size(), 1);
    EXPECT_EQ(backups().filter(u("自动备份")).size(), automaticBefore) << "a reset neither saves nor backs up";
}

} // namespace
