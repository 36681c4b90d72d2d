#pragma once
// The design and set-up a batch of a settings database runs with (barcode-cli
// batch and check; print reads the same parts of it).

#include "HeadlessBatchHost.h"
#include "LabelSettings.h"

#include <QString>

#include <optional>

namespace bc::cli {

// Whether the composer draws a label of this size: nothing when it does,
// otherwise `text` (cli_text::kLabelSizeOutOfRange or its stored-size form)
// with the size and the composer's limits filled in.
std::optional<QString> labelSizeRefusal(int width, int height, const char* text);

// The label size of a run from the design's size fields (empty ones get the
// window's defaults, written back into both); a message when it is no whole
// number or out of the composer's range.
std::optional<QString> settleLabelSize(LabelSettings& design, BatchRunSetup& setup);

// The data field of a sequence run is its start code; typing an EAN-13
// start code keeps its first 12 digits (said on standard error).
void placeSequenceStart(LabelSettings& design, BatchRunSetup& setup);

// The design and set-up a batch of these settings runs with, as the window
// would hold them after loading the settings: the stored design and bar
// colour, --format's picture type, the label size, the data field of a
// sequence. Empty when ready; otherwise why not: a usage error's text, or
// an input file that cannot be read (exit kInputUnreadable).
struct BatchDesignRefusal {
    QString usage;
    bool inputUnreadable = false;
};
std::optional<BatchDesignRefusal> prepareBatchDesign(const QString& database, std::optional<int> picType,
                                                     const SourceChoice& source, const QString& inputFile,
                                                     LabelSettings& design, BatchRunSetup& setup);

} // namespace bc::cli
