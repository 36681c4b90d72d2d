// barcode-cli print --xlsx through the private CUPS spooler (the ctest
// fixture's): the copies of workbook rows. Ctrl-C stops a long row before
// its next copy, a runaway copies cell prints one label, and the strip the
// last labels wait on leaves at the end of the run.

#include "CliPrintFixture.h"
#include "CopiesWorkbook.h"
#include "SpoolerQueues.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>


#include <csignal>
#include <unistd.h>

namespace {

using clitest::CliResult;
using clitest::decodedAt;
using printtest::TestSpooler;


class CliCopiesSpooler : public clitest::CliPrintTest {
protected:
    void SetUp() override
    {
        CliPrintTest::SetUp();
        spooler_ = TestSpooler::fromEnvironment();
        if (!spooler_.valid())
            GTEST_SKIP() << "needs the private spooler: run through ctest";
        queue_ = QStringLiteral("Copies_%1").arg(::getpid());
        QString err;
        ASSERT_TRUE(spooler_.addQueue(queue_, &err)) << err.toStdString();
    }
    void TearDown() override
    {
        if (!queue_.isEmpty())
            spooler_.removeQueue(queue_);
    }

    // A workbook of (data, copies) rows; each row is named after its data.
    QString workbook(const std::vector<copiestest::Row>& rows)
    {
        return copiestest::writeWorkbook(tmp.filePath(QStringLiteral("copies.xlsx")), rows);
    }

    QStringList args(const QString& book) { return {"--printer", queue_, "--xlsx", book}; }

    TestSpooler spooler_;
    QString queue_;
};

// A row of 300 copies, one label a strip at 60 strips a minute: Ctrl-C after
// the second strip stops the run before the next copy, not 300 copies later.
TEST_F(CliCopiesSpooler, CtrlCStopsARowOfCopiesBeforeItsNextCopy)
{
    print.cb_print_freq = 2;   // "60": a second after each strip
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(clitest::kProgram,
            QStringList{"print", "--settings", settings()} + args(workbook({{"ROW-300", 300.0}, {"ROW-NEXT", 1.0}})));
    ASSERT_TRUE(p.waitForStarted());
    ASSERT_TRUE(spooler_.waitForJobsListed(queue_, 2, 60000));
    QElapsedTimer clock;
    clock.start();
    ::kill(pid_t(p.processId()), SIGINT);
    ASSERT_TRUE(p.waitForFinished(20000)) << "the run went on after Ctrl-C";
    EXPECT_LT(clock.elapsed(), 5000);
    const QString err = QString::fromLocal8Bit(p.readAllStandardError());
    EXPECT_EQ(p.exitCode(), 130) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("成功取消。"))) << err.toStdString();

    // What the summary counts is what the spooler holds, all of the row.
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("完成 0 / 2 条记录，(\\d+) 张标签，(\\d+) 个文档发送到")).match(err);
    ASSERT_TRUE(m.hasMatch()) << err.toStdString();
    const int labels = m.captured(1).toInt();
    EXPECT_EQ(m.captured(2).toInt(), labels);
    EXPECT_GE(labels, 2);
    EXPECT_LE(labels, 3);
    const QStringList files = spooler_.waitForJobFiles(queue_, labels);
    ASSERT_EQ(files.size(), labels);
    EXPECT_EQ(spooler_.jobsListed(queue_), labels);
    for (const QString& job : files)
        EXPECT_EQ(decodedAt(printtest::rasterise(job, 203), {0, 0, 406, 240}), QStringLiteral("ROW-300"));
}

// A copies cell beyond any sensible number (once two billion labels) gives
// one copy, as a cell that does not convert does; the run then goes on.
TEST_F(CliCopiesSpooler, ARunawayCopiesCellPrintsOneLabel)
{
    const CliResult r = printCommand(args(workbook({{"HUGE", 99999999999.0}, {"NEG", -2.0}, {"PAIR", 2.0}})));
    ASSERT_EQ(r.code, 0) << r.describe();
    EXPECT_TRUE(r.err.contains("完成 3 / 3 条记录，4 张标签，4 个文档发送到 " + queue_)) << r.describe();
    const QStringList files = spooler_.waitForJobFiles(queue_, 4);
    ASSERT_EQ(files.size(), 4);
    QStringList printed;
    for (const QString& job : files)
        printed << decodedAt(printtest::rasterise(job, 203), {0, 0, 406, 240});
    EXPECT_EQ(printed, (QStringList{"HUGE", "NEG", "PAIR", "PAIR"}));
}

// Two labels a strip, the last row with no copies: the third label waits on
// a half strip when the rows run out. It leaves, with its empty half white.
TEST_F(CliCopiesSpooler, TheHalfStripTheLastLabelWaitsOnIsPrinted)
{
    print.cb_cols = 1;   // two labels a strip
    const CliResult r = printCommand(args(workbook({{"HALF-A", 3.0}, {"HALF-B", 0.0}})));
    ASSERT_EQ(r.code, 0) << r.describe();
    EXPECT_TRUE(r.err.contains("完成 2 / 2 条记录，3 张标签，2 个文档发送到 " + queue_)) << r.describe();
    const QStringList files = spooler_.waitForJobFiles(queue_, 2);
    ASSERT_EQ(files.size(), 2);
    const QImage last = printtest::rasterise(files[1], 203);
    EXPECT_EQ(decodedAt(last, {0, 0, 406, 240}), QStringLiteral("HALF-A"));
    EXPECT_TRUE(printtest::blank(last, QRect(406, 0, 400, 240))) << "the empty half holds no label";
    clitest::keep(last, QStringLiteral("half-strip"));
}

} // namespace
