// The platform seams: the filter notation, the scripted and recording
// doubles, the real file copy, real detached starts, and the real message
// boxes and file dialogs on the offscreen platform.

#include "DesktopHandlers.h"
#include "FileFilter.h"
#include "QtTranslation.h"
#include "RecordingShellServices.h"
#include "ScriptedUserPrompts.h"
#include "QtShellServices.h"
#include "QtUserPrompts.h"

#include "FileBytes.h"
#include "ReadOnlyPath.h"
#include "WidgetWaits.h"
#include "XvfbSelfRun.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QLabel>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMap>
#include <QMessageBox>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <unistd.h>

#include <functional>
#include <memory>
#include <optional>

using namespace bc;

namespace {

using bctest::readAll;
using bctest::writeAll;

// ---------------------------------------------------------------- filters

struct FilterCase {
    // The filter in pipe notation: description and pattern part alternate, separated by '|', and
    // patterns within a part are separated by ';'.
    const char* windows;
    // The Qt name filter expected for it: "description (patterns)" entries, several of them joined
    // by ";;".
    const char* qt;
};

// Each case is run through qtFileFilter. Each pattern gains its other-case twin right after it;
// for example "图片文件|*.jpg;*.png" becomes "(*.jpg *.JPG *.png *.PNG)". "*.*" gets no twin, and a
// missing pattern part becomes "(*)". An empty description leaves the patterns bare, spaces around
// the parts are trimmed, and several pairs are joined by ";;".
TEST(QtFileFilter, MapsWindowsNotation)
{
    const FilterCase cases[] = {
        {"PNG|*.PNG", "PNG (*.PNG *.png)"},
        {"SVG|*.SVG", "SVG (*.SVG *.svg)"},
        {"设置文件|*.mdb", "设置文件 (*.mdb *.MDB)"},
        {"设置文件 *.mdb|*.mdb", "设置文件 *.mdb (*.mdb *.MDB)"},
        {"文本文件 *.txt|*.txt", "文本文件 *.txt (*.txt *.TXT)"},
        {"Excel文件(*.xls *.xlsx)|*.xls;*.xlsx", "Excel文件(*.xls *.xlsx) (*.xls *.XLS *.xlsx *.XLSX)"},
        {"Excel *.xls *.xlsx|*.xls;*.xlsx", "Excel *.xls *.xlsx (*.xls *.XLS *.xlsx *.XLSX)"},
        {"图片文件|*.jpg;*.png", "图片文件 (*.jpg *.JPG *.png *.PNG)"},
        {"PNG|*.PNG|JPG|*.JPG", "PNG (*.PNG *.png);;JPG (*.JPG *.jpg)"},
        {"所有文件|*.*", "所有文件 (*.*)"},
        {"所有文件|", "所有文件 (*)"},
        {"所有文件", "所有文件 (*)"},
        {"|*.txt", "*.txt *.TXT"},
        {" PNG | *.PNG ; *.png ", "PNG (*.PNG *.png)"},
        {"", ""},
    };
    // Streaming the input names the failing case, since the loop alone would not say which row
    // broke.
    for (const FilterCase& c : cases)
        EXPECT_EQ(qtFileFilter(QString::fromUtf8(c.windows)).toStdString(), std::string(c.qt))
            << c.windows;
}

// ---------------------------------------------------------------- doubles

TEST(ScriptedUserPrompts, AnswersInOrderAndRecordsEveryText)
{
    // With no script set, every question falls back to its default answer; here both lists are
    // filled before any call.
    ScriptedUserPrompts prompts;
    // Answers are used in call order by askYesNo and askYesNoCancel together: Yes goes to q1
    // (true), No to q2 and Cancel to q3.
    prompts.answers = {PromptAnswer::Yes, PromptAnswer::No, PromptAnswer::Cancel};
    // File answers are used in order by saveFile and openFile alike; the null string is the
    // scripted cancel given to openFile.
    prompts.fileAnswers = {QStringLiteral("/tmp/a.png"), QString()};

    // information takes no answer from the script, yet its text is recorded and heads the texts
    // list below.
    prompts.information(QStringLiteral("数据文件已选择好"));
    EXPECT_TRUE(prompts.askYesNo(QStringLiteral("q1")));
    EXPECT_EQ(prompts.askYesNoCancel(QStringLiteral("q2")), PromptAnswer::No);
    EXPECT_EQ(prompts.askYesNoCancel(QStringLiteral("q3")), PromptAnswer::Cancel);
    // Fields in order: filter, folder, proposed file name and an empty fourth one, which a later
    // test shows becoming the dialog title.
    const FileDialogRequest request{QStringLiteral("PNG|*.PNG"), QStringLiteral("/tmp"),
                                    QStringLiteral("6971234567895-101010"), {}};
    EXPECT_EQ(prompts.saveFile(request), QStringLiteral("/tmp/a.png"));
    EXPECT_EQ(prompts.openFile(FileDialogRequest{}), QString());   // scripted cancel
    prompts.warning(QStringLiteral("w"));
    prompts.error(QStringLiteral("e"));
    prompts.plain(QStringLiteral("p"));

    // True because each question found an answer in the script.
    EXPECT_TRUE(prompts.allScripted());
    // texts keeps the text of every prompt in call order, both questions and plain messages.
    EXPECT_EQ(prompts.texts(),
              (QStringList{"数据文件已选择好", "q1", "q2", "q3", "w", "e", "p"}));
    // callsOf keeps only calls of one kind, each still carrying its request and the answer given.
    const auto saves = prompts.callsOf(ScriptedUserPrompts::Kind::SaveFile);
    ASSERT_EQ(saves.size(), 1);
    EXPECT_EQ(saves[0].request.filter, QStringLiteral("PNG|*.PNG"));
    EXPECT_EQ(saves[0].request.fileName, QStringLiteral("6971234567895-101010"));
    EXPECT_EQ(saves[0].fileAnswer, QStringLiteral("/tmp/a.png"));
    // Index 3 is q3: the information call is 0, q1 is 1 and q2 is 2.
    EXPECT_EQ(prompts.calls().at(3).answer, PromptAnswer::Cancel);
}

TEST(ScriptedUserPrompts, UnexpectedQuestionsGetTheCautiousAnswer)
{
    ScriptedUserPrompts prompts;
    // With no script, a yes/no question reads as no.
    EXPECT_FALSE(prompts.askYesNo(QStringLiteral("覆盖？")));
    // A yes/no/cancel question reads as Cancel, and a file dialog as a cancelled one, returning an
    // empty name.
    EXPECT_EQ(prompts.askYesNoCancel(QStringLiteral("继续？")), PromptAnswer::Cancel);
    EXPECT_TRUE(prompts.saveFile(FileDialogRequest{}).isEmpty());
    // Each of the three calls is flagged as unscripted, so allScripted turns false.
    EXPECT_FALSE(prompts.allScripted());
    for (const auto& call : prompts.calls())
        EXPECT_FALSE(call.scripted);

    // A scripted answer that does not fit the question reads as its refusal.
    prompts.clear();
    // Cancel given to askYesNo reads as false, and Ok given to askYesNoCancel reads as Cancel.
    prompts.answers = {PromptAnswer::Cancel, PromptAnswer::Ok};
    EXPECT_FALSE(prompts.askYesNo(QStringLiteral("a")));
    EXPECT_EQ(prompts.askYesNoCancel(QStringLiteral("b")), PromptAnswer::Cancel);
    // Still true: both answers came from the script, even though they did not fit their question.
    EXPECT_TRUE(prompts.allScripted());
}

TEST(RecordingShellServices, RecordsWithoutStartingAnything)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    RecordingShellServices shell;
    // One folder to hand out: the first chooseFolder gets it and the second finds the list empty.
    shell.folderAnswers = {dir.path()};
    using Op = RecordingShellServices::Op;

