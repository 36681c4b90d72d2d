// Start-up and shut-down: the real program without its settings database,
// the first settings load from the print dialog's timer, the exit question,
// and the settings surviving a real exit and a new start.

#include "MainWindowFixture.h"
#include "XvfbSelfRun.h"

#include "Decoders.h"
#include "SettingsBinder.h"
#include "SettingsRow.h"
#include "SettingsStore.h"
#include "SymbologyTable.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <QFileInfo>
#include <QGroupBox>
#include <QAction>
#include <QPushButton>

namespace {

using Kind = bc::ScriptedUserPrompts::Kind;

// Turns a UTF-8 literal, such as the Chinese captions and prompts compared below, into a QString.
QString u(const char* s) { return QString::fromUtf8(s); }

// Gives the SHA-256 of the whole file. The tests compare two hashes to prove that a file was left
// byte for byte as it was, or that a backup equals the database it copies.
QByteArray fileHash(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened gives an empty array, which never equals a real 32-byte hash.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// The real executable copied into a program folder of its own (the program
// finds its side files beside its own file, so a link would not do).
QString installProgram(const bctest::ProgramFolder& folder)
{
    // The copy is named barcode and sits in the test's own program folder, beside the side files
    // the folder provides.
    const QString target = folder.file(QStringLiteral("barcode"));
    // The copy fails if the build's executable is missing or the target already exists. The empty
    // result is what the callers' ASSERT_FALSE(isEmpty()) catches.
    if (!QFile::copy(QStringLiteral(BARCODE_EXECUTABLE), target))
        return {};
    // Owner-execute is added to whatever permissions the copy has, so QProcess can start it.
    QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::ExeOwner);
    return target;
}

// The program as started here asks a spooler that is not there rather than
// the machine's own, whatever printers that one has.
QProcessEnvironment programEnvironment(const bctest::ProgramFolder& folder)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The socket path names a file inside the test's program folder, not the machine's spooler.
    env.insert(QStringLiteral("CUPS_SERVER"), folder.file(QStringLiteral("no-spooler.sock")));
    return env;
}

