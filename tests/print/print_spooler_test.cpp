// Real printouts through a private CUPS spooler (scripts/cups-test-server,
// started by the ctest fixture): what the spooler received is read back
// from the PDF files its queues keep, at the printer's resolution, and the
// labels on it are decoded.
//
// Each test prints on queues of its own, so tests may run side by side.

#include "CupsPrinterBackend.h"
#include "Decoders.h"
#include "PrintDerivation.h"
#include "PrintSteps.h"
#include "PrintedPages.h"
#include "SpoolerQueues.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

#include <cups/cups.h>
#include <cstring>
#include <gtest/gtest.h>
#include <unistd.h>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace {

using bc::CupsPrinterBackend;
using bc::PrintJobState;
using bc::PrintSettings;
using bc::PrintStep;
using printtest::runTool;

const QString kServerScript = QStringLiteral(BARCODE_CUPS_TEST_SERVER);

QString artifactDir()
{
    const QString dir = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../artifacts/print"));
    QDir().mkpath(dir);
    return QDir(dir).absolutePath();
}

class SpoolerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The fixture's spooler keeps everything beside its socket.
        const QFileInfo socket(qEnvironmentVariable("CUPS_SERVER"));
        if (!socket.fileName().endsWith(QStringLiteral(".sock")) || !socket.exists())
            GTEST_SKIP() << "needs the private spooler: run through ctest";
        spooler_ = socket.absolutePath();
    }

    void TearDown() override
    {
        for (const QString& queue : queues_)
            runTool(kServerScript, {QStringLiteral("remove-queue"), spooler_, queue});
    }

    // A queue of this test's own, NAME_<test>_<pid>, from a PPD of scripts/cups.
    QString addQueue(const QString& kind, const QString& ppd)
    {
        const QString name = QStringLiteral("%1_%2_%3")
                                 .arg(kind, QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name()))
                                 .arg(::getpid());
        QString err;
        EXPECT_TRUE(runTool(kServerScript, {QStringLiteral("add-queue"), spooler_, name, ppd}, nullptr, &err))
            << err.toStdString();
        queues_ << name;
        return name;
    }

    void removeQueue(const QString& name)
    {
        EXPECT_TRUE(runTool(kServerScript, {QStringLiteral("remove-queue"), spooler_, name}));
        queues_.removeAll(name);
    }

    QString jobsOf(const QString& queue) const { return spooler_ + QStringLiteral("/jobs/") + queue; }
    QString socket() const { return spooler_ + QStringLiteral("/cups.sock"); }

    QStringList waitForJobs(const QString& queue, int count)
    {
        return printtest::waitForFiles(jobsOf(queue), QStringLiteral("job-*.pdf"), count);
    }

    // Keeps a printed page where a developer can look at it.
    static void keep(const QImage& page, const QString& name)
    {
        page.save(QDir(artifactDir()).filePath(name + QStringLiteral(".png")));
    }

    QString spooler_;
    QStringList queues_;
};

PrintSettings roll(const QString& printer, int columns, float w, float h)
{
    PrintSettings s;
    s.cb_printers = printer;
    s.strip_columns = columns;
    s.label_w_mm = w;
    s.label_h_mm = h;
    s.rows_per_minute = 120;
    return s;
}

// The label image size for a label of the settings' size at `dpi`, as the
// confirmation makes it.
QSize labelSizeAt(PrintSettings s, int dpi)
{
    bc::applyResolution(s, dpi, dpi);
    const bc::LabelImageGeometry g = bc::labelImageGeometry(s);
    return QSize(g.width, g.height);
}

