// barcode-cli print: the window's print commands without the window. The
// print settings and the label design come from the settings database, as
// the window holds them after loading it; the print job, the printing batch
// run and the strip and sheet steps are the core's. This file turns options
// into their setup, picks the printer (the spooler's, or PDF files) and maps
// how the job ended to an exit status.

#include "CliBatchDesign.h"
#include "CliBatchHost.h"
#include "CliCommands.h"
#include "CliExitCodes.h"
#include "CliInterrupt.h"
#include "CliOutput.h"
#include "CliPrintDesign.h"
#include "CliRunOptions.h"
#include "CliSettings.h"
#include "CliTexts.h"

#include "BatchRun.h"
#include "CupsPrinterBackend.h"
#include "FontFitting.h"
#include "LabelSettingsRow.h"
#include "PdfPrinterBackend.h"
#include "PrintDerivation.h"
#include "PrintJob.h"
#include "PrintSink.h"
#include "PrintSettingsRow.h"
#include "PrintSteps.h"
#include "PrintTexts.h"
#include "PrinterChoice.h"
#include "ProgramFolder.h"
#include "SequenceSource.h"
#include "SymbologyTable.h"
#include "TextUtil.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <functional>
#include <malloc.h>
#include <memory>
#include <optional>

namespace bc::cli {

const char* const kPrintUsage =
    "用法：barcode-cli print --copies N [--data TEXT] [选项]\n"
    "      barcode-cli print --sequence START --qty N [选项]\n"
    "      barcode-cli print --xlsx FILE [选项]          （或 --xls FILE）\n"
    "      barcode-cli print --workbook FILE [选项]\n"
    "      barcode-cli print --txt FILE [--titles FILE] [--numbered] [选项]\n"
    "\n"
    "像窗口的打印命令一样打印标签，使用设置数据库里的标签设计和打印设置（纸张、\n"
    "列数、边距、居中、速度、A4 版网格、打印机）。在标签打印机上，标签按保存的\n"
    "列数并排组成一排，每排一个打印任务，每排之后按保存的速度暂停；A4 模式下\n"
    "标签排满一张纸，每张一个打印任务。标签图片总是跟随纸张：尺寸是标签的毫米数\n"
    "乘以打印机的分辨率（打印机不告知时按 200 dpi）。\n"
    "\n"
    "打印的标签按打印机的点制作：条码的每个模块是整数个点，至少 2 个点且至少\n"
    "0.17 毫米（203 dpi 时 2 点，300 dpi 时 3 点，600 dpi 时 5 点），两边留出\n"
    "条码类型的静区；条码至少 5 毫米高且至少是条码宽度的 15%。标签打印机上的\n"
    "文字按点黑白绘制，A4 纸上的保持平滑。放不下这样的条码的标签不打印：单份\n"
    "打印什么也不打印，标准错误输出说明标签要多宽（或多高）才放得下，退出状态 1；\n"
    "批量打印把这条记录报告为问题，下一条记录接着占用它的位置。\n"
    "\n"
    "打印什么（只选一个）：\n"
    "  --copies N        保存的标签打印 N 份（1 到 1000000）\n"
    "  --data TEXT       与 --copies 一起用：用这个数据代替保存的数据\n"
    "  --sequence START  从 START 起递增编码的批量打印\n"
    "  --qty N           序列生成多少个编码\n"
    "  --workbook FILE   工作簿各行的批量打印（.xlsx、.xls、.ods 或 .csv，按文件\n"
    "                    内容识别）；第 4 列是份数，0 或更大的整数（其他内容：1 份）\n"
    "  --xlsx FILE       .xlsx 或 .xls 工作簿，与 --workbook 相同（--xls 是同一个\n"
    "  --xls FILE        选项）\n"
    "  --txt FILE        文本文件各行的批量打印\n"
    "  --titles FILE     与 --txt 一起用：标题文本文件，逐行对应\n"
    "  --numbered        与 --txt 一起用：记录按 1、2、3 …… 命名\n"
    "\n"
    "选项：\n"
    "  --printer NAME    在这台打印机上打印，而不是保存的那台；没有安装时不打印。\n"
    "                    不用 --printer 时，与窗口的打印机列表选同一台：保存的\n"
    "                    打印机；没有保存或没有安装时，打印服务列出的最后一台\n"
    "  --settings [DB]   存有设计和打印设置的设置数据库（默认 DB：barcode-cli\n"
    "                    旁边的 config.mdb）\n"
    "  --start-row R     A4 模式：第一张标签放在第一张纸的第 R 行第 C 列\n"
    "  --start-col C     （默认第 1 行第 1 列）\n"
    "  --pdf FILE        不用打印服务：每个打印任务（一排或一张纸）成为同一个\n"
    "                    PDF 文件 FILE 的一页，每页正好是纸张的尺寸，标签每个\n"
    "                    像素一个点；FILE 列在标准输出上，写完后才替换同名文件。\n"
    "                    排与排之间不暂停。\n"
    "  --pdf-per-job     与 --pdf 一起用：改为每个打印任务一个单页 PDF，\n"
    "                    FILE-0001.pdf、FILE-0002.pdf ……（FILE 去掉 .pdf）\n"
    "  --dpi N[xM]       与 --pdf 一起用：页面的分辨率（默认：打印服务知道时取\n"
    "                    要打印的那台打印机的：--printer 的，否则按 --printer\n"
    "                    一项说的规则选的那台；否则 203）\n"
    "\n"
    "标准错误输出显示批量生成自己的消息（中文，与窗口显示的一样）、被条码类型\n"
    "规则或编码器拒绝的数据、批量打印的进度，以及一行总结；写入 PDF 时最后\n"
    "说明写入了哪个文件。Ctrl-C 在下一张标签之前停止（工作簿同一行的几份之间、\n"
    "每排之后的暂停中也可以）；没排满的一排或一张纸不打印；再按一次 Ctrl-C\n"
    "立即结束程序。正常结束时，最后几张标签所在的一排或一张纸会送出。\n"
    "\n"
    "退出状态：\n"
    "  0    每张标签都已打印\n"
    "  1    有数据被编码器拒绝或违反条码类型的规则，或有标签放不下能扫描的条码\n"
    "       （那张标签没有打印）；用 --copies 时，编码器拒绝某一份后停止，放不下\n"
    "       时一份也不打印\n"
    "  2    参数有误，或设置无法使用（数据库无法读取、打印设置里有不是数字的\n"
    "       字段、标签尺寸超出范围）\n"
    "  3    有标签无法生成，或批量生成失败\n"
    "  4    输入文件无法读取或没有记录\n"
    "  5    某条记录的名字含有 \\ / : * ? \" < > | 中的字符；批次在那里停止\n"
    "  6    没有安装打印机（\"没有找到打印机！\"），或要用的打印机没有安装；\n"
    "       这些标签没有打印\n"
    "  7    打印服务拒绝了打印任务、队列已暂停、无法连接打印服务或打印服务没有\n"
    "       应答，或 PDF 无法写入；原因在标准错误输出上，之前送出的任务保留\n"
    "  130  被 Ctrl-C 中断\n";

namespace {

// The usage a refusal shows: print's, or check's when check --print sets up
// its batch through here.
const char* usageText = kPrintUsage;
int usage(const QString& why) { return usageError(why, usageText); }

// The resolution a PDF takes when neither --dpi nor the spooler tells: the
// usual label printer's.
constexpr PrinterResolution kPdfFallbackDpi{203, 203};
constexpr int kMaxCopies = 1'000'000;   // what the print job accepts

// ---- options ----------------------------------------------------------------

struct PrintArgs {
    std::optional<QString> printer;
    std::optional<int> copies;          // the single print
    SourceChoice source;                // or a printing batch run
    QString inputFile;
    QString database;
    std::optional<QString> data;
    QString pdf;                        // a PDF file instead of the spooler
    bool pdfPerJob = false;             // a PDF file per print job instead
    std::optional<PrinterResolution> dpi;
    std::optional<int> startRow;
    std::optional<int> startCol;
};

bool positiveNumber(const QString& text, int max, int* out)
{
    qint64 value = 0;
    if (!convertBatchInteger(text, &value) || value < 1 || value > max)
        return false;
    *out = int(value);
    return true;
}

} // namespace

std::optional<PrinterResolution> parseDpiOption(const QString& text)
{
    static const QRegularExpression form(QStringLiteral("^(\\d{1,5})(?:x(\\d{1,5}))?$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const int x = m.captured(1).toInt();
    const int y = m.captured(2).isEmpty() ? x : m.captured(2).toInt();
    if (x < 1 || y < 1 || x > kMaxDpi || y > kMaxDpi)
        return std::nullopt;
    return PrinterResolution{x, y};
}

namespace {

// --pdf out/label.pdf: every print job a page of out/label.pdf; with
// --pdf-per-job a file each, out/label-0001.pdf, -0002.pdf, ...
struct PdfTarget {
    QString folder;
    QString stem;   // the file name without .pdf; also the PDF printer's name
    QString file;   // the one file
};
PdfTarget pdfTarget(const QString& file)
{
    const QFileInfo info(file);
    QString stem = info.fileName();
    if (stem.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        stem.chop(4);
    const QString folder = QDir::cleanPath(info.absolutePath());
    return {folder, stem, folder + QLatin1Char('/') + info.fileName()};
}

std::optional<QString> parsePrint(const QStringList& args, PrintArgs& out)
{
    QCommandLineParser p;
    const SourceOptions sources;
    const QCommandLineOption printer(QStringLiteral("printer"), {}, QStringLiteral("NAME"));
    const QCommandLineOption copies(QStringLiteral("copies"), {}, QStringLiteral("N"));
    const QCommandLineOption settings(QStringLiteral("settings"), {}, QStringLiteral("DB"));
    const QCommandLineOption pdf(QStringLiteral("pdf"), {}, QStringLiteral("FILE"));
    const QCommandLineOption pdfPerJob(QStringLiteral("pdf-per-job"));
    const QCommandLineOption dpi(QStringLiteral("dpi"), {}, QStringLiteral("N[xM]"));
    const QCommandLineOption data(QStringLiteral("data"), {}, QStringLiteral("TEXT"));
    const QCommandLineOption startRow(QStringLiteral("start-row"), {}, QStringLiteral("R"));
    const QCommandLineOption startCol(QStringLiteral("start-col"), {}, QStringLiteral("C"));
    p.addOptions(sources.options());
    p.addOptions({printer, copies, settings, pdf, pdfPerJob, dpi, data, startRow, startCol});
    const QStringList valueOptions = SourceOptions::valueOptionNames()
        + QStringList{QStringLiteral("--printer"), QStringLiteral("--copies"),    QStringLiteral("--pdf"),
                      QStringLiteral("--dpi"),     QStringLiteral("--data"),      QStringLiteral("--start-row"),
                      QStringLiteral("--start-col")};
    if (!p.parse(QStringList{QStringLiteral("barcode-cli print")} + withSettingsDatabase(args, valueOptions)))
        return parserError(p);
    if (!p.positionalArguments().isEmpty())
        return u(cli_text::kUnknownArgument).arg(p.positionalArguments().constFirst());

    if (sources.chosen(p) + int(p.isSet(copies)) != 1)
        return u(cli_text::kChooseOnePrintSource);
    if (const auto err = sources.read(p, out.source, out.inputFile))
        return err;
    if (p.isSet(copies)) {
        int n = 0;
        if (!positiveNumber(p.value(copies), kMaxCopies, &n))
            return u(cli_text::kCopiesRange).arg(kMaxCopies);
        out.copies = n;
    }
    if (p.isSet(data)) {
        if (!p.isSet(copies))
            return u(cli_text::kDataNeedsCopies);
        out.data = p.value(data);
    }
    if (p.isSet(printer)) {
        out.printer = p.value(printer);
        if (out.printer->isEmpty())
            return u(cli_text::kPrinterNeedsName);
    }
    if (p.isSet(pdf)) {
        out.pdf = p.value(pdf);
        if (out.pdf.isEmpty() || pdfTarget(out.pdf).stem.isEmpty())
            return u(cli_text::kPdfNeedsName);
    }
    if (p.isSet(pdfPerJob)) {
        if (!p.isSet(pdf))
            return u(cli_text::kPdfPerJobNeedsPdf);
        out.pdfPerJob = true;
    }
    if (p.isSet(dpi)) {
        if (!p.isSet(pdf))
            return u(cli_text::kDpiNeedsPdf);
        out.dpi = parseDpiOption(p.value(dpi));
        if (!out.dpi)
            return u(cli_text::kDpiRange).arg(kMaxDpi);
    }
    for (const auto& [option, target] : {std::pair{&startRow, &out.startRow}, std::pair{&startCol, &out.startCol}}) {
        if (!p.isSet(*option))
            continue;
        int n = 0;
        if (!positiveNumber(p.value(*option), kSheetGridMax, &n))
            return u(cli_text::kStartCellRange).arg(option->names().constFirst()).arg(kSheetGridMax);
        *target = n;
    }
    out.database = p.isSet(settings) ? p.value(settings) : programConfigDatabase();
    return std::nullopt;
}

// ---- the print settings ---------------------------------------------------

// The caption a user knows a print settings field by.
QString fieldCaption(const QString& objectName)
{
    static const std::pair<const char*, const char*> captions[] = {
        {"edt_print_w", "打印纸宽度"}, {"edt_print_h", "打印纸高度"}, {"edt_print_L", "左边距"},
        {"edt_print_r", "右边距"},     {"edt_print_t", "上边距"},     {"edt_print_b", "下边距"},
        {"edt_page_w", "宽"},          {"edt_page_h", "高"},          {"edt_a4_left", "A4 左边距"},
        {"edt_a4_right", "A4 右边距"}, {"edt_a4_top", "A4 上边距"},   {"edt_a4_bot", "A4 下边距"},
    };
    for (const auto& [name, caption] : captions) {
        if (objectName == QLatin1String(name))
            return u(caption);
    }
    return objectName;
}

// The paper part of the confirmation the settings load runs, and the two
// list handlers it runs before. A field that holds no number is refused here
// in both modes: the window skips the rest of a sheet silently, which would
// print on a grid nobody chose.
std::optional<QString> confirmPaper(PrintSettings& s)
{
    if (const auto columns = stripColumnsForEntry(s.cb_cols))
        s.strip_columns = *columns;
    if (const auto speed = rowsPerMinuteForEntry(s.cb_print_freq))
        s.rows_per_minute = *speed;

    const PaperDerivation paper = derivePaper(s);
    auto notANumber = [](const QString& field, const QString& text) {
        return u(cli_text::kPrintFieldNotANumber).arg(fieldCaption(field), field, text);
    };
    if (!paper.ok)
        return notANumber(paper.badField, paper.badText);
    if (s.a4_mode) {
        const std::pair<const char*, const QString*> fields[] = {
            {"edt_page_w", &s.edt_page_w},   {"edt_page_h", &s.edt_page_h}, {"edt_a4_left", &s.edt_a4_left},
            {"edt_a4_right", &s.edt_a4_right}, {"edt_a4_top", &s.edt_a4_top}, {"edt_a4_bot", &s.edt_a4_bot},
        };
        for (const auto& [name, text] : fields) {
            double value = 0;
            if (!parseMillimetres(*text, &value))
                return notANumber(QString::fromLatin1(name), *text);
        }
    }
    if (!(s.label_w_mm > 0.0f) || !(s.label_h_mm > 0.0f))
        return u(cli_text::kNoLabelOnPaper).arg(double(s.label_w_mm))
            .arg(double(s.label_h_mm));
    return std::nullopt;
}

// The confirmations the window runs before its print job, through the one
// core confirmation: the settings load's, which sizes the image to the paper
// when the design follows it and leaves margins and fonts as stored; and,
// when the stored image size was the user's own, the print commands' own,
// which switches it to follow the paper and brings the margins (and, where
// the resolution or label height changed, the font sizes) along.
PrinterAnswer followPaper(LabelSettings& design, PrintSettings& s, PrinterBackend& printer)
{
    ConfirmationContext load;
    load.settingsLoading = true;
    load.sizeFollowsPaper = design.cb_ratio == 0;
    const PrintConfirmation loaded = confirmPrintSettings(s, printer, s.cb_printers, load);
    applyToDesign(loaded.design, design);
    if (loaded.printer != PrinterAnswer::Answered || design.cb_ratio == 0)
        return loaded.printer;

    ConfirmationContext printing;
    printing.forceSizeFollowsPaper = true;
    const PrintConfirmation forced = confirmPrintSettings(s, printer, s.cb_printers, printing);
    applyToDesign(forced.design, design);
    return forced.printer;
}

// The single preview that follows every confirmation fits the two font
// sizes to the new image size, on the data and title the window shows; the
// print job then composes with those sizes.
void fitFonts(LabelSettings& design)
{
    int width = 0, height = 0;
    if (!parseWholeNumber(design.edt_w, &width) || !parseWholeNumber(design.edt_h, &height))
        return;
    const double minHeight = minimumTextHeight(height, design.cb_nolimit);
    const QString data = trimControl(design.memo1);
    if (!data.isEmpty()) {
        const int spaces = design.cmb_space;
        const QString measured = spaces > 0 ? spaceAdd(data, spaces) : data;
        design.cb_size1 = QString::number(fitFontSize(design.cb_name1, design.cb_size1.toInt(), measured, minHeight, width));
    }
    const QString title = trimControl(design.edt_note);
    if (!title.isEmpty())
        design.cb_size = QString::number(fitFontSize(design.cb_name, design.cb_size.toInt(), title, minHeight, width));
}

// The command line as the print sink's host: the settings given, the
// missing printer as a line (and remembered for the exit code), and a wait
// after each strip that a Ctrl-C ends.
class CliPrintSinkHost : public PrintSinkHost {
public:
    // `paced`: a printer is fed no faster than its speed; a file needs no wait.
    CliPrintSinkHost(CliBatchHost& host, const PrintSettings& print, bool paced)
        : host_(host), print_(print), paced_(paced)
    {
    }

    bool printerMissing = false;

    PrintSettings printSettings() override { return print_; }
    void warnNoPrinter(const QString& text) override
    {
        printerMissing = true;
        host_.line(text);
    }
    void pauseAfterStrip(int ms) override
    {
        if (paced_)
            sleepUnlessInterrupted(ms);
    }
    int sheetPictureType() override { return host_.design().cb_pic_type; }

private:
    CliBatchHost& host_;
    const PrintSettings& print_;
    bool paced_;
};

// ---- loading ----------------------------------------------------------------

// The design and the print settings, as the window holds them after loading
// these settings, with --printer and the sheet's start cell. An exit status
// when they cannot be used.
std::optional<int> loadPrintSettings(const PrintArgs& pa, LabelSettings& design, PrintSettings& print)
{
    SettingsRow row;
    QString error;
    if (!loadSettingsRow(pa.database, &row, &error))
        return usage(error);
    design = labelSettingsFromRow(row);
    applyStoredBarColor(design, pa.database);
    if (!validCodeIndex(design.cb_codetype))
        return usage(u(cli_text::kStoredCodeTypeInvalid));
    print = printSettingsFromRow(row);
    if (pa.printer)
        print.cb_printers = *pa.printer;
    if (const auto err = confirmPaper(print))
        return usage(*err);

    if (pa.startRow || pa.startCol) {
        if (!print.a4_mode)
            return usage(u(cli_text::kStartCellNeedsSheets));
        if (pa.startRow.value_or(1) > print.sheet_rows || pa.startCol.value_or(1) > print.sheet_cols)
            return usage(u(cli_text::kStartCellOffSheet).arg(print.sheet_rows)
                             .arg(print.sheet_cols)
                             .arg(pa.startRow.value_or(1))
                             .arg(pa.startCol.value_or(1)));
    }
    return std::nullopt;
}

// ---- the printer ------------------------------------------------------------

// The spooler's printer, or PDF files at a resolution of their own.
struct ChosenPrinter {
    std::unique_ptr<PrinterBackend> backend;
    PdfPrinterBackend* pdf = nullptr;   // the backend, when it writes PDF files
    QString shown;                      // the printer or file the summary names
};

std::optional<int> choosePdfPrinter(const PrintArgs& pa, PrintSettings& print, ChosenPrinter& chosen)
{
    PrinterResolution dpi = pa.dpi.value_or(PrinterResolution{});
    if (!pa.dpi) {
        // The PDF shows what the printer a print would choose gets, when the
        // spooler knows it: --printer's, else the one the window's list
        // selects for the stored name.
        CupsPrinterBackend spooler;
        const QString meant = pa.printer ? print.cb_printers : printerFor(spooler.printers(), print.cb_printers);
        if (!meant.isEmpty() && spooler.selectPrinter(meant))
            dpi = spooler.resolution();
    }
    if (dpi.x <= 0 || dpi.y <= 0)
        dpi = kPdfFallbackDpi;
    const PdfTarget target = pdfTarget(pa.pdf);
    auto backend = pa.pdfPerJob ? std::make_unique<PdfPrinterBackend>(target.folder, dpi, target.stem)
                                : PdfPrinterBackend::intoOneFile(target.file, dpi, target.stem);
    backend->makeFolderWithFirstPage();
    chosen.pdf = backend.get();
    chosen.backend = std::move(backend);
    // The print steps select the printer of the settings by name.
    print.cb_printers = target.stem;
    chosen.shown = pa.pdfPerJob ? QDir::toNativeSeparators(target.folder + QLatin1Char('/') + target.stem)
            + u(cli_text::kPdfPerJobFiles)
                                : QDir::toNativeSeparators(target.file);
    return std::nullopt;
}

std::optional<int> chooseSpoolerPrinter(const PrintArgs& pa, PrintSettings& print, ChosenPrinter& chosen)
{
    chosen.backend = std::make_unique<CupsPrinterBackend>();
    const QStringList installed = chosen.backend->printers();
    if (installed.isEmpty()) {
        // No list from a spooler that does not answer says nothing about
        // what is installed: that is a spooler that cannot be reached.
        // With no printer chosen yet there is none to name: what failed is
        // the list.
        if (const QString problem = chosen.backend->spoolerProblem(); !problem.isEmpty()) {
            printErr(print.cb_printers.isEmpty() ? u(print_text::kSpoolerUnreachableForList).arg(problem)
                                                 : unreachableSpoolerMessage(*chosen.backend, print.cb_printers));
            return kPrintFailed;
        }
        printErr(u(print_text::kNoPrinter));
        return kNoPrinter;
    }
    // The stored name means the printer the window's list selects for it,
    // so both print the same page; a printer asked for by --printer is
    // taken as asked, or refused.
    if (!pa.printer) {
        const QString stored = print.cb_printers;
        print.cb_printers = printerFor(installed, stored);
        if (!stored.isEmpty() && print.cb_printers != stored)
            printErr(u(cli_text::kStoredPrinterNotInstalled).arg(stored, print.cb_printers));
    }
    chosen.shown = print.cb_printers;
    return std::nullopt;
}

// The printer chosen, and the design brought to its paper and resolution.
std::optional<int> choosePrinter(const PrintArgs& pa, LabelSettings& design, PrintSettings& print,
                                 ChosenPrinter& chosen)
{
    const auto refused = pa.pdf.isEmpty() ? chooseSpoolerPrinter(pa, print, chosen) : choosePdfPrinter(pa, print, chosen);
    if (refused)
        return refused;
    switch (followPaper(design, print, *chosen.backend)) {
    case PrinterAnswer::NoPrinters:
        printErr(u(print_text::kNoPrinter));
        return kNoPrinter;
    case PrinterAnswer::NotInstalled:
        printErr(u(print_text::kPrinterGone).arg(print.cb_printers));
        printErr(u(cli_text::kChooseInstalledPrinter));
        return kNoPrinter;
    case PrinterAnswer::Answered:
        break;
    }
    return std::nullopt;
}

// ---- the job ----------------------------------------------------------------

// The label size, the data field and the fonts of what is printed: --copies
// of the stored label (or of --data), or a printing batch run.
std::optional<int> prepareJob(const PrintArgs& pa, LabelSettings& design, BatchRunSetup& setup)
{
    if (const auto sizeError = settleLabelSize(design, setup))
        return usage(*sizeError);
    if (pa.copies) {
        if (pa.data)
            design.memo1 = *pa.data;
        fitFonts(design);
    } else if (pa.source.autoadd) {
        placeSequenceStart(design, setup);
        fitFonts(design);
    } else {
        fitFonts(design);
        design.memo1.clear();
        if (!inputFilesReadable({pa.inputFile, pa.source.titlePath}))
            return kInputUnreadable;
    }
    return std::nullopt;
}

// How a job ended: its exit status, and what went out (copies handed over,
// or records done with the labels made), the words for it put together
// once a PDF is in place.
struct JobEnd {
    int code = kOk;
    int handedOver = 0;
    std::function<QString(int)> doneText;
    // The problems of a printing run that went to its end (a record refused
    // for want of room, data the encoder refused), for the summary.
    QString problems;
};

JobEnd printCopiesJob(int copies, CliBatchHost& host, LabelOutput& output, BatchRunState& state, bool a4Mode)
{
    JobEnd end;
    const QString copiesText = QString::number(copies);
    const PrintJobResult r = printCopies(host, output, state, [&copiesText] { return copiesText; }, a4Mode);
    switch (r.end) {
    case PrintJobResult::End::Done:
        end.code = host.errorLines.isEmpty() ? kOk : kRejected;
        break;
    case PrintJobResult::End::EncodeFailed:
    case PrintJobResult::End::NoRoom:
        end.code = kRejected;
        break;
    case PrintJobResult::End::Cancelled:
        end.code = kInterrupted;
        break;
    case PrintJobResult::End::Failed:
        end.code = host.printFailed || r.printerFailed ? kPrintFailed
                   : host.designRefused                ? kBadArguments
                                                       : kWriteFailed;
        break;
    }
    // A copy counts once its strip or sheet went out.
    end.handedOver = r.handedOver;
    end.doneText = [copies](int n) {
        return u(cli_text::kCopiesDone).arg(n).arg(copies);
    };
    return end;
}

JobEnd printBatchJob(const QString& inputFile, CliBatchHost& host, LabelOutput& output, BatchRunState& state)
{
    JobEnd end;
    const BatchRun::Summary summary = BatchRun(host, output, state).run();
    end.code = exitCodeForRun(summary, host, inputFile);
    end.handedOver = summary.done;
    end.doneText = [summary](int n) {
        return u(cli_text::kRecordsDone).arg(n).arg(summary.announced).arg(summary.labels);
    };
    if (summary.end == BatchRun::End::Completed && !summary.problems.empty())
        end.problems = runOutcomeText(summary);
    return end;
}

// The one PDF file goes in place now, with every page printed into it, also
// after Ctrl-C or a failure part-way; the files written are listed on
// standard output. Returns the documents written.
int finishPdf(PdfPrinterBackend& pdf, const QString& printerName, JobEnd& end)
{
    QString why;
    if (!pdf.finish(&why)) {
        if (end.code != kPrintFailed)
            printErr(u(print_text::kPrintFileFailed).arg(printerName, why));
        end.code = kPrintFailed;
        end.handedOver = 0;
    }
    for (const QString& file : pdf.documents())
        std::fputs((QDir::toNativeSeparators(file) + QLatin1Char('\n')).toLocal8Bit().constData(), stdout);
    return pdf.pages();
}

QString summaryLine(const JobEnd& end, int documents, const ChosenPrinter& chosen, const PrintSettings& print,
                    const LabelSettings& design)
{
    return u(cli_text::kPrintSummary).arg(end.doneText(end.handedOver), QString::number(documents),
             chosen.pdf ? u(cli_text::kWrittenAs) : u(cli_text::kSentTo), chosen.shown,
             print.a4_mode ? u(cli_text::kA4Sheets).arg(print.sheet_rows).arg(print.sheet_cols)
                           : u(cli_text::kLabelsAStrip).arg(print.strip_columns),
             u(cli_text::kLabelsOfSize).arg(design.edt_w, design.edt_h, resolutionText(print.dpi_x, print.dpi_y)));
}

} // namespace

std::optional<int> preparePrintedBatch(const QString& database, std::optional<PrinterResolution> dpi,
                                       const SourceChoice& source, const QString& inputFile, PrintedBatch& out)
{
    usageText = kCheckUsage;
    PrintArgs pa;
    pa.database = database;
    pa.dpi = dpi;
    pa.source = source;
    pa.inputFile = inputFile;
    PrintSettings print;
    if (const auto code = loadPrintSettings(pa, out.design, print))
        return *code;
    ChosenPrinter printer;
    if (dpi) {
        // A PDF printer at that resolution that is never printed on: the
        // confirmation asks it as print --pdf --dpi does.
        auto backend = std::make_unique<PdfPrinterBackend>(QDir::tempPath(), *dpi, QStringLiteral("check"));
        print.cb_printers = QStringLiteral("check");
        printer.backend = std::move(backend);
        switch (followPaper(out.design, print, *printer.backend)) {
        case PrinterAnswer::Answered:
            break;
        case PrinterAnswer::NoPrinters:
        case PrinterAnswer::NotInstalled:
            printErr(u(print_text::kNoPrinter));
            return kNoPrinter;
        }
    } else if (const auto code = choosePrinter(pa, out.design, print, printer)) {
        return *code;
    }
    out.setup.source = source;
    out.setup.a4Mode = print.a4_mode;
    if (const auto code = prepareJob(pa, out.design, out.setup))
        return *code;
    QString error;
    if (!readLabelSize(out.setup, &out.width, &out.height, &error))
        return usage(error);
    // What PrintSink makes the printed labels for.
    out.target = LabelTarget::paper(print.dpi_x > 0 ? print.dpi_x : PrintSettings{}.dpi_x, !print.a4_mode);
    return std::nullopt;
}

int runPrint(const QStringList& args)
{
    PrintArgs pa;
    if (const auto err = parsePrint(args, pa))
        return usage(*err);
    // Every label allocates and frees a few megabytes (the symbol, its
    // stretched copies). With the C library's default the freed top of the
    // heap went back to the kernel after each label and was faulted in
    // again for the next: a fifth of a sheet run's time. The memory is kept
    // for the next label instead; the peak stays what it was.
    mallopt(M_TRIM_THRESHOLD, 128 << 20);

    LabelSettings design;
    PrintSettings print;
    if (const auto code = loadPrintSettings(pa, design, print))
        return *code;
    ChosenPrinter printer;
    if (const auto code = choosePrinter(pa, design, print, printer))
        return *code;
    BatchRunSetup setup;
    setup.source = pa.source;
    setup.a4Mode = print.a4_mode;
    if (const auto code = prepareJob(pa, design, setup))
        return *code;

    BatchRunState state;
    state.print_mode = !pa.copies;
    state.save_files = false;
    if (print.a4_mode)
        setSheetStart(state.job, pa.startRow.value_or(1), pa.startCol.value_or(1));
    CliBatchHost host(design, setup, state);
    host.holdPrintDone = printer.pdf != nullptr;

    CliPrintSinkHost sinkHost(host, print, !printer.pdf);
    PrintSink sink(sinkHost, printer.backend.get());

    Composer composer;
    LabelOutput output(composer, state, ProgramFolder::ofRunningProgram().path(), &sink);

    JobEnd end;
    {
        const InterruptHandler interrupts;
        end = pa.copies ? printCopiesJob(*pa.copies, host, output, state, print.a4_mode)
                        : printBatchJob(pa.inputFile, host, output, state);
    }
    host.endBar();
    // Labels the job dropped because the printers went away printed nothing.
    if (sinkHost.printerMissing && (end.code == kOk || end.code == kRejected))
        end.code = kNoPrinter;

    const int documents = printer.pdf ? finishPdf(*printer.pdf, print.cb_printers, end) : sink.printedDocuments();
    if (printer.pdf && documents > 0 && (end.code == kOk || end.code == kRejected))
        host.line(u(cli_text::kPdfWritten).arg(printer.shown));
    QString summary = summaryLine(end, documents, printer, print, design);
    if (!end.problems.isEmpty())
        summary += u(cli_text::kOutcomeSeparator) + end.problems;
    host.line(summary);
    return end.code;
}

} // namespace bc::cli
