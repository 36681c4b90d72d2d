#pragma once
// The private spooler of the printing tests (scripts/cups-test-server), as
// the tests that pause, close or stop it in the middle of a run drive it:
// queues of a test's own, the CUPS tools that block and release them, the
// jobs it holds and the PDF files its queues wrote. Everything goes through
// the spooler's socket with the command-line tools, so a test can look at a
// spooler its own process (or the program it runs) no longer reaches.

#include "PrintedPages.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <cups/cups.h>
#include <csignal>
#include <unistd.h>

#include <ostream>

namespace printtest {

// What happens to a queue in the middle of a run.
enum class QueueFault {
    Disabled,         // cupsdisable: the queue is stopped; jobs wait there
    Rejecting,        // cupsreject: the queue turns new jobs away
    SpoolerStopped,   // the whole spooler ends
    SpoolerFrozen,    // the spooler stops answering (SIGSTOP), its socket still open
};

inline const char* faultName(QueueFault fault)
{
    switch (fault) {
    case QueueFault::Disabled: return "Disabled";
    case QueueFault::Rejecting: return "Rejecting";
    case QueueFault::SpoolerStopped: return "SpoolerStopped";
    case QueueFault::SpoolerFrozen: return "SpoolerFrozen";
    }
    return "?";
}
inline void PrintTo(QueueFault fault, std::ostream* os) { *os << faultName(fault); }

class TestSpooler {
public:
    // A spooler kept in `dir` (started already, or by start()).
    explicit TestSpooler(QString dir = {}) : dir_(std::move(dir)) {}

    // The one the ctest fixture started, named by CUPS_SERVER=DIR/cups.sock;
    // an empty folder outside ctest.
    static TestSpooler fromEnvironment()
    {
        const QFileInfo socket(qEnvironmentVariable("CUPS_SERVER"));
        if (!socket.fileName().endsWith(QStringLiteral(".sock")) || !socket.exists())
            return TestSpooler();
        return TestSpooler(socket.absolutePath());
    }

    bool valid() const { return !dir_.isEmpty(); }
    QString dir() const { return dir_; }
    QString socket() const { return dir_ + QStringLiteral("/cups.sock"); }

    // A fresh spooler with the three fixture queues (Label203 ...), or none.
    bool start(bool withQueues = true, QString* error = nullptr) const
    {
        QStringList args{QStringLiteral("start"), dir_};
        if (!withQueues)
            args << QStringLiteral("--no-queues");
        return runTool(script(), args, nullptr, error);
    }
    bool stop() const { return runTool(script(), {QStringLiteral("stop"), dir_}); }

    // The spooler process stops answering, as a cupsd that hangs does: its
    // socket still takes connections, nothing answers them. thaw() lets it
    // go on; a frozen spooler must be thawed before the test ends.
    bool freeze() const { return signal(SIGSTOP); }
    bool thaw() const { return signal(SIGCONT); }

    // A 203-dpi label queue (or another PPD of scripts/cups).
    bool addQueue(const QString& name, QString* error = nullptr,
                  const QString& ppd = QStringLiteral("label203.ppd")) const
    {
        return runTool(script(), {QStringLiteral("add-queue"), dir_, name, ppd}, nullptr, error);
    }
    // A class whose one member is the queue `member`; removeQueue() removes
    // it again.
    bool addClass(const QString& name, const QString& member, QString* error = nullptr) const
    {
        return runTool(script(), {QStringLiteral("add-class"), dir_, name, member}, nullptr, error);
    }
    bool removeQueue(const QString& name) const
    {
        return runTool(script(), {QStringLiteral("remove-queue"), dir_, name});
    }

    // cupsdisable, cupsenable, cupsreject or cupsaccept on one queue.
    bool queueTool(const char* tool, const QString& queue) const
    {
        return runTool(QString::fromLatin1(tool), {QStringLiteral("-h"), socket(), queue});
    }
    // Brings the fault about, or undoes it.
    bool apply(QueueFault fault, const QString& queue) const
    {
        switch (fault) {
        case QueueFault::Disabled: return queueTool("cupsdisable", queue);
        case QueueFault::Rejecting: return queueTool("cupsreject", queue);
        case QueueFault::SpoolerStopped: return stop();
        case QueueFault::SpoolerFrozen: return freeze();
        }
        return false;
    }
    bool release(QueueFault fault, const QString& queue) const
    {
        switch (fault) {
        case QueueFault::Disabled: return queueTool("cupsenable", queue);
        case QueueFault::Rejecting: return queueTool("cupsaccept", queue);
        case QueueFault::SpoolerStopped: return start();
        case QueueFault::SpoolerFrozen: return thaw();
        }
        return false;
    }