// The media and PageSize of every job the spooler holds for `queue`, in
// the order they came; "-" where a job has none.
QStringList jobMedia(const QString& queue)
{
    http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, HTTP_ENCRYPTION_IF_REQUESTED, 1, 5000, nullptr);
    if (!http)
        return {QStringLiteral("no spooler")};
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/printers/%s",
                     queue.toUtf8().constData());
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOBS);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr, "all");
    static const char* const wanted[] = {"job-id", "media", "PageSize"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 3, nullptr, wanted);
    ipp_t* response = cupsDoRequest(http, request, "/");
    QMap<int, QString> jobs;
    int id = 0;
    QString media = QStringLiteral("-"), pageSize = QStringLiteral("-");
    auto flush = [&] {
        if (id > 0)
            jobs[id] = media + QLatin1Char(' ') + pageSize;
        id = 0;
        media = pageSize = QStringLiteral("-");
    };
    for (ipp_attribute_t* a = ippFirstAttribute(response); a; a = ippNextAttribute(response)) {
        const char* name = ippGetName(a);
        if (!name) {
            flush();
            continue;
        }
        if (!std::strcmp(name, "job-id"))
            id = ippGetInteger(a, 0);
        else if (!std::strcmp(name, "media"))
            media = QString::fromUtf8(ippGetString(a, 0, nullptr));
        else if (!std::strcmp(name, "PageSize"))
            pageSize = QString::fromUtf8(ippGetString(a, 0, nullptr));
    }
    flush();
    ippDelete(response);
    httpClose(http);
    return jobs.values();
}

TEST_F(SpoolerTest, PrintersAreTheSpoolersQueuesWithTheirResolutionsAndPages)
{
    CupsPrinterBackend printer;
    QStringList fixtureQueues;
    for (const QString& name : printer.printers()) {
        if (name.startsWith(QStringLiteral("Label")))
            fixtureQueues << name;
    }
    // The spooler's order, not the order the queues were added in.
    EXPECT_EQ(fixtureQueues, (QStringList{"Label203", "Label203Wide", "Label300"}));

    struct Case {
        const char* queue;
        bc::PrinterResolution dpi;
        bc::PaperTenths paper;
        QSize page;   // dots
    };
    const Case cases[] = {
        // Any size: the paper itself, 104 x 32 mm at 203 dpi.
        {"Label203", {203, 203}, {1040, 320}, {831, 256}},
        {"Label300", {300, 300}, {1040, 320}, {1228, 378}},
        // One 4 x 6 inch medium whatever is asked.
        {"Label203Wide", {203, 203}, {500, 300}, {812, 1218}},
        // A size the printer knows is taken as its own medium.
        {"Label203", {203, 203}, {2100, 2970}, {1678, 2374}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.queue);
        ASSERT_TRUE(printer.selectPrinter(QString::fromLatin1(c.queue)));
        EXPECT_EQ(printer.currentPrinter(), c.queue);
        EXPECT_EQ(printer.resolution(), c.dpi);
        printer.setPaper(c.paper);
        EXPECT_EQ(printer.physicalPage(), c.page);
    }
    EXPECT_EQ(printer.medium().key, "iso_a4_210x297mm");

    // A name the spooler does not know leaves the current printer alone.
    EXPECT_FALSE(printer.selectPrinter(QStringLiteral("NoSuchQueue")));
    EXPECT_FALSE(printer.selectPrinter(QString()));
    EXPECT_EQ(printer.currentPrinter(), "Label203");
}

TEST_F(SpoolerTest, ACustomPaperGoesToTheSpoolerInHundredthsOfAMillimetre)
{
    const QString queue = addQueue(QStringLiteral("Exact"), QStringLiteral("label203.ppd"));
    struct Case {
        bc::PaperTenths paper;
        QSizeF page;         // millimetres of the page drawn
        QSize dots;          // and in dots at 203 dpi
        const char* asked;   // media and PageSize the spooler holds for the job
    };
    const Case cases[] = {
        // Two labels of 50 mm: 799.2 dots, never the 283 points (99.84 mm) of a rounded page.
        {{1000, 300}, {100.0, 30.0}, {799, 240}, "custom_100x30mm_100x30mm Custom.100x30mm"},
        {{1005, 301}, {100.5, 30.1}, {803, 241}, "custom_100.5x30.1mm_100.5x30.1mm Custom.100.5x30.1mm"},
        // A size the driver names goes by its name; the driver feeds it.
        {{500, 300}, {50.09, 29.99}, {400, 240}, "custom_50.09x29.99mm_50.09x29.99mm -"},
    };
    CupsPrinterBackend printer;
    ASSERT_TRUE(printer.selectPrinter(queue));
    int printed = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        printer.setPaper(c.paper);
        EXPECT_EQ(printer.medium().millimetres, c.page);
        EXPECT_EQ(printer.physicalPage(), c.dots);
        ASSERT_TRUE(printer.printBitmap(printtest::framedLabel(QSize(400, 240)), {0, 0}, QStringLiteral("x")).ok);
        ++printed;
        ASSERT_EQ(waitForJobs(queue, printed).size(), printed);
        const QStringList asked = jobMedia(queue);
        ASSERT_EQ(asked.size(), printed);
        EXPECT_EQ(asked.last(), QString::fromLatin1(c.asked));
    }
}

