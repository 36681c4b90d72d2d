// The copies of workbook rows in printing and sheet runs, over real .xlsx
// workbooks (written here by libxlsxwriter) and a recording printer: a copies
// cell that is no whole number in range gives one copy, a cancel acts before
// the next copy of a row, and a strip or sheet that the last labels wait on
// leaves at the end of the run.

#include "BatchRun.h"
#include "CopiesWorkbook.h"
#include "Decoders.h"
#include "HeadlessBatchHost.h"
#include "PrintSink.h"
#include "RecordingPrinterBackend.h"
#include "SymbologyTable.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>


using namespace bc;

namespace {

using copiestest::Row;
using copiestest::writeWorkbook;

// A host that presses a cancel button once `cancelAfter` labels were made.
struct CancellingHost : HeadlessBatchHost {
    using HeadlessBatchHost::HeadlessBatchHost;
    BatchRunState* state = nullptr;
    int cancelAfter = 0;
    bool printCancel = false;   // "取消打印" rather than the batch's "取消"
    int labels = 0;
    int eventPasses = 0;
    void reflect(const LabelOutcome& outcome, const LabelSettings& settings) override
    {
        HeadlessBatchHost::reflect(outcome, settings);
        if (++labels == cancelAfter)
            (printCancel ? state->print_cancel_requested : state->cancel_requested) = true;
    }
    void letEventsRun() override { ++eventPasses; }
};

// The run is the print sink's host: its settings, and the pauses it records.
struct CopiesRun : PrintSinkHost {
    QTemporaryDir dir;
    BatchRunState state;
    Composer composer;
    RecordingPrinterBackend printer;
    PrintSettings print;
    std::unique_ptr<PrintSink> sink;
    std::unique_ptr<CancellingHost> host;
    std::unique_ptr<LabelOutput> output;
    QList<int> pauses;

    CopiesRun(int columns, const std::vector<Row>& rows)
    {
        printer.installed = {QStringLiteral("Label203")};
        print.cb_printers = QStringLiteral("Label203");
        print.strip_columns = columns;
        print.sheet_rows = 2;
        print.sheet_cols = 2;
        print.rows_per_minute = 60;
        sink = std::make_unique<PrintSink>(*this, &printer);
        LabelSettings design;
        design.cb_codetype = kCode128;
        design.cb_note = false;
        design.cb_size = design.cb_size1 = QStringLiteral("12");
        BatchRunSetup setup;
        setup.widthText = QStringLiteral("300");
        setup.heightText = QStringLiteral("150");
        setup.source.workbookPath = writeWorkbook(dir.filePath(QStringLiteral("copies.xlsx")), rows);
        host = std::make_unique<CancellingHost>(design, setup);
        host->state = &state;
        host->chosenFolder = dir.path();
        output = std::make_unique<LabelOutput>(composer, state, QString(), sink.get());
        state.print_mode = true;
    }
    PrintSettings printSettings() override { return print; }
    void warnNoPrinter(const QString&) override {}
    void pauseAfterStrip(int ms) override { pauses << ms; }
    int sheetPictureType() override { return 0; }
    BatchRun::Summary run() { return BatchRun(*host, *output, state).run(); }
    QString lastMessage() const { return host->messages.empty() ? QString() : host->messages.back().text; }
};

// The decoded label in strip column `column` (1-based) of a printed strip.
QString labelAt(const QImage& strip, int column)
{
    return bctest::zxingDecode(strip.copy(QRect((column - 1) * 300, 0, 300, 150))).text;
}

bool blank(const QImage& image, QRect area)
{
    const QImage part = image.copy(area).convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < part.height(); ++y)
        for (int x = 0; x < part.width(); ++x)
            if (part.pixel(x, y) != qRgb(255, 255, 255))
                return false;
    return true;
}

} // namespace

TEST(WorkbookCopies, ACellThatIsNoWholeNumberInRangePrintsOneCopy)
{
    // 99999999999 once printed two billion labels; it, a negative number, a
    // fraction and letters now give one copy each, as a cell that does not
    // convert always did. The rows with whole numbers keep theirs.
    CopiesRun r(1, {{"HUGE", 99999999999.0},
                    {"NEG", -3.0},
                    {"FRAC", 2.5},
                    {"WORD", "abc"},
                    {"TWO", 2.0},
                    {"ZERO", 0.0},
                    {"TEXT3", "3"}});
    const BatchRun::Summary s = r.run();
    EXPECT_EQ(s.end, BatchRun::End::Completed) << s.message.toStdString();
    QStringList printed;
    for (const auto& d : r.printer.documents)
        printed << labelAt(d.image, 1);
    EXPECT_EQ(printed, (QStringList{"HUGE", "NEG", "FRAC", "WORD", "TWO", "TWO", "TEXT3", "TEXT3", "TEXT3"}));
    EXPECT_EQ(s.labels, 9);
    EXPECT_EQ(s.done, 7);
}

