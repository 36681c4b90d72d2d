// What a printing job counts as done when it ends before its last strip
// left: only labels on strips that reached the printer, and only records
// all of whose labels did. A recording printer stands in for the spooler
// here; the spooler tests (batch_print_fault_spooler_test) show the same
// counts against CUPS when a strip is refused.

#include "BatchRun.h"
#include "HeadlessBatchHost.h"
#include "PrintJob.h"
#include "PrintSink.h"
#include "RecordingPrinterBackend.h"
#include "SymbologyTable.h"

#include <gtest/gtest.h>

using namespace bc;

namespace {

// A host whose Cancel is pressed before the n-th time it lets events run.
struct CancellingHost : HeadlessBatchHost {
    using HeadlessBatchHost::HeadlessBatchHost;
    BatchRunState* state = nullptr;
    int cancelAt = 0;
    int calls = 0;
    void letEventsRun() override
    {
        if (++calls == cancelAt) {
            state->cancel_requested = true;
            state->print_cancel_requested = true;
        }
    }
};

// The job is the print sink's host: its settings, and what a test does
// after each strip.
struct Job : PrintSinkHost {
    BatchRunState state;
    Composer composer;
    RecordingPrinterBackend printer;
    PrintSettings print;
    std::unique_ptr<PrintSink> sink;
    std::unique_ptr<CancellingHost> host;
    std::unique_ptr<LabelOutput> output;

    explicit Job(int columns)
    {
        printer.installed = {QStringLiteral("Label203")};
        print.cb_printers = QStringLiteral("Label203");
        print.strip_columns = columns;
        sink = std::make_unique<PrintSink>(*this, &printer);
        LabelSettings design;
        design.cb_codetype = kCode128;
        // Printed labels are made for the printer's dots (200 dpi here): data
        // short enough for 2-dot modules across 200 dots, and a label tall
        // enough for 5 mm bars under the texts.
        design.memo1 = QStringLiteral("C-1");
        BatchRunSetup setup;
        setup.widthText = QStringLiteral("200");
        setup.heightText = QStringLiteral("180");
        setup.source.autoadd = true;
        setup.source.startCode = QStringLiteral("N1");
        setup.source.quantity = QStringLiteral("6");
        host = std::make_unique<CancellingHost>(design, setup);
        host->state = &state;
        output = std::make_unique<LabelOutput>(composer, state, QString(), sink.get());
        state.print_mode = true;
    }
    std::function<void(int ms)> afterStrip;
    PrintSettings printSettings() override { return print; }
    void warnNoPrinter(const QString&) override {}
    void pauseAfterStrip(int ms) override
    {
        if (afterStrip)
            afterStrip(ms);
    }
    int sheetPictureType() override { return 0; }
};

TEST(PrintCount, ABatchPrintCancelledCountsTheRecordsOnStripsThatLeft)
{
    struct Case {
        int columns;
        int documents;   // strips printed before the cancel
        int done;
    };
    // Cancel before the fourth record: three labels were composed.
    const Case cases[] = {{1, 3, 3}, {2, 1, 2}, {3, 1, 3}, {4, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.columns);
        Job job(c.columns);
        job.host->cancelAt = 4;
        const BatchRun::Summary s = BatchRun(*job.host, *job.output, job.state).run();
        EXPECT_EQ(s.end, BatchRun::End::Cancelled);
        EXPECT_EQ(job.printer.documents.size(), c.documents);
        EXPECT_EQ(s.done, c.done);
        EXPECT_EQ(s.labels, c.done);
        EXPECT_EQ(job.host->progressText, QStringLiteral("%1 / 6").arg(c.done));
        EXPECT_EQ(job.host->messages.back().text, QStringLiteral("成功取消。"));
    }
}

TEST(PrintCount, TheCopiesJobCountsCopiesHandedOver)
{
    struct Case {
        const char* what;
        int columns;
        int cancelAt;       // 0: no cancel
        bool failSecond;    // the second strip is refused
        int composed;
        int handedOver;
    };
    const Case cases[] = {
        {"all five", 2, 0, false, 5, 5},
        {"cancelled after two copies on a strip of three", 3, 3, false, 2, 0},
        {"cancelled after three copies, two a strip", 2, 4, false, 3, 2},
        {"the second strip refused", 2, 0, true, 3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Job job(c.columns);
        job.host->cancelAt = c.cancelAt;
        int sent = 0;
        job.print.rows_per_minute = 60;
        job.afterStrip = [&](int) {
            if (++sent == 1 && c.failSecond)
                job.printer.failWith = QStringLiteral("队列拒绝");
        };
        const PrintJobResult r =
            printCopies(*job.host, *job.output, job.state, [] { return QStringLiteral("5"); }, false);
        EXPECT_EQ(r.composed, c.composed);
        EXPECT_EQ(r.handedOver, c.handedOver);
    }
}

} // namespace