    // Every job the spooler holds for the queue, whatever its state (a job
    // of a stopped queue waits there unprinted); -1 when it cannot be asked.
    int jobsListed(const QString& queue) const
    {
        return jobsListedOn(socket(), queue);
    }
    // Polls until the spooler holds at least `count` jobs for the queue.
    bool waitForJobsListed(const QString& queue, int count, int timeoutMs = 30000) const
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < timeoutMs) {
            if (jobsListed(queue) >= count)
                return true;
            QThread::msleep(20);
        }
        return false;
    }

    // The PDF files the queue's printer wrote, sorted, as paths.
    QString jobsDir(const QString& queue) const { return dir_ + QStringLiteral("/jobs/") + queue; }
    QStringList jobFiles(const QString& queue) const
    {
        QStringList files = QDir(jobsDir(queue)).entryList({QStringLiteral("job-*.pdf")}, QDir::Files, QDir::Name);
        for (QString& f : files)
            f = QDir(jobsDir(queue)).filePath(f);
        return files;
    }
    QStringList waitForJobFiles(const QString& queue, int count) const
    {
        return waitForFiles(jobsDir(queue), QStringLiteral("job-*.pdf"), count);
    }

private:
    static QString script() { return QStringLiteral(BARCODE_CUPS_TEST_SERVER); }
    bool signal(int sig) const
    {
        QFile pidFile(dir_ + QStringLiteral("/cupsd.pid"));
        if (!pidFile.open(QIODevice::ReadOnly))
            return false;
        bool ok = false;
        const pid_t pid = pid_t(QString::fromLatin1(pidFile.readAll()).trimmed().toLongLong(&ok));
        return ok && pid > 0 && ::kill(pid, sig) == 0;
    }
    QString dir_;
};

// What the program says when the fault strikes the queue it prints on;
// `socket` is the spooler's.
inline QString faultReason(QueueFault fault, const QString& queue, const QString& socket)
{
    switch (fault) {
    case QueueFault::Disabled: return QString::fromUtf8("打印机“%1”已暂停，标签没有打印。").arg(queue);
    case QueueFault::Rejecting: return QString::fromUtf8("打印机“%1”没有接受打印任务，标签没有打印：").arg(queue);
    case QueueFault::SpoolerStopped:
        return QString::fromUtf8("无法连接打印服务（%2），标签没有打印（打印机“%1”）").arg(queue, socket);
    case QueueFault::SpoolerFrozen:
        return QString::fromUtf8("打印服务（%2）8 秒没有应答，标签没有打印（打印机“%1”）").arg(queue, socket);
    }
    return {};
}

// Where a test of one fault prints: a queue of its own on the shared
// spooler, or, when the fault stops the spooler, a spooler of its own (the
// shared one must stay up for the other tests) with its queue Label203.
// The queue is removed, or the spooler stopped, when this goes.
class FaultQueue {
public:
    FaultQueue() = default;
    FaultQueue(const FaultQueue&) = delete;
    FaultQueue& operator=(const FaultQueue&) = delete;
    ~FaultQueue()
    {
        if (ownQueue_)
            spooler_.removeQueue(queue_);
        if (ownSpooler_) {
            spooler_.thaw();
            spooler_.stop();
        }
    }

    // Needs the shared spooler (TestSpooler::fromEnvironment()); `name` and
    // the process id name the queue made there.
    bool open(QueueFault fault, const QString& name, QString* error)
    {
        if (fault == QueueFault::SpoolerStopped || fault == QueueFault::SpoolerFrozen) {
            if (!ownDir_.isValid()) {
                if (error)
                    *error = ownDir_.errorString();
                return false;
            }
            spooler_ = TestSpooler(ownDir_.path());
            if (!spooler_.start(true, error))
                return false;
            ownSpooler_ = true;
            queue_ = QStringLiteral("Label203");
        } else {
            spooler_ = TestSpooler::fromEnvironment();
            queue_ = QStringLiteral("%1_%2").arg(name).arg(::getpid());
            if (!spooler_.addQueue(queue_, error))
                return false;
            ownQueue_ = true;
        }
        return true;
    }

    const TestSpooler& spooler() const { return spooler_; }
    const QString& queue() const { return queue_; }
    bool ownSpooler() const { return ownSpooler_; }

private:
    QTemporaryDir ownDir_{QDir::tempPath() + QStringLiteral("/bcfault-XXXXXX")};
    TestSpooler spooler_;
    QString queue_;
    bool ownQueue_ = false;
    bool ownSpooler_ = false;
};

// Points this process, libcups included, at another spooler for as long as
// it lives, then back at the one before.
class ProcessOnSpooler {
public:
    explicit ProcessOnSpooler(const TestSpooler& spooler) : before_(qgetenv("CUPS_SERVER"))
    {
        qputenv("CUPS_SERVER", QFile::encodeName(spooler.socket()));
        cupsSetServer(nullptr);   // libcups keeps the server it found first
    }
    ~ProcessOnSpooler()
    {
        qputenv("CUPS_SERVER", before_);
        cupsSetServer(nullptr);
    }
    ProcessOnSpooler(const ProcessOnSpooler&) = delete;
    ProcessOnSpooler& operator=(const ProcessOnSpooler&) = delete;

private:
    QByteArray before_;
};

} // namespace printtest