// Stopping inside a row of copies: a row of 300 copies, one label a strip.
// Both cancel buttons stop a printing run before the next copy; every strip
// that went out was followed by its pause. (A record in progress no longer
// always finishes: its copies are labels of their own.)
TEST(WorkbookCopies, ACancelStopsBeforeTheNextCopyOfARow)
{
    for (const bool printCancel : {false, true}) {
        SCOPED_TRACE(printCancel ? "取消打印" : "取消");
        CopiesRun r(1, {{"ROW-1", 300.0}, {"ROW-2", 1.0}});
        r.host->cancelAfter = 3;
        r.host->printCancel = printCancel;
        const BatchRun::Summary s = r.run();
        EXPECT_EQ(s.end, BatchRun::End::Cancelled);
        EXPECT_EQ(r.lastMessage(), QStringLiteral("成功取消。"));
        ASSERT_EQ(r.printer.documents.size(), 3);
        for (const auto& d : r.printer.documents)
            EXPECT_EQ(labelAt(d.image, 1), QStringLiteral("ROW-1"));
        EXPECT_EQ(r.pauses, (QList<int>{1000, 1000, 1000}));
        // Three labels went out; the row, unfinished, is not done.
        EXPECT_EQ(s.labels, 3);
        EXPECT_EQ(s.done, 0);
        EXPECT_EQ(r.host->progressText, QStringLiteral("0 / 2 行"));
    }
}

TEST(WorkbookCopies, ACancelBetweenCopiesOnASheetSavesNoMoreLabels)
{
    // A sheet image run (A4 mode) places copies on a 2 x 2 sheet: the
    // cancel after the third copy leaves the sheet unsaved, the fourth copy
    // is never composed.
    CopiesRun r(1, {{"SHEET", 6.0}});
    r.state.print_mode = false;
    r.print.a4_mode = true;
    r.host->setup().a4Mode = true;
    r.host->cancelAfter = 3;
    const BatchRun::Summary s = r.run();
    EXPECT_EQ(s.end, BatchRun::End::Cancelled);
    EXPECT_EQ(r.host->labels, 3);
    EXPECT_TRUE(r.sink->savedSheets().isEmpty());
    EXPECT_EQ(s.labels, 0);
}

// The last labels of a run wait on a strip that is not full: the last row
// asks for no copies. The strip leaves at the end of the run (its empty
// column white), and the run counts every label.
TEST(WorkbookCopies, TheStripTheLastLabelsWaitOnIsSentAtTheEnd)
{
    CopiesRun r(2, {{"LAST-A", 3.0}, {"LAST-B", 0.0}});
    const BatchRun::Summary s = r.run();
    EXPECT_EQ(s.end, BatchRun::End::Completed) << s.message.toStdString();
    EXPECT_EQ(r.lastMessage(), QStringLiteral("打印完成，已经发送到默认打印机。"));
    ASSERT_EQ(r.printer.documents.size(), 2);
    const QImage second = r.printer.documents[1].image;
    EXPECT_EQ(labelAt(second, 1), QStringLiteral("LAST-A"));
    EXPECT_TRUE(blank(second, QRect(300, 0, 300, 150)));
    EXPECT_EQ(r.pauses.size(), 2);
    EXPECT_EQ(s.labels, 3);
    EXPECT_EQ(s.done, 2);
    EXPECT_EQ(r.host->progressText, QStringLiteral("2 / 2 行"));
}

TEST(WorkbookCopies, TheSheetTheLastLabelsWaitOnIsPrintedOrSavedAtTheEnd)
{
    for (const bool printing : {true, false}) {
        SCOPED_TRACE(printing ? "printed sheet" : "saved sheet");
        CopiesRun r(1, {{"CELL-A", 1.0}, {"CELL-B", 2.0}, {"CELL-C", 0.0}});
        r.state.print_mode = printing;
        r.print.a4_mode = true;
        r.host->setup().a4Mode = true;
        setSheetStart(r.state.job, 1, 1);
        const BatchRun::Summary s = r.run();
        EXPECT_EQ(s.end, BatchRun::End::Completed) << s.message.toStdString();
        EXPECT_EQ(s.labels, 3);
        EXPECT_EQ(s.done, 3);
        QImage sheet;
        if (printing) {
            ASSERT_EQ(r.printer.documents.size(), 1);
            sheet = r.printer.documents[0].image;
        } else {
            ASSERT_EQ(r.sink->savedSheets().size(), 1);
            EXPECT_EQ(QFileInfo(r.sink->savedSheets()[0]).fileName(), QStringLiteral("CELL-A_A4.png"));
            sheet = QImage(r.sink->savedSheets()[0]);
        }
        ASSERT_FALSE(sheet.isNull());
        // Three of the four cells hold labels; the sheet position stays at
        // the last one, where the next job carries on.
        EXPECT_EQ(r.state.job.sheet_row, 2);
        EXPECT_EQ(r.state.job.sheet_col, 1);
    }
}
