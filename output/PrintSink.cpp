#include "PrintSink.h"

#include "PrintTexts.h"

namespace bc {

void PrintSink::beginJob(BatchRunState& state, int width, int height, bool sheetMode)
{
    const PrintSettings settings = host_.printSettings();
    waiting_ = 0;
    if (sheetMode)
        beginSheetJob(state.job, settings, QSize(width, height));
    else
        beginStripJob(state.job, settings, QSize(width, height));
}

bool PrintSink::place(const QImage& label, const QString& fileName, bool print, BatchRunState& state,
                      QString* error)
{
    lastFileName_ = fileName;
    lastPrint_ = print;
    return step(label, fileName, print, state, false, error);
}

bool PrintSink::flush(BatchRunState& state, QString* error)
{
    if (waiting_ == 0)
        return true;
    // A white label in the next free cell leaves the strip or sheet as it
    // is, and as the job's last it is sent or saved. The sheet position
    // stays at the last real label, where the next job carries on.
    PrintJobState& job = state.job;
    const int row = job.sheet_row, col = job.sheet_col, column = job.strip_column;
    QImage blank(job.cell_size, QImage::Format_RGB32);
    blank.fill(Qt::white);
    const bool wasLast = state.last_label;
    state.last_label = true;
    const bool ok = step(blank, lastFileName_, lastPrint_, state, true, error);
    state.last_label = wasLast;
    job.sheet_row = row;
    job.sheet_col = col;
    job.strip_column = column;
    return ok;
}

bool PrintSink::step(const QImage& label, const QString& fileName, bool print, BatchRunState& state, bool blank,
                     QString* error)
{
    const PrintSettings settings = host_.printSettings();
    PrintStep step;
    if (print) {
        if (!printer_) {
            step = {PrintStep::NoPrinter, QString::fromUtf8(print_text::kNoPrinter)};
        } else {
            step = PrintLabel(state.job, settings, *printer_, label, fileName, state.last_label);
        }
    } else {
        SheetSaving saving;
        saving.picType = host_.sheetPictureType();
        saving.preview = preview_;
        saving.previewPath = previewPath_;
        step = PlaceOnSheet(state.job, settings, label, fileName, false, state.last_label, nullptr, saving);
    }
    const int label1 = blank ? 0 : 1;
    if (step.outcome != PrintStep::NoPrinter)
        placed_ += label1;
    switch (step.outcome) {
    case PrintStep::Kept:
        waiting_ += label1;
        return true;
    case PrintStep::Printed:
        ++printed_;
        handedOver_ += waiting_ + label1;
        waiting_ = 0;
        if (step.pauseMs > 0)
            host_.pauseAfterStrip(step.pauseMs);
        return true;
    case PrintStep::Saved:
        saved_ << step.savedPath;
        handedOver_ += waiting_ + label1;
        waiting_ = 0;
        return true;
    case PrintStep::NoPrinter:
        host_.warnNoPrinter(step.message);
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
