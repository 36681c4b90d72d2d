// A million-row sheet as a spreadsheet writes it in its constant-memory
// mode (every text inline, about 230 MB of sheet XML, under the reader's
// 256 MB limit), opened through the batch's workbook source: the time to
// read it whole and find the first, middle and last records. The workbook
// is written once per run of this program, in a scratch folder; a wrong
// count or record fails the benchmark.

#include "RowsWorkbook.h"
#include "WorkbookSource.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace bc;

namespace {

constexpr int kRows = 1000000;

const QString& millionRowWorkbook()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.filePath(QStringLiteral("million_rows.xlsx"));
        return bctest::writeRowsWorkbook(QFile::encodeName(p).toStdString(), kRows) ? p : QString();
    }();
    return path;
}

// Empty when the record holds what the writer put there.
QString wrongRecord(WorkbookSource& source, int j)
{
    BatchRecord record;
    QString error;
    if (!source.record(j, &record, &error))
        return error;
    const int r = j + 1;
    if (record.data != QStringLiteral("69%1").arg(r, 11, 10, QLatin1Char('0'))
        || record.name != QStringLiteral("img-%1").arg(r) || record.title != QStringLiteral("标题%1").arg(r)
        || record.copies != 1 + r % 3)
        return QStringLiteral("record %1 reads %2 / %3 / %4 / %5")
            .arg(j).arg(record.data, record.name, record.title.value_or(QString())).arg(record.copies);
    return {};
}

} // namespace

static void BM_MillionRowSheetReadWhole(benchmark::State& state)
{
    const QString& path = millionRowWorkbook();
    if (path.isEmpty()) {
        state.SkipWithError("the workbook could not be written");
        return;
    }
    for (auto _ : state) {
        WorkbookSource source(path);
        const SourceStart started = source.start();
        if (started.outcome != SourceStart::Outcome::Ready || started.count != kRows) {
            state.SkipWithError(qPrintable(QStringLiteral("%1 records: %2").arg(started.count).arg(started.message)));
            return;
        }
        for (const int j : {0, kRows / 2 - 1, kRows - 1}) {
            const QString wrong = wrongRecord(source, j);
            if (!wrong.isEmpty()) {
                state.SkipWithError(qPrintable(wrong));
                return;
            }
        }
        source.release();
    }
    state.counters["rows_per_s"] = benchmark::Counter(double(kRows), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_MillionRowSheetReadWhole)->Unit(benchmark::kSecond)->Iterations(1);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
