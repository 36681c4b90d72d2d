// barcode-cli printers and print through a private CUPS spooler (started by
// the ctest fixture, scripts/cups-test-server): what the spooler's queues
// received is read back from the PDF files they keep. The test of an empty
// spooler starts one of its own.

#include "CliPrintFixture.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

#include <csignal>
#include <unistd.h>

namespace {

using clitest::CliResult;
using clitest::decodedAt;
using printtest::runTool;

const QString kServerScript = QStringLiteral(BARCODE_CUPS_TEST_SERVER);

class CliSpooler : public clitest::CliPrintTest {
protected:
    void SetUp() override
    {
        CliPrintTest::SetUp();
        const QFileInfo socket(qEnvironmentVariable("CUPS_SERVER"));
        if (!socket.fileName().endsWith(QStringLiteral(".sock")) || !socket.exists())
            GTEST_SKIP() << "needs the private spooler: run through ctest";
        spooler_ = socket.absolutePath();
    }

    void TearDown() override
    {
        for (const QString& queue : queues_)
            runTool(kServerScript, {QStringLiteral("remove-queue"), spooler_, queue});
    }

    // A 203-dpi label queue of this test's own, so tests may run side by side.
    QString addQueue(const QString& kind)
    {
        const QString name = QStringLiteral("%1_%2").arg(kind).arg(::getpid());
        QString err;
        EXPECT_TRUE(runTool(kServerScript, {QStringLiteral("add-queue"), spooler_, name, QStringLiteral("label203.ppd")},
                            nullptr, &err))
            << err.toStdString();
        queues_ << name;
        return name;
    }

    QString jobsOf(const QString& queue) const { return spooler_ + QStringLiteral("/jobs/") + queue; }
    // Every job the spooler was given for the queue, whatever became of it:
    // once the program has ended, all it sent is listed.
    int jobsListed(const QString& queue) const
    {
        return printtest::jobsListedOn(socket(), queue);
    }
    QString socket() const { return spooler_ + QStringLiteral("/cups.sock"); }
    QStringList jobs(const QString& queue) const
    {
        return QDir(jobsOf(queue)).entryList({QStringLiteral("job-*.pdf")}, QDir::Files, QDir::Name);
    }

