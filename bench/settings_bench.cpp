// Save and load of the settings row against a real encrypted file.
// Both run once per program start or exit; the aim is well under 10 ms each.

#include "SettingsRow.h"
#include "SettingsStore.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct SettingsFile {
    SettingsFile()
    {
        if (!dir.isValid() || !bc::createSettingsDatabase(path, bc::factorySettingsRow(), bc::databaseKey()))
            std::abort();
    }
    QTemporaryDir dir;
    QString path = bc::configPathIn(dir.path());
};

void BM_SaveSettings(benchmark::State& state)
{
    const SettingsFile file;
    bc::SettingsRow row = bc::factorySettingsRow();
    int i = 0;
    for (auto _ : state) {
        row.insert(QStringLiteral("memo1"), QString::number(++i));
        if (!bc::saveSettings(file.path, row))
            state.SkipWithError("save failed");
    }
}
BENCHMARK(BM_SaveSettings)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_LoadSettings(benchmark::State& state)
{
    const SettingsFile file;
    for (auto _ : state) {
        const bc::LoadResult loaded = bc::loadSettings(file.path);
        if (loaded.outcome != bc::LoadOutcome::Read)
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(loaded.values.size());
    }
}
BENCHMARK(BM_LoadSettings)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
