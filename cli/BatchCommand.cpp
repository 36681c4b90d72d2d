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
    "用法：barcode-cli batch --sequence START --qty N --out DIR [选项]\n"
    "      barcode-cli batch --xlsx FILE --out DIR [选项]\n"
    "      barcode-cli batch --xls FILE --out DIR [选项]\n"
    "      barcode-cli batch --workbook FILE --out DIR [选项]\n"
    "      barcode-cli batch --txt FILE [--titles FILE] [--numbered] --out DIR [选项]\n"
    "\n"
    "按设置数据库里的标签设计，每条记录生成一张标签图片。\n"
    "\n"
    "记录（只选一个来源）：\n"
    "  --sequence START  从 START 起递增的编码；末尾的数字（最多七位）递增，\n"
    "                    所以 X99 之后是 X100\n"
    "  --qty N           序列生成多少个编码（1 或更多）\n"
    "  --workbook FILE   工作簿：.xlsx、.xls、.ods 或 .csv，按文件内容识别\n"
    "                    （CSV：UTF-8、GBK 或带标记的 UTF-16，逗号、制表符或\n"
    "                    分号分隔）；第 1 行是表头，之后第 1 列是数据，第 2 列\n"
    "                    是图片名，第 3 列是标题\n"
    "  --xlsx FILE       .xlsx 或 .xls 工作簿，与 --workbook 相同（--xls 是\n"
    "  --xls FILE        同一个选项）\n"
    "  --txt FILE        文本文件，每行一条记录\n"
    "  --titles FILE     与 --txt 一起用：标题文本文件，逐行对应\n"
    "  --numbered        与 --txt 一起用：图片按 1、2、3 …… 命名，而不是按数据\n"
    "\n"
    "输出：\n"
    "  --out DIR         存放图片的文件夹；不存在时会创建。同名图片会被覆盖。\n"
    "  --format F        png、jpg、bmp、gif、eps、svg 或 pcx（默认：设置里保存的\n"
    "                    图片类型）；eps、svg 和 pcx 需要 barcode-cli 旁边的\n"
    "                    zint 程序\n"
    "  --settings [DB]   存有标签设计的设置数据库：条码类型、尺寸、边距、字体、\n"
    "                    标题、图片类型（默认 DB：barcode-cli 旁边的\n"
    "                    config.mdb）；条码颜色取自 DB 旁边的 color.dll（如有）\n"
    "  --ean13-long cut|code128\n"
    "                    条码类型为 EAN-13 而数据超过13位时：cut（默认）只保留\n"
    "                    前13位；code128 让之后的整个批次改用 CODE-128\n"
    "\n"
    "标准错误输出显示进度（在终端上是进度条，否则隔一段输出一行）、批量生成\n"
    "自己的消息、第一条违反条码类型规则的记录（之后的记录不再检查）、编码器\n"
    "或 zint 拒绝的每条记录、标签上的数据被截短或补齐的每条记录（连同标签上\n"
    "将是的编码）、因图片名而没有图片的每条记录、放不下能扫描的条码的每条记录，\n"
    "以及一行总结：批量生成如何结束、第一个问题。\n"
    "图片里条码的每个模块至少 1 像素、条码至少 10 像素高；放不下这样的条码的\n"
    "记录写出没有条码的标签（eps、svg、pcx 不写），消息说明标签要多宽（或多高）\n"
    "才放得下，这条记录不算完成。\n"
    "Ctrl-C 在下一条记录之前停止；已写入的图片保留；再按一次 Ctrl-C 立即结束。\n"
    "\n"
    "退出状态：\n"
    "  0    每条记录都已写入\n"
    "  1    有数据被编码器拒绝、为空、被截短或补齐，或违反条码类型的规则（包括\n"
    "       让批次改用 CODE-128 的 EAN-13 数据），或有图片名为空或超出文件系统\n"
    "       的长度，或有标签放不下能扫描的条码；除 zint 拒绝的以外，其余标签仍\n"
    "       已写入\n"
    "  2    参数有误，或设置数据库无法使用\n"
    "  3    有图片无法写入或批量生成失败；之前的图片保留，失败那张之后的都不写\n"
    "  4    输入文件无法读取或没有记录\n"
    "  5    某条记录的图片名含有 \\ / : * ? \" < > | 中的字符；批次在那里停止，\n"
    "       之前的图片保留\n"
    "  130  被 Ctrl-C 中断；已写入的图片保留\n";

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
        return parserError(p);
    if (!p.positionalArguments().isEmpty())
        return u(cli_text::kUnknownArgument).arg(p.positionalArguments().constFirst());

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

    // Made by the run once the source has given its records.
    const QString folder = QDir::cleanPath(QFileInfo(ba.outDir).absoluteFilePath());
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
    if (written == 0 && !QFileInfo(folder).isDir())
        host.line(u(cli_text::kBatchSummaryNoPictures).arg(summary.done).arg(summary.announced).arg(outcome));
    else
        host.line(u(cli_text::kBatchSummary).arg(summary.done).arg(summary.announced).arg(written)
                      .arg(QDir::toNativeSeparators(folder + QLatin1Char('/')), outcome));
    return code;
}

} // namespace bc::cli
