#pragma once
// What the barcode-cli subcommands share: exit codes, messages on standard
// error, the settings database a design comes from, and the picture types by
// file suffix.

#include "LabelSettings.h"

#include <QString>
#include <QStringList>

namespace bc::cli {

// Scripts branch on these; README.md and the usage texts list them.
enum ExitCode : int {
    kOk = 0,
    kRejected = 1,         // data refused by the encoder or breaking the code type's rules; labels still written
    kBadArguments = 2,
    kWriteFailed = 3,      // a file could not be written, or the run failed
    kInputUnreadable = 4,  // the batch input could not be read or has no records
    kBadName = 5,          // a record's image name holds a character file names cannot take
    kInterrupted = 130,    // Ctrl-C; 128 + SIGINT, as shells report it
};

extern const char* const kRenderUsage;
extern const char* const kBatchUsage;

void printErr(const QString& text);
void printOut(const char* text);

// "barcode-cli: why", then `usage`; returns kBadArguments.
int usageError(const QString& why, const char* usage);

// QCommandLineParser has no optional values, so a `--settings` followed by
// nothing or by another option is given the program's own config.mdb here.
// `valueOptions` are the options that take the next argument as their value,
// so a `--settings` that is such a value is left alone.
QStringList withSettingsDatabase(const QStringList& args, const QStringList& valueOptions);

// The config.mdb beside the running executable.
QString programConfigDatabase();

// Output format index for a file suffix or a format name ("png", "SVG",
// "jpeg"); -1 when there is none.
int picTypeForSuffix(const QString& suffix);

// The design stored in a settings database. False with a message when it
// cannot be read.
bool loadDesign(const QString& database, LabelSettings* design, QString* error);

int runRender(const QStringList& args);
int runBatch(const QStringList& args);

} // namespace bc::cli
