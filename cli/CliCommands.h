#pragma once
// The subcommands of barcode-cli: each parses its own options (its usage
// text is beside it) and returns an exit status (CliExitCodes.h).

#include <QStringList>

namespace bc::cli {

extern const char* const kRenderUsage;
extern const char* const kBatchUsage;
extern const char* const kCheckUsage;
extern const char* const kPrintersUsage;
extern const char* const kPrintUsage;

int runRender(const QStringList& args);
int runBatch(const QStringList& args);
int runCheck(const QStringList& args);
int runPrinters(const QStringList& args);
int runPrint(const QStringList& args);

} // namespace bc::cli
