// barcode-cli batch: the batch run of the window without the window. The run
// itself (sources, names, validation, the label pipeline, its messages) is
// the core's; this file turns options into its setup, shows progress on
// standard error and maps how the run ended to an exit status.

#include "CliCommon.h"

#include "BatchRun.h"
#include "Composer.h"
#include "ImageWriter.h"
#include "LabelOutput.h"
#include "ProgramFolder.h"
#include "ProgramRunner.h"
#include "SymbologyTable.h"
#include "TextUtil.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <optional>

namespace bc::cli {

namespace {

int usage(const QString& why) { return usageError(why, kBatchUsage); }

// zint runs to its end like the window's runner, but a Ctrl-C at the
// terminal must not kill it halfway through a label: the run finishes the
// record in progress and stops after. What zint says is kept, so a refusal
// is reported in its own words.
ProgramRunOptions zintOptions()
{
    ProgramRunOptions options;
    options.ignoreInterrupt = true;
    return options;
}

// ---- options --------------------------------------------------------------

struct BatchArgs {
    SourceChoice source;
    QString inputFile;       // the workbook or text file
    QString outDir;
    QString database;
    std::optional<int> picType;
    HeadlessBatchHost::LongEan13 longEan13 = HeadlessBatchHost::LongEan13::Cut;
};

std::optional<QString> parseBatch(const QStringList& args, BatchArgs& out)
{
    QCommandLineParser p;
    const SourceOptions sources;
    const QCommandLineOption outDir({QStringLiteral("o"), QStringLiteral("out")}, {}, QStringLiteral("DIR"));
    const QCommandLineOption format(QStringLiteral("format"), {}, QStringLiteral("F"));
    const QCommandLineOption settings(QStringLiteral("settings"), {}, QStringLiteral("DB"));
    const QCommandLineOption ean13Long(QStringLiteral("ean13-long"), {}, QStringLiteral("cut|code128"));
    p.addOptions(sources.options());
    p.addOptions({outDir, format, settings, ean13Long});
    const QStringList valueOptions = SourceOptions::valueOptionNames()
        + QStringList{QStringLiteral("-o"), QStringLiteral("--out"), QStringLiteral("--format"),
                      QStringLiteral("--ean13-long")};
    if (!p.parse(QStringList{QStringLiteral("barcode-cli batch")} + withSettingsDatabase(args, valueOptions)))
        return p.errorText();
    if (!p.positionalArguments().isEmpty())
        return QStringLiteral("unknown argument: ") + p.positionalArguments().constFirst();

    if (sources.chosen(p) != 1)
        return QStringLiteral("choose exactly one source: --sequence, --xlsx, --xls or --txt");
    if (const auto err = sources.read(p, out.source, out.inputFile))
        return err;

    out.outDir = p.value(outDir);
    if (out.outDir.isEmpty())
        return QStringLiteral("--out DIR is required");
    if (const auto err = readPicTypeOption(p, format, out.picType))
        return err;
    out.database = p.isSet(settings) ? p.value(settings) : programConfigDatabase();
    bool switchToCode128 = false;
    if (const auto err = readEan13LongOption(p, ean13Long, switchToCode128))
        return err;
    out.longEan13 = switchToCode128 ? HeadlessBatchHost::LongEan13::SwitchToCode128 : HeadlessBatchHost::LongEan13::Cut;
    return std::nullopt;
}

} // namespace

int runBatch(const QStringList& args)
{
    BatchArgs ba;
    if (const auto err = parseBatch(args, ba))
        return usage(*err);

    // The design, as the window would hold it after loading these settings.
    LabelSettings design;
    BatchRunSetup setup;
    if (const auto refusal = prepareBatchDesign(ba.database, ba.picType, ba.source, ba.inputFile, design, setup))
        return refusal->inputUnreadable ? kInputUnreadable : usage(refusal->usage);

    const QString folder = QDir::cleanPath(QFileInfo(ba.outDir).absoluteFilePath());
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir()) {
        printErr(QStringLiteral("barcode-cli: cannot create the folder %1").arg(folder));
        return kWriteFailed;
    }
    const ProgramFolder programFolder = ProgramFolder::ofRunningProgram();
    if (isVectorPicType(design.cb_pic_type) && !QFileInfo(programFolder.zintProgram()).isExecutable()) {
        printErr(QStringLiteral("barcode-cli: cannot write %1 pictures: the zint program is not beside barcode-cli (%2)")
                     .arg(QString::fromLatin1(kPicTypeEntries[design.cb_pic_type]), programFolder.zintProgram()));
        return kWriteFailed;
    }

    BatchRunState state;
    state.save_files = true;
    state.print_mode = false;
    CliBatchHost host(design, setup, state);
    host.chosenFolder = folder;
    host.openFolderAnswer = false;
    host.longEan13 = ba.longEan13;

    Composer composer;
    DiskPictureWriter pictures(zintOptions());
    LabelOutput output(composer, state, programFolder.path(), nullptr, &pictures);

    BatchRun::Summary summary;
    {
        const InterruptHandler interrupts;
        summary = BatchRun(host, output, state).run();
    }
    host.endBar();

    int code = exitCodeForRun(summary, host, ba.inputFile);
    // A label the pipeline stopped at was not written, also when it was the
    // last one and the run went on to its completion message.
    if (host.nothingDrawn && (code == kOk || code == kRejected))
        code = kWriteFailed;
    // zint gone while the run went on (the run itself stops silently then).
    if (host.stopped && code != kInterrupted) {
        code = kWriteFailed;
        if (summary.message.isEmpty())
            host.line(QStringLiteral("barcode-cli: the zint program beside barcode-cli could not be started"));
    }

    // Raster pictures are written behind the run; the run counts those on
    // disk. Vector pictures are on disk when the label is done.
    const int written = isVectorPicType(design.cb_pic_type) ? host.written : summary.done;
    QString outcome = runOutcomeText(summary);
    if (code != kOk && outcome == QLatin1String("no problems"))
        outcome = host.nothingDrawn ? QStringLiteral("a label the barcode library could not draw was not written")
                                    : QStringLiteral("the zint program beside barcode-cli could not be started");
    host.line(QStringLiteral("barcode-cli: %1 of %2 done, %3 written to %4, %5")
                  .arg(summary.done)
                  .arg(plural(summary.announced, "record", "records"), plural(written, "label", "labels"),
                       QDir::toNativeSeparators(folder + QLatin1Char('/')), outcome));
    return code;
}

} // namespace bc::cli
