// barcode-cli batch: the batch run of the window without the window. The run
// itself (sources, names, validation, the label pipeline, its messages) is
// the core's; this file turns options into its setup, shows progress on
// standard error and maps how the run ended to an exit status.

#include "CliBatchDesign.h"
#include "CliBatchHost.h"
#include "CliCommands.h"
#include "CliExitCodes.h"
#include "CliInterrupt.h"
#include "CliOutput.h"
#include "CliRunOptions.h"
#include "CliSettings.h"
#include "CliTexts.h"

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

const char* const kBatchUsage =
    "usage: barcode-cli batch --sequence START --qty N --out DIR [options]\n"
    "       barcode-cli batch --xlsx FILE --out DIR [options]\n"
    "       barcode-cli batch --xls FILE --out DIR [options]\n"
    "       barcode-cli batch --txt FILE [--titles FILE] [--numbered] --out DIR [options]\n"
    "\n"
    "One label picture per record, with the label design of a settings database.\n"
    "\n"
    "Records (exactly one source):\n"
    "  --sequence START  codes counting up from START; its trailing digits (at\n"
    "                    most seven) count, so X99 is followed by X100\n"
    "  --qty N           how many codes the sequence makes (1 or more)\n"
    "  --xlsx FILE       a workbook (.xlsx or .xls; --xls is the same option):\n"
    "  --xls FILE        row 1 a header, then column 1 the data, column 2 the\n"
    "                    picture name, column 3 the title\n"
    "  --txt FILE        a text file, one record per line\n"
    "  --titles FILE     with --txt: a text file of titles, line by line\n"
    "  --numbered        with --txt: name the pictures 1, 2, 3 ... instead of\n"
    "                    after their data\n"
    "\n"
    "Output:\n"
    "  --out DIR         folder for the pictures; it is created when it does not\n"
    "                    exist. Pictures of the same name are overwritten.\n"
    "  --format F        png, jpg, bmp, gif, eps, svg or pcx (default: the picture\n"
    "                    type stored in the settings); eps, svg and pcx need the\n"
    "                    zint program beside barcode-cli\n"
    "  --settings [DB]   settings database with the label design: code type,\n"
    "                    size, margins, fonts, title, picture type (default DB:\n"
    "                    config.mdb beside barcode-cli); the bar colour comes from\n"
    "                    color.dll beside DB when there is one\n"
    "  --ean13-long cut|code128\n"
    "                    data longer than 13 characters while EAN-13 is the code\n"
    "                    type: cut (the default) keeps the first 13 characters;\n"
    "                    code128 switches the rest of the run to CODE-128\n"
    "\n"
    "Standard error shows the progress (a bar on a terminal, otherwise a line now\n"
    "and then), the run's own messages, the first record whose data breaks the\n"
    "code type's rules (later ones are not checked), every record the encoder or\n"
    "zint refuses, every record whose data the label carries cut or padded (with\n"
    "the code it carries) or whose picture is left out for its name, and a\n"
    "summary naming how the run ended and its first problem.\n"
    "Ctrl-C stops the run before the next record; the pictures written so far\n"
    "stay; a second Ctrl-C ends it at once.\n"
    "\n"
    "exit status:\n"
    "  0    every record was written\n"
    "  1    some data was refused by the encoder, was empty, was cut or padded, or\n"
    "       breaks the code type's rules (EAN-13 data that turned the run into\n"
    "       CODE-128 too), or a picture name was empty or too long for the file\n"
    "       system; all other labels were still written, except those zint refused\n"
    "  2    bad arguments, or a settings database that cannot be used\n"
    "  3    a picture could not be written or the run failed; earlier pictures stay,\n"
    "       none behind the failed one is written\n"
    "  4    the input file could not be read or has no records\n"
    "  5    a record's picture name holds one of \\ / : * ? \" < > |; the run\n"
    "       stopped there, earlier pictures stay\n"
    "  130  interrupted by Ctrl-C; the pictures written so far stay\n";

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
        return u(cli_text::kUnknownArgument) + p.positionalArguments().constFirst();

    if (sources.chosen(p) != 1)
        return u(cli_text::kChooseOneSource);
    if (const auto err = sources.read(p, out.source, out.inputFile))
        return err;

    out.outDir = p.value(outDir);
    if (out.outDir.isEmpty())
        return u(cli_text::kOutRequired);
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
        printErr(u(cli_text::kCannotCreateFolder).arg(folder));
        return kWriteFailed;
    }
    const ProgramFolder programFolder = ProgramFolder::ofRunningProgram();
    if (isVectorPicType(design.cb_pic_type) && !QFileInfo(programFolder.zintProgram()).isExecutable()) {
        printErr(u(cli_text::kVectorNeedsZint)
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
            host.line(u(cli_text::kZintDidNotStart));
    }

    // The run counts the pictures on disk, raster or vector; a record left
    // without one (zint refused it, its name was refused) is not counted.
    const int written = summary.done;
    QString outcome = runOutcomeText(summary);
    if (code != kOk && outcome == u(cli_text::kNoProblems))
        outcome = host.nothingDrawn ? u(cli_text::kOutcomeLabelNotDrawn)
                                    : u(cli_text::kOutcomeZintDidNotStart);
    host.line(u(cli_text::kBatchSummary).arg(summary.done)
                  .arg(plural(summary.announced, "record", "records"), plural(written, "label", "labels"),
                       QDir::toNativeSeparators(folder + QLatin1Char('/')), outcome));
    return code;
}

} // namespace bc::cli
