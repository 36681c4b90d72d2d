// Whole batches through the core run (10,000 EAN-13 labels to PNG, against
// the encoder's own command-line batch), and the batch sources over large
// inputs: a 100,000-row, 4-column .xlsx (13-digit codes, names, titles,
// copies) read with XlsxReader, the same with a formula in every row of
// column 1 against plain values, and a 100 MB text data file read into lines. Each reports its time and, measured once in a fresh
// run of this program, how much the peak resident memory rises while
// reading, next to the size of what is read (for the workbook the sheet's
// XML: the aim is a rise below 3 x that size).

#include "BatchRun.h"
#include "HeadlessBatchHost.h"
#include "LabelOutput.h"
#include "TextFile.h"
#include "XlsxReader.h"
#include "ZipArchive.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

using namespace bc;

namespace {

constexpr int kRows = 100000;
constexpr char kPeakOfXlsx[] = "--peak-rise-reading-xlsx";
constexpr char kPeakOfText[] = "--peak-rise-reading-text";

QTemporaryDir& scratch()
{
    static QTemporaryDir dir;
    return dir;
}

// Written once per run of the benchmark program.
const QString& hundredThousandRowWorkbook()
{
    static const QString path = [] {
        const QString p = scratch().filePath(QStringLiteral("rows.xlsx"));
        lxw_workbook* wb = workbook_new(QFile::encodeName(p).constData());
        lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
        worksheet_write_string(ws, 0, 0, "条码", nullptr);
        worksheet_write_string(ws, 0, 1, "图片名", nullptr);
        worksheet_write_string(ws, 0, 2, "标题", nullptr);
        worksheet_write_string(ws, 0, 3, "份数", nullptr);
        char name[32], title[64];
        for (lxw_row_t r = 1; r <= kRows; ++r) {
            std::snprintf(name, sizeof name, "img-%06u", unsigned(r));
            std::snprintf(title, sizeof title, "产品名称 第%u号 规格A", unsigned(r));
            worksheet_write_number(ws, r, 0, 6901234500000.0 + r, nullptr);
            worksheet_write_string(ws, r, 1, name, nullptr);
            worksheet_write_string(ws, r, 2, title, nullptr);
            worksheet_write_number(ws, r, 3, double(r % 5 + 1), nullptr);
        }
        if (workbook_close(wb) != LXW_NO_ERROR)
            std::fprintf(stderr, "batch_bench: could not write %s\n", qPrintable(p));
        return p;
    }();
    return path;
}

// 100,000 rows whose column 1 is "SKU-000002" ... as a plain text, or as
// the formula ="SKU-"&TEXT(ROW(),"000000") in every row; columns 2 to 4 as
// above. libxlsxwriter marks the workbook for recalculation on opening
// (fullCalcOnLoad), so every formula is evaluated as when no result is
// stored.
const QString& skuWorkbook(bool formulas)
{
    static QString paths[2];
    QString& p = paths[formulas ? 1 : 0];
    if (!p.isEmpty())
        return p;
    p = scratch().filePath(formulas ? QStringLiteral("sku-formulas.xlsx") : QStringLiteral("sku-values.xlsx"));
    lxw_workbook* wb = workbook_new(QFile::encodeName(p).constData());
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    worksheet_write_string(ws, 0, 0, "条码", nullptr);
    worksheet_write_string(ws, 0, 1, "图片名", nullptr);
    worksheet_write_string(ws, 0, 2, "标题", nullptr);
    worksheet_write_string(ws, 0, 3, "份数", nullptr);
    char sku[32], name[32], title[64];
    for (lxw_row_t r = 1; r <= kRows; ++r) {
        if (formulas) {
            worksheet_write_formula(ws, r, 0, "=\"SKU-\"&TEXT(ROW(),\"000000\")", nullptr);
        } else {
            std::snprintf(sku, sizeof sku, "SKU-%06u", unsigned(r + 1));
            worksheet_write_string(ws, r, 0, sku, nullptr);
        }
        std::snprintf(name, sizeof name, "img-%06u", unsigned(r));
        std::snprintf(title, sizeof title, "产品名称 第%u号 规格A", unsigned(r));
        worksheet_write_string(ws, r, 1, name, nullptr);
        worksheet_write_string(ws, r, 2, title, nullptr);
        worksheet_write_number(ws, r, 3, double(r % 5 + 1), nullptr);
    }
    if (workbook_close(wb) != LXW_NO_ERROR)
        std::fprintf(stderr, "batch_bench: could not write %s\n", qPrintable(p));
    return p;
}

// 100 MB of 13-digit codes, one per CR LF line.
const QString& hundredMegabyteTextFile()
{
    static const QString path = [] {
        const QString p = scratch().filePath(QStringLiteral("codes.txt"));
        QFile f(p);
        if (f.open(QIODevice::WriteOnly)) {
            std::string block;
            long long code = 6901234500000;
            const qint64 target = 100LL * 1024 * 1024;
            while (f.size() < target) {
                block.clear();
                for (int i = 0; i < 65536; ++i)
                    block += std::to_string(code++) + "\r\n";
                f.write(block.data(), qint64(block.size()));
            }
        }
        return p;
    }();
    return path;
}

qint64 sheetXmlBytes(const QString& workbook)
{
    ZipArchive zip;
    if (zip.open(workbook) != ZipArchive::OpenResult::Ok)
        return -1;
    return zip.declaredSize(zip.locate("xl/worksheets/sheet1.xml"));
}

// kB from a "VmXXX:   1234 kB" line of /proc/self/status.
long statusKb(const char* field)
{
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f)
        return -1;
    char line[256];
    long kb = -1;
    const size_t n = std::strlen(field);
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, field, n) == 0 && line[n] == ':')
            kb = std::atol(line + n + 1);
    std::fclose(f);
    return kb;
}

