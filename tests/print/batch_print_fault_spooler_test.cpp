// A printing batch run that loses its printer half-way: the core's batch run
// prints a sequence of six labels in strips (or on sheets of two) through
// the real CUPS backend on the private spooler, and right after the second
// document was handed over the queue is disabled, starts rejecting jobs, or
// the whole spooler ends.
// The run must end with the spooler's reason, count as printed exactly what
// the spooler holds, and print again once the queue is back.

#include "BatchRun.h"
#include "CupsPrinterBackend.h"
#include "Decoders.h"
#include "HeadlessBatchHost.h"
#include "LabelOutput.h"
#include "PrintSink.h"
#include "SpoolerQueues.h"
#include "SymbologyTable.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace {

using bc::BatchRun;
using printtest::QueueFault;
using printtest::TestSpooler;
using Kind = bc::HeadlessBatchHost::Message::Kind;

QString u(const char* s) { return QString::fromUtf8(s); }

constexpr int kRecords = 6;
const QSize kLabel(400, 240);   // 50 x 30 mm at 203 dpi

// The real backend, with a word after each document it handed over.
class WatchedPrinter : public bc::PrinterBackend {
public:
    bc::CupsPrinterBackend real;
    std::function<void(int)> afterDocument;   // with the count so far
    int documents = 0;

    QStringList printers() override { return real.printers(); }
    QString spoolerProblem() override { return real.spoolerProblem(); }
    bool selectPrinter(const QString& name) override { return real.selectPrinter(name); }
    QString currentPrinter() const override { return real.currentPrinter(); }
    void setPaper(bc::PaperTenths paper) override { real.setPaper(paper); }
    bc::PrinterResolution resolution() override { return real.resolution(); }
    QSize physicalPage() override { return real.physicalPage(); }
    bc::PrintResult printBitmap(const QImage& image, QPoint dots, const QString& title) override
    {
        const bc::PrintResult result = real.printBitmap(image, dots, title);
        if (result.ok && afterDocument)
            afterDocument(++documents);
        return result;
    }
};

// The core's printing run as barcode-cli and the window build it: a batch
// host, the label pipeline and the print sink on a real printer backend.
// Two labels a document: a strip of two columns, or a sheet of one row of
// two cells.
struct PrintingRun : bc::PrintSinkHost {
    bc::BatchRunState state;
    bc::Composer composer;
    WatchedPrinter printer;
    bc::PrintSettings print;
    std::unique_ptr<bc::PrintSink> sink;
    std::unique_ptr<bc::HeadlessBatchHost> host;
    std::unique_ptr<bc::LabelOutput> output;
    QStringList warnings;
    int pauses = 0;

    PrintingRun(const QString& queue, int columns, bool sheet)
    {
        print.cb_printers = queue;
        print.label_w_mm = 50;
        print.label_h_mm = 30;
        print.dpi_x = print.dpi_y = 203;
        print.rows_per_minute = 120;   // a pause is asked for after every strip
        if (sheet) {
            print.a4_mode = true;
            print.sheet_rows = 1;
            print.sheet_cols = columns;
            setSheetStart(state.job, 1, 1);
        } else {
            print.strip_columns = columns;
        }
        sink = std::make_unique<bc::PrintSink>(*this, &printer);

        bc::LabelSettings design;
        design.cb_codetype = bc::kCode128;
        design.cb_note = false;
        bc::BatchRunSetup setup;
        setup.widthText = QString::number(kLabel.width());
        setup.heightText = QString::number(kLabel.height());
        setup.source.autoadd = true;
        setup.source.startCode = QStringLiteral("F1");
        setup.source.quantity = QString::number(kRecords);
        setup.a4Mode = sheet;
        host = std::make_unique<bc::HeadlessBatchHost>(design, setup);
        output = std::make_unique<bc::LabelOutput>(composer, state, QString(), sink.get());
        state.print_mode = true;
    }

    // The run is the print sink's host: its settings, and the warnings and
    // pauses it records.
    bc::PrintSettings printSettings() override { return print; }
    void warnNoPrinter(const QString& text) override { warnings << text; }
    void pauseAfterStrip(int) override { ++pauses; }
    int sheetPictureType() override { return 0; }

    BatchRun::Summary run()
    {
        host->messages.clear();
        return BatchRun(*host, *output, state).run();
    }
};

// The labels of a printed strip or sheet row, left to right; "" for a
// blank place.
QStringList labelsOn(const QString& pdf, int columns)
{
    const QImage page = printtest::rasterise(pdf, 203);
    QStringList found;
    for (int c = 0; c < columns; ++c)
        found << bctest::zxingDecode(page.copy(QRect(QPoint(c * kLabel.width(), 0), kLabel) & page.rect())).text;
    return found;
}

struct Case {
    QueueFault fault;
    int columns;          // labels a document
    bool sheet = false;   // sheets of one row instead of strips
};
void PrintTo(const Case& c, std::ostream* os)
{
    *os << printtest::faultName(c.fault) << ", " << c.columns << (c.sheet ? " cells a sheet" : " columns");
}

std::string caseName(const ::testing::TestParamInfo<Case>& info)
{
    return std::string(printtest::faultName(info.param.fault)) + "_" + std::to_string(info.param.columns)
           + (info.param.sheet ? "CellSheets" : "Columns");
}

