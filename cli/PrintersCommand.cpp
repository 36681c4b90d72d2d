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

const char* const kPrintersUsage =
    "usage: barcode-cli printers\n"
    "\n"
    "The installed printers, in the spooler's order, one a line with its\n"
    "resolution: NAME<TAB>XxY dpi (\"resolution unknown\" when the printer does\n"
    "not tell).\n"
    "\n"
    "exit status: 0 listed, 2 bad arguments, 6 no printer is installed\n"
    "(\"没有找到打印机！\" on standard error), 7 the spooler cannot be reached\n"
    "(\"无法连接打印服务：\" and the reason on standard error)\n";

int runPrinters(const QStringList& args)
{
    if (!args.isEmpty())
        return usageError(u(cli_text::kUnknownArgument) + args.constFirst(), kPrintersUsage);
    CupsPrinterBackend printers;
    const QStringList names = printers.printers();
    // An empty list from a spooler that did not answer says nothing about
    // what is installed.
    auto unreachable = [&printers] {
        printErr(u(print_text::kSpoolerUnreachableForList).arg(printers.spoolerProblem()));
        return kPrintFailed;
    };
    if (names.isEmpty()) {
        if (!printers.spoolerProblem().isEmpty())
            return unreachable();
        printErr(u(print_text::kNoPrinter));
        return kNoPrinter;
    }
    for (const QString& name : names) {
        const bool answered = printers.selectPrinter(name);
        if (!answered && !printers.spoolerProblem().isEmpty())
            return unreachable();
        const PrinterResolution dpi = answered ? printers.resolution() : PrinterResolution{};
        const QString line = name + QLatin1Char('\t') + resolutionText(dpi.x, dpi.y) + QLatin1Char('\n');
        std::fputs(line.toLocal8Bit().constData(), stdout);
    }
    return kOk;
}

} // namespace bc::cli
