// A picture that cannot be written while the file queue runs ahead: the
// writers on other threads go on with the labels behind it, but none of
// those may count as written, and the run names the picture that failed.

#include "BatchRun.h"
#include "BatchTestHosts.h"
#include "Decoders.h"
#include "FileBytes.h"
#include "HeadlessBatchHost.h"
#include "LabelFileQueue.h"
#include "LabelOutput.h"
#include "SymbologyTable.h"

#include <QDir>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace bc;

namespace {

// Remembers the highest count the run ever showed.
class CountingHost : public bctest::HookHost {
public:
    using HookHost::HookHost;
    int highestShown = 0;
    void progress(int done, const QString& text) override
    {
        HookHost::progress(done, text);
        highestShown = std::max(highestShown, done);
    }
};

TEST(BatchWriteFailure, LabelsWrittenBehindAFailedOneDoNotCount)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString out = dir.filePath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(out));
    // A folder under the fourth picture's name: that write fails as soon as
    // it is tried, while the writers go on with the records behind it.
    ASSERT_TRUE(QDir(out).mkdir(QStringLiteral("R04.png")));
    QStringList data;
    for (int i = 1; i <= 12; ++i)
        data << QStringLiteral("R%1").arg(i, 2, 10, QLatin1Char('0'));
    const QString textPath = dir.filePath(QStringLiteral("data.txt"));
    bctest::writeAll(textPath, data.join(QLatin1Char('\n')).toUtf8() + '\n');

    const LabelSettings design = bctest::smallDesign(kCode128);
    BatchRunSetup setup;
    setup.widthText = QStringLiteral("300");
    setup.heightText = QStringLiteral("150");
    setup.source.textPath = textPath;
    CountingHost host(design, setup);
    host.chosenFolder = out;
    BatchRunState state;
    state.save_files = true;
    Composer composer;
    LabelOutput output(composer, state, {});

    const BatchRun::Summary s = BatchRun(host, output, state).run();
    EXPECT_EQ(s.end, BatchRun::End::Failed);
    EXPECT_EQ(s.done, 3);
    EXPECT_EQ(host.highestShown, 3);
    EXPECT_EQ(host.progressText, QStringLiteral("3 / 12"));
    EXPECT_EQ(s.message, QStringLiteral("无法保存图片文件 ") + out + QStringLiteral("/R04.png\n已有同名的文件夹"));
    ASSERT_FALSE(host.messages.empty());
    EXPECT_EQ(host.messages.back().kind, HeadlessBatchHost::Message::Kind::Error);
    EXPECT_TRUE(host.shownFolders.isEmpty());

    // The counted pictures are there and scan; whatever the writers finished
    // behind the failed one is whole too, and no temporary file is left.
    const QStringList files = QDir(out).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(files.contains(data[i] + QStringLiteral(".png"))) << files.join(u' ').toStdString();
    for (const QString& name : files) {
        EXPECT_FALSE(name.startsWith(QLatin1Char('.'))) << name.toStdString();
        EXPECT_EQ(bctest::zxingDecode(QImage(QDir(out).filePath(name))).text, name.chopped(4)) << name.toStdString();
    }
    EXPECT_TRUE(QFileInfo(QDir(out).filePath(QStringLiteral("R04.png"))).isDir());
}

// The program stopping the run (the window closing) right after the label
// whose picture then fails: the failure is still the run's end.
TEST(BatchWriteFailure, AStopRightAfterAFailedPictureStillReportsIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString out = dir.filePath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(out));
    ASSERT_TRUE(QDir(out).mkdir(QStringLiteral("R04.png")));
    const QString textPath = dir.filePath(QStringLiteral("data.txt"));
    bctest::writeAll(textPath, "R01\nR02\nR03\nR04\nR05\nR06\n");

    LabelSettings design;
    design.cb_codetype = kCode128;
    BatchRunSetup setup;
    setup.widthText = QStringLiteral("300");
    setup.heightText = QStringLiteral("150");
    setup.source.textPath = textPath;
    BatchRunState state;
    state.save_files = true;
    CountingHost host(design, setup);
    host.afterLabel = [&](int labels) {
        if (labels == 4)
            state.stop_run = true;
    };
    host.chosenFolder = out;
    Composer composer;
    LabelOutput output(composer, state, {});

    const BatchRun::Summary s = BatchRun(host, output, state).run();
    EXPECT_EQ(s.end, BatchRun::End::Failed);
    EXPECT_EQ(s.done, 3);
    EXPECT_EQ(s.message, QStringLiteral("无法保存图片文件 ") + out + QStringLiteral("/R04.png\n已有同名的文件夹"));
}

TEST(BatchWriteFailure, TheEarliestFailedLabelIsReportedWhenALaterOneFailsFirst)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Label 0 takes long to encode (noise does not compress) before its
    // write fails; label 1 is one pixel and fails at once, on the other thread.
    QImage noise(2400, 2400, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < noise.height(); ++y) {
        auto* row = reinterpret_cast<quint32*>(noise.scanLine(y));
        for (int x = 0; x < noise.width(); ++x)
            row[x] = 0xFF000000u | random.generate();
    }
    QImage dot(1, 1, QImage::Format_RGB32);
    dot.fill(Qt::white);
    const QString missing = dir.filePath(QStringLiteral("missing"));

    LabelFileQueue queue(2, 4);
    queue.submit(noise, missing + QStringLiteral("/slow"), 0);
    queue.submit(dot, missing + QStringLiteral("/fast"), 0);
    queue.drain();
    ASSERT_TRUE(queue.failure().has_value());
    EXPECT_EQ(*queue.failure(), writeFailedMessage(missing + QStringLiteral("/slow.png"),
                                                   QStringLiteral("文件夹或文件不存在")));
    EXPECT_EQ(queue.written(), 0);
}

} // namespace