    // By default each operation only records itself and reports success.
    EXPECT_TRUE(shell.openDocument(QStringLiteral("/t/temp.png")));
    EXPECT_TRUE(shell.openAddress(QStringLiteral("https://example.org/help")));
    EXPECT_TRUE(shell.showFolder(QStringLiteral("/t/out")));
    EXPECT_TRUE(shell.startDetached(QStringLiteral("/p/zint"), {"-d", "A B"}));
    EXPECT_EQ(shell.chooseFolder(QStringLiteral("选择文件夹")), dir.path());
    EXPECT_EQ(shell.chooseFolder(QStringLiteral("again")), QString());   // nothing left: cancel
    EXPECT_TRUE(shell.restartProgram());

    const auto& calls = shell.calls();
    // Seven calls in order: openDocument, openAddress, showFolder, startDetached, two chooseFolder
    // calls and restartProgram.
    ASSERT_EQ(calls.size(), 7);
    EXPECT_EQ(calls[0].op, Op::OpenDocument);
    EXPECT_EQ(calls[0].text, QStringLiteral("/t/temp.png"));
    EXPECT_EQ(calls[1].text, QStringLiteral("https://example.org/help"));
    EXPECT_EQ(calls[2].op, Op::ShowFolder);
    // Arguments stay a list, so "A B" remains one element.
    EXPECT_EQ(calls[3].arguments, (QStringList{"-d", "A B"}));
    // chooseFolder records its title in the text field.
    EXPECT_EQ(calls[4].text, QStringLiteral("选择文件夹"));
    EXPECT_EQ(shell.callsOf(Op::RestartProgram).size(), 1);

    // startResult sets what startDetached returns from now on.
    shell.startResult = false;
    EXPECT_FALSE(shell.startDetached(QStringLiteral("/p/zint"), {}));
}

TEST(RecordingShellServices, FilesAreRealUnlessOverridden)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString a = dir.filePath(QStringLiteral("a.mdb"));
    const QString b = dir.filePath(QStringLiteral("b.mdb"));
    writeAll(a, "new");
    writeAll(b, "old");
    RecordingShellServices shell;
    // Without overrides, existence is read from the disk, and a folder is no file.
    EXPECT_TRUE(shell.fileExists(a));
    EXPECT_FALSE(shell.fileExists(dir.path()));
    EXPECT_TRUE(shell.folderExists(dir.path()));
    // Copies are carried out for real by default, so b now holds a's bytes.
    EXPECT_TRUE(shell.copyOver(a, b));
    EXPECT_EQ(readAll(b), QByteArray("new"));

    // Overrides win over the disk: a still exists but now reads as missing, and an absent folder
    // reads as present.
    shell.setFileExists(a, false);
    shell.setFolderExists(QStringLiteral("/no/such"), true);
    EXPECT_FALSE(shell.fileExists(a));
    EXPECT_TRUE(shell.folderExists(QStringLiteral("/no/such")));

    // With performCopies off, copyOver leaves the target untouched and returns copyResult; b keeps
    // "new" although a now holds "newer".
    shell.performCopies = false;
    shell.copyResult = false;
    writeAll(a, "newer");
    EXPECT_FALSE(shell.copyOver(a, b));
    EXPECT_EQ(readAll(b), QByteArray("new"));
    const auto copies = shell.callsOf(RecordingShellServices::Op::CopyOver);
    // Both copies are recorded, each with the source in text and the target in second.
    ASSERT_EQ(copies.size(), 2);
    EXPECT_EQ(copies[1].text, a);
    EXPECT_EQ(copies[1].second, b);
}