// The peak resident size rises by this much (bytes) while `work` runs in a
// process that has done nothing else yet.
long long measuredHere(const std::function<void()>& work)
{
    const int clear = open("/proc/self/clear_refs", O_WRONLY);
    if (clear >= 0) {
        (void)!write(clear, "5", 1); // 5: reset the peak resident size to the current one
        close(clear);
    }
    const long before = statusKb("VmRSS");
    work();
    return (statusKb("VmHWM") - before) * 1024LL;
}

// Runs this program again with `mode` and `path`: a fresh process, whose
// heap holds nothing freed by earlier work that the reader could reuse
// unseen. -1 when it fails.
long long peakRise(const char* mode, const QString& path)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(mode), path});
    if (!child.waitForFinished(-1) || child.exitCode() != 0)
        return -1;
    bool ok = false;
    const long long rise = child.readAllStandardOutput().trimmed().toLongLong(&ok);
    return ok ? rise : -1;
}

constexpr double kMiB = 1024.0 * 1024.0;

} // namespace

static void BM_ReadXlsx100kRows(benchmark::State& state)
{
    const QString& path = hundredThousandRowWorkbook();
    for (auto _ : state) {
        XlsxReader reader;
        QString error;
        if (!reader.open(path, 4, &error))
            state.SkipWithError(qPrintable(error));
        benchmark::DoNotOptimize(reader.lastRow());
    }
    const qint64 xml = sheetXmlBytes(path);
    const long long rise = peakRise(kPeakOfXlsx, path);
    state.counters["sheet_xml_MiB"] = double(xml) / kMiB;
    state.counters["peak_rise_MiB"] = double(rise) / kMiB;
    state.counters["rise_per_xml"] = xml > 0 ? double(rise) / double(xml) : 0;
}
BENCHMARK(BM_ReadXlsx100kRows)->Unit(benchmark::kMillisecond);

