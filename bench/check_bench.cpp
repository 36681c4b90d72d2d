// The batch check over 100,000 records, against reading the same records
// alone: a sequence of EAN-13 codes, and a 100,000-row, 4-column .xlsx of
// sound EAN-13 codes (names, titles, copies). The aim is at most 2 s for
// either; the ratio to reading says what the judging itself costs. A third
// workbook has a wrong check digit in every row, the worst case of a report
// with a problem per record.

#include "BatchCheck.h"
#include "BatchSource.h"
#include "CheckDigits.h"
#include "SymbologyTable.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <cstdio>

using namespace bc;

namespace {

constexpr int kRecords = 100000;

QTemporaryDir& scratch()
{
    static QTemporaryDir dir;
    return dir;
}

// 100,000 rows of 13-digit codes as numbers (as a shop's list usually holds
// them), with their right check digit or a wrong one.
QString writeWorkbook(const char* name, bool wrongDigits)
{
    const QString p = scratch().filePath(QString::fromLatin1(name));
    lxw_workbook* wb = workbook_new(QFile::encodeName(p).constData());
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    worksheet_write_string(ws, 0, 0, "条码", nullptr);
    worksheet_write_string(ws, 0, 1, "图片名", nullptr);
    worksheet_write_string(ws, 0, 2, "标题", nullptr);
    worksheet_write_string(ws, 0, 3, "份数", nullptr);
    char imageName[32], title[64];
    for (lxw_row_t r = 1; r <= kRecords; ++r) {
        QString code = ean13Create(QString::number(690123450000LL + r));
        if (wrongDigits)
            code.back() = QChar(u'0' + (code.back().digitValue() + 1) % 10);
        std::snprintf(imageName, sizeof imageName, "img-%06u", unsigned(r));
        std::snprintf(title, sizeof title, "产品名称 第%u号 规格A", unsigned(r));
        worksheet_write_number(ws, r, 0, code.toDouble(), nullptr);
        worksheet_write_string(ws, r, 1, imageName, nullptr);
        worksheet_write_string(ws, r, 2, title, nullptr);
        worksheet_write_number(ws, r, 3, double(r % 5 + 1), nullptr);
    }
    if (workbook_close(wb) != LXW_NO_ERROR)
        std::fprintf(stderr, "check_bench: could not write %s\n", qPrintable(p));
    return p;
}

const QString& soundWorkbook()
{
    static const QString path = writeWorkbook("sound.xlsx", false);
    return path;
}

const QString& wrongDigitWorkbook()
{
    static const QString path = writeWorkbook("wrong.xlsx", true);
    return path;
}

SourceChoice sequence()
{
    SourceChoice c;
    c.autoadd = true;
    c.startCode = QStringLiteral("690123450001");
    c.quantity = QString::number(kRecords);
    return c;
}

SourceChoice workbook(const QString& path)
{
    SourceChoice c;
    c.workbookPath = path;
    return c;
}

LabelSettings ean13Design()
{
    LabelSettings d;
    d.cb_codetype = kEan13;
    return d;
}

// Every record of the source read, and nothing judged.
void readOnly(const SourceChoice& choice)
{
    const std::unique_ptr<BatchSource> source = chooseBatchSource(choice);
    const SourceStart started = source->start();
    BatchRecord record;
    QString error;
    for (int j = 0; j < started.count; ++j)
        source->record(j, &record, &error);
    benchmark::DoNotOptimize(record.data.size());
    source->release();
}

void check(benchmark::State& state, const SourceChoice& choice, size_t expectedProblems)
{
    // The reference, in the same run: reading alone.
    QElapsedTimer clock;
    clock.start();
    readOnly(choice);
    const double readMs = double(clock.nsecsElapsed()) / 1e6;
    double checkMs = 0;
    for (auto _ : state) {
        clock.restart();
        const BatchCheckResult r = checkBatch(ean13Design(), choice);
        checkMs = double(clock.nsecsElapsed()) / 1e6;
        state.SetIterationTime(checkMs / 1000.0);
        if (r.checked != kRecords || r.problems.size() != expectedProblems)
            state.SkipWithError("the check did not judge every record as expected");
    }
    state.counters["read_ms"] = readMs;
    state.counters["check_per_read"] = readMs > 0 ? checkMs / readMs : 0;
}

} // namespace

static void BM_CheckSequence100k(benchmark::State& state) { check(state, sequence(), 0); }
BENCHMARK(BM_CheckSequence100k)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

static void BM_CheckWorkbook100k(benchmark::State& state) { check(state, workbook(soundWorkbook()), 0); }
BENCHMARK(BM_CheckWorkbook100k)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

static void BM_CheckWorkbook100kEveryRowWrong(benchmark::State& state)
{
    check(state, workbook(wrongDigitWorkbook()), kRecords);
}
BENCHMARK(BM_CheckWorkbook100kEveryRowWrong)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