// ---------------------------------------------------------------- real shell

class RealShellTest : public ::testing::Test {
protected:
    // An ASSERT in SetUp stops the test before its body runs on an unusable folder.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // Maps a bare name into the test's temporary folder.
    QString file(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
    QtShellServices shell;
};

TEST_F(RealShellTest, CopyOverReplacesTheWholeTarget)
{
    writeAll(file("config_o.mdb"), "factory");
    // The target is longer than the source, so any leftover tail of the old content would show in
    // the result.
    writeAll(file("config.mdb"), "user settings that are longer than the factory copy");
    EXPECT_TRUE(shell.copyOver(file("config_o.mdb"), file("config.mdb")));
    EXPECT_EQ(readAll(file("config.mdb")), QByteArray("factory"));
    // The source is read, not moved: it keeps its content.
    EXPECT_EQ(readAll(file("config_o.mdb")), QByteArray("factory"));

    // A new target is created too.
    EXPECT_TRUE(shell.copyOver(file("config_o.mdb"), file("new 副本.mdb")));
    // A name with a space and non-ASCII letters must work as a target too.
    EXPECT_EQ(readAll(file("new 副本.mdb")), QByteArray("factory"));
}

TEST_F(RealShellTest, CopyOverCopiesLargeFilesByteForByte)
{
    // 3 MiB plus 17 bytes, so the end of the file does not fall on a power-of-two boundary.
    QByteArray big(3 * 1024 * 1024 + 17, Qt::Uninitialized);
    // A fixed seed gives the same content on every run.
    QRandomGenerator rng(42);
    for (char& c : big)
        c = char(rng.bounded(256));
    writeAll(file("big.mdb"), big);
    EXPECT_TRUE(shell.copyOver(file("big.mdb"), file("copy.mdb")));
    EXPECT_EQ(readAll(file("copy.mdb")), big);
}

TEST_F(RealShellTest, CopyOverOntoItselfKeepsTheFile)
{
    writeAll(file("same.mdb"), "content");
    // Source and target are the same path; the call is expected to succeed and leave the content
    // as it was.
    EXPECT_TRUE(shell.copyOver(file("same.mdb"), file("same.mdb")));
    EXPECT_EQ(readAll(file("same.mdb")), QByteArray("content"));
}

TEST_F(RealShellTest, CopyOverFailsCleanly)
{
    writeAll(file("target.mdb"), "kept");
    QString error;
    // Missing source: the target stays as it was.
    EXPECT_FALSE(copyFileOver(file("missing.mdb"), file("target.mdb"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(readAll(file("target.mdb")), QByteArray("kept"));
    // A folder is no source; a target in a missing folder cannot be written.
    EXPECT_FALSE(shell.copyOver(dir.path(), file("target.mdb")));
    writeAll(file("source.mdb"), "new");
    EXPECT_FALSE(shell.copyOver(file("source.mdb"), file("no/such/folder/target.mdb")));
    // Hidden files are counted too: only source.mdb and target.mdb exist, so no partial or
    // temporary copy was left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST_F(RealShellTest, CopyOverLeavesAReadOnlyTargetAlone)
{
    writeAll(file("source.mdb"), "new");
    writeAll(file("target.mdb"), "kept");
    {
        // The guard lives only inside this block, so the checks after it see the file as it was
        // left.
        bctest::ReadOnlyPath guard(file("target.mdb"));
        // Where the file cannot be made read-only, the test has nothing to show and is skipped.
        if (!guard.active)
            GTEST_SKIP() << "cannot make a file read-only here";
        EXPECT_FALSE(shell.copyOver(file("source.mdb"), file("target.mdb")));
    }
    EXPECT_EQ(readAll(file("target.mdb")), QByteArray("kept"));
    // The exact listing shows that no extra file was created beside the target.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"source.mdb", "target.mdb"}));
}

TEST_F(RealShellTest, ExistenceTellsFilesFromFolders)
{
    writeAll(file("print.dll"), "1");
    EXPECT_TRUE(shell.fileExists(file("print.dll")));
    // A name with no file behind it reads as missing.
    EXPECT_FALSE(shell.fileExists(file("folder.dll")));
    EXPECT_FALSE(shell.fileExists(dir.path()));
    EXPECT_TRUE(shell.folderExists(dir.path()));
    // A trailing slash still names the folder.
    EXPECT_TRUE(shell.folderExists(dir.path() + QLatin1Char('/')));
    EXPECT_FALSE(shell.folderExists(file("print.dll")));
    // An empty path is no folder.
    EXPECT_FALSE(shell.folderExists(QString()));
}

TEST_F(RealShellTest, StartDetachedPassesEachArgumentWhole)
{
    // Searched on PATH; the test needs a real program that makes one file per argument.
    const QString touch = QStandardPaths::findExecutable(QStringLiteral("touch"));
    ASSERT_FALSE(touch.isEmpty());
    // Each name would be split, globbed or run by a shell; here each must
    // arrive as one argument and become one file of exactly that name.
    const QStringList names = {
        QStringLiteral("my labels 01.png"),
        QStringLiteral("a \"quoted\" name's file"),
        QStringLiteral("x; touch injected"),
        QStringLiteral("$(touch injected2) *"),
        QStringLiteral("条码 标签"),
    };
    QStringList paths;
    for (const QString& n : names)
        paths << file(n);
    // Each path is handed over as its own argument; true only says the program was started.
    ASSERT_TRUE(shell.startDetached(touch, paths));

    // The start is not waited for; wait here for its files.
    QDeadlineTimer deadline(30000);
    // True once every expected file exists.
    auto allThere = [&] {
        for (const QString& p : paths) {
            if (!QFileInfo::exists(p))
                return false;
        }
        return true;
    };
    // Polls every 20 ms, for at most 30 s.
    while (!allThere() && !deadline.hasExpired())
        QThread::msleep(20);
    // Both lists are sorted the same way, so equality means exactly these files exist; a file made
    // by a split, globbed or injected command would show as an extra entry.
    QStringList expected = names;
    expected.sort();
    // QDir::Files leaves out "." and ".." and the folder's other entries.
    QStringList present = QDir(dir.path()).entryList(QDir::Files, QDir::Name);
    present.sort();
    EXPECT_EQ(present, expected);
}

TEST_F(RealShellTest, StartingNothingFails)
{
    // An empty program name cannot be started.
    EXPECT_FALSE(shell.startDetached(QString(), {}));
    // Nor can a path with no program behind it.
    EXPECT_FALSE(shell.startDetached(file("no-such-program"), {}));
    // A bare word is no address: nothing is opened.
    EXPECT_FALSE(shell.openAddress(QStringLiteral("not an address")));
    // Empty paths open and show nothing.
    EXPECT_FALSE(shell.openDocument(QString()));
    EXPECT_FALSE(shell.showFolder(QString()));
}

// ---------------------------------------------------------------- desktop handlers

// A desktop of the test's own: the XDG folders xdg-mime reads point into a
// temporary folder, so neither the user's nor the system's lists answer.
// A program is installed by a desktop file there naming a script of the
// folder, which records what it was asked to open.
class PrivateDesktop {
public:
    // Creates config (the user's mimeapps.list), data/applications (desktop files), the two system
    // folders and bin (the recording scripts).
    PrivateDesktop()
    {
        for (const char* name : {"config", "data/applications", "sys-config", "sys-data", "bin"})
            QDir(dir_.path()).mkpath(QLatin1String(name));
        // The system's MIME database, which tells the kinds of files, stays
        // in sight; its programs do not.
        QFile::link(QStringLiteral("/usr/share/mime"), dir_.filePath(QStringLiteral("sys-data/mime")));
        set("XDG_CONFIG_HOME", dir_.filePath(QStringLiteral("config")));
        set("XDG_CONFIG_DIRS", dir_.filePath(QStringLiteral("sys-config")));
        set("XDG_DATA_HOME", dir_.filePath(QStringLiteral("data")));
        set("XDG_DATA_DIRS", dir_.filePath(QStringLiteral("sys-data")));
        set("XDG_CURRENT_DESKTOP", {});
        set("XDG_MENU_PREFIX", {});
        set("KDE_FULL_SESSION", {});
        set("GNOME_DESKTOP_SESSION_ID", {});
        set("DESKTOP_SESSION", {});
    }
    // Restores every variable touched: the saved value where one existed before, otherwise the
    // variable is unset again.
    ~PrivateDesktop()
    {
        // saved_ holds only the value from before the first change, so repeated set calls still
        // restore the starting state.
        for (auto it = saved_.cbegin(); it != saved_.cend(); ++it) {
            if (it.value())
                qputenv(it.key().constData(), *it.value());
            else
                qunsetenv(it.key().constData());
        }
    }

    // A program `name` for `types`, declared in its desktop file; with
    // `asDefault` also named in the user's mimeapps.list.
    void install(const QString& name, const QStringList& types, bool asDefault)
    {
        // The program is a shell script in the private bin folder.
        const QString program = dir_.filePath(QStringLiteral("bin/") + name);
        // The script appends each argument on its own line to opened.log; %1 is the log path,
        // placed inside single quotes.
        writeAll(program, QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" >> '%1'\n").arg(openedLog()).toUtf8());
        // Adds the owner's execute bit so the desktop file's Exec line can run the script.
        QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner);
        // Exec passes one file as %f; MimeType joins the types with ';' and ends with one, for
        // example "MimeType=image/png;".
        writeAll(desktopFile(name), QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2 %f\nMimeType=%3;\n")
                                        .arg(name, program, types.join(QLatin1Char(';')))
                                        .toUtf8());
        if (asDefault)
            nameAsDefault(name + QStringLiteral(".desktop"), types);
    }
    // Names a desktop file as the default for `types`, whether it exists or not.
    void nameAsDefault(const QString& desktopFileName, const QStringList& types)
    {
        // Each type gets a line such as "image/png=viewer.desktop;".
        QByteArray list = "[Default Applications]\n";
        for (const QString& type : types)
            list += (type + QLatin1Char('=') + desktopFileName + QLatin1Char(';') + QLatin1Char('\n')).toUtf8();
        // Overwrites the whole list, so only the last call's defaults stand.
        writeAll(dir_.filePath(QStringLiteral("config/mimeapps.list")), list);
    }
    // Deletes only the desktop file; the script and any defaults that name it stay.
    void remove(const QString& name) { QFile::remove(desktopFile(name)); }

    QString file(const QString& name) const { return dir_.filePath(name); }
    QString openedLog() const { return dir_.filePath(QStringLiteral("opened.log")); }

private:
    QString desktopFile(const QString& name) const
    {
        return dir_.filePath(QStringLiteral("data/applications/") + name + QStringLiteral(".desktop"));
    }
    void set(const char* name, const QString& value)
    {
        // Only the first change of a variable saves its value.
        if (!saved_.contains(name))
            saved_.insert(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
        // A null value unsets the variable, while an empty but non-null value would set it to
        // empty.
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value.toLocal8Bit());
    }

    // Removed with everything in it when the object is destroyed.
    QTemporaryDir dir_;
    // Keyed by variable name; nullopt marks a variable that was unset before.
    QMap<QByteArray, std::optional<QByteArray>> saved_;
};

// True when xdg-mime can be found on PATH.
bool xdgMimeInstalled() { return !QStandardPaths::findExecutable(QStringLiteral("xdg-mime")).isEmpty(); }

TEST(DesktopHandlers, KindsOfWhatIsOpened)
{
    QTemporaryDir dir;
    writeAll(dir.filePath(QStringLiteral("list.csv")), "a,b\n");
    writeAll(dir.filePath(QStringLiteral("page.html")), "<html></html>\n");
    const QStringList csv = openedAsTypes(dir.filePath(QStringLiteral("list.csv")));
    ASSERT_FALSE(csv.isEmpty());
    // The most specific type comes first; its ancestor text/plain follows.
    EXPECT_EQ(csv.first(), QStringLiteral("text/csv"));
    EXPECT_TRUE(csv.contains(QStringLiteral("text/plain"))) << csv.join(u' ').toStdString();
    // A folder has exactly one type.
    EXPECT_EQ(openedAsTypes(dir.path()), QStringList{QStringLiteral("inode/directory")});
    const QUrl help = QUrl::fromLocalFile(dir.filePath(QStringLiteral("page.html")));
    QUrl withFragment = help;
    withFragment.setFragment(QStringLiteral("about"));
    // The fragment is ignored: the type comes from the local file.
    EXPECT_EQ(openedAsTypes(withFragment).value(0), QStringLiteral("text/html"));
    // A web address maps to x-scheme-handler/ plus its scheme.
    EXPECT_EQ(openedAsTypes(QUrl(QStringLiteral("https://example.org/a"))),
              QStringList{QStringLiteral("x-scheme-handler/https")});
    // An upper-case scheme is expected to map in lower case.
    EXPECT_EQ(openedAsTypes(QUrl(QStringLiteral("MAILTO:a@example.org"))),
              QStringList{QStringLiteral("x-scheme-handler/mailto")});
}

TEST(DesktopHandlers, TheDesktopsListsSayWhetherAProgramOpensAKind)
{
    if (!xdgMimeInstalled())
        GTEST_SKIP() << "xdg-mime is not installed (xdg-utils)";
    PrivateDesktop desktop;
    const QStringList png{QStringLiteral("image/png")}, folder{QStringLiteral("inode/directory")},
        https{QStringLiteral("x-scheme-handler/https")};
    using H = DesktopHandler;

    // Nothing installed: no kind has a program.
    for (const QStringList& kind : {png, folder, https})
        EXPECT_EQ(desktopHandlerFor(kind), H::None) << kind.join(u' ').toStdString();

    // A default that names a program which is not installed opens nothing.
    desktop.nameAsDefault(QStringLiteral("gone.desktop"), png);
    // The default names gone.desktop, which does not exist, so it counts for nothing.
    EXPECT_EQ(desktopHandlerFor(png), H::None);

    // A viewer named as the default for pictures; a browser only declared.
    desktop.install(QStringLiteral("viewer"), png, true);
    desktop.install(QStringLiteral("browser"), https + QStringList{QStringLiteral("text/html")}, false);
    EXPECT_EQ(desktopHandlerFor(png), H::Found);
    // Being declared in a desktop file is enough; no default entry is needed.
    EXPECT_EQ(desktopHandlerFor(https), H::Found);
    // No installed program declares inode/directory.
    EXPECT_EQ(desktopHandlerFor(folder), H::None);
    // A program for a kind opens the kinds below it.
    desktop.install(QStringLiteral("editor"), {QStringLiteral("text/plain")}, false);
    writeAll(desktop.file(QStringLiteral("list.csv")), "a,b\n");
    // The csv's types include text/plain, which the editor declares, so the file counts as
    // handled.
    EXPECT_EQ(desktopHandlerFor(openedAsTypes(desktop.file(QStringLiteral("list.csv")))), H::Found);

    // Without xdg-mime the desktop cannot be asked, which is not a no.
    const QByteArray path = qgetenv("PATH");
    // The private bin holds only the recording scripts, so xdg-mime cannot be found.
    qputenv("PATH", desktop.file(QStringLiteral("bin")).toLocal8Bit());
    // Unknown rather than None: the question could not be asked.
    EXPECT_EQ(desktopHandlerFor(png), H::Unknown);
    // Restored after the check; a failed EXPECT does not leave the test, so this line still runs.
    qputenv("PATH", path);
}

// Without a program for the kind, the real shell does not call the opener
// (which would start and report success) and the user is told where the
// file, folder or page is, with the place on the clipboard; the message box
// is answered by the scripted prompts.
TEST(DesktopHandlersOnX, WithoutAProgramTheUserIsToldWhereItIs)
{
    // Needs an X server, which only the inner run under xvfb-run provides.
    if (!bctest::insideXvfbRun())
        GTEST_SKIP() << "runs under xvfb-run only";
    PrivateDesktop desktop;
    writeAll(desktop.file(QStringLiteral("temp.png")), "png");
    writeAll(desktop.file(QStringLiteral("index.html")), "<html></html>\n");
    QtShellServices shell;
    ScriptedUserPrompts prompts;

    // No program is installed here, so every case below takes the telling path.
    const QString png = desktop.file(QStringLiteral("temp.png"));
    // The help page is a file URL with a fragment; the place expected in the message is the plain
    // file path.
    const QString page = QUrl::fromLocalFile(desktop.file(QStringLiteral("index.html"))).toString() + QStringLiteral("#about");
    // The note that ends every message, saying the place is on the clipboard.
    const QString copied = QString::fromUtf8(kCopiedToClipboard);
    const struct {
        const char* what;
        std::function<void()> open;
        QString said;
        QString place;
    } cases[] = {
        {"picture", [&] { openOrTellWhere(shell, prompts, png, false); },
         QStringLiteral("没有可以打开此文件的程序，请自行打开。文件位置：\n"), png},
        {"folder", [&] { openOrTellWhere(shell, prompts, desktop.file(QStringLiteral("bin")), true); },
         QStringLiteral("没有可以打开文件夹的程序，请自行打开。文件夹位置：\n"), desktop.file(QStringLiteral("bin"))},
        {"help page", [&] { openAddressOrTellWhere(shell, prompts, page); },
         QStringLiteral("没有可以打开此网页的程序，请自行打开。网页位置：\n"), desktop.file(QStringLiteral("index.html"))},
        {"web address", [&] { openAddressOrTellWhere(shell, prompts, QStringLiteral("https://example.org/help")); },
         QStringLiteral("没有可以打开此网址的程序，请自行打开。网址：\n"), QStringLiteral("https://example.org/help")},
    };
    // Each case opens one thing and checks the single message and the clipboard that follow.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clearing both before each case makes each check count only what that case did.
        prompts.clear();
        QGuiApplication::clipboard()->clear();
        c.open();
        // Exactly one message box per case.
        ASSERT_EQ(prompts.calls().size(), 1);
        // The expected message is the case's sentence, the place, a newline and the clipboard
        // note.
        EXPECT_EQ(prompts.calls()[0].text, c.said + c.place + QLatin1Char('\n') + copied);
        // The clipboard holds the place alone, without the sentence.
        EXPECT_EQ(QGuiApplication::clipboard()->text(), c.place);
    }
    // The recording script never ran, so its log was never created.
    EXPECT_FALSE(QFileInfo::exists(desktop.openedLog())) << "no program ran";
}

// Qt's opener needs an X server (offscreen it opens nothing and says so):
// the two tests of the real opener run in this program again under xvfb-run.
TEST(DesktopHandlers, TheDesktopsOpenerUnderXvfb)
{
    // The outer run only starts the inner one; the inner run skips this test so it does not start
    // itself again.
    if (bctest::insideXvfbRun())
        GTEST_SKIP() << "inner run";
    if (!xdgMimeInstalled())
        GTEST_SKIP() << "xdg-mime is not installed (xdg-utils)";
    // Runs this same program under xvfb-run, filtered to the DesktopHandlersOnX tests.
    const bctest::XvfbRunResult run = bctest::runSelfUnderXvfb(QStringLiteral("DesktopHandlersOnX.*"));
    // started is false when xvfb-run could not be launched.
    if (!run.started)
        GTEST_SKIP() << "xvfb-run is not installed";
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    // The exit code alone would also be 0 if the inner tests skipped; the count shows both
    // actually passed.
    EXPECT_TRUE(run.output.contains(QStringLiteral("[  PASSED  ] 2 tests"))) << run.output.toStdString();
}

// With a program for the kind, the desktop's own opener (xdg-open, which Qt
// calls on an X desktop) runs it on the file and nobody is told anything.
TEST(DesktopHandlersOnX, OpensWithTheDesktopsProgram)
{
    if (!bctest::insideXvfbRun())
        GTEST_SKIP() << "runs under xvfb-run only";
    PrivateDesktop desktop;
    // The viewer script is the default for pictures.
    desktop.install(QStringLiteral("viewer"), {QStringLiteral("image/png")}, true);
    const QString png = desktop.file(QStringLiteral("temp.png"));
    // An 8×8 white image saved through Qt, so the file is a valid PNG.
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::white);
    ASSERT_TRUE(picture.save(png));
    QtShellServices shell;
    ScriptedUserPrompts prompts;

    openOrTellWhere(shell, prompts, png, false);
    // With a program found, no message may appear; on failure the texts shown are printed.
    EXPECT_TRUE(prompts.calls().isEmpty()) << prompts.texts().join(u" | ").toStdString();
    const QDeadlineTimer deadline(30000);
    // The opener runs detached; qWait keeps events flowing while the log is polled for up to 30 s.
    while (readAll(desktop.openedLog()).isEmpty() && !deadline.hasExpired())
        QTest::qWait(20);
    // The script logged exactly one argument: the picture's path.
    EXPECT_EQ(QString::fromUtf8(readAll(desktop.openedLog())).trimmed(), png);
}

// ---------------------------------------------------------------- real prompts

// Acts on the next modal window of type W once it is shown. The poll stops
// with the fixture, so a box that never came cannot be answered in a later test.
class RealPromptsTest : public ::testing::Test {
protected:
    // Forwards to ModalAnswer, which watches for the next modal window of type W and runs act on
    // it.
    template <class W>
    void whenShown(std::function<void(W*)> act)
    {
        modal_.whenShown<W>(std::move(act));
    }

