#pragma once
// What barcode-cli check --print shares with barcode-cli print: the design
// and label size a printing batch of a settings database runs with, on the
// printer it would print on.

#include "Composer.h"
#include "HeadlessBatchHost.h"
#include "LabelSettings.h"
#include "PrinterBackend.h"

#include <QString>

#include <optional>

namespace bc::cli {

inline constexpr int kMaxDpi = 10'000;

// "203" or "203x300": a resolution as --dpi takes it; nothing when it is
// not one (1 to kMaxDpi each way).
std::optional<PrinterResolution> parseDpiOption(const QString& text);

// A printing batch as barcode-cli print would run it from `database` and
// `source`: the design brought to the paper at the printer's resolution
// (`dpi`, else the printer the one printer rule chooses), its label size,
// and what the labels are made for. An exit status (with its message said)
// when it cannot be set up.
struct PrintedBatch {
    LabelSettings design;
    BatchRunSetup setup;
    LabelTarget target;
    int width = 0;
    int height = 0;
};
std::optional<int> preparePrintedBatch(const QString& database, std::optional<PrinterResolution> dpi,
                                       const SourceChoice& source, const QString& inputFile, PrintedBatch& out);

} // namespace bc::cli
