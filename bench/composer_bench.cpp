// The composer is the hot path of every batch: one call per label, and one
// file write per label when the batch saves images.

#include "Composer.h"
#include "ImageWriter.h"
#include "PngWriter.h"
#include "SymbologyTable.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QImageWriter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <iterator>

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

// A 50 x 30 mm label at 203 dpi with the design's sizes fitted to the
// whole width only: the digit row and the title are drawn smaller than
// chosen, so the composer looks for the size that fits their fields.
static void BM_ComposeEan13ShrunkDigits(benchmark::State& state)
{
    Composer composer;
    LabelSettings s;
    s.cb_size1 = QStringLiteral("28");
    s.cb_size = QStringLiteral("40");
    for (auto _ : state) {
        LabelSettings copy = s;
        auto r = composer.compose(copy, kSymEan13, 400, 240, "6971234567895", s.edt_note);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_ComposeEan13ShrunkDigits)->Unit(benchmark::kMicrosecond);

// The factory EAN-13 on a 50 x 30 mm label at 203 dpi (400 x 240 dots):
// as a picture (0), for a sheet printer at whole-dot modules (1), and for a
// one-bit label printer (2). Printing a batch composes one of these a label.
static void BM_Compose50x30At203PaperVsPicture(benchmark::State& state)
{
    Composer composer;
    switch (state.range(0)) {
    case 0: composer.setTarget(LabelTarget::picture()); break;
    case 1: composer.setTarget(LabelTarget::paper(203, false)); break;
    default: composer.setTarget(LabelTarget::paper(203, true)); break;
    }
    LabelSettings s;
    for (auto _ : state) {
        LabelSettings copy = s;
        auto r = composer.compose(copy, kSymEan13, 400, 240, "6971234567895", s.edt_note);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_Compose50x30At203PaperVsPicture)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// The same label without its title line, and without any text: what the
// text costs (large sizes are filled as outlines, not from a glyph cache).
static void BM_ComposeEan13TextParts(benchmark::State& state)
{
    Composer composer;
    LabelSettings s;
    s.cb_note = state.range(0) != 0;
    if (state.range(1) == 0)
        s.cb_type = bc::TextMode::None;
    int j = 0;
    for (auto _ : state) {
        const QString data = QStringLiteral("69712%1").arg(j++ % 10000000, 7, 10, QLatin1Char('0'));
        benchmark::DoNotOptimize(composer.compose(s, kSymEan13, 1200, 720, data, s.edt_note));
    }
}
BENCHMARK(BM_ComposeEan13TextParts)->ArgsProduct({{0, 1}, {0, 1}})->ArgNames({"title", "digits"})->Unit(benchmark::kMicrosecond);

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

namespace {

// The labels the writers are measured on: the default EAN-13 design, and a
// coloured CODE-128 whose anti-aliased text brings in shades of the colour.
QImage benchLabel(int which)
{
    Composer composer;
    LabelSettings s;
    if (which == 0) {
        composer.compose(s, kSymEan13, 1200, 720, "6971234567895", s.edt_note);
    } else {
        s.tb_red = 200;
        composer.compose(s, kSymCode128, 1200, 720, "SHIP-2024-000123", s.edt_note);
    }
    return composer.label();
}

void reportFile(benchmark::State& state, const QString& path)
{
    state.counters["bytes"] = double(QFileInfo(path).size());
    state.SetLabel(state.range(0) == 0 ? "ean13" : "code128-colour");
}

// One file write per iteration through the program's writer. A batch
// writes a new name per label (range(1) = 1); rewriting one name (0) also
// replaces the previous file each time.
void writeLoop(benchmark::State& state, int picType)
{
    const QImage label = benchLabel(int(state.range(0)));
    const bool newNames = state.range(1) != 0;
    QTemporaryDir dir;
    QString base = dir.filePath("label");
    int n = 0;
    for (auto _ : state) {
        if (newNames)
            base = dir.filePath(QString::number(n++));
        if (!writeRasterImage(label, base, picType)) {
            state.SkipWithError("write failed");
            break;
        }
    }
    reportFile(state, base + picTypeExtension(picType));
}

void writerArgs(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"label", "newName"})->Args({0, 1})->Args({1, 1})->Args({0, 0})->Unit(benchmark::kMillisecond);
}

} // namespace

static void BM_WritePng(benchmark::State& state) { writeLoop(state, 0); }
BENCHMARK(BM_WritePng)->Apply(writerArgs);

// References: Qt's own writers on the same label, 24-bit, as the program
// first wrote PNG, JPG and BMP files.
void qtWriteLoop(benchmark::State& state, const char* format, const char* extension)
{
    const QImage label = benchLabel(int(state.range(0)));
    QTemporaryDir dir;
    QString path = dir.filePath(QString("label") + extension);
    int n = 0;
    for (auto _ : state) {
        if (state.range(1))
            path = dir.filePath(QString::number(n++) + extension);
        QImageWriter writer(path, format);
        if (!writer.write(label.convertToFormat(QImage::Format_RGB888))) {
            state.SkipWithError("write failed");
            break;
        }
    }
    reportFile(state, path);
}