TEST_F(SpoolerTest, PaperTheQueueCannotFeedIsRefusedBeforeAnythingIsSent)
{
    struct Case {
        const char* ppd;
        int columns;
        float w, h;
        const char* message;   // empty: printed, on a page of `page` millimetres
        QSizeF page = {};
    };
    const Case cases[] = {
        {"label203.ppd", 3, 80, 30, "打印纸宽 240 毫米，打印机“%1”最宽只能用 215.9 毫米的纸，标签没有打印。"},
        {"label203-wide.ppd", 3, 50, 30, "打印纸宽 150 毫米，打印机“%1”最宽只能用 101.6 毫米的纸，标签没有打印。"},
        {"label203-wide.ppd", 1, 50, 160, "打印纸长 160 毫米，打印机“%1”最长只能用 152.4 毫米的纸，标签没有打印。"},
        // The widest the driver allows (612 points, 215.9 mm), met within half a millimetre.
        {"label203.ppd", 4, 54, 30, "", {216, 30}},
        // Wider than the default 4 x 6 inches: on the printer's 6 x 4 inches.
        {"label203-two-media.ppd", 3, 50, 30, "", {152.4, 101.6}},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString queue = addQueue(QStringLiteral("Narrow%1").arg(++n), QString::fromLatin1(c.ppd));
        SCOPED_TRACE(queue.toStdString());
        const PrintSettings s = roll(queue, c.columns, c.w, c.h);
        const QSize labelSize = labelSizeAt(s, 203);
        CupsPrinterBackend printer;
        PrintJobState job;
        bc::beginStripJob(job, s, labelSize);
        PrintStep step;
        for (int copy = 1; copy <= c.columns; ++copy)
            step = bc::PrintLabel(job, s, printer, printtest::framedLabel(labelSize), {}, copy == c.columns);
        if (!*c.message) {
            EXPECT_EQ(step.outcome, PrintStep::Printed) << step.message.toStdString();
            const QStringList printed = waitForJobs(queue, 1);
            ASSERT_EQ(printed.size(), 1);
            const QSizeF mm = printtest::pageSizeMm(printed[0]);
            EXPECT_NEAR(mm.width(), c.page.width(), 0.4);
            EXPECT_NEAR(mm.height(), c.page.height(), 0.4);
        } else {
            EXPECT_EQ(step.outcome, PrintStep::Failed);
            EXPECT_EQ(step.message, QString::fromUtf8(c.message).arg(queue));
            EXPECT_TRUE(jobMedia(queue).isEmpty()) << "the spooler got no job";
        }
        removeQueue(queue);
    }
}