    // The ASSERT only leaves this helper when the button is missing; the caller continues.
    static void click(QMessageBox* box, QMessageBox::StandardButton which)
    {
        QAbstractButton* b = box->button(which);
        ASSERT_NE(b, nullptr);
        b->click();
    }

    // The title given here is expected as the window title of every box and dialog that has none
    // of its own.
    QtUserPrompts prompts{QStringLiteral("条码标签打印软件")};
    // Declared last, so it is destroyed first and its watching stops before the prompts go away.
    bctest::ModalAnswer modal_;
};

TEST_F(RealPromptsTest, YesNoQuestionCarriesTheTitleAndPlainText)
{
    QString caption, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    Qt::TextFormat format = Qt::AutoText;
    // The callback records what the box shows, then clicks Yes, which ends the modal loop so
    // askYesNo can return.
    whenShown<QMessageBox>([&](QMessageBox* box) {
        caption = box->windowTitle();
        text = box->text();
        icon = box->icon();
        format = box->textFormat();
        click(box, QMessageBox::Yes);
    });
    // The question contains markup; with plain text the box must show the tags as they are.
    const QString question = QStringLiteral("<b>保存完成</b>，是否打开查看？");
    EXPECT_TRUE(prompts.askYesNo(question));
    EXPECT_EQ(caption, QStringLiteral("条码标签打印软件"));
    EXPECT_EQ(text, question);
    EXPECT_EQ(icon, QMessageBox::Question);
    EXPECT_EQ(format, Qt::PlainText);   // data in a message is never markup
}

TEST_F(RealPromptsTest, EscapeAnswersNoAndCancel)
{
    // Escape on a yes/no box reads as no.
    whenShown<QMessageBox>([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); });
    EXPECT_FALSE(prompts.askYesNo(QStringLiteral("确认退出软件？")));