class BatchPrintFault : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override
    {
        const TestSpooler shared = TestSpooler::fromEnvironment();
        if (!shared.valid())
            GTEST_SKIP() << "needs the private spooler: run through ctest";
        QString err;
        ASSERT_TRUE(faultQueue_.open(GetParam().fault,
                                     QStringLiteral("Fault_")
                                         + QString::fromStdString(caseName(::testing::TestParamInfo<Case>(GetParam(), 0))),
                                     &err))
            << err.toStdString();
        spooler_ = faultQueue_.spooler();
        queue_ = faultQueue_.queue();
        if (faultQueue_.ownSpooler())
            processOnOwnSpooler_.emplace(spooler_);
    }

    // The spooler's reason the run must end with.
    QString expectedReason() const { return printtest::faultReason(GetParam().fault, queue_, spooler_.socket()); }

    std::optional<printtest::ProcessOnSpooler> processOnOwnSpooler_;
    printtest::FaultQueue faultQueue_;
    TestSpooler spooler_;
    QString queue_;
};

TEST_P(BatchPrintFault, EndsWithTheSpoolersReasonCountsWhatItHoldsAndPrintsOnceReleased)
{
    const Case c = GetParam();
    const int documentsPerRun = (kRecords + c.columns - 1) / c.columns;
    PrintingRun run(queue_, c.columns, c.sheet);
    int heldAtFault = -1;
    run.printer.afterDocument = [&](int documents) {
        if (documents != 2)
            return;
        if (c.fault == QueueFault::SpoolerStopped) {
            // What a stopped spooler held is only known from what it wrote.
            heldAtFault = int(spooler_.waitForJobFiles(queue_, 2).size());
        }
        ASSERT_TRUE(spooler_.apply(c.fault, queue_));
    };

    const BatchRun::Summary s = run.run();
    EXPECT_EQ(s.end, BatchRun::End::Failed);
    EXPECT_EQ(run.printer.documents, 2);
    EXPECT_EQ(run.pauses, c.sheet ? 0 : 2) << "a pause after each strip; none for sheets";

    // One message, the spooler's reason under the sequence's "出错了";
    // no warning per label and no word of success.
    ASSERT_EQ(run.host->messages.size(), 1u);
    const QString shown = run.host->messages[0].text;
    EXPECT_EQ(run.host->messages[0].kind, Kind::Plain);
    EXPECT_TRUE(shown.startsWith(u("出错了\n") + expectedReason())) << shown.toStdString();
    if (c.fault == QueueFault::Rejecting)
        EXPECT_GT(shown.size(), (u("出错了\n") + expectedReason()).size()) << "the spooler's own words follow";
    if (c.fault == QueueFault::SpoolerStopped)
        EXPECT_TRUE(shown.endsWith(u("（打印机“Label203”）"))) << shown.toStdString();
    EXPECT_EQ(s.message, shown);
    EXPECT_TRUE(run.warnings.isEmpty()) << run.warnings.join(u" | ").toStdString();

    // Printed: two documents, and the labels on them; the label (two a
    // document: labels) composed after them went nowhere and is not counted.
    const int handedOver = 2 * c.columns;
    EXPECT_EQ(run.sink->printedDocuments(), 2);
    EXPECT_EQ(s.labels, handedOver);
    EXPECT_EQ(s.done, handedOver);
    EXPECT_EQ(run.host->progressDone, handedOver);
    EXPECT_EQ(run.host->progressText, QStringLiteral("%1 / %2").arg(handedOver).arg(kRecords));

    // What the spooler holds is exactly that.
    if (c.fault == QueueFault::SpoolerStopped) {
        EXPECT_EQ(heldAtFault, 2);
        EXPECT_EQ(spooler_.jobFiles(queue_).size(), 2);
    } else {
        EXPECT_EQ(spooler_.jobsListed(queue_), 2);
    }

    // Released, the queue prints what it held and a new run in full.
    ASSERT_TRUE(spooler_.release(c.fault, queue_));
    if (c.fault != QueueFault::SpoolerStopped) {
        const QStringList held = spooler_.waitForJobFiles(queue_, 2);
        ASSERT_EQ(held.size(), 2);
        const QStringList second = labelsOn(held[1], c.columns);
        QStringList expected;
        for (int i = 0; i < c.columns; ++i)
            expected << QStringLiteral("F%1").arg(c.columns + 1 + i);
        EXPECT_EQ(second, expected) << "the second document holds the labels counted last";
    }
    const int before = int(spooler_.jobFiles(queue_).size());
    const BatchRun::Summary again = run.run();
    EXPECT_EQ(again.end, BatchRun::End::Completed);
    ASSERT_EQ(run.host->messages.size(), 1u);
    EXPECT_EQ(run.host->messages[0].text, u("打印完成，已经发送到默认打印机。"));
    EXPECT_EQ(again.labels, kRecords);
    EXPECT_EQ(again.done, kRecords);
    const QStringList all = spooler_.waitForJobFiles(queue_, before + documentsPerRun);
    ASSERT_EQ(all.size(), before + documentsPerRun);
    EXPECT_EQ(labelsOn(all.last(), c.columns).first(), QStringLiteral("F%1").arg(kRecords - (kRecords - 1) % c.columns));
    EXPECT_EQ(run.sink->printedDocuments(), 2 + documentsPerRun);
}

INSTANTIATE_TEST_SUITE_P(MidRun, BatchPrintFault,
                         ::testing::Values(Case{QueueFault::Disabled, 1}, Case{QueueFault::Disabled, 2},
                                           Case{QueueFault::Rejecting, 1}, Case{QueueFault::Rejecting, 2},
                                           Case{QueueFault::SpoolerStopped, 1}, Case{QueueFault::SpoolerStopped, 2},
                                           Case{QueueFault::Disabled, 2, true}),
                         caseName);

} // namespace
