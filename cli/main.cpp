// barcode-cli: the headless front door to the label composer, the batch
// run and printing, for scripts, tests and benchmarks. Each subcommand
// parses its own options.

#include "CliCommands.h"
#include "CliExitCodes.h"
#include "CliOutput.h"
#include "CliTexts.h"
#include "TextUtil.h"

#include <QGuiApplication>
#include <QStringList>

#include <algorithm>
#include <cstdio>

namespace {

// Qt's start-up notes are not ours to print: a program started by cron, a
// service or a container has no desktop session, and Qt says so (no
// XDG_RUNTIME_DIR, the offscreen platform's remarks) on every run. Scripts
// read standard error for what the run says; the rest goes where it would.
QtMessageHandler g_qtHandler = nullptr;

void quietStartupNotes(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    const bool platformNote = context.category && qstrncmp(context.category, "qt.qpa", 6) == 0;
    const bool runtimeDirNote = message.startsWith(QLatin1String("QStandardPaths: "));
    if (type != QtFatalMsg && type != QtCriticalMsg && (platformNote || runtimeDirNote))
        return;
    if (g_qtHandler)
        g_qtHandler(type, context, message);
}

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
    g_qtHandler = qInstallMessageHandler(quietStartupNotes);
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
    bc::cli::printErr(bc::u(bc::cli_text::kUnknownCommand).arg(command));
    printUsage(stderr);
    return bc::cli::kBadArguments;
}