// Adds the offscreen platform to the spooler redirection, so the program runs with no display. It
// is used where only the life of the process is checked, not what it shows.
QProcessEnvironment offscreenEnvironment(const bctest::ProgramFolder& folder)
{
    QProcessEnvironment env = programEnvironment(folder);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

TEST(ProgramStart, WithoutTheSettingsDatabaseItEndsAtOnceAndSilently)
{
    // The folder is made without config.mdb.
    bctest::ProgramFolder folder(/*withConfig=*/false);
    const QString program = installProgram(folder);
    ASSERT_FALSE(program.isEmpty());

    QProcess p;
    p.setProcessEnvironment(offscreenEnvironment(folder));
    p.start(program, {});
    ASSERT_TRUE(p.waitForStarted());
    // The 15-second wait is only an upper bound. A program still running then fails here, since it
    // should have ended on its own.
    ASSERT_TRUE(p.waitForFinished(15000)) << "the program should end by itself";
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
    // Ending must not leave a fresh, empty database behind, or the next start would find one.
    EXPECT_FALSE(QFileInfo::exists(folder.file(QStringLiteral("config.mdb")))) << "it never creates one";
    // No automatic backup either, so the exit path that writes backups was never taken.
    EXPECT_TRUE(folder.backups().isEmpty());
}

TEST(ProgramStart, WithTheSettingsDatabaseItStaysUpThroughTheFirstLoad)
{
    bctest::ProgramFolder folder;
    const QString program = installProgram(folder);
    ASSERT_FALSE(program.isEmpty());

    QProcess p;
    p.setProcessEnvironment(offscreenEnvironment(folder));
    p.start(program, {});
    ASSERT_TRUE(p.waitForStarted());
    // The first load and preview come about a second after start.
    EXPECT_FALSE(p.waitForFinished(4000)) << p.readAllStandardError().toStdString();
    // The program does not end by itself here, so it is killed before the folder goes away.
    p.kill();
    p.waitForFinished(5000);

    // Staying up is not yet showing anything: on an X server the window must
    // come up and show the label of the stored settings.
    const bctest::XvfbRunResult inner = bctest::runSelfUnderXvfb(QStringLiteral("ProgramStartInner.*"));
    // Without xvfb-run the visible check cannot happen; the first half of the test still counts.
    if (!inner.started)
        GTEST_SKIP() << "xvfb-run is not installed";
    EXPECT_EQ(inner.exitCode, 0) << inner.output.toStdString();
    // A skipped inner test also exits with 0. The passed-count line proves the inner test ran and
    // passed.
    EXPECT_TRUE(inner.output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << inner.output.toStdString();
}

// The screen as a user sees it, grabbed until the first load's preview can
// be read off it: the window is up, the stored design loaded and composed.
// The stored label is one the window shows nowhere else (its drawing of a
// label's parts carries the factory number).
TEST(ProgramStartInner, TheWindowComesUpShowingTheStoredLabel)
{
    // Outside xvfb-run there is no screen to grab, so the test only runs as the inner half.
    if (!bctest::insideXvfbRun())
        GTEST_SKIP() << "runs under xvfb-run only";
    bctest::ProgramFolder folder;
    bc::SettingsRow row = bc::factorySettingsRow();
    // EAN-13 with known data. The decoded screen must give exactly this text, which cannot come
    // from the design defaults.
    row[QStringLiteral("cb_codetype")] = int(bc::kEan13);
    row[QStringLiteral("memo1")] = QStringLiteral("4006381333931");
    const QString config = folder.file(QStringLiteral("config.mdb"));
    // The folder arrives with a database; it is removed so the one built from this row takes its
    // place.
    QFile::remove(config);
    ASSERT_TRUE(bc::createSettingsDatabase(config, row));
    const QString program = installProgram(folder);
    ASSERT_FALSE(program.isEmpty());
    QProcess running;
    // No offscreen platform here: the program must draw on the Xvfb display that this test grabs.
    running.setProcessEnvironment(programEnvironment(folder));
    running.start(program, {});
    ASSERT_TRUE(running.waitForStarted());

    QImage screen;
    bctest::Decoded shown;
    // The first load comes about a second after start. Thirty seconds leaves room for a slow
    // machine.
    const QDeadlineTimer deadline(30000);
    // The loop also ends if the program dies, so a crash fails fast instead of waiting out the
    // deadline.
    while (!deadline.hasExpired() && running.state() == QProcess::Running) {
        // Window id 0 grabs the whole screen, not one window, so whatever the user would see is
        // decoded.
        screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        shown = bctest::zxingDecode(screen);
        if (shown.text == QStringLiteral("4006381333931"))
            break;
        // qWait keeps this process's event loop turning between grabs, unlike a plain sleep.
        QTest::qWait(200);
    }
    // Whether the program was still up is taken before the kill; after it, the state is always
    // NotRunning.
    const bool stillRunning = running.state() == QProcess::Running;
    running.kill();
    running.waitForFinished(5000);
    QDir().mkpath(QStringLiteral(BARCODE_ARTIFACT_DIR));
    // The last grab is saved in every case, so a failure can be inspected through the path named
    // in the message below.
    screen.save(QStringLiteral(BARCODE_ARTIFACT_DIR "/startup-screen.png"));
    EXPECT_TRUE(stillRunning) << running.readAllStandardError().toStdString();
    EXPECT_EQ(shown.text.toStdString(), "4006381333931") << "see " BARCODE_ARTIFACT_DIR "/startup-screen.png";
}

// ---- The caption the window system shows ----------------------------------------

// The caption is what the window manager reads from the window, so the test
// asks an X server. It runs itself a second time under xvfb-run; the inner run
// starts the program and reads the captions of its windows with xprop.
constexpr char kCaptionInner[] = "BARCODE_CAPTION_INNER";

QString runTool(const QString& program, const QStringList& arguments)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The C.UTF-8 locale keeps xwininfo and xprop output in a fixed form, with captions as UTF-8,
    // which the parsing and fromUtf8 below rely on.
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    p.setProcessEnvironment(env);
    p.start(program, arguments);
    // False also when the tool cannot be started. Either way the caller gets an empty string and
    // finds no captions.
    if (!p.waitForFinished(10000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// _NET_WM_NAME of every child of the root window that has one.
QStringList windowCaptions(const QString& xwininfo, const QString& xprop)
{
    QStringList captions;
    // Matches the hexadecimal window id that starts each child line of xwininfo, e.g. "
    // 0x200001 "...".
    static const QRegularExpression id(QStringLiteral("^\\s*(0x[0-9a-f]+)\\s"));
    // With -root -children, xwininfo lists the root window's children one per line, after a few
    // header lines.
    const QStringList lines = runTool(xwininfo, {QStringLiteral("-root"), QStringLiteral("-children")})
                                  .split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        const QRegularExpressionMatch m = id.match(line);
        // Header lines and blank lines carry no id and are skipped.
        if (!m.hasMatch())
            continue;
        const QString out = runTool(xprop, {QStringLiteral("-id"), m.captured(1), QStringLiteral("_NET_WM_NAME")});
        // xprop prints a found name as _NET_WM_NAME(UTF8_STRING) = "text". The caption is what
        // lies between the first and last quote, so quotes inside the caption survive.
        const qsizetype first = out.indexOf(QLatin1Char('"'));
        const qsizetype last = out.lastIndexOf(QLatin1Char('"'));
        // A window without the property prints no quoted text and adds nothing.
        if (first >= 0 && last > first)
            captions << out.mid(first + 1, last - first - 1);
    }
    return captions;
}

TEST(ProgramCaption, IsTheProductNameAndVersionOnAnXServer)
{
    // The inner run is this same binary. Skipping here keeps it from starting xvfb-run again
    // without end.
    if (qEnvironmentVariableIsSet(kCaptionInner))
        GTEST_SKIP() << "inner run";
    const QString xvfbRun = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    // xwininfo is not checked here; the inner test asserts it itself.
    if (xvfbRun.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("xprop")).isEmpty())
        GTEST_SKIP() << "xvfb-run or xprop is not installed";

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // xcb is forced so the child uses the X server that xvfb-run starts, not a platform inherited
    // from the environment.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // The variable both lets the inner test run and makes the outer one skip in the child.
    env.insert(QString::fromLatin1(kCaptionInner), QStringLiteral("1"));
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    // -a lets xvfb-run pick a free display number, so parallel runs do not collide.
    p.start(xvfbRun, {QStringLiteral("-a"), QCoreApplication::applicationFilePath(),
                      QStringLiteral("--gtest_filter=ProgramCaptionInner.*")});
    // Two minutes covers Xvfb start-up, the program start and up to 100 polls of the window list.
    ASSERT_TRUE(p.waitForFinished(120000));
    const QString output = QString::fromUtf8(p.readAll());
    ASSERT_EQ(p.exitCode(), 0) << output.toStdString();
    // A skipped inner test still exits with 0, hence the check for the passed-count line.
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
}

TEST(ProgramCaptionInner, ReadsTheCaptionOfTheRunningProgram)
{
    // Without the marker there is no X server set up for this run.
    if (!qEnvironmentVariableIsSet(kCaptionInner))
        GTEST_SKIP() << "runs under xvfb-run only";
    const QString xwininfo = QStandardPaths::findExecutable(QStringLiteral("xwininfo"));
    const QString xprop = QStandardPaths::findExecutable(QStringLiteral("xprop"));
    ASSERT_FALSE(xwininfo.isEmpty());
    ASSERT_FALSE(xprop.isEmpty());

    bctest::ProgramFolder folder;
    const QString program = installProgram(folder);
    ASSERT_FALSE(program.isEmpty());
    QProcess running;
    // The program gets the spooler redirection but not offscreen, so its windows appear on the X
    // server.
    running.setProcessEnvironment(programEnvironment(folder));
    running.start(program, {});
    ASSERT_TRUE(running.waitForStarted());

    const QString expected = u("条码标签打印软件 v6.4.8");
    QStringList captions;
    // Up to 100 polls 200 ms apart, about 20 seconds plus the time the tools take.
    for (int attempt = 0; attempt < 100; ++attempt) {
        captions = windowCaptions(xwininfo, xprop);
        // The loop stops at any caption with the version. The exact caption is compared after the
        // program is killed, so a wrong name still fails with every caption listed.
        if (captions.filter(QStringLiteral("v6.4.8")).size() > 0)
            break;
        QThread::msleep(200);
    }
    // The program has no reason to end on its own, so it is killed before the folder goes away.
    running.kill();
    running.waitForFinished(5000);
    EXPECT_TRUE(captions.contains(expected)) << captions.join(QStringLiteral(" | ")).toStdString();
}

// ---- The first load from stored settings --------------------------------------

class StoredSettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Starts from the factory row and changes one column of each kind: a list index, a text, a
        // number stored as text, a check box stored as "1", a numbered spacing column, a title
        // line and a print-settings column.
        bc::SettingsRow row = bc::factorySettingsRow();
        row[QStringLiteral("cb_codetype")] = int(bc::kCodabar);
        row[QStringLiteral("memo1")] = QStringLiteral("A1234B");
        // Ratio index 1 is the entry that leaves the width and height editable, as the test checks
        // through edt_w below.
        row[QStringLiteral("cb_ratio")] = 1;
        row[QStringLiteral("edt_w")] = QStringLiteral("800");
        row[QStringLiteral("edt_h")] = QStringLiteral("400");
        row[QStringLiteral("edt_note")] = u("库存标签");
        row[QStringLiteral("cb_type")] = 2;
        row[QStringLiteral("cb_pic_type")] = 1;
        row[QStringLiteral("cb_nolimit")] = QStringLiteral("1");
        row[QStringLiteral("cb_autoadd")] = QStringLiteral("1");
        row[QStringLiteral("edt_start")] = QStringLiteral("A100B");
        row[QStringLiteral("edt_s2")] = QStringLiteral("7");
        row[QStringLiteral("title2_edt_note")] = u("第二行");
        row[QStringLiteral("cb_a4")] = QStringLiteral("1");
        const QString config = folder.file(QStringLiteral("config.mdb"));
        // The database the folder came with is replaced by one built from this row before any
        // window exists.
        QFile::remove(config);
        ASSERT_TRUE(bc::createSettingsDatabase(config, row));
    }

    // Declared before the window is built in each test, so the folder and the doubles outlive it.
    bctest::ProgramFolder folder;
    bc::ScriptedUserPrompts prompts;
    bctest::RunningShell shell;
    bc::RecordingPrinterBackend printers;
};