    // Escape on a yes/no/cancel box reads as Cancel.
    whenShown<QMessageBox>([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); });
    EXPECT_EQ(prompts.askYesNoCancel(QStringLiteral("继续？")), PromptAnswer::Cancel);

    // An explicit No stays No, so it is distinguished from Cancel.
    whenShown<QMessageBox>([](QMessageBox* box) { click(box, QMessageBox::No); });
    EXPECT_EQ(prompts.askYesNoCancel(QStringLiteral("继续？")), PromptAnswer::No);
}

TEST_F(RealPromptsTest, BoxesShowTheirKind)
{
    struct Kind {
        std::function<void(QtUserPrompts&)> show;
        QMessageBox::Icon icon;
    };
    // Each message kind and the icon expected on its box.
    const Kind kinds[] = {
        {[](QtUserPrompts& p) { p.plain(QStringLiteral("t")); }, QMessageBox::NoIcon},
        {[](QtUserPrompts& p) { p.information(QStringLiteral("t")); }, QMessageBox::Information},
        {[](QtUserPrompts& p) { p.warning(QStringLiteral("t")); }, QMessageBox::Warning},
        {[](QtUserPrompts& p) { p.error(QStringLiteral("t")); }, QMessageBox::Critical},
    };
    for (const Kind& k : kinds) {
        // Starts at Question, which no kind expects, so a box that was never shown fails the
        // check.
        QMessageBox::Icon shown = QMessageBox::Question;
        int buttons = 0;
        whenShown<QMessageBox>([&](QMessageBox* box) {
            shown = box->icon();
            // Every message kind must offer exactly one button, the Ok that is clicked.
            buttons = int(box->buttons().size());
            click(box, QMessageBox::Ok);
        });
        k.show(prompts);
        EXPECT_EQ(shown, k.icon);
        EXPECT_EQ(buttons, 1);
    }
}

