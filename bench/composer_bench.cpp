// The composer is the hot path of every batch: one call per label.

#include "Composer.h"
#include "ImageWriter.h"
#include "SymbologyTable.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace bc;

static void BM_ComposeDefaultEan13(benchmark::State& state)
{
    Composer composer;
    LabelSettings s;
    for (auto _ : state) {
        LabelSettings copy = s;
        auto r = composer.compose(copy, kSymEan13, 1200, 720, "6971234567895", s.edt_note);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_ComposeDefaultEan13)->Unit(benchmark::kMicrosecond);

static void BM_ComposeColouredCode128(benchmark::State& state)
{
    Composer composer;
    LabelSettings s;
    s.tb_red = 200;
    for (auto _ : state) {
        LabelSettings copy = s;
        auto r = composer.compose(copy, kSymCode128, 1200, 720, "SHIP-2024-000123", s.edt_note);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_ComposeColouredCode128)->Unit(benchmark::kMicrosecond);

static void BM_WritePng(benchmark::State& state)
{
    Composer composer;
    LabelSettings s;
    composer.compose(s, kSymEan13, 1200, 720, "6971234567895", s.edt_note);
    QTemporaryDir dir;
    const QString base = dir.filePath("label");
    for (auto _ : state)
        benchmark::DoNotOptimize(writeRasterImage(composer.label(), base, 0));
}
BENCHMARK(BM_WritePng)->Unit(benchmark::kMillisecond);

static void BM_WriteGif(benchmark::State& state)
{
    Composer composer;
    LabelSettings s;
    composer.compose(s, kSymEan13, 1200, 720, "6971234567895", s.edt_note);
    QTemporaryDir dir;
    const QString path = dir.filePath("label.gif");
    for (auto _ : state)
        benchmark::DoNotOptimize(writeGif(composer.label(), path));
}
BENCHMARK(BM_WriteGif)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