TEST_F(StoredSettings, AppearInTheControlsAfterTheTimedLoadWhichEndsWithAPreview)
{
    // The window reads the folder, asks questions through the scripted prompts, opens things
    // through the shell double and sees only the recording printer list.
    bc::TfrmMain window(bc::MainWindowOptions{.programDir = folder.path(), .prompts = &prompts, .shell = &shell, .printers = &printers});
    // The print settings window owns the load timer, so the timed load cannot happen until the
    // secondary windows exist.
    window.createSecondaryWindows();
    window.show();
    bc::MainForm& ui = window.form();
    // The design default is still in the field: constructing and showing the window reads nothing.
    EXPECT_EQ(ui.memo1->text(), QStringLiteral("6971234567895")) << "nothing is read before the timer";

    // The timer's load ends by clearing settings_loading; only then are the controls compared.
    ASSERT_TRUE(bctest::waitUntil([&] { return !window.session().settings_loading; }));
    // The preview that ends the load is drawn after the flag clears, so it is awaited on its own.
    ASSERT_TRUE(bctest::waitUntil([&] { return !ui.Image_bar->pixmap().isNull(); }));

    EXPECT_EQ(ui.cb_codetype->currentIndex(), bc::kCodabar);
    // The sequence start reaches the data field first; the stored data then
    // replaces it, as the columns are read in table order.
    EXPECT_EQ(ui.memo1->text(), QStringLiteral("A1234B"));
    EXPECT_EQ(ui.lb_long->text(), QStringLiteral("5"));
    EXPECT_EQ(ui.edt_w->text(), QStringLiteral("800"));
    EXPECT_TRUE(ui.edt_w->isEnabled());
    EXPECT_EQ(ui.edt_note->text(), u("库存标签"));
    EXPECT_EQ(ui.cb_type->currentIndex(), 2);
    // Text mode index 2 disables the data font list once its change handler runs.
    EXPECT_FALSE(ui.cb_name1->isEnabled()) << "the text-mode handler ran after the load";
    EXPECT_EQ(ui.cb_pic_type->currentText(), QStringLiteral("JPG"));
    EXPECT_TRUE(ui.cb_nolimit->isChecked());
    // cb_autoadd stored as "1" enables the sequence start field, which happens only through its
    // handler.
    EXPECT_TRUE(ui.edt_start->isEnabled()) << "the batch-source handler ran after the load";
    // Column edt_s2 lands in edt_s[1]: the numbered columns count from 1, the array from 0.
    EXPECT_EQ(ui.edt_s[1]->text(), QStringLiteral("7"));
    EXPECT_EQ(ui.title_lines[1].edt_note->text(), u("第二行"));
    // cb_a4 sits in the same row but belongs to the print settings window.
    EXPECT_TRUE(window.printConfig()->cb_a4->isChecked());
    EXPECT_EQ(window.session().current_symbology, 18);
    // The composed label takes its size in pixels straight from edt_w and edt_h, here 800 by 400.
    EXPECT_EQ(window.session().composer.label().size(), QSize(800, 400));
    // Closes without asking and without saving, so the prompts stay unscripted and no backup is
    // written.
    window.closeWithoutSaving();
}