TEST_F(SpoolerTest, ThreeCopiesInTwoColumnsMakeTwoDocumentsTheSecondWithABlankRightHalf)
{
    const QString queue = addQueue(QStringLiteral("Roll"), QStringLiteral("label203.ppd"));
    const PrintSettings s = roll(queue, 2, 50, 30);
    const QSize labelSize = labelSizeAt(s, 203);
    ASSERT_EQ(labelSize, QSize(400, 240));
    const QImage label = printtest::composedLabel(bc::kSymCode128, QStringLiteral("LBL-2024"), labelSize);
    ASSERT_FALSE(label.isNull());

    CupsPrinterBackend printer;
    PrintJobState job;
    bc::beginStripJob(job, s, labelSize);
    std::vector<PrintStep::Outcome> outcomes;
    for (int copy = 1; copy <= 3; ++copy)
        outcomes.push_back(bc::PrintLabel(job, s, printer, label, {}, copy == 3).outcome);
    EXPECT_EQ(outcomes, (std::vector<PrintStep::Outcome>{PrintStep::Kept, PrintStep::Printed, PrintStep::Printed}));

    const QStringList jobs = waitForJobs(queue, 2);
    ASSERT_EQ(jobs.size(), 2);
    for (int d = 0; d < 2; ++d) {
        SCOPED_TRACE(d + 1);
        const QSizeF mm = printtest::pageSizeMm(jobs[d]);
        EXPECT_NEAR(mm.width(), 100.0, 0.3);
        EXPECT_NEAR(mm.height(), 30.0, 0.3);
        // Bars reach the printer as they were composed, not as JPEG (the
        // strip goes in bands of its width, PdfDocument).
        const QStringList images = printtest::embeddedImages(jobs[d]);
        ASSERT_FALSE(images.isEmpty());
        for (const QString& image : images)
            EXPECT_FALSE(image.contains(QStringLiteral("jpeg"))) << image.toStdString();

        const QImage page = printtest::rasterise(jobs[d], 203);
        keep(page, QStringLiteral("strip-2-columns-%1").arg(d + 1));
        const QRect left(0, 0, 400, 240), right(QRect(400, 0, 400, 240) & page.rect());
        EXPECT_EQ(bctest::zxingDecode(page.copy(left)).text, "LBL-2024");
        if (d == 0)
            EXPECT_EQ(bctest::zxingDecode(page.copy(right)).text, "LBL-2024");
        else
            EXPECT_TRUE(printtest::blank(page, right));
    }
}

TEST_F(SpoolerTest, TwoColumnsWithMarginsMakeAPageOf104By32MillimetresWithTheLabelsInside)
{
    const QString queue = addQueue(QStringLiteral("Roll"), QStringLiteral("label203.ppd"));
    PrintSettings s = roll(queue, 2, 50, 30);
    s.margin_left_mm = 2;
    s.margin_right_mm = 2;
    s.margin_top_mm = 1;
    s.margin_bottom_mm = 1;
    const QSize labelSize(400, 240);

    CupsPrinterBackend printer;
    PrintJobState job;
    bc::beginStripJob(job, s, labelSize);
    bc::PrintLabel(job, s, printer, printtest::framedLabel(labelSize), {}, false);
    ASSERT_EQ(bc::PrintLabel(job, s, printer, printtest::framedLabel(labelSize), {}, true).outcome, PrintStep::Printed);

    const QStringList jobs = waitForJobs(queue, 1);
    ASSERT_EQ(jobs.size(), 1);
    const QSizeF mm = printtest::pageSizeMm(jobs[0]);
    EXPECT_NEAR(mm.width(), 104.0, 0.3);
    EXPECT_NEAR(mm.height(), 32.0, 0.3);
    // The page is barely wider than the row (831 dots for 831.2), so the
    // row sits at the margins: 2 mm = 16 dots across, 1 mm = 8 dots down.
    const QImage page = printtest::rasterise(jobs[0], 203);
    keep(page, QStringLiteral("strip-104x32"));
    const QRect box = printtest::darkBox(page, page.rect());
    EXPECT_NEAR(box.left(), 16, 1);
    EXPECT_NEAR(box.top(), 8, 1);
    EXPECT_NEAR(box.width(), 800, 1);
    EXPECT_NEAR(box.height(), 240, 1);
}

