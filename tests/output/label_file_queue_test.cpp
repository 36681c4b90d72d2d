// The worker threads that write a batch's pictures: order where it is seen
// (the later file of a name wins, the count has no gaps, files take their
// names in record order) and failures that are reported, not lost, with
// nothing written behind them.

#include "ImageWriter.h"
#include "LabelFileQueue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace bc;

namespace {
QImage filled(int shade)
{
    QImage image(64, 32, QImage::Format_RGB32);
    image.fill(qRgb(shade, 255 - shade, 0));
    return image;
}
} // namespace

TEST(LabelFileQueue, TheLastPictureOfANameWinsWhateverTheThreadsDo)
{
    QTemporaryDir dir;
    const QString same = dir.filePath(QStringLiteral("same"));
    {
        LabelFileQueue queue(4, 8);
        for (int i = 0; i < 60; ++i) {
            // Every third picture goes to the one name, the others elsewhere.
            const QString path = i % 3 == 0 ? same : dir.filePath(QStringLiteral("other-%1").arg(i));
            queue.submit(filled(i), path, 0);
        }
        queue.drain();
        EXPECT_EQ(queue.written(), 60);
        EXPECT_FALSE(queue.failure().has_value());
    }
    EXPECT_EQ(QImage(same + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32), filled(57));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 41);
}

TEST(LabelFileQueue, AFailedWriteIsReportedAndTheCountStopsBeforeIt)
{
    QTemporaryDir dir;
    LabelFileQueue queue(2, 4);
    for (int i = 0; i < 8; ++i) {
        const QString path = i == 3 ? dir.filePath(QStringLiteral("missing/folder/x"))
                                    : dir.filePath(QStringLiteral("ok-%1").arg(i));
        queue.submit(filled(i), path, 0);
    }
    queue.drain();
    ASSERT_TRUE(queue.failure().has_value());
    EXPECT_TRUE(queue.failure()->contains(QStringLiteral("x.png"))) << queue.failure()->toStdString();
    EXPECT_EQ(queue.written(), 3);
    // Nothing behind the failure was written.
    for (int i = 4; i < 8; ++i)
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("ok-%1.png").arg(i)))) << i;
}

