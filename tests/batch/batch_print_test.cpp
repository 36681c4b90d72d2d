// Printing through the label pipeline: batch print and A4 sheet runs through
// the batch run, the single print with copies and the sheet preview, over a
// recording printer (the private spooler tests of the printing core prove
// the same pages reach CUPS).

#include "BatchRun.h"
#include "Decoders.h"
#include "HeadlessBatchHost.h"
#include "PrintJob.h"
#include "PrintSink.h"
#include "RecordingPrinterBackend.h"
#include "SymbologyTable.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace bc;

namespace {

using Kind = HeadlessBatchHost::Message::Kind;

bool blank(const QImage& image, QRect area)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                return false;
    return true;
}

// The fixture is the print sink's host: its settings, and the warnings and
// pauses it records.
struct PrintFixture : PrintSinkHost {
    QTemporaryDir dir;
    BatchRunState state;
    Composer composer;
    RecordingPrinterBackend printer;
    PrintSettings print;
    std::unique_ptr<PrintSink> sink;
    std::unique_ptr<HeadlessBatchHost> host;
    std::unique_ptr<LabelOutput> output;
    QList<int> pauses;
    QStringList warnings;

    PrintFixture()
    {
        printer.installed = {QStringLiteral("Label203")};
        printer.selectPrinter(QStringLiteral("Label203"));
        print.cb_printers = QStringLiteral("Label203");
        print.strip_columns = 2;
        print.dpi_x = print.dpi_y = 203;
        sink = std::make_unique<PrintSink>(*this, &printer);

        LabelSettings design;
        design.cb_codetype = kCode128;
        // Printed labels are made for the printer's dots: data short enough
        // for 2-dot modules with quiet zones on a 200-dot label.
        design.memo1 = QStringLiteral("C-1");
        design.cb_size = design.cb_size1 = QStringLiteral("12");
        BatchRunSetup setup;
        setup.widthText = QStringLiteral("200");
        setup.heightText = QStringLiteral("100");
        host = std::make_unique<HeadlessBatchHost>(design, setup);
        host->chosenFolder = dir.path();
        output = std::make_unique<LabelOutput>(composer, state, QString(), sink.get());
    }
    PrintSettings printSettings() override { return print; }
    void warnNoPrinter(const QString& text) override { warnings << text; }
    void pauseAfterStrip(int ms) override { pauses << ms; }
    int sheetPictureType() override { return host->design().cb_pic_type; }
    PrintJobResult copies(const char* text)
    {
        return printCopies(*host, *output, state, [text] { return QString::fromUtf8(text); }, print.a4_mode);
    }
};

} // namespace

TEST(PrintCopies, ThreeCopiesInTwoColumnsMakeTwoStrips)
{
    PrintFixture f;
    const auto r = f.copies("3");
    EXPECT_EQ(r.end, PrintJobResult::End::Done);
    ASSERT_EQ(f.printer.documents.size(), 2);
    const QImage second = f.printer.documents[1].image;
    ASSERT_EQ(second.size(), QSize(400, 100));
    EXPECT_FALSE(blank(second, QRect(0, 0, 200, 100)));
    EXPECT_TRUE(blank(second, QRect(200, 0, 200, 100))) << "the third copy's strip has a blank right half";
    EXPECT_EQ(f.pauses, (QList<int>{2000, 2000}));   // 30 rows a minute

    // The next job starts with a blank strip, not a label of the last one.
    f.copies("1");
    ASSERT_EQ(f.printer.documents.size(), 3);
    EXPECT_TRUE(blank(f.printer.documents[2].image, QRect(200, 0, 200, 100)));
}