// ---- Exit ------------------------------------------------------------------------

class ExitQuestion : public bctest::MainWindowFixture {};

TEST_F(ExitQuestion, NoKeepsTheWindowAndWritesNothing)
{
    // The hash is taken before the edit, so any write at exit would show as a changed file.
    const QByteArray before = fileHash(folder.file(QStringLiteral("config.mdb")));
    // An unsaved change, so a save would alter the file if the answer were ignored.
    ui().memo1->setText(QStringLiteral("CHANGED"));
    prompts.answers.push_back(bc::PromptAnswer::No);
    // close() returns false when the close event is ignored, here because of the No.
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    // Exactly one question, asked with the exit text.
    ASSERT_EQ(prompts.callsOf(Kind::YesNo).size(), 1);
    EXPECT_EQ(prompts.callsOf(Kind::YesNo)[0].text, u("确认退出软件？"));
    EXPECT_EQ(fileHash(folder.file(QStringLiteral("config.mdb"))), before);
    // No backup, so the No path stops before the save and backup steps.
    EXPECT_TRUE(folder.backups().isEmpty());
}

TEST_F(ExitQuestion, YesSavesTheRowAndWritesOneAutomaticBackup)
{
    ui().cb_codetype->setCurrentIndex(bc::kCode128);
    // Quotes and blanks in the data check that the save keeps them.
    ui().memo1->setText(QStringLiteral("SAVED \"AT\" EXIT"));
    prompts.answers.push_back(bc::PromptAnswer::Yes);
    // Closing with Yes saves the row and makes the backup within close(), so both can be read
    // right after.
    EXPECT_TRUE(window->close());

    const bc::LoadResult stored = bc::loadSettings(folder.file(QStringLiteral("config.mdb")));
    ASSERT_EQ(stored.outcome, bc::LoadOutcome::Read);
    // The data field keeps its quotes, unlike the title, whose quotes a save turns into blanks
    // (see the restart test).
    EXPECT_EQ(bc::rowText(stored.values, "memo1"), QStringLiteral("SAVED \"AT\" EXIT"));
    EXPECT_EQ(bc::rowIndex(stored.values, "cb_codetype"), int(bc::kCode128));

    const QStringList backups = folder.backups();
    // One backup per exit, in the bk folder.
    ASSERT_EQ(backups.size(), 1);
    EXPECT_TRUE(backups[0].startsWith(u("自动备份")));
    EXPECT_TRUE(backups[0].endsWith(QStringLiteral(".mdb")));
    // The backup is a copy of the database as saved, not of the one from before the exit.
    EXPECT_EQ(fileHash(folder.file(QStringLiteral("bk/") + backups[0])),
              fileHash(folder.file(QStringLiteral("config.mdb"))));
}

