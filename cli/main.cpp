// barcode-cli: the headless front door to the label composer, the batch
// run and printing, for scripts, tests and benchmarks. Each subcommand
// parses its own options.

#include "CliCommon.h"

#include <QGuiApplication>
#include <QStringList>

#include <algorithm>
#include <cstdio>

namespace {

bool isHelp(const QString& a)
{
    return a == QLatin1String("--help") || a == QLatin1String("-h");
}

void printUsage(FILE* to)
{
    std::fputs(bc::cli::kRenderUsage, to);
    std::fputs("\n", to);
    std::fputs(bc::cli::kBatchUsage, to);
    std::fputs("\n", to);
    std::fputs(bc::cli::kCheckUsage, to);
    std::fputs("\n", to);
    std::fputs(bc::cli::kPrintersUsage, to);
    std::fputs("\n", to);
    std::fputs(bc::cli::kPrintUsage, to);
}

} // namespace

int main(int argc, char** argv)
{
    // A command-line program never needs a screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    if (args.isEmpty()) {
        printUsage(stderr);
        return bc::cli::kBadArguments;
    }
    if (isHelp(args.first()) || args.first() == QLatin1String("help")) {
        printUsage(stdout);
        return bc::cli::kOk;
    }
    const QString command = args.takeFirst();
    using Runner = int (*)(const QStringList&);
    struct Subcommand {
        const char* name;
        const char* usage;
        Runner run;
    };
    static const Subcommand subcommands[] = {
        {"render", bc::cli::kRenderUsage, bc::cli::runRender},
        {"batch", bc::cli::kBatchUsage, bc::cli::runBatch},
        {"check", bc::cli::kCheckUsage, bc::cli::runCheck},
        {"printers", bc::cli::kPrintersUsage, bc::cli::runPrinters},
        {"print", bc::cli::kPrintUsage, bc::cli::runPrint},
    };
    for (const Subcommand& s : subcommands) {
        if (command != QLatin1String(s.name))
            continue;
        // Help wins wherever it stands, also after an option that is missing its value.
        if (std::any_of(args.cbegin(), args.cend(), isHelp)) {
            bc::cli::printOut(s.usage);
            return bc::cli::kOk;
        }
        return s.run(args);
    }
    bc::cli::printErr(QStringLiteral("barcode-cli: unknown command: ") + command);
    printUsage(stderr);
    return bc::cli::kBadArguments;
}