TEST_F(RealPromptsTest, YesNoQuestionsCarryTheirIcon)
{
    struct Case {
        std::function<bool(QtUserPrompts&)> ask;
        QMessageBox::Icon icon;
    };
    const Case cases[] = {
        {[](QtUserPrompts& p) { return p.askYesNo(QStringLiteral("q")); }, QMessageBox::Question},
        {[](QtUserPrompts& p) { return p.askYesNoInformation(QStringLiteral("q")); }, QMessageBox::Information},
    };
    for (const Case& c : cases) {
        // Starts at NoIcon, which no case expects, for the same reason.
        QMessageBox::Icon shown = QMessageBox::NoIcon;
        whenShown<QMessageBox>([&](QMessageBox* box) {
            shown = box->icon();
            click(box, QMessageBox::Yes);
        });
        EXPECT_TRUE(c.ask(prompts));
        EXPECT_EQ(shown, c.icon);
    }
}

// With Qt's Chinese catalogue the standard buttons and the file dialogs
// speak the program's language, whatever the system's language is.
TEST_F(RealPromptsTest, StandardButtonsAndFileDialogsSpeakChinese)
{
    // Installing is expected to succeed, and a repeat call must succeed as well.
    ASSERT_TRUE(installQtChineseTranslation());
    EXPECT_TRUE(installQtChineseTranslation()) << "a second call is harmless";

    QStringList buttons;
    whenShown<QMessageBox>([&](QMessageBox* box) {
        // Reads the three standard button texts before answering with Cancel.
        for (auto which : {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel})
            buttons << box->button(which)->text();
        click(box, QMessageBox::Cancel);
    });
    prompts.askYesNoCancel(QStringLiteral("【是】继续导入，【否】打开模板"));
    // The "(&Y)" and "(&N)" parts keep the keyboard accelerators.
    EXPECT_EQ(buttons, (QStringList{QStringLiteral("是(&Y)"), QStringLiteral("否(&N)"), QStringLiteral("取消")}));

    QString ok;
    whenShown<QMessageBox>([&](QMessageBox* box) {
        ok = box->button(QMessageBox::Ok)->text();
        click(box, QMessageBox::Ok);
    });
    prompts.information(QStringLiteral("保存完成"));
    EXPECT_EQ(ok, QStringLiteral("确定"));

    // Finds a label of the dialog by object name; "(none)" marks a missing label, for example when
    // no Qt widget dialog was shown.
    auto labelText = [](QFileDialog* dialog, const char* name) {
        const auto* label = dialog->findChild<QLabel*>(QLatin1String(name));
        return label ? label->text() : QStringLiteral("(none)");
    };
    for (bool save : {true, false}) {
        QStringList texts;
        whenShown<QFileDialog>([&](QFileDialog* dialog) {
            texts << labelText(dialog, "lookInLabel") << labelText(dialog, "fileNameLabel")
                  << labelText(dialog, "fileTypeLabel");
            // The button box supplies the accept button's text (save or open) and the cancel text.
            const auto* box = dialog->findChild<QDialogButtonBox*>();
            for (QAbstractButton* b : box ? box->buttons() : QList<QAbstractButton*>())
                texts << b->text();
            // Rejecting closes the dialog as cancelled; the returned name is not needed here.
            dialog->reject();
        });
        // The same request is used for both directions; only the accept button text is expected to
        // differ.
        const FileDialogRequest request{QStringLiteral("PNG|*.PNG"), QDir::tempPath(), {}, {}};
        if (save)
            prompts.saveFile(request);
        else
            prompts.openFile(request);
        EXPECT_EQ(texts, (QStringList{QStringLiteral("查找范围："), QStringLiteral("文件名称(&N)："),
                                      QStringLiteral("文件类型："), save ? QStringLiteral("保存(&S)")
                                                                        : QStringLiteral("打开(&O)"),
                                      QStringLiteral("取消")}))
            << (save ? "save" : "open");
    }
}