// The window shows about a second before the stored settings reach it. An
// exit in that second must not write the design defaults over them.
TEST(EarlyExit, BeforeTheFirstLoadKeepsTheStoredSettings)
{
    bctest::ProgramFolder folder;
    bc::SettingsRow row = bc::factorySettingsRow();
    row[QStringLiteral("memo1")] = QStringLiteral("STORED-EARLIER");
    const QString config = folder.file(QStringLiteral("config.mdb"));
    QFile::remove(config);
    ASSERT_TRUE(bc::createSettingsDatabase(config, row));
    const QByteArray before = fileHash(config);

    bc::ScriptedUserPrompts prompts;
    bctest::RunningShell shell;
    bc::RecordingPrinterBackend printers;   // no printer: the machine's own spooler is not asked
    bc::TfrmMain window(bc::MainWindowOptions{.programDir = folder.path(), .prompts = &prompts, .shell = &shell, .printers = &printers});
    window.createSecondaryWindows();
    // The timer is stopped, so the stored settings never reach the window and settings_loading
    // stays true through the exit.
    window.printConfig()->Timer_configload->stop();
    window.show();
    ASSERT_TRUE(window.session().settings_loading);
    prompts.answers.push_back(bc::PromptAnswer::Yes);
    // The Yes still closes the window; only the save is skipped.
    EXPECT_TRUE(window.close());

    // The unchanged hash shows that no write happened at all, not merely that the same values were
    // written back.
    EXPECT_EQ(fileHash(config), before);
    EXPECT_EQ(bc::rowText(bc::loadSettings(config).values, "memo1"), QStringLiteral("STORED-EARLIER"));
    EXPECT_EQ(folder.backups().size(), 1) << "the automatic backup is still made";
}