TEST(PrintCopies, CancelAfterTheSecondCopySendsNothingMore)
{
    PrintFixture f;
    f.print.strip_columns = 3;
    int composed = 0;
    struct CancellingHost : HeadlessBatchHost {
        using HeadlessBatchHost::HeadlessBatchHost;
        std::function<void()> tick;
        void letEventsRun() override { tick(); }
    };
    CancellingHost host(f.host->design(), f.host->setup());
    host.tick = [&] {
        if (++composed == 3)
            f.state.print_cancel_requested = true;   // pressed after copy 2
    };
    const auto r = printCopies(host, *f.output, f.state, [] { return QStringLiteral("5"); }, false);
    EXPECT_EQ(r.end, PrintJobResult::End::Cancelled);
    EXPECT_EQ(r.composed, 2);
    EXPECT_TRUE(f.printer.documents.isEmpty());
}

TEST(PrintCopies, BadCopiesAndMissingPrinters)
{
    PrintFixture f;
    const auto bad = f.copies("1 2");
    EXPECT_EQ(bad.end, PrintJobResult::End::Failed);
    EXPECT_EQ(bad.composed, 0);
    EXPECT_EQ(f.host->messages.back().kind, Kind::Error);

    f.printer.installed.clear();
    f.copies("3");
    EXPECT_EQ(f.warnings, QStringList(3, QStringLiteral("没有找到打印机！"))) << "once per label";
    EXPECT_TRUE(f.printer.documents.isEmpty());

    // A spooler that refuses the document ends the job with its reason.
    f.printer.installed = {QStringLiteral("Label203")};
    f.printer.failWith = QStringLiteral("打印机拒绝了任务");
    const auto refused = f.copies("2");
    EXPECT_EQ(refused.end, PrintJobResult::End::Failed);
    EXPECT_TRUE(refused.message.contains(QStringLiteral("拒绝"))) << refused.message.toStdString();
}

TEST(BatchPrint, ASequenceGoesToStripsWithoutAFolder)
{
    PrintFixture f;
    f.state.print_mode = true;
    f.host->setup().source.autoadd = true;
    f.host->setup().source.startCode = QStringLiteral("P1");
    f.host->setup().source.quantity = QStringLiteral("3");
    f.host->chosenFolder.clear();   // a printing run never asks
    const auto s = BatchRun(*f.host, *f.output, f.state).run();
    EXPECT_EQ(s.end, BatchRun::End::Completed);
    EXPECT_EQ(f.printer.documents.size(), 2);
    EXPECT_EQ(f.host->messages.back().text, QStringLiteral("打印完成，已经发送到默认打印机。"));
    EXPECT_TRUE(QDir(f.dir.path()).entryList(QDir::Files).isEmpty());
}

TEST(BatchPrint, SheetImageRunSavesOneMosaicPerSheetNamedAfterItsFirstLabel)
{
    PrintFixture f;
    f.print.a4_mode = true;
    f.print.sheet_rows = 3;
    f.print.sheet_cols = 2;
    f.host->setup().a4Mode = true;
    f.host->design().cb_pic_type = 1;   // JPG
    setSheetStart(f.state.job, 2, 2);
    f.host->setup().source.autoadd = true;
    f.host->setup().source.startCode = QStringLiteral("S1");
    f.host->setup().source.quantity = QStringLiteral("4");
    const auto s = BatchRun(*f.host, *f.output, f.state).run();
    EXPECT_EQ(s.end, BatchRun::End::Completed);
    // Cells (2,2), (3,1), (3,2) fill the first sheet; the fourth label opens
    // a second one at (1,1).
    EXPECT_EQ(QDir(f.dir.path()).entryList(QDir::Files, QDir::Name),
              (QStringList{"S1_A4.jpg", "S4_A4.jpg"}));
    const QImage first(f.dir.filePath(QStringLiteral("S1_A4.jpg")));
    ASSERT_EQ(first.size(), QSize(400, 300));
    EXPECT_TRUE(f.printer.documents.isEmpty());

    // Cells of 200 x 100; each named one holds its label, read back, and
    // every other one nothing darker than JPEG's ringing.
    auto cell = [](int row, int col) { return QRect((col - 1) * 200, (row - 1) * 100, 200, 100); };
    auto labelIn = [](const QImage& sheet, QRect area) {
        return bctest::zxingDecode(sheet.copy(area)).text.toStdString();
    };
    auto empty = [](const QImage& sheet, QRect area) {
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (qGray(sheet.pixel(x, y)) < 128)
                    return false;
        return true;
    };
    EXPECT_EQ(labelIn(first, cell(2, 2)), "S1");
    EXPECT_EQ(labelIn(first, cell(3, 1)), "S2");
    EXPECT_EQ(labelIn(first, cell(3, 2)), "S3");
    for (const QRect& free : {cell(1, 1), cell(1, 2), cell(2, 1)})
        EXPECT_TRUE(empty(first, free)) << free.x() << "," << free.y();
    const QImage second(f.dir.filePath(QStringLiteral("S4_A4.jpg")));
    ASSERT_EQ(second.size(), QSize(400, 300));
    EXPECT_EQ(labelIn(second, cell(1, 1)), "S4");
    for (const QRect& free : {cell(1, 2), cell(2, 1), cell(2, 2), cell(3, 1), cell(3, 2)})
        EXPECT_TRUE(empty(second, free)) << free.x() << "," << free.y();
}

