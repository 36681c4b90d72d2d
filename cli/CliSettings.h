#pragma once
// The settings database a subcommand takes its design from: which file
// (`--settings [DB]`), and what is read from it.

#include "LabelSettings.h"
#include "SettingsRow.h"

#include <QString>
#include <QStringList>

namespace bc::cli {

// QCommandLineParser has no optional values, so a `--settings` followed by
// nothing or by another option is given the program's own config.mdb here.
// `valueOptions` are the options that take the next argument as their value,
// so a `--settings` that is such a value is left alone.
QStringList withSettingsDatabase(const QStringList& args, const QStringList& valueOptions);

// The config.mdb beside the running executable.
QString programConfigDatabase();

// The row stored in a settings database. False with a message when it
// cannot be read.
bool loadSettingsRow(const QString& database, SettingsRow* row, QString* error);

// The design stored in a settings database. False with a message when it
// cannot be read.
bool loadDesign(const QString& database, LabelSettings* design, QString* error);

// The bar colour of color.dll beside the settings database, as the window
// reads it at start.
void applyStoredBarColor(LabelSettings& design, const QString& database);

} // namespace bc::cli