// ---- Settings through a real exit and a new start ----------------------------

TEST_F(ExitQuestion, EverySettingSurvivesExitAndRestart)
{
    bc::MainForm& f = ui();
    f.cb_codetype->setCurrentIndex(bc::kCode128);
    // Quotes in the data, which a save must keep (checked at the end).
    f.memo1->setText(QStringLiteral("RT-\"42\""));
    f.cb_ratio->setCurrentIndex(1);
    // The ratio handler is run by hand, as a pick in the list would run it, so the controls that
    // follow the ratio are set before the row is read.
    window->cb_ratioChange();
    f.edt_w->setText(QStringLiteral("640"));
    f.edt_h->setText(QStringLiteral("320"));
    f.edt_top->setText(QStringLiteral("3"));
    f.edt_right->setText(QStringLiteral("4"));
    f.edt_note->setText(u("标题 \"引号\""));
    // The indexes are arbitrary non-default ones. What matters is that each differs from the
    // defaults, so a column left unsaved would show up.
    f.cb_size->setCurrentIndex(41);
    f.cb_align->setCurrentIndex(2);
    f.cb_type->setCurrentIndex(1);
    f.cb_size1->setCurrentIndex(17);
    f.cb_align1->setCurrentIndex(1);
    f.cmb_space->setCurrentIndex(3);
    f.cb_code39_nostar->setChecked(true);
    f.cb_nolimit->setChecked(true);
    f.cb_pic_type->setCurrentIndex(2);
    f.cb_name_code->setChecked(false);
    f.edt_qty->setText(QStringLiteral("25"));
    f.edt_s[7]->setText(QStringLiteral("5"));
    f.title_lines[0].cb_note->setChecked(true);
    f.title_lines[0].edt_note->setText(u("副标题"));
    f.note_lines[2].cb_size->setCurrentIndex(11);
    window->printConfig()->edt_print_w->setText(QStringLiteral("60"));
    window->printConfig()->cb_centerPrinter->setChecked(false);

    // The binder reads every settings column from the live controls. This row is what the restart
    // must reproduce.
    const bc::SettingsRow before = bc::SettingsBinder(window.get(), window->printConfig()).read();
    prompts.answers.push_back(bc::PromptAnswer::Yes);
    ASSERT_TRUE(window->close());
    // The window is destroyed before the new one opens over the same folder, as a real exit and
    // start would do.
    window.reset();

    open();   // a new start over the same program folder
    bc::SettingsRow after = bc::SettingsBinder(window.get(), window->printConfig()).read();

    // The title's quotes are the one thing a save changes.
    EXPECT_EQ(bc::rowText(after, "edt_note"), u("标题  引号 "));
    // The title column is dropped from both rows, so the loop checks every other column unchanged.
    after.remove(QStringLiteral("edt_note"));
    bc::SettingsRow expected = before;
    expected.remove(QStringLiteral("edt_note"));
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        EXPECT_EQ(after.value(it.key()), it.value()) << it.key().toStdString();
    // Equal sizes catch a column present after the restart that the row before did not have.
    EXPECT_EQ(after.size(), expected.size());
    EXPECT_EQ(ui().memo1->text(), QStringLiteral("RT-\"42\""));
}


