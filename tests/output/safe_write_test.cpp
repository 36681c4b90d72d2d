// Every file the program writes lands in its own folder under its own name:
// a symbolic link planted under that name is replaced, never written
// through, and new files get the usual permissions. What a writer killed
// before its commit left behind is removed by the next write to that
// target, and only then: a file some live process is writing stays.

#include "ColorFile.h"
#include "FileBytes.h"
#include "FileCopy.h"
#include "FolderFile.h"
#include "ImageWriter.h"
#include "PdfDocument.h"
#include "PrintMarkerFile.h"
#include "ReplacingFile.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <functional>
#include <thread>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

using namespace bc;

namespace {

QImage label()
{
    QImage image(120, 60, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int x = 10; x < 110; x += 6)
        for (int y = 5; y < 55; ++y)
            image.setPixel(x, y, qRgb(0, 0, 0));
    return image;
}

// One writer of the program: writes `path` (the file name decides nothing
// but where), true when it says it did; `magic` starts what it writes.
struct Writer {
    const char* what;
    const char* file;
    QByteArray magic;
    std::function<bool(const QString& path, const QString& scratch)> write;
};

const std::vector<Writer>& writers()
{
    static const std::vector<Writer> all = {
        {"PNG picture", "label.png", "\x89PNG",
         [](const QString& p, const QString&) { return writeRasterImage(label(), p.chopped(4), 0); }},
        {"JPG picture", "label.jpg", "\xFF\xD8",
         [](const QString& p, const QString&) { return writeRasterImage(label(), p.chopped(4), 1); }},
        {"BMP picture", "label.bmp", "BM",
         [](const QString& p, const QString&) { return writeRasterImage(label(), p.chopped(4), 2); }},
        {"GIF picture", "label.gif", "GIF8",
         [](const QString& p, const QString&) { return writeRasterImage(label(), p.chopped(4), 3); }},
        {"PDF", "labels.pdf", "%PDF-",
         [](const QString& p, const QString&) {
             PdfDocument pdf(p);
             return pdf.addPage(QSizeF(50, 30), PrinterResolution{203, 203}, label(), QPoint(0, 0)) && pdf.finish();
         }},
        {"bar colour (color.dll)", "color.dll", "255\n0\n16\n",
         [](const QString& p, const QString&) { return saveBarColor(p, BarColor{255, 0, 16}); }},
        {"folder setting (folder.dll)", "folder.dll", "1\r\n/labels/\r\n",
         [](const QString& p, const QString&) { return writeFolderFile(p, FolderSetting{1, QStringLiteral("/labels/")}); }},
        {"print marker (print.dll)", "print.dll", "just to check",
         [](const QString& p, const QString&) { return writePrintMarkerFile(p); }},
        {"settings backup", "bk-20260101.mdb", "SETTINGS",
         [](const QString& p, const QString& scratch) {
             const QString config = scratch + QStringLiteral("/config.mdb");
             bctest::writeAll(config, "SETTINGS of the program");
             return copyFileOver(config, p);
         }},
    };
    return all;
}

class SafeWrite : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        ASSERT_TRUE(QDir(tmp.path()).mkpath(QStringLiteral("out")));
        ASSERT_TRUE(QDir(tmp.path()).mkpath(QStringLiteral("scratch")));
        bctest::writeAll(victim(), "V\n");
    }
    QString out(const char* name) const { return tmp.filePath(QStringLiteral("out/") + QLatin1String(name)); }
    QString victim() const { return tmp.filePath(QStringLiteral("victim.txt")); }
    QString scratch() const { return tmp.filePath(QStringLiteral("scratch")); }
    // Everything in out/, hidden files included.
    QStringList outFolder() const
    {
        return QDir(tmp.filePath(QStringLiteral("out"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                                   | QDir::NoDotAndDotDot, QDir::Name);
    }

    QTemporaryDir tmp;
};

bool isLink(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

TEST_F(SafeWrite, ALinkUnderTheNameIsReplacedAndItsTargetUntouched)
{
    for (const Writer& w : writers()) {
        SCOPED_TRACE(w.what);
        const QString target = out(w.file);
        ASSERT_TRUE(QFile::link(QStringLiteral("../victim.txt"), target));
        ASSERT_TRUE(w.write(target, scratch()));
        EXPECT_EQ(bctest::readAll(victim()), "V\n");
        EXPECT_FALSE(isLink(target));
        EXPECT_TRUE(bctest::readAll(target).startsWith(w.magic));
        EXPECT_EQ(outFolder(), QStringList{QLatin1String(w.file)});
        QFile::remove(target);
    }
}

TEST_F(SafeWrite, ADanglingLinkCreatesNothingWhereItPoints)
{
    for (const Writer& w : writers()) {
        SCOPED_TRACE(w.what);
        const QString target = out(w.file);
        ASSERT_TRUE(QFile::link(QStringLiteral("../planted.txt"), target));
        ASSERT_TRUE(w.write(target, scratch()));
        EXPECT_FALSE(QFileInfo::exists(tmp.filePath(QStringLiteral("planted.txt"))));
        EXPECT_FALSE(isLink(target));
        EXPECT_TRUE(bctest::readAll(target).startsWith(w.magic));
        QFile::remove(target);
    }
}

// Written directly, a new file is 0666 under the umask; a temporary file
// from mkstemp would be 0600 whatever the umask says.
TEST_F(SafeWrite, ANewFileHasThePermissionsTheUmaskGives)
{
    for (const mode_t mask : {mode_t(022), mode_t(002)}) {
        const mode_t saved = ::umask(mask);
        for (const Writer& w : writers()) {
            SCOPED_TRACE(w.what);
            const QString target = out(w.file);
            QFile::remove(target);
            const bool written = w.write(target, scratch());
            struct stat st {};
            ::stat(QFile::encodeName(target).constData(), &st);
            EXPECT_TRUE(written);
            EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask) << std::oct << mask;
        }
        ::umask(saved);
    }
}

// ---- leftovers ---------------------------------------------------------------

QString base36(long value)
{
    return QString::number(value, 36);
}

// A child that opens `target` for replacing, writes a little and waits to
// be killed; its pid once `written(pid)` says its temporary file is there.
pid_t childWriting(const QString& target, const std::function<bool(pid_t)>& written)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        ReplacingFile file(target);
        if (file.open() && file.write("partial", 7))
            for (;;)
                ::pause();
        ::_exit(1);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        if (written(pid))
            return pid;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return -1;
}

