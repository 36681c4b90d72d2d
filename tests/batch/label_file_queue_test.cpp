// The worker threads that write a batch's pictures: order where it is seen
// (the later file of a name wins, the count has no gaps) and failures that
// are reported, not lost.

#include "LabelFileQueue.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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
    EXPECT_EQ(queue.written(), 3);   // the files after the failure exist but are not counted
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
