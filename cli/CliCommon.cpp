#include "CliCommon.h"

#include "ImageWriter.h"
#include "LabelSettingsRow.h"
#include "ProgramFolder.h"
#include "SettingsStore.h"

#include <cstdio>

namespace bc::cli {

const char* const kRenderUsage =
    "usage: barcode-cli render --type INDEX --data TEXT [--title TEXT] [--size WxH] -o FILE\n"
    "       barcode-cli render --settings [DB] [--type INDEX] [--data TEXT] [--title TEXT]\n"
    "                          [--size WxH] -o FILE\n"
    "\n"
    "  --type INDEX   code type, 0-18, in the order of the program's code-type list\n"
    "                 (7 = EAN-13, 4 = CODE-128, 16 = PDF417, ...)\n"
    "  --data TEXT    data to encode\n"
    "  --title TEXT   title line (default: the design's sample title)\n"
    "  --size WxH     label size in pixels (default 1200x720)\n"
    "  -o FILE        output file; .png, .jpg, .bmp or .gif\n"
    "  --settings DB  take the design, code type, data and size from a settings\n"
    "                 database (default DB: config.mdb beside barcode-cli); the\n"
    "                 options above still override it\n"
    "\n"
    "exit status: 0 written, 1 data rejected by the encoder, 2 bad arguments,\n"
    "3 the file could not be written\n";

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
    "code type's rules (later ones are not checked), every record the encoder\n"
    "refuses, and a summary. Ctrl-C stops the run before the next record; the\n"
    "pictures written so far stay; a second Ctrl-C ends it at once.\n"
    "\n"
    "exit status:\n"
    "  0    every record was written\n"
    "  1    some data was refused by the encoder or breaks the code type's rules;\n"
    "       all labels were still written\n"
    "  2    bad arguments, or a settings database that cannot be used\n"
    "  3    a picture could not be written or the run failed; earlier pictures stay\n"
    "  4    the input file could not be read or has no records\n"
    "  5    a record's picture name holds one of \\ / : * ? \" < > |; the run\n"
    "       stopped there, earlier pictures stay\n"
    "  130  interrupted by Ctrl-C; the pictures written so far stay\n";

void printErr(const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stderr);
    std::fputc('\n', stderr);
}

void printOut(const char* text)
{
    std::fputs(text, stdout);
}

int usageError(const QString& why, const char* usage)
{
    printErr(QStringLiteral("barcode-cli: ") + why);
    std::fputs(usage, stderr);
    return kBadArguments;
}

QStringList withSettingsDatabase(const QStringList& args, const QStringList& valueOptions)
{
    QStringList out;
    out.reserve(args.size() + 1);
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        out << a;
        if (a == QLatin1String("--")) {
            out << args.mid(i + 1);
            break;
        }
        if (valueOptions.contains(a)) {
            if (i + 1 < args.size())
                out << args.at(++i);
            continue;
        }
        if (a == QLatin1String("--settings")
            && (i + 1 >= args.size() || args.at(i + 1).startsWith(QLatin1Char('-'))))
            out << programConfigDatabase();
    }
    return out;
}

QString programConfigDatabase()
{
    return ProgramFolder::ofRunningProgram().configPath();
}

int picTypeForSuffix(const QString& suffix)
{
    const QString dotted = QLatin1Char('.') + suffix.toLower();
    for (int t = 0; t < kPicTypeCount; ++t) {
        if (picTypeExtension(t) == dotted)
            return t;
    }
    // The one spelling of a format that is not its extension.
    if (dotted == QLatin1String(".jpeg"))
        return picTypeForSuffix(QStringLiteral("jpg"));
    return -1;
}

bool loadDesign(const QString& database, LabelSettings* design, QString* error)
{
    const LoadResult loaded = loadSettings(database);
    if (loaded.outcome != LoadOutcome::Read) {
        *error = QStringLiteral("cannot read the settings in ") + database;
        return false;
    }
    *design = labelSettingsFromRow(loaded.values);
    return true;
}

} // namespace bc::cli