// The pair to compare: a formula in every row of column 1 against the same
// sheet with plain values; the aim is at most 2 x the time.
static void BM_ReadXlsx100kSkuColumn(benchmark::State& state)
{
    const bool formulas = state.range(0) != 0;
    const QString& path = skuWorkbook(formulas);
    for (auto _ : state) {
        XlsxReader reader;
        QString error;
        if (!reader.open(path, 4, &error))
            state.SkipWithError(qPrintable(error));
        if (reader.text(kRows + 1, 1) != QStringLiteral("SKU-%1").arg(kRows + 1, 6, 10, QLatin1Char('0')))
            state.SkipWithError("the last row is not SKU-100001");
        benchmark::DoNotOptimize(reader.lastRow());
    }
    state.SetLabel(formulas ? "formulas" : "values");
}
BENCHMARK(BM_ReadXlsx100kSkuColumn)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

static void BM_ReadText100MB(benchmark::State& state)
{
    const QString& path = hundredMegabyteTextFile();
    for (auto _ : state) {
        QStringList lines;
        QString error;
        if (!readTextLines(path, &lines, &error))
            state.SkipWithError(qPrintable(error));
        benchmark::DoNotOptimize(lines.size());
    }
    const qint64 bytes = QFile(path).size();
    const long long rise = peakRise(kPeakOfText, path);
    state.counters["file_MiB"] = double(bytes) / kMiB;
    state.counters["peak_rise_MiB"] = double(rise) / kMiB;
}
BENCHMARK(BM_ReadText100MB)->Unit(benchmark::kMillisecond)->Iterations(2);

// ---- Whole batches through the core run -------------------------------------
//
// The default 1200 × 720 EAN-13 design, 10,000 records (BATCH_BENCH_RECORDS
// overrides the count), written as PNG into a fresh folder; the encoder's own
// command-line batch makes the same codes at a similar pixel size in the same
// process run, and the ratio of the two times is reported.

namespace {

int batchRecords()
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("BATCH_BENCH_RECORDS", &ok);
    return ok && n > 0 ? n : 10000;
}

QString eanCode(int j)
{
    // Twelve digits; the library adds the check digit.
    return QStringLiteral("69712%1").arg(j, 7, 10, QLatin1Char('0'));
}

class QuietHost : public bc::HeadlessBatchHost {
public:
    using HeadlessBatchHost::HeadlessBatchHost;
};

// Wall and processor seconds of one run: the processor time counts every
// thread of this process (ours) or the child program and its children (zint).
struct RunTimes {
    double wall = 0;
    double cpu = 0;
};

double processCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + t.tv_nsec / 1e9;
}

double childrenCpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

RunTimes lastCoreRun;

// Runs one batch of `records` through the core and returns the seconds it
// took; lastCoreRun keeps its processor time too.
double runCoreBatch(const bc::SourceChoice& source, const QString& folder)
{
    bc::BatchRunSetup setup;
    setup.source = source;
    setup.widthText = QStringLiteral("1200");
    setup.heightText = QStringLiteral("720");
    bc::LabelSettings design;   // the factory design: EAN-13, 1200 × 720, PNG
    QuietHost host(design, setup);
    host.chosenFolder = folder;
    bc::BatchRunState state;
    state.save_files = true;
    bc::Composer composer;
    bc::LabelOutput output(composer, state, {});
    bc::BatchRun run(host, output, state);
    QElapsedTimer timer;
    const double cpuBefore = processCpuSeconds();
    timer.start();
    const bc::BatchRun::Summary summary = run.run();
    const double seconds = timer.nsecsElapsed() / 1e9;
    lastCoreRun = {seconds, processCpuSeconds() - cpuBefore};
    if (summary.end != bc::BatchRun::End::Completed || summary.labels != summary.announced)
        std::fprintf(stderr, "batch ended early: %s\n", qPrintable(summary.message));
    return seconds;
}

RunTimes lastZintRun;