TEST_F(SpoolerTest, AStripNarrowerThanThePageIsCentredOnlyWhenAsked)
{
    const QString queue = addQueue(QStringLiteral("Wide"), QStringLiteral("label203-wide.ppd"));
    struct Case {
        const char* what;
        bool centre, centreV;
        QPoint at;
    };
    // 812 x 1218 dots: (812 - 399.61) / 2 = 206, (1218 - 239.76) / 2 = 489.
    const Case cases[] = {
        {"centred both ways", true, true, {206, 489}},
        {"centred across only", true, false, {206, 0}},
        {"not centred", false, false, {0, 0}},
    };
    CupsPrinterBackend printer;
    int printed = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PrintSettings s = roll(queue, 1, 50, 30);
        s.cb_centerPrinter = c.centre;
        s.cb_centerPrinterV = c.centreV;
        PrintJobState job;
        bc::beginStripJob(job, s, QSize(400, 240));
        ASSERT_EQ(bc::PrintLabel(job, s, printer, printtest::framedLabel(QSize(400, 240)), {}, true).outcome,
                  PrintStep::Printed);
        ++printed;
        const QStringList jobs = waitForJobs(queue, printed);
        ASSERT_EQ(jobs.size(), printed);
        const QSizeF mm = printtest::pageSizeMm(jobs.last());
        EXPECT_NEAR(mm.width(), 101.6, 0.3);
        EXPECT_NEAR(mm.height(), 152.4, 0.3);
        const QImage page = printtest::rasterise(jobs.last(), 203);
        ASSERT_EQ(page.size(), QSize(812, 1218));
        keep(page, QStringLiteral("wide-page-%1").arg(printed));
        const QRect box = printtest::darkBox(page, page.rect());
        EXPECT_NEAR(box.left(), c.at.x(), 1);
        EXPECT_NEAR(box.top(), c.at.y(), 1);
        EXPECT_NEAR(box.width(), 400, 1);
    }
}

TEST_F(SpoolerTest, SheetGridStartedAtRowTwoColumnTwoPrintsTwoSheetsWithTheLabelsInTheirCells)
{
    const QString queue = addQueue(QStringLiteral("Sheet"), QStringLiteral("label203.ppd"));
    PrintSettings s;
    s.cb_printers = queue;
    s.cb_a4 = true;
    s.cb_a4_rows = 2;   // 3 rows
    s.cb_a4_cols = 1;   // 2 columns
    ASSERT_TRUE(bc::derivePaper(s).ok);
    const QSize cell = labelSizeAt(s, 203);   // 105 x 99 mm
    ASSERT_EQ(cell, QSize(840, 792));

    CupsPrinterBackend printer;
    PrintJobState job;
    bc::setSheetStart(job, 2, 2);
    bc::beginSheetJob(job, s, cell);
    for (int n = 1; n <= 4; ++n) {
        const QImage label = printtest::composedLabel(bc::kSymCode128, QStringLiteral("SHEET-%1").arg(n), cell);
        ASSERT_FALSE(label.isNull());
        const PrintStep step = bc::PrintLabel(job, s, printer, label, QStringLiteral("L%1").arg(n), n == 4);
        EXPECT_EQ(step.outcome, (n >= 3 ? PrintStep::Printed : PrintStep::Kept)) << n;
    }

    const QStringList jobs = waitForJobs(queue, 2);
    ASSERT_EQ(jobs.size(), 2);
    // Expected data per cell, row by row; empty: a white cell.
    const QStringList expected[2] = {
        {"", "", "", "SHEET-1", "SHEET-2", "SHEET-3"},
        {"SHEET-4", "", "", "", "", ""},
    };
    for (int d = 0; d < 2; ++d) {
        SCOPED_TRACE(d + 1);
        const QSizeF mm = printtest::pageSizeMm(jobs[d]);
        EXPECT_NEAR(mm.width(), 210.0, 0.5);
        EXPECT_NEAR(mm.height(), 297.0, 0.5);
        const QImage page = printtest::rasterise(jobs[d], 203);
        keep(page, QStringLiteral("sheet-3x2-%1").arg(d + 1));
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 2; ++c) {
                const QRect area(c * cell.width(), r * cell.height(), cell.width(), cell.height());
                const QString want = expected[d][r * 2 + c];
                SCOPED_TRACE(QStringLiteral("row %1 column %2").arg(r + 1).arg(c + 1).toStdString());
                if (want.isEmpty())
                    EXPECT_TRUE(printtest::blank(page, area));
                else
                    EXPECT_EQ(bctest::zxingDecode(page.copy(area & page.rect())).text, want);
            }
        }
    }
}

