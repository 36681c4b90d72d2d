/*
 * Finds the settings database a subcommand reads, and reads from it the settings row, the label
 * design built from that row, and the bar colour stored beside it. withSettingsDatabase rewrites
 * the arguments before parsing, so that a bare --settings gets programConfigDatabase(). The
 * loaders report a failure as a message for the caller rather than exiting.
 */
#include "CliSettings.h"
#include "CliTexts.h"

#include "ColorFile.h"
#include "LabelSettingsRow.h"
#include "ProgramFolder.h"
#include "SettingsStore.h"
#include "TextUtil.h"

#include <QFileInfo>

namespace bc::cli {

QStringList withSettingsDatabase(const QStringList& args, const QStringList& valueOptions)
{
    QStringList out;
    out.reserve(args.size() + 1);
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        out << a;
        // Everything after "--" is copied as is, so a later "--settings" there is data.
        if (a == QLatin1String("--")) {
            out << args.mid(i + 1);
            break;
        }
        // A value is copied unexamined, so "--data --settings" keeps "--settings" as the data. By
        // contrast, "--settings --txt a.txt" becomes "--settings", the program's database,
        // "--txt", "a.txt".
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

bool loadSettingsRow(const QString& database, SettingsRow* row, QString* error)
{
    const LoadResult loaded = loadSettings(database);
    // Any outcome but Read fails with the text followed by the path; `row` is then left untouched.
    if (loaded.outcome != LoadOutcome::Read) {
        *error = u(cli_text::kCannotReadSettings) + database;
        return false;
    }
    *row = loaded.values;
    return true;
}

bool loadDesign(const QString& database, LabelSettings* design, QString* error)
{
    SettingsRow row;
    if (!loadSettingsRow(database, &row, error))
        return false;
    *design = labelSettingsFromRow(row);
    return true;
}

void applyStoredBarColor(LabelSettings& design, const QString& database)
{
    // The colour file is looked up in the database's own absolute folder, and its three channels
    // replace the design's.
    const BarColor color = loadBarColor(colorFilePath(QFileInfo(database).absolutePath()));
    design.tb_red = color.red;
    design.tb_green = color.green;
    design.tb_blue = color.blue;
}

} // namespace bc::cli