// ---- Backup, import and defaults from the file menu ---------------------------

using Op = bc::RecordingShellServices::Op;

class SettingsMenu : public bctest::MainWindowFixture {};

TEST_F(SettingsMenu, ImportLoadsTheChosenFileAndRefreshesThePreview)
{
    // The import source lies outside the program folder, so reading it cannot be mistaken for
    // reading config.mdb.
    QTemporaryDir elsewhere;
    const QString source = elsewhere.filePath(QStringLiteral("earlier.mdb"));
    bc::SettingsRow row = bc::factorySettingsRow();
    row[QStringLiteral("cb_codetype")] = int(bc::kCode128);
    row[QStringLiteral("memo1")] = QStringLiteral("IMPORTED-1");
    ASSERT_TRUE(bc::createSettingsDatabase(source, row));
    const QByteArray configBefore = fileHash(folder.file(QStringLiteral("config.mdb")));

    // The scripted answer is the file the open dialog returns.
    prompts.fileAnswers.push_back(source);
    // N4 is the menu's import item.
    ui().N4->trigger();

    const auto dialogs = prompts.callsOf(Kind::OpenFile);
    ASSERT_EQ(dialogs.size(), 1);
    // The filter uses the description|pattern form that the dialog request carries.
    EXPECT_EQ(dialogs[0].request.filter, u("设置文件 *.mdb|*.mdb"));
    // The dialog opens in the program folder's bk folder, where backups go.
    EXPECT_EQ(QDir(dialogs[0].request.folder), QDir(folder.file(QStringLiteral("bk"))));
    EXPECT_EQ(ui().memo1->text(), QStringLiteral("IMPORTED-1"));
    EXPECT_EQ(ui().cb_codetype->currentIndex(), bc::kCode128);
    // The preview is composed again from the imported data, not left from before.
    const bctest::Decoded d = bctest::zxingDecode(session().composer.label());
    ASSERT_TRUE(d.found);
    EXPECT_EQ(d.text, QStringLiteral("IMPORTED-1"));
    // The import only reads. The database changes only at a later save.
    EXPECT_EQ(fileHash(folder.file(QStringLiteral("config.mdb"))), configBefore) << "an import writes nothing";
}

// The code type applied before the import lets the user type eight
// characters only; the imported data is longer and its own code type takes
// it all.
TEST_F(SettingsMenu, ImportedDataLongerThanTheAppliedLimitArrivesWhole)
{
    ui().cb_codetype->setCurrentIndex(bc::kUpcE);
    ui().memo1->setText(QStringLiteral("1234567"));
    // Applying UPC-E sets the data field's limit to 8 characters.
    window->btn_createClick();
    ASSERT_EQ(ui().memo1->maxLength(), 8);

    QTemporaryDir elsewhere;
    const QString source = elsewhere.filePath(QStringLiteral("earlier.mdb"));
    bc::SettingsRow row = bc::factorySettingsRow();
    row[QStringLiteral("cb_codetype")] = int(bc::kCode128);
    row[QStringLiteral("memo1")] = QStringLiteral("IMPORTED-LONGER-THAN-EIGHT");
    ASSERT_TRUE(bc::createSettingsDatabase(source, row));
    prompts.fileAnswers.push_back(source);
    ui().N4->trigger();

    EXPECT_EQ(ui().memo1->text(), QStringLiteral("IMPORTED-LONGER-THAN-EIGHT"));
    // The counter shows the whole imported length, 26 characters, far over the 8 of the type
    // applied before.
    EXPECT_EQ(ui().lb_length->text(), QStringLiteral("26"));
    const bctest::Decoded d = bctest::zxingDecode(session().composer.label());
    ASSERT_TRUE(d.found);
    EXPECT_EQ(d.text, QStringLiteral("IMPORTED-LONGER-THAN-EIGHT"));
}

