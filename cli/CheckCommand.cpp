// barcode-cli check: every record of a batch judged against the label design
// of a settings database before anything is made. The judging is the core's
// batch check, which applies the run's own rules; this file turns options
// into its input and its findings into lines or JSON. It writes no file.

#include "CliBatchDesign.h"
#include "CliCommands.h"
#include "CliExitCodes.h"
#include "CliOutput.h"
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

const char* const kCheckUsage =
    "usage: barcode-cli check --sequence START --qty N [options]\n"
    "       barcode-cli check --xlsx FILE [options]          (or --xls FILE)\n"
    "       barcode-cli check --txt FILE [--titles FILE] [--numbered] [options]\n"
    "\n"
    "Checks every record of a batch against the label design of a settings\n"
    "database with the rules a batch run applies, before a label is made or\n"
    "printed. Nothing is written. Every record is judged against the code type\n"
    "the run has come to by then (after a switch to CODE-128, as CODE-128). It\n"
    "reports, per record:\n"
    "  data that breaks the code type's rules (a wrong check digit: the digit\n"
    "  the label will carry instead), data the label carries cut or padded (the\n"
    "  code it carries), EAN-13 data that switches the run to CODE-128, data\n"
    "  longer than 13 characters while EAN-13 is the code type, data the\n"
    "  barcode library refuses, empty data (a label without a symbol), a picture\n"
    "  name with one of \\ / : * ? \" < > | (the run stops there), an empty name\n"
    "  or one too long for the file system (that picture is left out, the run\n"
    "  goes on), a name an earlier record has (its picture would be\n"
    "  replaced), and a workbook copies cell that is not a whole number from 0 to\n"
    "  2147483647 (1 copy is made) or is 0.\n"
    "\n"
    "Records (exactly one source), as for barcode-cli batch:\n"
    "  --sequence START  codes counting up from START\n"
    "  --qty N           how many codes the sequence makes\n"
    "  --xlsx FILE       a workbook (.xlsx or .xls; --xls is the same option)\n"
    "  --xls FILE\n"
    "  --txt FILE        a text file, one record per line\n"
    "  --titles FILE     with --txt: a text file of titles, line by line\n"
    "  --numbered        with --txt: pictures named 1, 2, 3 ... instead of\n"
    "                    after their data\n"
    "\n"
    "Options:\n"
    "  --settings [DB]   settings database with the label design (default DB:\n"
    "                    config.mdb beside barcode-cli)\n"
    "  --format F        png, jpg, bmp, gif, eps, svg or pcx, as the run would\n"
    "                    write (default: the stored picture type)\n"
    "  --ean13-long cut|code128\n"
    "                    as for barcode-cli batch (default: cut)\n"
    "  --json            print one JSON object instead of lines:\n"
    "                    {\"checked\": N, \"problems\": [{\"record\": 2, \"row\": 3,\n"
    "                    \"data\": \"...\", \"name\": \"...\", \"problem\": \"...\"}]}\n"
    "                    one entry per problem (a record may have several);\n"
    "                    \"row\" is the workbook row or text line, null for a\n"
    "                    sequence\n"
    "\n"
    "Standard output: one line per problem in Chinese, as the window shows it\n"
    "(record, row or line, data, picture name, what is wrong), then a summary.\n"
    "\n"
    "exit status:\n"
    "  0    nothing was found\n"
    "  1    problems were found\n"
    "  2    bad arguments, or a settings database that cannot be used\n"
    "  4    the input file could not be read or has no records\n";

namespace {

int usage(const QString& why) { return usageError(why, kCheckUsage); }

struct CheckArgs {
    SourceChoice source;
    QString inputFile;
    QString database;
    std::optional<int> picType;
    BatchCheckOptions::LongEan13 longEan13 = BatchCheckOptions::LongEan13::Cut;
    bool json = false;
};

std::optional<QString> parseCheck(const QStringList& args, CheckArgs& out)
{
    QCommandLineParser p;
    const SourceOptions sources;
    const QCommandLineOption format(QStringLiteral("format"), {}, QStringLiteral("F"));
    const QCommandLineOption settings(QStringLiteral("settings"), {}, QStringLiteral("DB"));
    const QCommandLineOption ean13Long(QStringLiteral("ean13-long"), {}, QStringLiteral("cut|code128"));
    const QCommandLineOption json(QStringLiteral("json"));
    p.addOptions(sources.options());
    p.addOptions({format, settings, ean13Long, json});
    const QStringList valueOptions =
        SourceOptions::valueOptionNames() + QStringList{QStringLiteral("--format"), QStringLiteral("--ean13-long")};
    if (!p.parse(QStringList{QStringLiteral("barcode-cli check")} + withSettingsDatabase(args, valueOptions)))
        return p.errorText();
    if (!p.positionalArguments().isEmpty())
        return u(cli_text::kUnknownArgument) + p.positionalArguments().constFirst();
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
    QString out = QStringLiteral("{\"checked\": %1, \"problems\": [").arg(result.checked);
    for (size_t i = 0; i < result.problems.size(); ++i) {
        const BatchCheckProblem& p = result.problems[i];
        if (i > 0)
            out += QStringLiteral(", ");
        out += QStringLiteral("{\"record\": %1, \"row\": %2, \"data\": %3, \"name\": %4, \"problem\": %5}")
                   .arg(p.record)
                   .arg(p.row > 0 ? QString::number(p.row) : QStringLiteral("null"), jsonString(p.data),
                        jsonString(p.name), jsonString(p.text));
    }
    return out + QStringLiteral("]}");
}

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

    // The design, as barcode-cli batch would run it.
    LabelSettings design;
    BatchRunSetup setup;
    if (const auto refusal = prepareBatchDesign(ca.database, ca.picType, ca.source, ca.inputFile, design, setup))
        return refusal->inputUnreadable ? kInputUnreadable : usage(refusal->usage);

    BatchCheckOptions options;
    options.longEan13 = ca.longEan13;
    const BatchCheckResult result = checkBatch(design, setup.source, options);
    if (!result.codeTypeNotice.isEmpty())
        printErr(result.codeTypeNotice);
    if (result.end != BatchCheckResult::End::Checked) {
        printErr(u(cli_text::kProgramPrefix) + ca.inputFile + QStringLiteral(": ") + result.message);
        return kInputUnreadable;
    }
    if (ca.json) {
        printLine(jsonReport(result));
    } else {
        for (const BatchCheckProblem& p : result.problems)
            printLine(problemLine(p));
        printLine(checkSummary(result));
    }
    std::fflush(stdout);
    return result.problems.empty() ? kOk : kRejected;
}

} // namespace bc::cli
