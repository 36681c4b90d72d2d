// barcode-cli writes only where it is asked: a link planted in the output
// folder under a picture's or the PDF's name is replaced, never written
// through; a run killed half-way leaves a hidden part that the next run to
// the same file removes; a source that gives no records leaves no folder.

#include "CliBatchFixture.h"
#include "CliPrintFixture.h"
#include "FileBytes.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using clitest::CliResult;

bool isLink(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

QStringList everything(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

class CliSafeBatch : public clitest::CliBatchTest {};

// The run of the report: `evil.<ext> -> ../victim.txt` in the output folder
// and a record named evil, in every format (the vector ones written by the
// zint program).
TEST_F(CliSafeBatch, APictureReplacesALinkPlantedUnderItsNameAndLeavesItsTargetAlone)
{
    struct Format {
        const char* name;
        QByteArray magic;
    };
    const Format formats[] = {{"png", "\x89PNG"}, {"jpg", "\xFF\xD8"}, {"bmp", "BM"},     {"gif", "GIF8"},
                              {"svg", "<?xml"},   {"eps", "%!PS"},     {"pcx", "\x0A"}};
    const QString source = tmp.filePath(QStringLiteral("sym.txt"));
    bctest::writeAll(source, "evil\nfine\n");
    for (const Format& f : formats) {
        SCOPED_TRACE(f.name);
        const QString ext = QLatin1Char('.') + QLatin1String(f.name);
        const QString sym = tmp.filePath(QStringLiteral("sym-") + QLatin1String(f.name));
        ASSERT_TRUE(QDir().mkpath(sym + QStringLiteral("/out")));
        bctest::writeAll(sym + QStringLiteral("/victim.txt"), "V\n");
        ASSERT_TRUE(QFile::link(QStringLiteral("../victim.txt"), sym + QStringLiteral("/out/evil") + ext));

        const bctest::CliRun r = bctest::runCli(
            batchArgs({QStringLiteral("--txt"), source, QStringLiteral("--format"), QLatin1String(f.name)},
                      sym + QStringLiteral("/out")));
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        EXPECT_EQ(bctest::readAll(sym + QStringLiteral("/victim.txt")), "V\n");
        EXPECT_FALSE(isLink(sym + QStringLiteral("/out/evil") + ext));
        EXPECT_TRUE(bctest::readAll(sym + QStringLiteral("/out/evil") + ext).startsWith(f.magic));
        EXPECT_EQ(everything(sym + QStringLiteral("/out")), (QStringList{"evil" + ext, "fine" + ext}));
    }
}

// A run to a new folder makes it, nested folders too, once its source has
// given records; a source that gives none (empty, not what its extension
// says, a folder) is refused first and leaves nothing behind.
TEST_F(CliSafeBatch, ASourceThatGivesNoRecordsLeavesNoOutputFolder)
{
    const QString empty = tmp.filePath(QStringLiteral("empty.txt"));
    bctest::writeAll(empty, "");
    const QString notAWorkbook = tmp.filePath(QStringLiteral("broken.xlsx"));
    bctest::writeAll(notAWorkbook, "this is no workbook");
    const QString folder = tmp.filePath(QStringLiteral("a-folder.txt"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString good = tmp.filePath(QStringLiteral("good.txt"));
    bctest::writeAll(good, "ONE\n");

    struct Case {
        const char* what;
        QStringList source;
        int code;
    };
    const std::vector<Case> cases = {
        {"empty text file", {"--txt", empty}, 4},
        {"no workbook", {"--xlsx", notAWorkbook}, 4},
        {"a folder", {"--txt", folder}, 4},
        {"a missing file", {"--txt", tmp.filePath(QStringLiteral("missing.txt"))}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString parent = tmp.filePath(QStringLiteral("new-") + QLatin1String(c.what));
        const bctest::CliRun r = bctest::runCli(batchArgs(c.source, parent + QStringLiteral("/out")));
        EXPECT_EQ(r.code, c.code) << r.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(parent));
    }
    const QString parent = tmp.filePath(QStringLiteral("new"));
    const bctest::CliRun r = bctest::runCli(batchArgs({QStringLiteral("--txt"), good}, parent + QStringLiteral("/out")));
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(everything(parent + QStringLiteral("/out")), QStringList{QStringLiteral("ONE.png")});
}

// A picture batch's folder holds what killed runs left: the next run to the
// folder clears those whose writer is gone, and no file a live process is
// writing.
TEST_F(CliSafeBatch, ARunClearsTheLeftoversOfKilledRunsInItsFolder)
{
    const QString out = tmp.filePath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(out));
    const pid_t gone = [] {
        const pid_t child = ::fork();
        if (child == 0)
            ::_exit(0);
        ::waitpid(child, nullptr, 0);
        return child;
    }();
    const QString dead = QStringLiteral(".A.png.~%1.k3j2.tmp").arg(QString::number(gone, 36));
    const QString live = QStringLiteral(".B.png.~%1.k3j2.tmp").arg(QString::number(::getpid(), 36));
    bctest::writeAll(QDir(out).filePath(dead), "part of a picture");
    bctest::writeAll(QDir(out).filePath(live), "part of a picture");
    const QString source = tmp.filePath(QStringLiteral("c.txt"));
    bctest::writeAll(source, "C\n");
    const bctest::CliRun r = bctest::runCli(batchArgs({QStringLiteral("--txt"), source}, out));
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(everything(out), (QStringList{live, QStringLiteral("C.png")}));
}

class CliSafePdf : public clitest::CliPrintTest {
protected:
    void SetUp() override
    {
        CliPrintTest::SetUp();
        env.insert(QStringLiteral("CUPS_SERVER"), tmp.filePath(QStringLiteral("no-spooler.sock")));
        ASSERT_TRUE(QDir().mkpath(tmp.filePath(QStringLiteral("out"))));
        bctest::writeAll(tmp.filePath(QStringLiteral("victim.txt")), "V\n");
    }
    QString out(const QString& name) const { return tmp.filePath(QStringLiteral("out/") + name); }
};

TEST_F(CliSafePdf, ThePdfReplacesALinkPlantedUnderItsName)
{
    ASSERT_TRUE(QFile::link(QStringLiteral("../victim.txt"), out(QStringLiteral("labels.pdf"))));
    const CliResult r = printCommand({"--copies", "1", "--data", "PDF-1", "--pdf", out(QStringLiteral("labels.pdf"))});
    ASSERT_EQ(r.code, 0) << r.describe();
    EXPECT_EQ(bctest::readAll(tmp.filePath(QStringLiteral("victim.txt"))), "V\n");
    EXPECT_FALSE(isLink(out(QStringLiteral("labels.pdf"))));
    EXPECT_EQ(printtest::pageCount(out(QStringLiteral("labels.pdf"))), 1);
    EXPECT_EQ(everything(tmp.filePath(QStringLiteral("out"))), QStringList{QStringLiteral("labels.pdf")});
}

// SIGKILL in the middle of a long sheet run to PDF: the hidden part of the
// file stays; the next run to the same file removes it, and leaves one a
// live process (this test) is writing.
TEST_F(CliSafePdf, AKilledRunsHiddenPdfIsRemovedByTheNextRunToThatFile)
{
    print.cb_a4 = true;
    print.cb_a4_rows = 2;
    print.cb_a4_cols = 1;
    const QString file = out(QStringLiteral("big.pdf"));
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(clitest::kProgram, {"print", "--settings", settings(), "--sequence", "S00001", "--qty", "100000",
                                "--pdf", file});
    ASSERT_TRUE(p.waitForStarted());
    const QString prefix = QStringLiteral(".big.pdf.~%1.").arg(QString::number(p.processId(), 36));
    QElapsedTimer clock;
    clock.start();
    QString part;
    // Under way: some pages of the file written.
    while (p.state() == QProcess::Running && clock.elapsed() < 60000) {
        const QStringList hidden = QDir(tmp.filePath(QStringLiteral("out")))
                                       .entryList({prefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden);
        if (!hidden.isEmpty() && QFileInfo(out(hidden.first())).size() > 100000) {
            part = hidden.first();
            break;
        }
        p.waitForFinished(20);
    }
    ASSERT_FALSE(part.isEmpty()) << p.readAllStandardError().toStdString();
    ::kill(pid_t(p.processId()), SIGKILL);
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_TRUE(QFileInfo::exists(out(part)));
    EXPECT_FALSE(QFileInfo::exists(file));

    const QString writing = QStringLiteral(".big.pdf.~%1.w1.tmp").arg(QString::number(::getpid(), 36));
    bctest::writeAll(out(writing), "still being written");
    const QString otherTarget =
        QStringLiteral(".other.pdf.~%1.w1.tmp").arg(QString::number(p.processId(), 36));
    bctest::writeAll(out(otherTarget), "part of another file");

    print.cb_a4 = false;
    const CliResult r = printCommand({"--copies", "1", "--data", "AFTER", "--pdf", file});
    ASSERT_EQ(r.code, 0) << r.describe();
    EXPECT_EQ(printtest::pageCount(file), 1);
    // The killed run's part is gone; the live writer's file and a part of
    // another target are not this run's to remove.
    EXPECT_EQ(everything(tmp.filePath(QStringLiteral("out"))),
              (QStringList{writing, otherTarget, QStringLiteral("big.pdf")}));
}

// The PDF's folder is made with the first page: a print whose source gives
// no records leaves none, one that prints makes nested folders.
TEST_F(CliSafePdf, APrintWhoseSourceGivesNoRecordsLeavesNoFolder)
{
    const QString empty = tmp.filePath(QStringLiteral("empty.txt"));
    bctest::writeAll(empty, "");
    const QString broken = tmp.filePath(QStringLiteral("broken.xlsx"));
    bctest::writeAll(broken, "this is no workbook");
    for (const QStringList& source : {QStringList{"--txt", empty}, QStringList{"--xlsx", broken}}) {
        SCOPED_TRACE(source.join(u' ').toStdString());
        const CliResult r = printCommand(source + QStringList{"--pdf", tmp.filePath(QStringLiteral("new/sub/x.pdf"))});
        EXPECT_EQ(r.code, 4) << r.describe();
        EXPECT_FALSE(QFileInfo::exists(tmp.filePath(QStringLiteral("new"))));
    }
    const CliResult r =
        printCommand({"--copies", "1", "--pdf", tmp.filePath(QStringLiteral("new/sub/x.pdf")), "--pdf-per-job"});
    ASSERT_EQ(r.code, 0) << r.describe();
    EXPECT_EQ(everything(tmp.filePath(QStringLiteral("new/sub"))), QStringList{QStringLiteral("x-0001.pdf")});
}

} // namespace
