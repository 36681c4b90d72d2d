// Sheets printed to PDF are laid out on the sink's own thread while the next
// labels are composed. What reaches the files, the counts and the failures
// must be the same as when every sheet is printed before place() returns.

#include "PdfPrinterBackend.h"
#include "PrintSink.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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

TEST(PrintSinkOffThread, ASheetThatFailsIsReportedOnceAndNothingBehindItCounts)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Documents go into a folder that is not there: the first sheet fails.
    const QString missing = dir.filePath(QStringLiteral("gone/deeper"));
    Host host;
    PdfPrinterBackend printer(missing, {300, 300});
    PrintSink sink(host, &printer);
    const SinkRun run = printLabels(sink, 20);
    ASSERT_EQ(run.errors.size(), 1) << run.errors.join(u'\n').toStdString();
    EXPECT_TRUE(run.errors[0].contains(QStringLiteral("PDF"))) << run.errors[0].toStdString();
    // The six labels of the sheet that failed were placed and went nowhere;
    // those queued behind it were never placed.
    EXPECT_EQ(run.placed, 6);
    EXPECT_EQ(run.handedOver, 0);
    EXPECT_EQ(run.printed, 0);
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
    const SinkRun run = printLabels(sink, 12);
    EXPECT_EQ(run.handedOver, 12);
    const QImage spare = sink.spareCanvas(kLabel, QImage::Format_RGB32);
    ASSERT_FALSE(spare.isNull());
    EXPECT_TRUE(spare.isDetached());
    EXPECT_TRUE(sink.spareCanvas(QSize(7, 7), QImage::Format_RGB32).isNull());
}