// ... written under the target's whole name.
pid_t childWriting(const QString& target, const QString& folder)
{
    return childWriting(target, [&](pid_t pid) {
        const QString prefix = QLatin1Char('.') + QFileInfo(target).fileName() + QStringLiteral(".~") + base36(pid);
        const QStringList hidden = QDir(folder).entryList({prefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden);
        return !hidden.isEmpty() && QFileInfo(QDir(folder).filePath(hidden.first())).size() == 7;
    });
}

TEST_F(SafeWrite, AKilledWritersFileIsRemovedOnceItsWriterIsGone)
{
    const QString folder = tmp.filePath(QStringLiteral("out"));
    const QString target = out("labels.pdf");
    const pid_t writer = childWriting(target, folder);
    ASSERT_GT(writer, 0);
    const QStringList during = outFolder();
    ASSERT_EQ(during.size(), 1);

    // Still being written: no sweep takes it.
    EXPECT_EQ(ReplacingFile::removeLeftovers(target), 0);
    EXPECT_EQ(ReplacingFile::removeLeftoversIn(folder), 0);
    EXPECT_EQ(outFolder(), during);

    ::kill(writer, SIGKILL);
    ASSERT_EQ(::waitpid(writer, nullptr, 0), writer);
    EXPECT_EQ(outFolder(), during);   // the kill left it
    // A sweep for another target leaves it too.
    EXPECT_EQ(ReplacingFile::removeLeftovers(out("other.pdf")), 0);
    EXPECT_EQ(outFolder(), during);
    EXPECT_EQ(ReplacingFile::removeLeftovers(target), 1);
    EXPECT_TRUE(outFolder().isEmpty());

    // A whole write to the target clears a leftover of the same target on
    // the way, where the writer is the one that makes such files.
    const pid_t second = childWriting(target, folder);
    ASSERT_GT(second, 0);
    ::kill(second, SIGKILL);
    ::waitpid(second, nullptr, 0);
    ASSERT_EQ(outFolder().size(), 1);
    PdfDocument pdf(target);
    ASSERT_TRUE(pdf.addPage(QSizeF(50, 30), PrinterResolution{203, 203}, label(), QPoint(0, 0)) && pdf.finish());
    EXPECT_EQ(outFolder(), QStringList{QStringLiteral("labels.pdf")});
}

// The longest picture name a batch accepts still has its temporary file,
// whose name then holds only the start of the target's; the sweep for that
// target finds it all the same.
TEST_F(SafeWrite, ALongNamesLeftoverIsFoundByItsTarget)
{
    const QString folder = tmp.filePath(QStringLiteral("out"));
    const int longest = NAME_MAX - ReplacingFile::kTemporaryNameExtra - 4;
    const QString name = QString(longest - 4, QLatin1Char('n')) + QStringLiteral(".png");
    const QString target = QDir(folder).filePath(name);
    ASSERT_TRUE(writeRasterImage(label(), target.chopped(4), 0));
    EXPECT_EQ(outFolder(), QStringList{name});

    const pid_t child = childWriting(target, [&](pid_t) {
        return outFolder().size() == 2 && QFileInfo(QDir(folder).filePath(outFolder().first())).size() == 7;
    });
    ASSERT_GT(child, 0);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    const QStringList left = outFolder();
    ASSERT_EQ(left.size(), 2);
    EXPECT_EQ(QFile::encodeName(left.first()).size(), NAME_MAX);
    EXPECT_EQ(ReplacingFile::removeLeftovers(QDir(folder).filePath(QStringLiteral("other.png"))), 0);
    EXPECT_EQ(ReplacingFile::removeLeftovers(target), 1);
    EXPECT_EQ(outFolder(), QStringList{name});
}

// Files made by hand under the pattern: the pid in the name, a lock or none,
// and the time the file was last written decide.
TEST_F(SafeWrite, OnlyFilesOfADeadOrReplacedWriterAreRemoved)
{
    const QString folder = tmp.filePath(QStringLiteral("out"));
    // A pid nothing runs under: a child that has ended and been reaped.
    const pid_t ended = ::fork();
    if (ended == 0)
        ::_exit(0);
    ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);
    const long self = long(::getpid());
    const auto place = [&](const QString& name, bool old = false) {
        bctest::writeAll(QDir(folder).filePath(name), "partial");
        if (old) {
            // Written long before this process started: its pid was
            // another process's then.
            const struct utimbuf then{946684800, 946684800};
            ::utime(QFile::encodeName(QDir(folder).filePath(name)).constData(), &then);
        }
    };
    struct Case {
        QString name;
        bool old;
        bool removed;
    };
    const std::vector<Case> cases = {
        {".a.png.~" + base36(ended) + ".1x2y.tmp", false, true},     // its writer is gone
        {".b.png.~" + base36(self) + ".1x2y.tmp", false, false},     // its writer runs
        {".c.png.~" + base36(self) + ".1x2y.tmp", true, true},       // the pid was reused since
        {".d.png.~" + base36(ended) + ".zz.svg", false, false},       // not our suffix
        {".e.png.1x2y.tmp", false, false},                            // no owner in the name
        {".f.png.~" + base36(ended) + ".1x2y", false, false},         // no suffix
        {"g.png.~" + base36(ended) + ".1x2y.tmp", false, false},      // not hidden
        {".notes.~backup.old.tmp", false, false},                     // someone's own file
        {".h.png.~0.1x2y.tmp", false, false},                         // no pid
    };
    for (const Case& c : cases)
        place(c.name, c.old);
    // A link of the pattern is no leftover of ours either, whatever it
    // points to.
    const QString link = ".i.png.~" + base36(ended) + ".1x2y.tmp";
    ASSERT_TRUE(QFile::link(QStringLiteral("../victim.txt"), QDir(folder).filePath(link)));
    // A dead pid's file that a process holds locked is being written by
    // someone (another pid namespace, or another machine).
    const QString locked = ".j.png.~" + base36(ended) + ".1x2y.tmp";
    place(locked);
    const int lockFd = ::open(QFile::encodeName(QDir(folder).filePath(locked)).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(lockFd, 0);
    ASSERT_EQ(::flock(lockFd, LOCK_EX), 0);

    EXPECT_EQ(ReplacingFile::removeLeftoversIn(folder), 2);
    for (const Case& c : cases)
        EXPECT_EQ(QFileInfo::exists(QDir(folder).filePath(c.name)), !c.removed) << c.name.toStdString();
    EXPECT_TRUE(isLink(QDir(folder).filePath(link)));
    EXPECT_EQ(bctest::readAll(victim()), "V\n");
    EXPECT_TRUE(QFileInfo::exists(QDir(folder).filePath(locked)));
    ::close(lockFd);
    EXPECT_EQ(ReplacingFile::removeLeftoversIn(folder), 1);
    EXPECT_FALSE(QFileInfo::exists(QDir(folder).filePath(locked)));
}

} // namespace