TEST_F(RealPromptsTest, SaveDialogProposesNameFolderAndFilter)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QStringList filters;
    QString shownDir, caption;
    whenShown<QFileDialog>([&](QFileDialog* dialog) {
        filters = dialog->nameFilters();
        shownDir = dialog->directory().absolutePath();
        caption = dialog->windowTitle();
        // Accepting keeps the proposed name, so the result is that name inside the proposed
        // folder.
        static_cast<QDialog*>(dialog)->accept();   // QFileDialog::accept checks the name
    });
    const QString chosen = prompts.saveFile(FileDialogRequest{
        QStringLiteral("PNG|*.PNG"), dir.path(), QStringLiteral("6971234567895-101010"), {}});
    // The filter reaches the dialog in Qt notation, mapped as in the filter table above.
    EXPECT_EQ(filters, QStringList{QStringLiteral("PNG (*.PNG *.png)")});
    EXPECT_EQ(shownDir, QDir(dir.path()).absolutePath());
    // The request has no title of its own, so the prompts' title is used.
    EXPECT_EQ(caption, QStringLiteral("条码标签打印软件"));
    EXPECT_EQ(QFileInfo(chosen).absoluteFilePath(),
              QDir(dir.path()).absoluteFilePath(QStringLiteral("6971234567895-101010")));
}