TEST_F(SpoolerTest, LabelsReadBackFromA203DpiPrintDecodeToTheirData)
{
    const QString queue = addQueue(QStringLiteral("Roll"), QStringLiteral("label203.ppd"));
    const PrintSettings s = roll(queue, 1, 50, 30);
    const QSize labelSize = labelSizeAt(s, 203);
    struct Case {
        int symbology;
        const char* data;
        const char* decoded;
    };
    const Case cases[] = {
        {bc::kSymCode128, "ABC-12345", "ABC-12345"},
        {bc::kSymEan13, "697123456789", "6971234567895"},
        {bc::kSymCode39, "CODE39", "CODE39"},
    };
    CupsPrinterBackend printer;
    int printed = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        const QImage label = printtest::composedLabel(c.symbology, QString::fromLatin1(c.data), labelSize);
        ASSERT_FALSE(label.isNull());
        PrintJobState job;
        bc::beginStripJob(job, s, labelSize);
        ASSERT_EQ(bc::PrintLabel(job, s, printer, label, {}, true).outcome, PrintStep::Printed);
        ++printed;
        const QStringList jobs = waitForJobs(queue, printed);
        ASSERT_EQ(jobs.size(), printed);
        const QImage page = printtest::rasterise(jobs.last(), 203);
        keep(page, QStringLiteral("label-%1").arg(QString::fromLatin1(c.data)));
        // One pixel per printer dot: the printed label is the composed one.
        // The page, held in whole points, may be a dot wider or taller.
        EXPECT_NEAR(page.width(), labelSize.width(), 1);
        EXPECT_NEAR(page.height(), labelSize.height(), 1);
        EXPECT_EQ(bctest::zxingDecode(page).text, c.decoded);
        EXPECT_EQ(page.copy(QRect(QPoint(0, 0), labelSize)), label.convertToFormat(QImage::Format_RGB888));
    }
}

TEST_F(SpoolerTest, APrinterRemovedAfterTheSettingsIsAClearErrorAndNothingIsPrinted)
{
    const QString queue = addQueue(QStringLiteral("Gone"), QStringLiteral("label203.ppd"));
    const PrintSettings s = roll(queue, 1, 50, 30);
    const QString gone = QStringLiteral("找不到打印机“%1”，标签没有打印。请在“打印设置”里重新选择打印机。").arg(queue);

    // Removed between the settings and the print: the print step finds it
    // missing when it sets up the printer.
    CupsPrinterBackend printer;
    ASSERT_TRUE(printer.selectPrinter(queue));
    removeQueue(queue);
    PrintJobState job;
    bc::beginStripJob(job, s, QSize(400, 240));
    const PrintStep step = bc::PrintLabel(job, s, printer, printtest::framedLabel(QSize(400, 240)), {}, true);
    EXPECT_EQ(step.outcome, PrintStep::Failed);
    EXPECT_EQ(step.message, gone);

    // Removed after the set-up, while the page is drawn: the backend asks
    // the spooler before it sends.
    const QString second = addQueue(QStringLiteral("Gone2"), QStringLiteral("label203.ppd"));
    ASSERT_TRUE(printer.selectPrinter(second));
    printer.setPaper({500, 300});
    removeQueue(second);
    const bc::PrintResult result = printer.printBitmap(printtest::framedLabel(QSize(400, 240)), {0, 0}, "x");
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.message,
              QStringLiteral("找不到打印机“%1”，标签没有打印。请在“打印设置”里重新选择打印机。").arg(second));
    EXPECT_TRUE(QDir(jobsOf(queue)).entryList({QStringLiteral("job-*")}).isEmpty());
}

