// barcode-cli printers: the installed printers with their resolution, as
// the spooler tells them.

#include "CliCommands.h"
#include "CliExitCodes.h"
#include "CliOutput.h"
#include "CliTexts.h"

#include "CupsPrinterBackend.h"
#include "PrintTexts.h"
#include "TextUtil.h"

#include <cstdio>

namespace bc::cli {

// Printed with argument errors and, through the dispatcher, for help; the exit statuses it lists
// are the ones runPrinters returns, so a change to either must be matched in the other.
const char* const kPrintersUsage =
    "用法：barcode-cli printers\n"
    "\n"
    "按打印服务的顺序列出已安装的打印机，每行一台，带分辨率：\n"
    "NAME<TAB>XxY dpi（打印机不告知分辨率时为 \"resolution unknown\"）。\n"
    "\n"
    "退出状态：0 已列出，2 参数有误，6 没有安装打印机（标准错误输出\n"
    "\"没有找到打印机！\"），7 无法连接打印服务或打印服务没有应答（标准错误\n"
    "输出原因，并指出打印服务的地址）\n";

int runPrinters(const QStringList& args)
{
    // The subcommand takes no arguments at all; only the first extra one is named in the error.
    if (!args.isEmpty())
        return usageError(u(cli_text::kUnknownArgument).arg(args.constFirst()), kPrintersUsage);
    CupsPrinterBackend printers;
    const QStringList names = printers.printers();
    // An empty list from a spooler that did not answer says nothing about
    // what is installed.
    auto unreachable = [&printers] {
        printErr(u(print_text::kSpoolerUnreachableForList).arg(printers.spoolerProblem()));
        return kPrintFailed;
    };
    // An empty list is ambiguous, so spoolerProblem() decides: a non-empty problem means the
    // spooler failed, and an empty one means nothing is installed.
    if (names.isEmpty()) {
        if (!printers.spoolerProblem().isEmpty())
            return unreachable();
        printErr(u(print_text::kNoPrinter));
        return kNoPrinter;
    }
    for (const QString& name : names) {
        // A false answer with no spooler problem only means this printer gave no resolution, so it
        // still gets a line, built from a default PrinterResolution. A spooler failure stops the
        // loop after the earlier printers' lines are already on standard output.
        const bool answered = printers.selectPrinter(name);
        if (!answered && !printers.spoolerProblem().isEmpty())
            return unreachable();
        const PrinterResolution dpi = answered ? printers.resolution() : PrinterResolution{};
        const QString line = name + QLatin1Char('\t') + resolutionText(dpi.x, dpi.y, true) + QLatin1Char('\n');
        // The line is converted to the local 8-bit encoding before it goes to standard output.
        std::fputs(line.toLocal8Bit().constData(), stdout);
    }
    return kOk;
}

} // namespace bc::cli