namespace {

// Temporary files in `folder` that are written whole and closed, waiting
// for their rename: no descriptor of this process has them open.
int closedTemporaryFiles(const QString& folder)
{
    QStringList open;
    for (const QFileInfo& fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
        open << fd.symLinkTarget();
    int closed = 0;
    for (const QFileInfo& f : QDir(folder).entryInfoList({QStringLiteral(".*.tmp")}, QDir::Files | QDir::Hidden)) {
        if (!open.contains(f.canonicalFilePath()))
            ++closed;
    }
    return closed;
}

// The real writer, with the write of one picture held back until every
// later one is encoded and `waiting` of them sit closed before their
// rename: without record order, those would be on disk before it, on
// every run.
struct HeldBackWriter {
    QString heldBase;
    int laterPictures = 0;
    int waiting = 0;
    std::atomic<int> encodedLater{0};
    std::atomic<bool> sawWaiting{false};

    LabelFileQueue::Writer writer()
    {
        return [this](const QImage& image, const QString& basePath, int picType, QString* error) {
            if (basePath == heldBase) {
                const QString folder = QFileInfo(basePath).absolutePath();
                const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                while ((encodedLater < laterPictures || closedTemporaryFiles(folder) < waiting)
                       && std::chrono::steady_clock::now() < until)
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                sawWaiting = closedTemporaryFiles(folder) >= waiting;
            } else {
                ++encodedLater;
            }
            return writeRasterImage(image, basePath, picType, error);
        };
    }
};
} // namespace

TEST(LabelFileQueue, NothingBehindAFailedPictureIsWrittenOrReplaced)
{
    QTemporaryDir dir;
    // Picture 2's name is longer than a file name may be: its write fails,
    // after the two behind it were encoded while it was held back.
    const QString tooLong = dir.filePath(QString(300, QLatin1Char('n')));
    // p0 takes its name first; p2, p3 and p4 wait for their turn.
    HeldBackWriter held{tooLong, 4, 3};
    // A picture that was there before the run stays as it was.
    ASSERT_TRUE(writeRasterImage(filled(200), dir.filePath(QStringLiteral("p3")), 0));
    const QByteArray before = [&] {
        QFile f(dir.filePath(QStringLiteral("p3.png")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    {
        LabelFileQueue queue(4, 8, held.writer());
        queue.submit(filled(0), dir.filePath(QStringLiteral("p0")), 0);
        queue.submit(filled(1), tooLong, 0);
        queue.submit(filled(2), dir.filePath(QStringLiteral("p2")), 0);
        queue.submit(filled(3), dir.filePath(QStringLiteral("p3")), 0);
        queue.submit(filled(4), dir.filePath(QStringLiteral("p4")), 0);
        queue.drain();
        ASSERT_TRUE(queue.failure().has_value());
        EXPECT_TRUE(queue.failure()->contains(QStringLiteral("nnnn.png"))) << queue.failure()->toStdString();
        EXPECT_EQ(queue.written(), 1);
    }
    EXPECT_EQ(held.encodedLater, 4) << "the pictures behind the held one were encoded meanwhile";
    EXPECT_TRUE(held.sawWaiting) << "the pictures behind the held one did not wait for their turn";
    const QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    EXPECT_EQ(files, (QStringList{QStringLiteral("p0.png"), QStringLiteral("p3.png")}));
    QFile p3(dir.filePath(QStringLiteral("p3.png")));
    ASSERT_TRUE(p3.open(QIODevice::ReadOnly));
    EXPECT_EQ(p3.readAll(), before) << "an existing picture of a label behind the failure was replaced";
}

TEST(LabelFileQueue, AnEarlierPictureOfANameHeldBackIsStillReplacedByTheLaterOne)
{
    QTemporaryDir dir;
    const QString same = dir.filePath(QStringLiteral("same"));
    HeldBackWriter held{same, 1, 1};
    {
        LabelFileQueue queue(2, 4, held.writer());
        queue.submit(filled(1), same, 0);
        // The later picture of the name, under another path spelling so the
        // writer does not hold it back too.
        queue.submit(filled(2), dir.path() + QStringLiteral("/./same"), 0);
        queue.drain();
        EXPECT_EQ(queue.written(), 2);
    }
    EXPECT_EQ(QImage(same + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32), filled(2));
}

TEST(LabelFileQueue, TheQueueKeepsItsOwnCopyOfThePicture)
{
    QTemporaryDir dir;
    QImage label = filled(10);
    {
        LabelFileQueue queue(1, 2);
        queue.submit(label, dir.filePath(QStringLiteral("a")), 0);
        label.fill(Qt::black);   // the composer paints the next label at once
    }
    EXPECT_EQ(QImage(dir.filePath(QStringLiteral("a.png"))).convertToFormat(QImage::Format_RGB32), filled(10));
}

// A record without a file (zint refused it, its name was left out) is not
// written, but the pictures after it still count, and nothing failed.
TEST(LabelFileQueue, ASkippedRecordIsNotCountedAndLeavesNoGap)
{
    QTemporaryDir dir;
    LabelFileQueue queue(2, 4);
    queue.submit(filled(1), dir.filePath(QStringLiteral("a")), 0);
    queue.markSkipped();
    queue.markDone();
    queue.submit(filled(2), dir.filePath(QStringLiteral("b")), 0);
    queue.markSkipped();
    queue.drain();
    EXPECT_EQ(queue.written(), 3);
    EXPECT_FALSE(queue.failure().has_value());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{"a.png", "b.png"}));
}

// A picture of a label without room for its symbol is written, but counts
// as a skipped record does: not done, and no gap for those after it.
TEST(LabelFileQueue, AnUncountedPictureIsWrittenButNotCounted)
{
    QTemporaryDir dir;
    LabelFileQueue queue(2, 4);
    queue.submit(filled(1), dir.filePath(QStringLiteral("a")), 0);
    queue.submit(filled(2), dir.filePath(QStringLiteral("refused")), 0, false);
    queue.submit(filled(3), dir.filePath(QStringLiteral("c")), 0);
    queue.drain();
    EXPECT_EQ(queue.written(), 2);
    EXPECT_FALSE(queue.failure().has_value());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{"a.png", "c.png", "refused.png"}));
}