TEST_F(SpoolerTest, AStoppedOrRefusingQueueIsAnErrorAndPrintsAgainOnceReleased)
{
    struct Case {
        const char* what;
        const char* block;
        const char* release;
        QString message;
    };
    const Case cases[] = {
        {"Stopped", "cupsdisable", "cupsenable", QStringLiteral("打印机“%1”已暂停，标签没有打印。")},
        {"Refusing", "cupsreject", "cupsaccept", QStringLiteral("打印机“%1”没有接受打印任务，标签没有打印：")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString queue = addQueue(QString::fromLatin1(c.what), QStringLiteral("label203.ppd"));
        ASSERT_TRUE(runTool(QString::fromLatin1(c.block), {QStringLiteral("-h"), socket(), queue}));
        const PrintSettings s = roll(queue, 1, 50, 30);
        CupsPrinterBackend printer;
        PrintJobState job;
        bc::beginStripJob(job, s, QSize(400, 240));
        const PrintStep step = bc::PrintLabel(job, s, printer, printtest::framedLabel(QSize(400, 240)), {}, true);
        EXPECT_EQ(step.outcome, PrintStep::Failed);
        EXPECT_TRUE(step.message.startsWith(c.message.arg(queue))) << step.message.toStdString();
        // The spooler's own reason follows for a refusal.
        if (QString::fromLatin1(c.block) == "cupsreject") {
            EXPECT_GT(step.message.size(), c.message.arg(queue).size());
        }

        ASSERT_TRUE(runTool(QString::fromLatin1(c.release), {QStringLiteral("-h"), socket(), queue}));
        EXPECT_EQ(bc::PrintLabel(job, s, printer, printtest::framedLabel(QSize(400, 240)), {}, true).outcome,
                  PrintStep::Printed);
        EXPECT_EQ(waitForJobs(queue, 1).size(), 1);
        removeQueue(queue);
    }
}

// A spooler of the test's own, for what cannot be done to the shared one.
class OwnSpoolerTest : public SpoolerTest {
protected:
    void SetUp() override
    {
        SpoolerTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(dir_.isValid());
        sharedServer_ = qgetenv("CUPS_SERVER");
    }

    void TearDown() override
    {
        if (started_)
            runTool(kServerScript, {QStringLiteral("stop"), dir_.path()});
        if (!sharedServer_.isEmpty()) {
            qputenv("CUPS_SERVER", sharedServer_);
            cupsSetServer(nullptr);
        }
    }

    // Starts it and points this process at it.
    void start(bool withQueues)
    {
        QStringList args{QStringLiteral("start"), dir_.path()};
        if (!withQueues)
            args << QStringLiteral("--no-queues");
        QString err;
        ASSERT_TRUE(runTool(kServerScript, args, nullptr, &err)) << err.toStdString();
        started_ = true;
        qputenv("CUPS_SERVER", QFile::encodeName(dir_.filePath(QStringLiteral("cups.sock"))));
        // libcups keeps the server it found first; make it look again.
        cupsSetServer(nullptr);
    }

    void stop() { ASSERT_TRUE(runTool(kServerScript, {QStringLiteral("stop"), dir_.path()})); }

    QTemporaryDir dir_{QDir::tempPath() + QStringLiteral("/bcsp-XXXXXX")};
    QByteArray sharedServer_;
    bool started_ = false;
};

TEST_F(OwnSpoolerTest, AnEmptySpoolerMeansNoPrinterFoundForEveryLabel)
{
    start(false);
    CupsPrinterBackend printer;
    EXPECT_TRUE(printer.printers().isEmpty());
    const PrintSettings s = roll(QString(), 1, 50, 30);
    PrintJobState job;
    bc::beginStripJob(job, s, QSize(400, 240));
    for (int copy = 1; copy <= 2; ++copy) {
        const PrintStep step = bc::PrintLabel(job, s, printer, printtest::framedLabel(QSize(400, 240)), {}, copy == 2);
        EXPECT_EQ(step.outcome, PrintStep::NoPrinter);
        EXPECT_EQ(step.message, QStringLiteral("没有找到打印机！"));
    }
}

TEST_F(OwnSpoolerTest, ASpoolerThatStopsInTheMiddleOfAJobIsAnErrorNotSuccess)
{
    start(true);
    const PrintSettings s = roll(QStringLiteral("Label203"), 1, 50, 30);
    CupsPrinterBackend printer;
    PrintJobState job;
    bc::beginStripJob(job, s, QSize(400, 240));
    ASSERT_EQ(bc::PrintLabel(job, s, printer, printtest::framedLabel(QSize(400, 240)), {}, false).outcome,
              PrintStep::Printed);
    ASSERT_EQ(printtest::waitForFiles(dir_.filePath(QStringLiteral("jobs/Label203")), QStringLiteral("job-*.pdf"), 1).size(),
              1);

    // The spooler goes away after the printer was set up for the next page.
    ASSERT_TRUE(printer.selectPrinter(QStringLiteral("Label203")));
    printer.setPaper({500, 300});
    stop();
    const bc::PrintResult result = printer.printBitmap(printtest::framedLabel(QSize(400, 240)), {0, 0}, "x");
    EXPECT_FALSE(result.ok);
    // Nobody takes the connection any more: the spooler is named by its socket.
    EXPECT_EQ(result.message, QStringLiteral("无法连接打印服务（%1），标签没有打印（打印机“Label203”）")
                                  .arg(dir_.filePath(QStringLiteral("cups.sock"))))
        << result.message.toStdString();

    // The next label of the job finds no printer at all.
    const PrintStep step = bc::PrintLabel(job, s, printer, printtest::framedLabel(QSize(400, 240)), {}, true);
    EXPECT_NE(step.outcome, PrintStep::Printed);
    EXPECT_FALSE(step.message.isEmpty());
}

TEST_F(OwnSpoolerTest, AFrozenSpoolerFailsEachQuestionInBoundedTimeWhileTheCallerKeepsGoing)
{
    start(true);
    const printtest::TestSpooler spooler(dir_.path());
    const PrintSettings s = roll(QStringLiteral("Label203"), 1, 50, 30);
    CupsPrinterBackend printer;
    int waits = 0;
    printer.setWhileWaiting([&waits] { ++waits; });
    ASSERT_TRUE(printer.selectPrinter(QStringLiteral("Label203")));
    printer.setPaper({500, 300});

    ASSERT_TRUE(spooler.freeze());
    struct Thaw {
        const printtest::TestSpooler& spooler;
        ~Thaw() { spooler.thaw(); }
    } thaw{spooler};
    // Told apart from a spooler nobody answers for, and named by its socket.
    const QString silent = QStringLiteral("打印服务（%1）8 秒没有应答").arg(dir_.filePath(QStringLiteral("cups.sock")));
    const QString failed = QStringLiteral("%1，标签没有打印（打印机“Label203”）").arg(silent);

    // The printer list: empty, with the reason, after the wait for an answer.
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(printer.printers().isEmpty());
    EXPECT_EQ(printer.spoolerProblem(), silent);
    EXPECT_GE(clock.elapsed(), 7500);
    EXPECT_LT(clock.elapsed(), 12000);
    // The caller had its turn about ten times a second throughout.
    EXPECT_GE(waits, 40);

    // A document: the queue's state is asked before anything is sent.
    clock.restart();
    const bc::PrintResult result = printer.printBitmap(printtest::framedLabel(QSize(400, 240)), {0, 0}, "x");
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.message, failed);
    EXPECT_LT(clock.elapsed(), 12000);

    // The print step says the same and ends the job.
    PrintJobState job;
    bc::beginStripJob(job, s, QSize(400, 240));
    const PrintStep step = bc::PrintLabel(job, s, printer, printtest::framedLabel(QSize(400, 240)), {}, true);
    EXPECT_EQ(step.outcome, PrintStep::Failed);
    EXPECT_EQ(step.message, failed);

    // Going on, the spooler answers again and takes the job.
    ASSERT_TRUE(spooler.thaw());
    EXPECT_EQ(bc::PrintLabel(job, s, printer, printtest::framedLabel(QSize(400, 240)), {}, true).outcome,
              PrintStep::Printed);
    EXPECT_TRUE(printer.spoolerProblem().isEmpty());
    EXPECT_EQ(printtest::waitForFiles(dir_.filePath(QStringLiteral("jobs/Label203")), QStringLiteral("job-*.pdf"), 1).size(),
              1);
}

} // namespace
