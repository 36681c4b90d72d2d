#pragma once
// The run-wide state that a batch run, the label pipeline and printing share.
// One instance lives as long as the program (the window's Session holds it;
// barcode-cli makes its own). Each run resets the three flags it owns at its
// start; the others keep their last values between runs.

#include "PrintSteps.h"

#include <QString>

namespace bc {

struct BatchRunState {
    // Set by the batch Cancel button; read before each record.
    bool cancel_requested = false;
    // A printing run: no folder, the printing completion message, labels go
    // to the printer instead of files.
    bool print_mode = false;
    // One image file per label (batch image run outside A4 mode, and the
    // single save command while it runs).
    bool save_files = false;
    // Set right before the run's last label is composed, so a partly filled
    // strip or sheet is flushed.
    bool last_label = false;
    // Raised by the label pipeline when a label's file cannot be produced;
    // the run ends silently before its next record.
    bool stop_run = false;
    // Set by the Cancel button of a single print with copies.
    bool print_cancel_requested = false;

    // The strip or sheet being filled (print_image, strip_column, the sheet
    // position) and the name of the sheet picture (a4_sheet_name).
    PrintJobState job;
};

} // namespace bc