TEST(SheetPreview, TwoByTwoCopiesOfTheCurrentLabel)
{
    PrintFixture f;
    f.print.a4_mode = true;
    f.print.sheet_rows = 2;
    f.print.sheet_cols = 2;
    const QString temp = f.dir.filePath(QStringLiteral("temp"));
    f.sink->setSheetPreview(true, temp + QStringLiteral(".png"));
    const auto r = previewSheet(*f.host, *f.output, f.state, 2, 2, temp);
    EXPECT_EQ(r.composed, 4);
    const QImage sheet(temp + QStringLiteral(".png"));
    ASSERT_EQ(sheet.size(), QSize(400, 200));
    const QImage first = sheet.copy(0, 0, 200, 100);
    EXPECT_EQ(sheet.copy(200, 100, 200, 100), first);
    EXPECT_FALSE(blank(first, first.rect()));
}

// A printing run names no file, but a record whose picture name breaks the
// rules still ends it there, as a saving run ends: the labels before it
// printed, none after it, and the name warning told.
TEST(BatchPrint, ARunStopsAtABadPictureNameAsASavingRunDoes)
{
    for (const int columns : {1, 2}) {
        SCOPED_TRACE(columns);
        PrintFixture f;
        f.print.strip_columns = columns;
        f.state.print_mode = true;
        f.host->chosenFolder.clear();
        const QString data = f.dir.filePath(QStringLiteral("data.txt"));
        {
            QFile file(data);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("PA1\nPA2\nPB/3\nPC4\n");
        }
        f.host->setup().source.textPath = data;
        const auto s = BatchRun(*f.host, *f.output, f.state).run();
        EXPECT_EQ(s.end, BatchRun::End::BadName);
        EXPECT_EQ(s.stoppedAt, 2);
        ASSERT_FALSE(f.host->messages.empty());
        EXPECT_EQ(f.host->messages.back().kind, Kind::Warning);
        EXPECT_EQ(f.host->messages.back().text,
                  QStringLiteral("文件名 PB/3 不符合Windows规则\n不能包含下列任何字符：\n\\ / : * ? \" < > |"));
        // Labels PA1 and PA2, and nothing of PB/3 or PC4.
        QStringList printed;
        for (const auto& d : f.printer.documents) {
            for (int c = 0; c < columns; ++c) {
                const QString text = bctest::zxingDecode(d.image.copy(c * 200, 0, 200, 100)).text;
                if (!text.isEmpty())
                    printed << text;
            }
        }
        EXPECT_EQ(printed, (QStringList{"PA1", "PA2"}));
        EXPECT_TRUE(QDir(f.dir.path()).entryList({QStringLiteral("*.png")}, QDir::Files).isEmpty());
    }
}