    QString spooler_;
    QStringList queues_;
};

TEST_F(CliSpooler, PrintersAreTheSpoolersQueuesWithTheirResolutions)
{
    const CliResult r = clitest::runCli({"printers"}, env);
    ASSERT_EQ(r.code, 0) << r.describe();
    QStringList fixtureQueues;
    for (const QString& line : r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (line.startsWith(QStringLiteral("Label")))
            fixtureQueues << line;
    }
    // In the spooler's order.
    EXPECT_EQ(fixtureQueues, (QStringList{"Label203\t203x203 dpi", "Label203Wide\t203x203 dpi", "Label300\t300x300 dpi"}));
}

TEST_F(CliSpooler, CopiesBecomeOnePrintJobPerStrip)
{
    // Label203 is this test's alone; jobs of an earlier run may lie there.
    const QString queue = QStringLiteral("Label203");
    const int before = int(jobs(queue).size());
    const CliResult r = printCommand({"--printer", queue, "--copies", "2", "--data", "SPOOL-1"});
    ASSERT_EQ(r.code, 0) << r.describe();
    EXPECT_TRUE(r.err.contains("完成 2 / 2 份，2 个文档发送到 Label203")) << r.describe();
    const QStringList files = printtest::waitForFiles(jobsOf(queue), QStringLiteral("job-*.pdf"), before + 2);
    ASSERT_EQ(files.size(), before + 2);
    for (const QString& job : files.mid(before)) {
        const QSizeF mm = printtest::pageSizeMm(job);
        EXPECT_NEAR(mm.width(), 50, 0.5) << job.toStdString();
        EXPECT_NEAR(mm.height(), 30, 0.5) << job.toStdString();
        EXPECT_EQ(decodedAt(printtest::rasterise(job, 203), {0, 0, 406, 240}), QStringLiteral("SPOOL-1"));
    }
}

TEST_F(CliSpooler, TheStoredPrinterIsUsedWithoutPrinterOption)
{
    const QString queue = addQueue(QStringLiteral("Stored"));
    print.cb_printers = queue;
    const CliResult r = printCommand({"--sequence", "ST1", "--qty", "2"});
    ASSERT_EQ(r.code, 0) << r.describe();
    const QStringList files = printtest::waitForFiles(jobsOf(queue), QStringLiteral("job-*.pdf"), 2);
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(decodedAt(printtest::rasterise(files[1], 203), {0, 0, 406, 240}), QStringLiteral("ST2"));
}

TEST_F(CliSpooler, APdfTakesTheResolutionOfThePrinterItStandsFor)
{
    const QString pdf = tmp.filePath(QStringLiteral("as300.pdf"));
    const CliResult r = printCommand({"--printer", "Label300", "--copies", "1", "--pdf", pdf});
    ASSERT_EQ(r.code, 0) << r.describe();
    EXPECT_TRUE(r.err.contains("标签 591x355 像素，300x300 dpi")) << r.describe();
    EXPECT_TRUE(jobs(QStringLiteral("Label300")).isEmpty()) << "nothing goes to the spooler";
    ASSERT_EQ(r.out.trimmed(), pdf);
    EXPECT_EQ(decodedAt(printtest::rasterise(pdf, 300), {0, 0, 591, 355}), QStringLiteral("STORED-1"));
}

// With no printer stored and no --dpi, a PDF stands for the printer a print
// would choose (the last one listed), not for none at 203 dpi.
TEST_F(CliSpooler, APdfWithoutDpiTakesTheResolutionOfThePrinterThePrintWouldChoose)
{
    auto lastListed = [this] {
        const CliResult r = clitest::runCli({"printers"}, env);
        EXPECT_EQ(r.code, 0) << r.describe();
        const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        return lines.isEmpty() ? QString() : lines.constLast();
    };
    const QString before = lastListed();
    print.cb_printers.clear();
    const QString pdf = tmp.filePath(QStringLiteral("chosen.pdf"));
    const CliResult r = printCommand({"--copies", "1", "--pdf", pdf});
    // Another test's queue may have come or gone meanwhile.
    if (lastListed() != before)
        GTEST_SKIP() << "the spooler's list changed during the run";
    ASSERT_EQ(r.code, 0) << r.describe();
    const QString resolution = before.section(QLatin1Char('\t'), 1);
    ASSERT_FALSE(resolution.isEmpty()) << before.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("像素，") + resolution)) << r.describe();
}

// A stored printer that is not installed is not refused: it means the
// printer the window's list selects for it (main_window_printer_choice_spooler_test).
TEST_F(CliSpooler, AMissingPrinterExitsSixWithTheReason)
{
    struct Case {
        const char* what;
        QStringList args;
        const char* stored;
    };
    const Case cases[] = {
        {"given", {"--printer", "NoSuchQueue"}, ""},
        {"given over a stored one", {"--printer", "NoSuchQueue"}, "Label203"},
    };
    for (const Case& c : cases) {
        print.cb_printers = QString::fromLatin1(c.stored);
        const CliResult r = printCommand(c.args + QStringList{"--copies", "1"});
        EXPECT_EQ(r.code, 6) << c.what << "\n" << r.describe();
        EXPECT_TRUE(r.err.contains(QStringLiteral("找不到打印机“NoSuchQueue”，标签没有打印。"))) << c.what << "\n"
                                                                                      << r.describe();
    }
}

TEST_F(CliSpooler, AStoppedOrRefusingQueueExitsSevenWithTheSpoolersReason)
{
    struct Case {
        const char* what;
        const char* block;
        QString message;
    };
    const Case cases[] = {
        {"Stopped", "cupsdisable", QStringLiteral("打印机“%1”已暂停，标签没有打印。")},
        {"Refusing", "cupsreject", QStringLiteral("打印机“%1”没有接受打印任务，标签没有打印：")},
    };
    for (const Case& c : cases) {
        const QString queue = addQueue(QString::fromLatin1(c.what));
        ASSERT_TRUE(runTool(QString::fromLatin1(c.block), {QStringLiteral("-h"), socket(), queue}));
        const CliResult r = printCommand({"--printer", queue, "--sequence", "R1", "--qty", "3"});
        EXPECT_EQ(r.code, 7) << c.what << "\n" << r.describe();
        EXPECT_TRUE(r.err.contains(c.message.arg(queue))) << c.what << "\n" << r.describe();
        EXPECT_TRUE(r.err.contains("0 个文档发送到")) << c.what << "\n" << r.describe();
        EXPECT_TRUE(jobs(queue).isEmpty()) << c.what;
    }
}