TEST_F(SettingsMenu, ManualBackupSavesTheCurrentSettingsFirst)
{
    ui().cb_codetype->setCurrentIndex(bc::kCode128);
    ui().memo1->setText(QStringLiteral("BACKED-UP"));
    QTemporaryDir elsewhere;
    // The name is given without an extension; the backup is written as mine.mdb.
    prompts.fileAnswers.push_back(elsewhere.filePath(QStringLiteral("mine")));
    // N5 is the menu's backup item.
    ui().N5->trigger();

    const auto dialogs = prompts.callsOf(Kind::SaveFile);
    ASSERT_EQ(dialogs.size(), 1);
    EXPECT_EQ(dialogs[0].request.filter, u("设置文件|*.mdb"));
    // The suggested file name starts with 手动备份.
    EXPECT_TRUE(dialogs[0].request.fileName.startsWith(u("手动备份")));
    // The backup is read from the chosen name with .mdb added. It holds the data typed just
    // before, so the current settings were saved before the copy was made.
    const bc::LoadResult backup = bc::loadSettings(folder.file(QStringLiteral("config.mdb")),
                                                   elsewhere.filePath(QStringLiteral("mine.mdb")));
    ASSERT_EQ(backup.outcome, bc::LoadOutcome::Read);
    EXPECT_EQ(bc::rowText(backup.values, "memo1"), QStringLiteral("BACKED-UP"));
    ASSERT_EQ(prompts.callsOf(Kind::Plain).size(), 1);
    // One plain message confirms the backup.
    EXPECT_EQ(prompts.callsOf(Kind::Plain)[0].text, u("备份成功。"));
}

TEST_F(SettingsMenu, RestoreDefaultsCopiesTheFactoryFileAndRestartsWithoutSaving)
{
    ui().cb_codetype->setCurrentIndex(bc::kCode128);
    ui().memo1->setText(QStringLiteral("LOST"));
    // The settings are saved, so config.mdb differs from the factory copy and a restore has
    // something to change.
    window->SaveSettings();
    // ico/config_o.mdb is the factory file a restore copies over config.mdb.
    const QByteArray factory = fileHash(folder.file(QStringLiteral("ico/config_o.mdb")));
    ASSERT_NE(fileHash(folder.file(QStringLiteral("config.mdb"))), factory);

    prompts.answers.push_back(bc::PromptAnswer::No);
    ui().N7->trigger();
    // After No the saved settings stay, and no restart is asked of the shell.
    EXPECT_NE(fileHash(folder.file(QStringLiteral("config.mdb"))), factory) << "No changes nothing";
    EXPECT_TRUE(shell.callsOf(Op::RestartProgram).isEmpty());

    prompts.answers.push_back(bc::PromptAnswer::Yes);
    ui().N7->trigger();
    // The second YesNo call is the restore question.
    EXPECT_EQ(prompts.callsOf(Kind::YesNo).last().text, u("确认要恢复默认设置吗，所有当前设置将会被删除？"));
    EXPECT_EQ(fileHash(folder.file(QStringLiteral("config.mdb"))), factory);
    EXPECT_EQ(shell.callsOf(Op::RestartProgram).size(), 1);
    // The restart goes through the shell, and the window hides rather than asking to exit.
    EXPECT_FALSE(window->isVisible());
    // The window ends without the exit save, so the factory copy is not overwritten and no
    // automatic backup appears.
    EXPECT_TRUE(folder.backups().isEmpty()) << "no exit save, no automatic backup";
    EXPECT_EQ(prompts.callsOf(Kind::YesNo).size(), 2) << "no exit question";
}

} // namespace
