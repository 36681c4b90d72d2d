// The largest page printing makes: the default A4 sheet of 20 x 5 labels at
// 600 dpi, 4965 x 7020 pixels, placed cell by cell and written as one PDF
// page. Reports the time per sheet, the peak memory of the process (also as
// a multiple of the sheet image in colour, 3 bytes a pixel) and the size of
// the PDF. Argument 0: black-and-white labels (the sheet stays grey, a byte
// a pixel); 1: the same labels with a red dot (the sheet turns to colour).

#include "Composer.h"
#include "PdfPrinterBackend.h"
#include "PrintDerivation.h"
#include "PrintSteps.h"
#include "SymbologyTable.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

using namespace bc;

namespace {

double peakResidentMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;   // kilobytes on Linux
}

} // namespace

static void BM_PrintSheet600DpiTwentyByFive(benchmark::State& state)
{
    PrintSettings s;
    s.cb_printers = QStringLiteral("PDF");
    s.cb_a4 = true;
    derivePaper(s);
    applyResolution(s, 600, 600);
    const LabelImageGeometry g = labelImageGeometry(s);
    const QSize cell(g.width, g.height);

    Composer composer;
    LabelSettings design;
    composer.compose(design, kSymCode128, cell.width(), cell.height(), QStringLiteral("SHEET-000123"), QString());
    QImage label = composer.label();
    if (state.range(0) == 1)
        label.setPixel(1, 1, qRgb(255, 0, 0));

    QTemporaryDir dir;
    PdfPrinterBackend printer(dir.path(), {600, 600});
    const double before = peakResidentMiB();
    for (auto _ : state) {
        PrintJobState job;
        setSheetStart(job, 1, 1);
        beginSheetJob(job, s, cell);
        PrintStep step;
        for (int n = 1; n <= 100; ++n)
            step = PrintLabel(job, s, printer, label, {}, n == 100);
        if (step.outcome != PrintStep::Printed)
            state.SkipWithError("the sheet was not printed");
    }
    state.counters["peak_MiB"] = peakResidentMiB();
    state.counters["peak_growth_MiB"] = peakResidentMiB() - before;
    // The sheet image in colour, and what the peak and the PDF come to.
    const double sheetMiB = 3.0 * cell.width() * s.sheet_cols * cell.height() * s.sheet_rows / (1024.0 * 1024.0);
    state.counters["sheet_MiB"] = sheetMiB;
    state.counters["peak_per_sheet"] = peakResidentMiB() / sheetMiB;
    if (!printer.documents().isEmpty())
        state.counters["pdf_KiB"] = QFileInfo(printer.documents().constLast()).size() / 1024.0;
}
BENCHMARK(BM_PrintSheet600DpiTwentyByFive)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