TEST_F(CliSpooler, AStripWiderThanThePrinterTakesIsRefusedWithExitSevenAndNoJob)
{
    // Three columns of 80 mm: 240 mm on a printer that takes at most 612
    // points (215.9 mm). On its default medium most of the strip would be
    // off the page.
    const QString queue = addQueue(QStringLiteral("Narrow"));
    print.cb_cols = 2;
    print.edt_print_w = QStringLiteral("80");
    for (const QStringList& what : {QStringList{"--copies", "4"}, QStringList{"--sequence", "W1", "--qty", "4"}}) {
        const CliResult r = printCommand(QStringList{"--printer", queue} + what);
        EXPECT_EQ(r.code, 7) << r.describe();
        EXPECT_TRUE(r.err.contains(QStringLiteral("打印纸宽 240 毫米，打印机“%1”最宽只能用 215.9 毫米的纸，标签没有打印。").arg(queue)))
            << r.describe();
        EXPECT_TRUE(r.err.contains("0 个文档发送到")) << r.describe();
        EXPECT_FALSE(r.err.contains(QStringLiteral("打印完成"))) << r.describe();
    }
    EXPECT_EQ(jobsListed(queue), 0);
    EXPECT_TRUE(jobs(queue).isEmpty());
}

TEST_F(CliSpooler, CtrlCDuringThePauseAfterAStripStopsTheJob)
{
    const QString queue = addQueue(QStringLiteral("Pause"));
    print.cb_print_freq = 7;   // "10" strips a minute: six seconds after each
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(clitest::kProgram, {"print", "--settings", settings(), "--printer", queue, "--copies", "5"});
    ASSERT_TRUE(p.waitForStarted());
    // The first strip is at the spooler: the program is in its pause.
    ASSERT_EQ(printtest::waitForFiles(jobsOf(queue), QStringLiteral("job-*.pdf"), 1).size(), 1);
    ASSERT_EQ(p.state(), QProcess::Running) << p.readAllStandardError().toStdString();
    ::kill(pid_t(p.processId()), SIGINT);
    // Well before the pause would have ended.
    ASSERT_TRUE(p.waitForFinished(4000));
    const QString err = QString::fromUtf8(p.readAllStandardError());
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 130) << err.toStdString();
    EXPECT_TRUE(err.contains("完成 1 / 5 份，1 个文档发送到")) << err.toStdString();
    EXPECT_EQ(jobsListed(queue), 1);
    EXPECT_EQ(printtest::waitForFiles(jobsOf(queue), QStringLiteral("job-*.pdf"), 1).size(), 1);
}

// A spooler without a single queue.
TEST(CliEmptySpooler, SaysNoPrinterWasFound)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString err;
    ASSERT_TRUE(runTool(kServerScript, {QStringLiteral("start"), dir.path(), QStringLiteral("--no-queues")}, nullptr, &err))
        << err.toStdString();
    struct Stop {
        QString dir;
        ~Stop() { runTool(kServerScript, {QStringLiteral("stop"), dir}); }
    } stop{dir.path()};

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CUPS_SERVER"), dir.filePath(QStringLiteral("cups.sock")));
    const CliResult listed = clitest::runCli({"printers"}, env);
    EXPECT_EQ(listed.code, 6) << listed.describe();
    EXPECT_TRUE(listed.out.isEmpty());
    EXPECT_TRUE(listed.err.contains(QStringLiteral("没有找到打印机！"))) << listed.describe();

    // The factory settings, not the program folder's (./run changes those).
    const QString db = dir.filePath(QStringLiteral("config.mdb"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(BARCODE_FACTORY_DIR "/config.mdb"), db));
    const CliResult printed =
        clitest::runCli({"print", "--settings", db, "--copies", "1", "--printer", "Label203"}, env);
    EXPECT_EQ(printed.code, 6) << printed.describe();
    EXPECT_TRUE(printed.err.contains(QStringLiteral("没有找到打印机！"))) << printed.describe();
}

} // namespace