static void BM_WritePngQtReference(benchmark::State& state) { qtWriteLoop(state, "PNG", ".png"); }
BENCHMARK(BM_WritePngQtReference)->Apply(writerArgs);

// The compression settings the PNG writer was tuned on, encoded in memory.
// Label 2 is a smooth colour ramp of more than 256 colours: the 24-bit path
// must not be tuned on bar codes alone.
namespace {

struct PngSetting {
    const char* name;
    bool palette;
    PngCompression compression;
};

const PngSetting kPngSettings[] = {
    {"palette L1 Up RLE", true, {1, PngFilter::Up, PngStrategy::Rle}},
    {"palette L3 None", true, {3, PngFilter::None, PngStrategy::Default}},
    {"palette L1 Up", true, {1, PngFilter::Up, PngStrategy::Default}},
    {"palette L3 Up", true, {3, PngFilter::Up, PngStrategy::Default}},
    {"palette L1 Paeth RLE", true, {1, PngFilter::Paeth, PngStrategy::Rle}},
    {"palette L6 Up", true, {6, PngFilter::Up, PngStrategy::Default}},
    {"rgb L1 Up", false, {1, PngFilter::Up, PngStrategy::Default}},
    {"rgb L3 Up", false, {3, PngFilter::Up, PngStrategy::Default}},
    {"rgb L1 Up RLE", false, {1, PngFilter::Up, PngStrategy::Rle}},
    {"rgb L1 Paeth", false, {1, PngFilter::Paeth, PngStrategy::Default}},
    {"rgb L6 All", false, {6, PngFilter::All, PngStrategy::Default}},
    {"palette zlib-direct L1 Up RLE", true, {1, PngFilter::Up, PngStrategy::Rle, PngEngine::Zlib}},
    {"palette isal L0 Up", true, {0, PngFilter::Up, PngStrategy::Default, PngEngine::Isal}},
    {"palette isal L1 Up", true, {1, PngFilter::Up, PngStrategy::Default, PngEngine::Isal}},
    {"palette isal L2 Up", true, {2, PngFilter::Up, PngStrategy::Default, PngEngine::Isal}},
    {"rgb zlib-direct L1 Up", false, {1, PngFilter::Up, PngStrategy::Default, PngEngine::Zlib}},
    {"rgb isal L1 Up", false, {1, PngFilter::Up, PngStrategy::Default, PngEngine::Isal}},
    {"rgb isal L2 Up", false, {2, PngFilter::Up, PngStrategy::Default, PngEngine::Isal}},
};

QImage colourRamp()
{
    QImage img(1200, 720, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            row[x] = qRgb(x % 256, (y / 3) % 256, 128);
    }
    return img;
}

} // namespace

static void BM_EncodePngSetting(benchmark::State& state)
{
    const QImage image = state.range(0) == 2 ? colourRamp() : benchLabel(int(state.range(0)));
    const PngSetting& setting = kPngSettings[state.range(1)];
    PngOptions options;
    options.allowPalette = setting.palette;
    options.indexed = options.rgb = setting.compression;
    QByteArray out;
    for (auto _ : state)
        benchmark::DoNotOptimize(encodePng(image, &out, options));
    state.counters["bytes"] = double(out.size());
    state.SetLabel(setting.name);
}
BENCHMARK(BM_EncodePngSetting)
    ->ArgsProduct({{0, 1, 2}, benchmark::CreateDenseRange(0, std::size(kPngSettings) - 1, 1)})
    ->ArgNames({"label", "setting"})
    ->Unit(benchmark::kMillisecond);

static void BM_WriteJpg(benchmark::State& state) { writeLoop(state, 1); }
BENCHMARK(BM_WriteJpg)->Apply(writerArgs);

static void BM_WriteJpgQtReference(benchmark::State& state) { qtWriteLoop(state, "JPG", ".jpg"); }
BENCHMARK(BM_WriteJpgQtReference)->Apply(writerArgs);

static void BM_WriteBmp(benchmark::State& state) { writeLoop(state, 2); }
BENCHMARK(BM_WriteBmp)->Apply(writerArgs);

static void BM_WriteBmpQtReference(benchmark::State& state) { qtWriteLoop(state, "BMP", ".bmp"); }
BENCHMARK(BM_WriteBmpQtReference)->Apply(writerArgs);

static void BM_WriteGif(benchmark::State& state) { writeLoop(state, 3); }
BENCHMARK(BM_WriteGif)->Apply(writerArgs);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
