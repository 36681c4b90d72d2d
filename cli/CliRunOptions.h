#pragma once
// The options the run subcommands (batch, check, print) share, read the
// same way in each: the record source, --format and --ean13-long.

#include "BatchSource.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace bc::cli {

// Output format index for a file suffix or a format name ("png", "SVG",
// "jpeg"); -1 when there is none.
int picTypeForSuffix(const QString& suffix);

// --format's picture type, and --ean13-long (true: switch to CODE-128,
// false: cut). A usage error's text when the value is none of the allowed
// ones.
std::optional<QString> readPicTypeOption(const QCommandLineParser& p, const QCommandLineOption& format,
                                         std::optional<int>& picType);
std::optional<QString> readEan13LongOption(const QCommandLineParser& p, const QCommandLineOption& option,
                                           bool& switchToCode128);

// The record sources a run can take, as options: --sequence START --qty N,
// --xlsx FILE, --xls FILE, --workbook FILE (.xlsx, .xls, .ods or .csv),
// --txt FILE [--titles FILE] [--numbered].
struct SourceOptions {
    SourceOptions();
    QList<QCommandLineOption> options() const;
    // The options above that take a value, as typed ("--sequence", ...).
    static QStringList valueOptionNames();
    // How many of the five source options are given.
    int chosen(const QCommandLineParser& p) const;
    // The one source given, into `source`; `inputFile` is the workbook or
    // text file. A message when the options do not fit together.
    std::optional<QString> read(const QCommandLineParser& p, SourceChoice& source, QString& inputFile) const;

    QCommandLineOption sequence, qty, xlsx, xls, workbook, txt, titles, numbered;
};

// The input files of a run exist as files; false after saying which does
// not.
bool inputFilesReadable(const QStringList& files);

} // namespace bc::cli