TEST_F(RealPromptsTest, OpenDialogCancelGivesNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A file is present, so the folder has something to choose, yet the dialog is cancelled.
    writeAll(dir.filePath(QStringLiteral("手动备份.mdb")), "x");
    QString caption;
    whenShown<QFileDialog>([&](QFileDialog* dialog) {
        caption = dialog->windowTitle();
        dialog->reject();
    });
    EXPECT_TRUE(prompts.openFile(FileDialogRequest{QStringLiteral("设置文件 *.mdb|*.mdb"), dir.path(),
                                                   {}, QStringLiteral("导入设置")})
                    .isEmpty());
    // A title given in the request replaces the prompts' title.
    EXPECT_EQ(caption, QStringLiteral("导入设置"));
}

TEST_F(RealPromptsTest, OpenDialogReturnsTheChosenFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("手动备份 1.mdb"));
    writeAll(path, "x");
    whenShown<QFileDialog>([&](QFileDialog* dialog) {
        // Selecting the file by its full path fills in the name, as a user's choice would.
        dialog->selectFile(path);
        static_cast<QDialog*>(dialog)->accept();   // QFileDialog::accept checks the name
    });
    const QString chosen =
        prompts.openFile(FileDialogRequest{QStringLiteral("设置文件|*.mdb"), dir.path(), {}, {}});
    // Canonical paths are compared, so a temporary folder reached through a symbolic link still
    // matches.
    EXPECT_EQ(QFileInfo(chosen).canonicalFilePath(), QFileInfo(path).canonicalFilePath());
}

} // namespace
