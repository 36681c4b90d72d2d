// barcode-cli print when the printer goes away in the middle of the job:
// the real program prints six labels, two a strip, on the private spooler
// (the ctest fixture's, or one of the test's own that it stops), and while
// it waits after the second strip the queue is disabled, starts rejecting
// jobs, the spooler ends, or it stops answering. The program must exit 7 with the spooler's
// reason, and its summary must count what the spooler holds, no more.

#include "CliPrintFixture.h"
#include "SpoolerQueues.h"

#include <QElapsedTimer>
#include <QProcess>

namespace {

using clitest::CliResult;
using printtest::QueueFault;
using printtest::TestSpooler;

QString u(const char* s) { return QString::fromUtf8(s); }

struct Case {
    QueueFault fault;
    bool copies;   // the copies job; else a printing batch of a sequence
};
void PrintTo(const Case& c, std::ostream* os) { *os << printtest::faultName(c.fault) << (c.copies ? ", copies" : ", sequence"); }

std::string caseName(const ::testing::TestParamInfo<Case>& info)
{
    return std::string(printtest::faultName(info.param.fault)) + (info.param.copies ? "_Copies" : "_Sequence");
}

class CliMidRun : public clitest::CliPrintTest, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override
    {
        CliPrintTest::SetUp();
        const TestSpooler shared = TestSpooler::fromEnvironment();
        if (!shared.valid())
            GTEST_SKIP() << "needs the private spooler: run through ctest";
        QString err;
        ASSERT_TRUE(faultQueue_.open(GetParam().fault,
                                     QStringLiteral("CliFault_")
                                         + QString::fromStdString(caseName(::testing::TestParamInfo<Case>(GetParam(), 0))),
                                     &err))
            << err.toStdString();
        spooler_ = faultQueue_.spooler();
        queue_ = faultQueue_.queue();
        if (faultQueue_.ownSpooler())
            env.insert(QStringLiteral("CUPS_SERVER"), spooler_.socket());
        // Two labels a strip. The wait after a strip is when the queue goes:
        // long enough that the test sees the second strip at the spooler
        // first (and, for a spooler that ends, written out).
        print.cb_cols = 1;
        print.cb_print_freq = spoolerGoes() ? 7 : 5;   // "10": 6 s, "30": 2 s
    }

    QStringList what() const
    {
        return GetParam().copies ? QStringList{"--copies", "6", "--data", "MID-1"}
                                 : QStringList{"--sequence", "M1", "--qty", "6"};
    }

    QString expectedReason() const { return printtest::faultReason(GetParam().fault, queue_, spooler_.socket()); }
    // The whole spooler ends or freezes: only its files can be looked at.
    bool spoolerGoes() const
    {
        return GetParam().fault == QueueFault::SpoolerStopped || GetParam().fault == QueueFault::SpoolerFrozen;
    }

    printtest::FaultQueue faultQueue_;
    TestSpooler spooler_;
    QString queue_;
};

TEST_P(CliMidRun, ExitsSevenWithTheReasonAndCountsWhatTheSpoolerHolds)
{
    const Case c = GetParam();
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(clitest::kProgram, QStringList{"print", "--settings", settings(), "--printer", queue_} + what());
    ASSERT_TRUE(p.waitForStarted());
    struct Reap {
        QProcess& p;
        ~Reap()
        {
            if (p.state() != QProcess::NotRunning) {
                p.kill();
                p.waitForFinished();
            }
        }
    } reap{p};

    // The second strip is at the spooler: the program waits before the third.
    ASSERT_TRUE(spooler_.waitForJobsListed(queue_, 2)) << p.readAllStandardError().toStdString();
    if (spoolerGoes())
        ASSERT_EQ(spooler_.waitForJobFiles(queue_, 2).size(), 2);
    else
        EXPECT_EQ(spooler_.jobsListed(queue_), 2) << "the program is still in its wait";
    ASSERT_EQ(p.state(), QProcess::Running);
    ASSERT_TRUE(spooler_.apply(c.fault, queue_));

    ASSERT_TRUE(p.waitForFinished(60000));
    const QString err = QString::fromLocal8Bit(p.readAllStandardError());
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 7) << err.toStdString();
    EXPECT_TRUE(err.contains(expectedReason())) << err.toStdString();
    EXPECT_EQ(err.count(expectedReason()), 1) << "said once\n" << err.toStdString();
    EXPECT_FALSE(err.contains(u("没有找到打印机"))) << err.toStdString();
    EXPECT_FALSE(err.contains(u("打印完成"))) << err.toStdString();
    // Two strips of two labels went out; the fifth label, left on the third
    // strip, did not.
    const QString done = c.copies ? QStringLiteral("完成 4 / 6 份，2 个文档发送到 %1").arg(queue_)
                                  : QStringLiteral("完成 4 / 6 条记录，4 张标签，2 个文档发送到 %1").arg(queue_);
    EXPECT_TRUE(err.contains(done)) << err.toStdString();

    // The spooler holds those two; once released it takes a whole job again.
    if (spoolerGoes())
        EXPECT_EQ(spooler_.jobFiles(queue_).size(), 2);
    else
        EXPECT_EQ(spooler_.jobsListed(queue_), 2);
    ASSERT_TRUE(spooler_.release(c.fault, queue_));
    const int before = c.fault == QueueFault::SpoolerStopped ? 0 : 2;   // a restarted spooler starts empty
    print.cb_print_freq = 0;   // "120": no need to wait long now
    const CliResult again = printCommand(QStringList{"--printer", queue_} + what());
    EXPECT_EQ(again.code, 0) << again.describe();
    const QString all = c.copies ? QStringLiteral("完成 6 / 6 份，3 个文档发送到")
                                 : QStringLiteral("完成 6 / 6 条记录，6 张标签，3 个文档发送到");
    EXPECT_TRUE(again.err.contains(all)) << again.describe();
    EXPECT_EQ(spooler_.waitForJobFiles(queue_, before + 3).size(), before + 3);
}

