#pragma once
// What barcode-cli says in its own words. People read standard error in
// the window's language, Chinese; scripts read the exit status, --json and
// standard output (the files written, the printer list), which stay as
// they are. Latin letters here are names: code types (EAN-13, CODE-128),
// options (--out), file extensions, units (dpi), PDF, zint, CUPS, and the
// placeholders of the usage texts (FILE, DIR). The run's and the printer's
// messages are the core's (BatchTexts.h, PrintTexts.h); the barcode
// library's are wrapped by ZintTexts.h; the usage texts stand beside their
// subcommands.

namespace bc::cli_text {

// ---- What every subcommand says ----------------------------------------------

// Before every line of ours on standard error.
inline constexpr char kProgramPrefix[] = "barcode-cli: ";
inline constexpr char kUnknownCommand[] = "barcode-cli: 没有这个命令：“%1”";
inline constexpr char kUnknownArgument[] = "多余的参数：“%1”";
// The option parser's refusals, in our words: the option as given.
inline constexpr char kUnknownOption[] = "没有这个选项：%1";
inline constexpr char kMissingValue[] = "选项 %1 后面缺少值";
inline constexpr char kUnexpectedValue[] = "选项 %1 不带值";
inline constexpr char kBadOptions[] = "选项有误";
// The database's path follows.
inline constexpr char kCannotReadSettings[] = "无法读取设置数据库 ";
inline constexpr char kStoredCodeTypeInvalid[] = "设置里保存的条码类型不在 0 到 18 之间";
inline constexpr char kStoredSizeNotANumber[] = "设置里保存的图片尺寸不是整数";
// render's --size or stored size; %3 and %4 are the composer's limits.
inline constexpr char kLabelSizeOutOfRange[] =
    "标签尺寸 %1x%2 超出范围（每边最多 %3 像素，总共最多 %4 像素）";
// The same for the stored size of a run.
inline constexpr char kStoredLabelSizeOutOfRange[] =
    "设置里保存的标签尺寸 %1x%2 超出范围（每边最多 %3 像素，总共最多 %4 像素）";
inline constexpr char kCannotWriteFile[] = "barcode-cli: 无法写入 %1：%2";
inline constexpr char kLibraryDidNotStart[] = "barcode-cli: 条码库无法启动";

// ---- render ------------------------------------------------------------------

inline constexpr char kTypeIndexRange[] = "--type 取条码类型的序号，0 到 18";
inline constexpr char kSizeForm[] = "--size 取 宽x高 的像素数，例如 1200x720";
inline constexpr char kOutputNeedsName[] = "-o 后面需要文件名";
inline constexpr char kTypeRequired[] = "缺少 --type";
inline constexpr char kDataRequired[] = "缺少 --data";
inline constexpr char kOutputRequired[] = "缺少 -o FILE";
inline constexpr char kOutputRasterOnly[] = "输出文件必须以 .png、.jpg、.bmp 或 .gif 结尾";
inline constexpr char kDesignFieldNotANumber[] = "设计里的 %1 不是整数";

// ---- The run options of batch, check and print -------------------------------

inline constexpr char kChooseOneSource[] = "请只选一个数据来源：--sequence、--workbook、--xlsx、--xls 或 --txt";
inline constexpr char kFormatValues[] = "--format 取 png、jpg、bmp、gif、eps、svg 或 pcx";
inline constexpr char kEan13LongValues[] = "--ean13-long 取 cut 或 code128";
inline constexpr char kSequenceNeedsQty[] = "--sequence 和 --qty 要一起用";
inline constexpr char kTitlesNeedTxt[] = "--titles 和 --numbered 只能与 --txt 一起用";
inline constexpr char kSequenceStartForm[] = "--sequence 的起始编码必须以数字结尾，例如 ABC001";
inline constexpr char kQtyRange[] = "--qty 取 1 或更大的整数";
inline constexpr char kTxtNeedsName[] = "--txt 和 --titles 后面需要文件名";
inline constexpr char kWorkbookSuffix[] = "--xlsx 和 --xls 取以 .xlsx 或 .xls 结尾的工作簿";
inline constexpr char kWorkbookAnyKind[] = "--workbook 取 .xlsx、.xls、.ods 或 .csv 文件";
// %2 is one of the two below.
inline constexpr char kCannotReadInput[] = "barcode-cli: 无法读取 %1：%2";
inline constexpr char kNotAFile[] = "不是文件";
inline constexpr char kNoSuchFile[] = "文件不存在";
inline constexpr char kStoredPicTypeInvalid[] =
    "设置里保存的图片类型不是七种格式之一，请用 --format 选择";

// ---- batch -------------------------------------------------------------------

inline constexpr char kOutRequired[] = "缺少 --out DIR";
inline constexpr char kVectorNeedsZint[] =
    "barcode-cli: 无法生成 %1 图片：barcode-cli 旁边没有 zint 程序（%2）";
inline constexpr char kZintDidNotStart[] = "barcode-cli: barcode-cli 旁边的 zint 程序无法启动";
// The end of the summary line when the run itself said nothing.
inline constexpr char kOutcomeZintDidNotStart[] = "barcode-cli 旁边的 zint 程序无法启动";
inline constexpr char kOutcomeLabelNotDrawn[] = "条码库画不出的标签没有写入";
// Records done, records, pictures written, the folder, the outcome.
inline constexpr char kBatchSummary[] = "barcode-cli: 完成 %1 / %2 条记录，%3 张图片写入 %4，%5";
// ... when no picture was written and the folder was never made.
inline constexpr char kBatchSummaryNoPictures[] = "barcode-cli: 完成 %1 / %2 条记录，没有写入图片，%3";

// ---- What a run shows on standard error, per record and at its end -----------

// A record by number and data; copies of one label are named by their data alone.
inline constexpr char kWhichRecord[] = "第 %1 条 %2";
// Data and names in quotes.
inline constexpr char kQuoted[] = "“%1”";
inline constexpr char kRecordSwitchedToCode128[] =
    "barcode-cli: 第 %1 条：数据超过13位，从这条记录起改用 CODE-128";
inline constexpr char kRecordCut[] =
    "barcode-cli: 第 %1 条：%2 截为 %3（EAN-13 只取前13位；"
    "用 --ean13-long code128 则改用 CODE-128）";
// Which label, and what the rules or the encoder say of it.
inline constexpr char kLabelProblem[] = "barcode-cli: %1：%2";
inline constexpr char kLabelLibraryDidNotStart[] =
    "barcode-cli: %1：条码库无法启动，没有写入文件";
// Which label, then the run's own words for the switch (BatchTexts.h).
inline constexpr char kLabelFellBackToCode128[] = "barcode-cli: %1：%2";
// Which label, and zint's refusal (ZintTexts.h).
inline constexpr char kLabelZintRefused[] = "barcode-cli: %1：%2，没有写入图片";
// The run's own progress text follows.
inline constexpr char kProgress[] = "barcode-cli: 进度 ";
inline constexpr char kNoRecords[] = "barcode-cli: %1 里没有记录";
inline constexpr char kAtRecord[] = "在第 %1 条";
inline constexpr char kOutcomeInterrupted[] = "已中断";
inline constexpr char kOutcomeBadName[] = "%1停止：图片名含有 \\ / : * ? \" < > | 中的字符";
inline constexpr char kOutcomeStopped[] = "%1停止";
inline constexpr char kOutcomeStoppedBecause[] = "%1停止：%2";
// The one problem: its record, name and reason.
inline constexpr char kOutcomeOneProblem[] = "1 个问题，在第 %1 条 %2：%3";
// The count of problems, and the first: its record, name and reason.
inline constexpr char kOutcomeProblems[] = "%1 个问题，第一个在第 %2 条 %3：%4";
inline constexpr char kOutcomeSeparator[] = "；";
inline constexpr char kNoProblems[] = "没有问题";

// ---- printers and print ------------------------------------------------------

// `printers` lists this on standard output, where scripts read it: it stays.
inline constexpr char kResolutionUnknownListed[] = "resolution unknown";
inline constexpr char kResolutionUnknown[] = "分辨率未知";
inline constexpr char kResolution[] = "%1x%2 dpi";
inline constexpr char kChooseOnePrintSource[] = "请只选一个：--copies、--sequence、--workbook、--xlsx、--xls 或 --txt";
inline constexpr char kCopiesRange[] = "--copies 取 1 到 %1 的整数";
inline constexpr char kDataNeedsCopies[] = "--data 只与 --copies 一起用；批量打印的数据来自记录";
inline constexpr char kPrinterNeedsName[] = "--printer 后面需要打印机名";
inline constexpr char kPdfNeedsName[] = "--pdf 后面需要文件名，例如 out/label.pdf";
inline constexpr char kPdfPerJobNeedsPdf[] = "--pdf-per-job 只与 --pdf 一起用";
inline constexpr char kDpiNeedsPdf[] = "--dpi 只与 --pdf 一起用；打印机自己会告知分辨率";
inline constexpr char kDpiRange[] = "--dpi 取每英寸点数 N 或 NxM，1 到 %1";
inline constexpr char kCheckDpiNeedsPrint[] = "--dpi 只与 --print 一起用：按这个分辨率判断打印出的标签";
// %1 is start-row or start-col.
inline constexpr char kStartCellRange[] = "--%1 取 1 到 %2 的整数";
// The field's caption, its name in the database, its text.
inline constexpr char kPrintFieldNotANumber[] = "设置里保存的打印设置“%1”（%2）的值“%3”不是数字";
inline constexpr char kNoLabelOnPaper[] =
    "按设置里保存的打印设置，标签是 %1 x %2 毫米，无法在上面打印";
inline constexpr char kStartCellNeedsSheets[] =
    "--start-row 和 --start-col 只用于 A4 版；设置里保存的是标签打印机";
inline constexpr char kStartCellOffSheet[] =
    "一张纸有 %1 行 %2 列，第 %3 行第 %4 列不在纸上";
// How the files of --pdf-per-job are shown, after their stem.
inline constexpr char kPdfPerJobFiles[] = "-NNNN.pdf";
// The stored printer, the one printed on instead.
inline constexpr char kStoredPrinterNotInstalled[] =
    "barcode-cli: 设置里保存的打印机“%1”没有安装，改用“%2”（与窗口的打印机列表相同）";
inline constexpr char kChooseInstalledPrinter[] =
    "barcode-cli: “barcode-cli printers” 列出已安装的打印机；请用 --printer 选一台";
inline constexpr char kCopiesDone[] = "完成 %1 / %2 份";
inline constexpr char kRecordsDone[] = "完成 %1 / %2 条记录，%3 张标签";
// What was done, documents, written as or sent to, where, the paper, the labels.
inline constexpr char kPrintSummary[] = "barcode-cli: %1，%2 个文档%3 %4（%5，%6）";
inline constexpr char kWrittenAs[] = "写入";
inline constexpr char kSentTo[] = "发送到";
inline constexpr char kA4Sheets[] = "A4 纸每张 %1 行 %2 列";
inline constexpr char kLabelsAStrip[] = "每排 %1 张标签";
inline constexpr char kLabelsOfSize[] = "标签 %1x%2 像素，%3";
// A printing run into PDF files says this where a printer's says the
// run's "打印完成，已经发送到默认打印机。": the file, or the files' pattern.
inline constexpr char kPdfWritten[] = "打印完成，已写入 PDF 文件：%1。";

} // namespace bc::cli_text
