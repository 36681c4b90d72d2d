// A picture that cannot be written while the file queue runs ahead: the
// writers on other threads go on with the labels behind it, but none of
// those may appear on disk or count as written, and the run names the
// picture that failed. A run that ends early for another reason counts the
// pictures that reached the disk, not fewer.

#include "BatchRun.h"
#include "BatchTestHosts.h"
#include "Decoders.h"
#include "FileBytes.h"
#include "HeadlessBatchHost.h"
#include "ImageWriter.h"
#include "LabelFileQueue.h"
#include "LabelOutput.h"
#include "SymbologyTable.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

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

    // The counted pictures are there and scan; nothing behind the failed
    // one was written, and no temporary file is left.
    const QStringList files = QDir(out).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    EXPECT_EQ(files, (QStringList{"R01.png", "R02.png", "R03.png"}));
    for (const QString& name : files)
        EXPECT_EQ(bctest::zxingDecode(QImage(QDir(out).filePath(name))).text, name.chopped(4)) << name.toStdString();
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
    setup.heightText = QStringLiteral("200");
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

// The real writer, with some writes held back: `held` until the pictures
// behind it have been encoded (so, without record order, they would reach
// the disk first on every run), every other one by `eachMs`.
struct SlowWriter : DiskPictureWriter {
    QString held;
    int behind = 0;
    int eachMs = 0;
    std::atomic<int> started{0};

    bool writeRaster(const QImage& image, const QString& basePath, int picType, QString* error) override
    {
        if (!held.isEmpty() && basePath.endsWith(held)) {
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
            while (started < behind && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        } else {
            ++started;
            std::this_thread::sleep_for(std::chrono::milliseconds(eachMs));
        }
        return DiskPictureWriter::writeRaster(image, basePath, picType, error);
    }
};

struct TextRun {
    QTemporaryDir dir;
    QString out;
    BatchRunState state;
    Composer composer;
    SlowWriter slow;
    std::unique_ptr<CountingHost> host;
    std::unique_ptr<LabelOutput> output;

    explicit TextRun(const QStringList& lines)
    {
        out = dir.filePath(QStringLiteral("out"));
        QDir().mkpath(out);
        const QString textPath = dir.filePath(QStringLiteral("data.txt"));
        bctest::writeAll(textPath, lines.join(QLatin1Char('\n')).toUtf8() + '\n');
        BatchRunSetup setup;
        setup.widthText = QStringLiteral("300");
        setup.heightText = QStringLiteral("150");
        setup.source.textPath = textPath;
        host = std::make_unique<CountingHost>(bctest::smallDesign(kCode128), setup);
        host->chosenFolder = out;
        state.save_files = true;
        output = std::make_unique<LabelOutput>(composer, state, QString(), nullptr, &slow);
    }
    BatchRun::Summary run() { return BatchRun(*host, *output, state).run(); }
    QStringList files() const { return QDir(out).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
};

TEST(BatchWriteFailure, NoPictureBehindAFailedOneAppearsOrReplacesOne)
{
    // Record 5 of 12 cannot take its name (a folder holds it); its write is
    // held back until the records behind it were encoded.
    QStringList lines;
    for (int i = 1; i <= 12; ++i)
        lines << QStringLiteral("r%1").arg(i, 2, 10, QLatin1Char('0'));
    TextRun run(lines);
    ASSERT_TRUE(QDir(run.out).mkdir(QStringLiteral("r05.png")));
    run.slow.held = QStringLiteral("r05");
    // Records 1-4 and the one behind it that the other writer takes (the
    // queue holds two labels a writer).
    run.slow.behind = 5;
    // A picture of a later record that is there from before stays as it was.
    const QString r06 = run.out + QStringLiteral("/r06.png");
    ASSERT_TRUE(writeRasterImage(QImage(8, 8, QImage::Format_RGB32), run.out + QStringLiteral("/r06"), 0));
    const QByteArray before = bctest::readAll(r06);

    const BatchRun::Summary s = run.run();
    EXPECT_EQ(s.end, BatchRun::End::Failed);
    EXPECT_TRUE(s.message.startsWith(QStringLiteral("无法保存图片文件 ") + run.out + QStringLiteral("/r05.png")))
        << s.message.toStdString();
    if (QThread::idealThreadCount() > 1)
        EXPECT_GE(run.slow.started, 5) << "a later record was encoded while record 5 was held";
    EXPECT_EQ(run.files(), (QStringList{"r01.png", "r02.png", "r03.png", "r04.png", "r06.png"}));
    EXPECT_EQ(bctest::readAll(r06), before);
    EXPECT_EQ(s.done, 4);
    EXPECT_EQ(run.host->progressText, QStringLiteral("4 / 12"));
}

TEST(BatchWriteFailure, ARejectedNameCountsThePicturesOnDisk)
{
    struct Case {
        int goodBefore;
        int after;
    };
    // Slow writers leave pictures queued when the bad name comes: the count
    // waits for them rather than reporting what was on disk a moment ago.
    for (const Case c : {Case{1, 1}, Case{50, 1}}) {
        SCOPED_TRACE(c.goodBefore);
        QStringList lines;
        for (int i = 1; i <= c.goodBefore; ++i)
            lines << QStringLiteral("ok%1").arg(i);
        lines << QStringLiteral("a/b");
        for (int i = 0; i < c.after; ++i)
            lines << QStringLiteral("late%1").arg(i);
        TextRun run(lines);
        run.slow.eachMs = 30;
        const BatchRun::Summary s = run.run();
        EXPECT_EQ(s.end, BatchRun::End::BadName);
        EXPECT_EQ(s.stoppedAt, c.goodBefore);
        EXPECT_EQ(run.files().size(), c.goodBefore);
        EXPECT_EQ(s.done, c.goodBefore);
        EXPECT_EQ(run.host->progressText, QStringLiteral("%1 / %2").arg(c.goodBefore).arg(lines.size()));
        EXPECT_EQ(run.host->highestShown, c.goodBefore);
    }
}

} // namespace