// Before the run, too, a spooler that has stopped or does not answer is no
// "no printer": `print` says it cannot be reached and exits 7, and so does
// `printers`, instead of listing nothing. Each question waits a bounded time.
using CliStoppedSpooler = clitest::CliPrintTest;

TEST_F(CliStoppedSpooler, BeforeTheRunExitsSevenWithTheReason)
{
    // Each names the spooler by its socket, and a frozen one is not taken
    // for one that is not there.
    struct Fault {
        QueueFault fault;
        const char* reason;   // %1 the socket
    };
    const Fault faults[] = {
        {QueueFault::SpoolerStopped, "无法连接打印服务（%1）"},
        {QueueFault::SpoolerFrozen, "打印服务（%1）8 秒没有应答"},
    };
    for (const Fault& f : faults) {
        SCOPED_TRACE(printtest::faultName(f.fault));
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const TestSpooler spooler(dir.path());
        QString err;
        ASSERT_TRUE(spooler.start(true, &err)) << err.toStdString();
        struct Stop {
            const TestSpooler& spooler;
            ~Stop()
            {
                spooler.thaw();
                spooler.stop();
            }
        } stop{spooler};
        ASSERT_TRUE(spooler.apply(f.fault, QString()));
        env.insert(QStringLiteral("CUPS_SERVER"), spooler.socket());

        QElapsedTimer clock;
        clock.start();
        const CliResult listed = clitest::runCli({"printers"}, env);
        EXPECT_EQ(listed.code, 7) << listed.describe();
        EXPECT_TRUE(listed.out.isEmpty()) << listed.describe();
        EXPECT_TRUE(listed.err.contains(u(f.reason).arg(spooler.socket()) + u("，无法列出打印机。"))) << listed.describe();
        EXPECT_FALSE(listed.err.contains(u("没有找到打印机"))) << listed.describe();
        EXPECT_LT(clock.elapsed(), 15000);

        for (const QStringList& what : {QStringList{"--copies", "2"}, QStringList{"--sequence", "D1", "--qty", "2"}}) {
            clock.restart();
            const CliResult r = printCommand(QStringList{"--printer", "Label203"} + what);
            EXPECT_EQ(r.code, 7) << r.describe();
            EXPECT_TRUE(r.err.contains(printtest::faultReason(f.fault, QStringLiteral("Label203"), spooler.socket())))
                << r.describe();
            EXPECT_FALSE(r.err.contains(u("没有找到打印机"))) << r.describe();
            EXPECT_LT(clock.elapsed(), 15000);
        }
        // Answering again, it is asked as before.
        ASSERT_TRUE(spooler.release(f.fault, QString()));
        if (f.fault == QueueFault::SpoolerFrozen) {
            const CliResult again = clitest::runCli({"printers"}, env);
            EXPECT_EQ(again.code, 0) << again.describe();
            EXPECT_TRUE(again.out.startsWith(QStringLiteral("Label203\t203x203 dpi\n"))) << again.describe();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(MidRun, CliMidRun,
                         ::testing::Values(Case{QueueFault::Disabled, false}, Case{QueueFault::Rejecting, false},
                                           Case{QueueFault::SpoolerStopped, false}, Case{QueueFault::Disabled, true},
                                           Case{QueueFault::SpoolerFrozen, true}),
                         caseName);

} // namespace