double runZintBatch(int records, const QString& folder)
{
    const QString input = folder + QStringLiteral("/codes.txt");
    QFile in(input);
    if (!in.open(QIODevice::WriteOnly))
        return -1;
    for (int j = 0; j < records; ++j)
        in.write((eanCode(j) + QLatin1Char('\n')).toLatin1());
    in.close();
    QProcess zint;
    zint.setWorkingDirectory(folder);
    QElapsedTimer timer;
    const double cpuBefore = childrenCpuSeconds();
    timer.start();
    // Scale 5 gives 1130 × 1080 pixels, close to the 1200 × 720 label.
    zint.start(QStringLiteral("zint"), {QStringLiteral("--batch"), QStringLiteral("-b"), QStringLiteral("13"),
                                        QStringLiteral("--scale=5"), QStringLiteral("--filetype=PNG"),
                                        QStringLiteral("-o"), folder + QStringLiteral("/z~~~~~.png"),
                                        QStringLiteral("-i"), input});
    zint.waitForFinished(-1);
    const double seconds = timer.nsecsElapsed() / 1e9;
    lastZintRun = {seconds, childrenCpuSeconds() - cpuBefore};
    return seconds;
}

// Mean size of the pictures a batch left in `folder`.
double meanPngBytes(const QString& folder)
{
    const QFileInfoList files = QDir(folder).entryInfoList({QStringLiteral("*.png")}, QDir::Files);
    if (files.isEmpty())
        return 0;
    double total = 0;
    for (const QFileInfo& f : files)
        total += double(f.size());
    return total / double(files.size());
}

} // namespace

static void BM_SequenceBatchPngAgainstZint(benchmark::State& state)
{
    const int n = batchRecords();
    for (auto _ : state) {
        QTemporaryDir zintDir, ourDir;
        const double zintSeconds = runZintBatch(n, zintDir.path());
        bc::SourceChoice source;
        source.autoadd = true;
        source.startCode = eanCode(0);
        source.quantity = QString::number(n);
        const double ourSeconds = runCoreBatch(source, ourDir.path());
        state.SetIterationTime(ourSeconds);
        state.counters["labels_per_s"] = n / ourSeconds;
        state.counters["zint_symbols_per_s"] = n / zintSeconds;
        state.counters["ratio_ours_to_zint"] = ourSeconds / zintSeconds;
        state.counters["cpu_ratio_ours_to_zint"] = lastCoreRun.cpu / lastZintRun.cpu;
        state.counters["cpu_s"] = lastCoreRun.cpu;
        state.counters["zint_cpu_s"] = lastZintRun.cpu;
        state.counters["png_bytes"] = meanPngBytes(ourDir.path());
        state.counters["zint_png_bytes"] = meanPngBytes(zintDir.path());
    }
}
// Five runs, reported as their median (and mean): a single run on a shared
// machine swings by a tenth either way.
BENCHMARK(BM_SequenceBatchPngAgainstZint)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kSecond);

static void BM_TextBatchPng(benchmark::State& state)
{
    const int n = batchRecords();
    QTemporaryDir work;
    const QString data = work.filePath(QStringLiteral("codes.txt"));
    {
        QFile f(data);
        f.open(QIODevice::WriteOnly);
        for (int j = 0; j < n; ++j)
            f.write((eanCode(j) + QStringLiteral("\r\n")).toLatin1());
    }
    for (auto _ : state) {
        QTemporaryDir out;
        bc::SourceChoice source;
        source.textPath = data;
        const double seconds = runCoreBatch(source, out.path());
        state.SetIterationTime(seconds);
        state.counters["labels_per_s"] = n / seconds;
    }
}
BENCHMARK(BM_TextBatchPng)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

int main(int argc, char** argv)
{
    if (argc == 3 && (std::strcmp(argv[1], kPeakOfXlsx) == 0 || std::strcmp(argv[1], kPeakOfText) == 0)) {
        const QString path = QString::fromLocal8Bit(argv[2]);
        const bool xlsx = std::strcmp(argv[1], kPeakOfXlsx) == 0;
        const long long rise = measuredHere([&] {
            QString error;
            if (xlsx) {
                XlsxReader reader;
                reader.open(path, 4, &error);
                benchmark::DoNotOptimize(reader.lastRow());
            } else {
                QStringList lines;
                readTextLines(path, &lines, &error);
                benchmark::DoNotOptimize(lines.size());
            }
        });
        std::printf("%lld\n", rise);
        return 0;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
