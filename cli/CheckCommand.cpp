// barcode-cli check: every record of a batch judged against the label design
// of a settings database before anything is made. The judging is the core's
// batch check, which applies the run's own rules; this file turns options
// into its input and its findings into lines or JSON. It writes no file.

#include "CliBatchDesign.h"
#include "CliCommands.h"
#include "CliExitCodes.h"
#include "CliOutput.h"
#include "CliPrintDesign.h"
#include "CliRunOptions.h"
#include "CliSettings.h"
#include "CliTexts.h"

#include "BatchCheck.h"
#include "ImageWriter.h"
#include "SymbologyTable.h"
#include "TextUtil.h"

#include <QCommandLineParser>

#include <cstdio>

namespace bc::cli {

// Printed by usage() together with the reason whenever parseCheck, prepareBatchDesign or
// readLabelSize refuses what was given.
const char* const kCheckUsage =
    "用法：barcode-cli check --sequence START --qty N [选项]\n"
    "      barcode-cli check --xlsx FILE [选项]          （或 --xls FILE）\n"
    "      barcode-cli check --workbook FILE [选项]\n"
    "      barcode-cli check --txt FILE [--titles FILE] [--numbered] [选项]\n"
    "\n"
    "在制作或打印任何标签之前，按批量生成所用的规则，用设置数据库里的标签\n"
    "设计检查批次的每条记录。不写任何文件。每条记录都按批次到那一条时所用的\n"
    "条码类型判断（改用 CODE-128 之后，按 CODE-128）。逐条报告：\n"
    "  违反条码类型规则的数据（校验位错误时：标签上将是的校验位）、标签上会被\n"
    "  截短或补齐的数据（标签上将是的编码）、让批次改用 CODE-128 的 EAN-13\n"
    "  数据、条码类型为 EAN-13 时超过13位的数据、条码库拒绝的数据、空数据\n"
    "  （没有条码的标签）、含有 \\ / : * ? \" < > | 中字符的图片名（批次会在\n"
    "  那里停止）、空图片名或文件系统放不下的过长图片名（那张图片不写，批次\n"
    "  继续）、与前面记录相同的图片名（那张图片会被覆盖），以及工作簿里不是\n"
    "  0 到 2147483647 之间整数（按 1 份制作）或为 0 的份数单元格，CSV 里\n"
    "  已被 Excel 改成科学计数法（如 6.97123E+12）、原来的数字已经丢失的数据\n"
    "  （那条记录不制作标签），以及放不下能扫描的条码的标签（说明标签要多宽或\n"
    "  多高才放得下）：默认按批量生成的图片判断（设计的图片尺寸，每个模块至少\n"
    "  1 像素、条码至少 10 像素高），用 --print 时按打印判断。\n"
    "\n"
    "记录（只选一个来源），与 barcode-cli batch 相同：\n"
    "  --sequence START  从 START 起递增的编码\n"
    "  --qty N           序列生成多少个编码\n"
    "  --workbook FILE   工作簿：.xlsx、.xls、.ods 或 .csv，按文件内容识别\n"
    "  --xlsx FILE       .xlsx 或 .xls 工作簿（--xls 是同一个选项）\n"
    "  --xls FILE\n"
    "  --txt FILE        文本文件，每行一条记录\n"
    "  --titles FILE     与 --txt 一起用：标题文本文件，逐行对应\n"
    "  --numbered        与 --txt 一起用：图片按 1、2、3 …… 命名，而不是按数据\n"
    "\n"
    "选项：\n"
    "  --settings [DB]   存有标签设计的设置数据库（默认 DB：barcode-cli 旁边的\n"
    "                    config.mdb）\n"
    "  --format F        png、jpg、bmp、gif、eps、svg 或 pcx，与批量生成要写的\n"
    "                    一样（默认：设置里保存的图片类型）\n"
    "  --ean13-long cut|code128\n"
    "                    与 barcode-cli batch 相同（默认：cut）\n"
    "  --json            输出一个 JSON 对象，而不是逐行输出：\n"
    "                    {\"checked\": N, \"problems\": [{\"record\": 2, \"row\": 3,\n"
    "                    \"data\": \"...\", \"name\": \"...\", \"problem\": \"...\"}]}\n"
    "                    每个问题一项（一条记录可能有几个问题）；\"row\" 是工作簿\n"
    "                    的行号或文本的行号，序列时为 null\n"
    "  --print           按 barcode-cli print 的批量打印判断：标签尺寸是打印设置\n"
    "                    的纸张乘以打印机的分辨率；条码按打印机的点制作，每个模块\n"
    "                    是整数个点，至少 2 个点且至少 0.17 毫米（203 dpi 时 2 点，\n"
    "                    300 dpi 时 3 点，600 dpi 时 5 点），两边留出条码类型的\n"
    "                    静区，条码至少 5 毫米高且至少是条码宽度的 15%。打印机与\n"
    "                    barcode-cli print 选的相同：保存的那台；没有保存或没有\n"
    "                    安装时，打印服务列出的最后一台\n"
    "  --dpi N[xM]       与 --print 一起用：按这个分辨率判断，不问打印服务\n"
    "\n"
    "标准输出：每个问题一行中文，与窗口显示的一样（第几条、第几行、数据、\n"
    "图片名、问题），最后一行总结。\n"
    "\n"
    "退出状态：\n"
    "  0    没有发现问题\n"
    "  1    发现了问题\n"
    "  2    参数有误，或设置数据库无法使用\n"
    "  4    输入文件无法读取或没有记录\n"
    "  6    用 --print 而没有 --dpi 时：没有安装打印机\n"
    "  7    用 --print 而没有 --dpi 时：无法连接打印服务或打印服务没有应答\n";

namespace {

// runCheck returns whatever usageError returns as its exit status.
int usage(const QString& why) { return usageError(why, kCheckUsage); }

struct CheckArgs {
    SourceChoice source;
    QString inputFile;
    QString database;
    std::optional<int> picType;
    BatchCheckOptions::LongEan13 longEan13 = BatchCheckOptions::LongEan13::Cut;
    bool json = false;
    bool print = false;                    // judge the labels as printed
    std::optional<PrinterResolution> dpi;  // at this resolution instead of the printer's
};

// Returns the message for the first problem found, or nullopt; out is filled step by step, so
// after a failure it may hold only some of the fields.
std::optional<QString> parseCheck(const QStringList& args, CheckArgs& out)
{
    QCommandLineParser p;
    const SourceOptions sources;
    const QCommandLineOption format(QStringLiteral("format"), {}, QStringLiteral("F"));
    const QCommandLineOption settings(QStringLiteral("settings"), {}, QStringLiteral("DB"));
    const QCommandLineOption ean13Long(QStringLiteral("ean13-long"), {}, QStringLiteral("cut|code128"));
    const QCommandLineOption json(QStringLiteral("json"));
    const QCommandLineOption print(QStringLiteral("print"));
    const QCommandLineOption dpi(QStringLiteral("dpi"), {}, QStringLiteral("N[xM]"));
    p.addOptions(sources.options());
    p.addOptions({format, settings, ean13Long, json, print, dpi});
    const QStringList valueOptions = SourceOptions::valueOptionNames()
        + QStringList{QStringLiteral("--format"), QStringLiteral("--ean13-long"), QStringLiteral("--dpi")};
    // QCommandLineParser::parse takes the first element as the program name, so the command's name
    // goes there.
    if (!p.parse(QStringList{QStringLiteral("barcode-cli check")} + withSettingsDatabase(args, valueOptions)))
        return parserError(p);
    // Any positional argument is refused, and the first one is named.
    if (!p.positionalArguments().isEmpty())
        return u(cli_text::kUnknownArgument).arg(p.positionalArguments().constFirst());
    // Exactly one source: none and two are both refused with the same message.
    if (sources.chosen(p) != 1)
        return u(cli_text::kChooseOneSource);
    if (const auto err = sources.read(p, out.source, out.inputFile))
        return err;
    if (const auto err = readPicTypeOption(p, format, out.picType))
        return err;
    out.database = p.isSet(settings) ? p.value(settings) : programConfigDatabase();
    bool switchToCode128 = false;
    if (const auto err = readEan13LongOption(p, ean13Long, switchToCode128))
        return err;
    out.longEan13 = switchToCode128 ? BatchCheckOptions::LongEan13::SwitchToCode128 : BatchCheckOptions::LongEan13::Cut;
    out.json = p.isSet(json);
    out.print = p.isSet(print);
    // --dpi is refused without --print; a value parseDpiOption cannot read gives the range message
    // with kMaxDpi.
    if (p.isSet(dpi)) {
        if (!out.print)
            return u(cli_text::kCheckDpiNeedsPrint);
        out.dpi = parseDpiOption(p.value(dpi));
        if (!out.dpi)
            return u(cli_text::kDpiRange).arg(kMaxDpi);
    }
    return std::nullopt;
}

QString jsonString(const QString& s)
{
    QString out = QStringLiteral("\"");
    for (QChar c : s) {
        switch (c.unicode()) {
        case '"': out += QStringLiteral("\\\""); break;
        case '\\': out += QStringLiteral("\\\\"); break;
        case '\n': out += QStringLiteral("\\n"); break;
        case '\r': out += QStringLiteral("\\r"); break;
        case '\t': out += QStringLiteral("\\t"); break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    return out + QLatin1Char('"');
}

// The keys in the order the usage shows them.
QString jsonReport(const BatchCheckResult& result)
{
    // A row of 0 or less is written as null, as the usage gives for sequence records.
    QString out = QStringLiteral("{\"checked\": %1, \"problems\": [").arg(result.checked);
    for (size_t i = 0; i < result.problems.size(); ++i) {
        const BatchCheckProblem& p = result.problems[i];
        if (i > 0)
            out += QStringLiteral(", ");
        // The number is substituted first, and the four strings in one multi-argument call, so a
        // "%3" inside the data or a name is never replaced afterwards.
        out += QStringLiteral("{\"record\": %1, \"row\": %2, \"data\": %3, \"name\": %4, \"problem\": %5}")
                   .arg(p.record)
                   .arg(p.row > 0 ? QString::number(p.row) : QStringLiteral("null"), jsonString(p.data),
                        jsonString(p.name), jsonString(p.text));
    }
    return out + QStringLiteral("]}");
}

// Each line goes to standard output as UTF-8 with its own newline.
void printLine(const QString& text)
{
    std::fputs(text.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
}

} // namespace

int runCheck(const QStringList& args)
{
    CheckArgs ca;
    if (const auto err = parseCheck(args, ca))
        return usage(*err);

    // The design, as barcode-cli batch would run it, or print with --print.
    LabelSettings design;
    BatchRunSetup setup;
    BatchCheckOptions options;
    // With --print the design, the records and the label size all come from preparePrintedBatch,
    // and any code it returns ends the command unchanged; --format still overrides the picture
    // type afterwards.
    if (ca.print) {
        PrintedBatch printed;
        if (const auto code = preparePrintedBatch(ca.database, ca.dpi, ca.source, ca.inputFile, printed))
            return *code;
        design = printed.design;
        setup = printed.setup;
        options.target = printed.target;
        options.width = printed.width;
        options.height = printed.height;
        if (ca.picType)
            design.cb_pic_type = *ca.picType;
    } else {
        // Unreadable input ends with kInputUnreadable; any other refusal is shown with the usage
        // text.
        if (const auto refusal = prepareBatchDesign(ca.database, ca.picType, ca.source, ca.inputFile, design, setup))
            return refusal->inputUnreadable ? kInputUnreadable : usage(refusal->usage);
        // Pictures of the design's size.
        QString sizeError;
        // The label size comes from the setup, as batch would draw it; a size that cannot be read
        // is an argument error.
        if (!readLabelSize(setup, &options.width, &options.height, &sizeError))
            return usage(sizeError);
    }
    options.longEan13 = ca.longEan13;
    const BatchCheckResult result = checkBatch(design, setup.source, options);
    // The notice goes to standard error, so with --json standard output holds only the JSON
    // object.
    if (!result.codeTypeNotice.isEmpty())
        printErr(result.codeTypeNotice);
    // Any end but Checked means the source failed partway, so the file is named with the source's
    // message and no findings are printed.
    if (result.end != BatchCheckResult::End::Checked) {
        printErr(u(cli_text::kProgramPrefix) + ca.inputFile + QStringLiteral("：") + result.message);
        return kInputUnreadable;
    }
    if (ca.json) {
        printLine(jsonReport(result));
    } else {
        // One line per problem, then one summary line; the summary is printed even when there are
        // no problems.
        for (const BatchCheckProblem& p : result.problems)
            printLine(problemLine(p));
        printLine(checkSummary(result));
    }
    std::fflush(stdout);
    // A single problem is enough for kRejected.
    return result.problems.empty() ? kOk : kRejected;
}

} // namespace bc::cli
