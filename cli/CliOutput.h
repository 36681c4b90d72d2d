#pragma once
// How barcode-cli speaks: messages on standard error, usage errors, and the
// small words its summaries are made of.

#include <QString>

class QCommandLineParser;

namespace bc::cli {

// `text` and a line end on standard error, in the terminal's encoding,
// with the system's English words for an error in ours.
void printErr(const QString& text);

// `text` with the C library's words for the errors a file meets (which
// reach us through QFile and the writers) in ours.
QString systemWordsInOurs(QString text);
void printOut(const char* text);

// "barcode-cli: why", then `usage`; returns kBadArguments.
int usageError(const QString& why, const char* usage);

// Why the option parser refused the command line, in our words (its own
// are English).
QString parserError(const QCommandLineParser& parser);

// Data and names as the summaries quote them: “DATA”.
QString quoted(const QString& s);

// "203x203 dpi", or, when the printer does not tell, the words for it:
// `listed` for the printer list on standard output, which scripts read and
// which keeps its words; otherwise those of a message.
QString resolutionText(int dpiX, int dpiY, bool listed = false);

} // namespace bc::cli
