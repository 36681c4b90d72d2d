/*
 * Turns each finished label into a print or sheet step and keeps the run's tallies. beginJob must
 * come first for each job: it starts a strip or sheet job in the shared BatchRunState and zeroes
 * waiting_, the count of labels kept on the current strip or sheet but not yet printed or saved.
 * place() then asks PrintLabel or PlaceOnSheet for a step and folds its outcome into placed_,
 * printed_, saved_ and handedOver_, which beginJob leaves as they are.
 */
#include "PrintSink.h"

#include "PrintTexts.h"

namespace bc {

void PrintSink::beginJob(BatchRunState& state, int width, int height, bool sheetMode)
{
    // The settings hook is asked afresh on each call; without it default PrintSettings are used.
    const PrintSettings settings = hooks_.settings ? hooks_.settings() : PrintSettings();
    waiting_ = 0;
    if (sheetMode)
        beginSheetJob(state.job, settings, QSize(width, height));
    else
        beginStripJob(state.job, settings, QSize(width, height));
}

bool PrintSink::place(const QImage& label, const QString& fileName, bool print, BatchRunState& state,
                      QString* error)
{
    const PrintSettings settings = hooks_.settings ? hooks_.settings() : PrintSettings();
    PrintStep step;
    if (print) {
        if (!hooks_.printer) {
            step = {PrintStep::NoPrinter, QString::fromUtf8(print_text::kNoPrinter)};
        } else {
            step = PrintLabel(state.job, settings, *hooks_.printer, label, fileName, state.last_label);
        }
    } else {
        SheetSaving saving;
        saving.picType = hooks_.picType ? hooks_.picType() : 0;
        saving.preview = hooks_.preview;
        saving.previewPath = hooks_.previewPath;
        step = PlaceOnSheet(state.job, settings, label, fileName, false, state.last_label, nullptr, saving);
    }
    // Only NoPrinter is left out of placed_; a Failed step still counts as placed.
    if (step.outcome != PrintStep::NoPrinter)
        ++placed_;
    switch (step.outcome) {
    case PrintStep::Kept:
        ++waiting_;
        return true;
    case PrintStep::Printed:
        ++printed_;
        // A printed strip carries this label and every label kept before it: after two Kept steps,
        // a Printed step adds 3 to handedOver_.
        handedOver_ += waiting_ + 1;
        waiting_ = 0;
        if (step.pauseMs > 0 && hooks_.pause)
            hooks_.pause(step.pauseMs);
        return true;
    case PrintStep::Saved:
        saved_ << step.savedPath;
        handedOver_ += waiting_ + 1;
        waiting_ = 0;
        return true;
    case PrintStep::NoPrinter:
        if (hooks_.warn)
            hooks_.warn(step.message);
        return true;
    case PrintStep::Failed:
        // The labels waiting on that strip or sheet went nowhere.
        waiting_ = 0;
        if (error)
            *error = step.message;
        return false;
    }
    return true;
}

} // namespace bc
