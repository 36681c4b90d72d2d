#pragma once
// How barcode-cli speaks: messages on standard error, usage errors, and the
// small words its summaries are made of.

#include <QString>

namespace bc::cli {

// `text` and a line end on standard error, in the terminal's encoding.
void printErr(const QString& text);
void printOut(const char* text);

// "barcode-cli: why", then `usage`; returns kBadArguments.
int usageError(const QString& why, const char* usage);

QString quoted(const QString& s);
QString plural(int n, const char* one, const char* many);

// "203x203 dpi", or "resolution unknown" when the printer does not tell.
QString resolutionText(int dpiX, int dpiY);

} // namespace bc::cli
