// Sheets printed to PDF are laid out on the sink's own thread while the next
// labels are composed. What reaches the files, the counts and the failures
// must be the same as when every sheet is printed before place() returns.

#include "PdfPrinterBackend.h"
#include "PrintSink.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <set>
#include <thread>

using namespace bc;

namespace {

const QSize kLabel(120, 64);

// Label n: black bars whose widths tell the label, on white, with a grey
// band; every 7th label has a red bar, so sheets turn from grey to colour
// in the middle of a job.
QImage label(int n)
{
    QImage image(kLabel, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int x = 4, k = 0; x < kLabel.width() - 8; x += 3 + (n >> (k % 6) & 1) * 2, ++k) {
        for (int y = 4; y < 48; ++y)
            image.setPixel(x, y, n % 7 == 0 && k == 2 ? qRgb(200, 0, 0) : qRgb(0, 0, 0));
    }
    for (int y = 52; y < 60; ++y) {
        for (int x = 4; x < 4 + n % 100; ++x)
            image.setPixel(x, y, qRgb(128, 128, 128));
    }
    return image;
}

struct Host : PrintSinkHost {
    PrintSettings settings;
    QStringList warnings;
    Host()
    {
        settings.cb_printers = QStringLiteral("PDF");
        settings.a4_mode = true;
        settings.sheet_rows = 3;
        settings.sheet_cols = 2;
    }
    PrintSettings printSettings() override { return settings; }
    void warnNoPrinter(const QString& text) override { warnings << text; }
    void pauseAfterStrip(int) override {}
    int sheetPictureType() override { return 0; }
};

// A PDF printer that has its pages printed before place() returns.
struct PdfOnThisThread : PdfPrinterBackend {
    using PdfPrinterBackend::PdfPrinterBackend;
    bool printsOffThread() const override { return false; }
};

struct SinkRun {
    QStringList documents;
    int placed = 0;
    int handedOver = 0;
    int printed = 0;
    QStringList errors;   // from place() and flush(), in order
};

// `count` labels through a sink, as a batch run drives it.
SinkRun printLabels(PrintSink& sink, int count)
{
    BatchRunState state;
    setSheetStart(state.job, 1, 1);
    sink.beginJob(state, kLabel.width(), kLabel.height(), true);
    SinkRun run;
    for (int n = 1; n <= count; ++n) {
        state.last_label = n == count;
        QString error;
        if (!sink.place(label(n), QString(), true, state, &error)) {
            run.errors << error;
            break;
        }
    }
    QString error;
    if (!sink.flush(state, &error))
        run.errors << error;
    run.placed = sink.labelsPlaced();
    run.handedOver = sink.labelsHandedOver();
    run.printed = sink.printedDocuments();
    return run;
}

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(PrintSinkOffThread, PrintsTheSameDocumentsAndCountsAsOnThisThread)
{
    // 6 cells a sheet: 40 labels fill 6 sheets and leave 4 on a seventh.
    for (const int count : {1, 6, 40}) {
        SCOPED_TRACE(count);
        QTemporaryDir offDir, onDir;
        ASSERT_TRUE(offDir.isValid() && onDir.isValid());
        Host offHost, onHost;
        PdfPrinterBackend offPrinter(offDir.path(), {300, 300});
        PdfOnThisThread onPrinter(onDir.path(), {300, 300});
        ASSERT_TRUE(offPrinter.printsOffThread());
        SinkRun off, on;
        {
            PrintSink sink(offHost, &offPrinter);
            off = printLabels(sink, count);
        }
        {
            PrintSink sink(onHost, &onPrinter);
            on = printLabels(sink, count);
        }
        EXPECT_TRUE(off.errors.isEmpty()) << off.errors.join(u'\n').toStdString();
        EXPECT_TRUE(on.errors.isEmpty()) << on.errors.join(u'\n').toStdString();
        EXPECT_EQ(off.placed, count);
        EXPECT_EQ(off.handedOver, count);
        EXPECT_EQ(off.printed, (count + 5) / 6);
        EXPECT_EQ(off.placed, on.placed);
        EXPECT_EQ(off.handedOver, on.handedOver);
        EXPECT_EQ(off.printed, on.printed);
        ASSERT_EQ(offPrinter.documents().size(), onPrinter.documents().size());
        for (qsizetype i = 0; i < offPrinter.documents().size(); ++i) {
            const QByteArray a = bytesOf(offPrinter.documents()[i]);
            EXPECT_FALSE(a.isEmpty());
            EXPECT_EQ(a, bytesOf(onPrinter.documents()[i])) << "document " << i + 1;
        }
    }
}

namespace {

// A PDF printer whose first document waits, on the sink's thread, until the
// run has queued `queuedBehind` more labels behind it, and then fails (its
// folder is not there): labels are behind the failed sheet on every run,
// not only when the timing happens to put them there.
struct FailsWithLabelsQueued : PdfPrinterBackend {
    FailsWithLabelsQueued(const QString& missingFolder, const std::atomic<int>& placedSoFar, int waitFor)
        : PdfPrinterBackend(missingFolder, {300, 300}), placed(placedSoFar), until(waitFor)
    {
    }
    PrintResult printBitmap(const QImage& image, QPoint dots, const QString& title) override
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (placed < until && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        sawQueued = placed >= until;
        return PdfPrinterBackend::printBitmap(image, dots, title);
    }
    const std::atomic<int>& placed;
    const int until;
    std::atomic<bool> sawQueued{false};
};

} // namespace

TEST(PrintSinkOffThread, ASheetThatFailsIsReportedOnceAndNothingBehindItCounts)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Documents go into a folder that is not there: the first sheet (labels
    // 1-6) fails, once labels 7 and 8 wait behind it.
    const QString missing = dir.filePath(QStringLiteral("gone/deeper"));
    std::atomic<int> placedSoFar{0};
    Host host;
    FailsWithLabelsQueued printer(missing, placedSoFar, 8);
    PrintSink sink(host, &printer);
    BatchRunState state;
    setSheetStart(state.job, 1, 1);
    sink.beginJob(state, kLabel.width(), kLabel.height(), true);
    QStringList errors;
    for (int n = 1; n <= 20; ++n) {
        state.last_label = n == 20;
        QString error;
        const bool ok = sink.place(label(n), QString(), true, state, &error);
        placedSoFar = n;
        if (!ok) {
            errors << error;
            break;
        }
    }
    QString error;
    if (!sink.flush(state, &error))
        errors << error;
    EXPECT_TRUE(printer.sawQueued) << "no label was queued behind the failing sheet";
    ASSERT_EQ(errors.size(), 1) << errors.join(u'\n').toStdString();
    EXPECT_TRUE(errors[0].contains(QStringLiteral("PDF"))) << errors[0].toStdString();
    // The six labels of the sheet that failed were placed and went nowhere;
    // those queued behind it were never placed.
    EXPECT_EQ(sink.labelsPlaced(), 6);
    EXPECT_EQ(sink.labelsHandedOver(), 0);
    EXPECT_EQ(sink.printedDocuments(), 0);
    EXPECT_TRUE(printer.documents().isEmpty());
    EXPECT_FALSE(QDir(missing).exists());

    // The next job starts clean: the failure was told and is not told again.
    QTemporaryDir good;
    PdfPrinterBackend other(good.path(), {300, 300});
    PrintSink next(host, &other);
    const SinkRun again = printLabels(next, 6);
    EXPECT_TRUE(again.errors.isEmpty());
    EXPECT_EQ(again.handedOver, 6);
}

TEST(PrintSinkOffThread, LabelsItHoldsComeBackAsCanvasesForTheNextOnes)
{
    QTemporaryDir dir;
    Host host;
    PdfPrinterBackend printer(dir.path(), {300, 300});
    PrintSink sink(host, &printer);
    EXPECT_TRUE(sink.spareCanvas(kLabel, QImage::Format_RGB32).isNull());

    // The buffers handed to the sink, by address; the test keeps no
    // reference, so the sink's is the only one.
    BatchRunState state;
    setSheetStart(state.job, 1, 1);
    sink.beginJob(state, kLabel.width(), kLabel.height(), true);
    std::map<const uchar*, int> handed;   // buffer → label
    constexpr int kCount = 12;
    for (int n = 1; n <= kCount; ++n) {
        state.last_label = n == kCount;
        QImage image = label(n);
        handed[image.constBits()] = n;
        QString error;
        ASSERT_TRUE(sink.place(std::move(image), QString(), true, state, &error)) << error.toStdString();
    }
    QString error;
    ASSERT_TRUE(sink.flush(state, &error)) << error.toStdString();
    EXPECT_EQ(sink.labelsHandedOver(), kCount);

    // Those that come back are buffers of the labels placed, of their size
    // and format, held by nobody else, each given once.
    std::set<const uchar*> given;
    for (;;) {
        const QImage spare = sink.spareCanvas(kLabel, QImage::Format_RGB32);
        if (spare.isNull())
            break;
        EXPECT_TRUE(spare.isDetached());
        EXPECT_EQ(spare.size(), kLabel);
        EXPECT_EQ(spare.format(), QImage::Format_RGB32);
        const auto found = handed.find(spare.constBits());
        ASSERT_NE(found, handed.end()) << "a spare canvas that is no label's buffer";
        EXPECT_EQ(spare, label(found->second)) << "label " << found->second;
        EXPECT_TRUE(given.insert(spare.constBits()).second) << "label " << found->second << " given twice";
        ASSERT_LE(given.size(), handed.size());
    }
    EXPECT_FALSE(given.empty());
    // None for another size or format.
    EXPECT_TRUE(sink.spareCanvas(QSize(7, 7), QImage::Format_RGB32).isNull());
}
