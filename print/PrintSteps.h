#pragma once
// The two steps a composed label takes on its way to paper, and the state of
// the print job they share.
//
// A job, as the single print and the batch run drive it:
//
//   PrintJobState job;                              // lives as long as the program
//   setSheetStart(job, row, column);                // sheet mode: the start-position dialog
//   beginStripJob(job, settings, labelSize);        // roll mode, at the start of each job
//   beginSheetJob(job, settings, labelSize);        // sheet mode, at the start of each job
//   for each label:
//       PrintStep step = PrintLabel(job, settings, printer, label, fileName, isLast);
//       if (step.outcome == PrintStep::NoPrinter) warn(step.message);      // and go on
//       if (step.outcome == PrintStep::Failed) { error(step.message); stop; }
//       if (step.pauseMs) wait(step.pauseMs);
//
// A label composed in sheet mode that is not printed (a batch of images, the
// sheet preview) goes to PlaceOnSheet with print = false and is saved with
// the sheet picture instead.
//
// `labelSize` is edt_w x edt_h as read at the start of the job: every label
// of the job fills one cell of that size.

#include "PrintLayout.h"
#include "PrintSettings.h"
#include "PrinterBackend.h"

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

#include <vector>

namespace bc {

struct PrintJobState {
    // The strip (roll mode) or sheet (sheet mode) being filled; white where
    // no label went. A strip is RGB888; a sheet is Grayscale8 until a label
    // with colour comes, then RGB888 to the end of the job.
    QImage print_image;
    // The size of one cell of print_image, fixed at the start of the job.
    QSize cell_size;
    // Roll mode: column of the label placed last; 0 before the first label.
    int strip_column = 0;
    // Sheet mode: the cell that received the last label. Before the first
    // label of a job: the start row, and the start column - 1. These carry
    // over from job to job; only the start-position dialog and the sheet
    // preview set them.
    int sheet_row = 1;
    int sheet_col = 0;
    // The sheet picture's path without extension: the file name of the
    // label in the first cell followed by "_A4". A batch that starts in the
    // middle of a sheet sets it from its first label.
    QString a4_sheet_name;
    // Sheet mode: the cells that received a label since print_image was
    // last white, and those that still hold a label of the sheet before.
    // A new sheet is not whitened whole (at 600 dpi that is 100 MB written
    // for every sheet): the labels of the next one cover most cells, and
    // what they leave is whitened before the sheet goes out.
    std::vector<QRect> drawn_cells;
    std::vector<QRect> stale_cells;
};

// Roll mode, start of a job: an empty white strip of strip_columns labels,
// and no label placed yet.
void beginStripJob(PrintJobState& job, const PrintSettings& settings, QSize labelSize);
// Sheet mode, start of a job: an empty white sheet; the position is kept.
void beginSheetJob(PrintJobState& job, const PrintSettings& settings, QSize labelSize);
// The first label of the next sheet job goes to (row, column).
void setSheetStart(PrintJobState& job, int row, int column);

// Where a finished sheet that is not printed goes.
struct SheetSaving {
    // The main window's image format (cb_pic_type): 0 PNG, 1 JPG, 2 BMP,
    // 3 GIF; the vector formats (4 and up) give a PNG picture.
    int picType = 0;
    // While the sheet preview runs (a4_preview): the sheet goes to
    // `previewPath` (the program folder's temp.png) as PNG.
    bool preview = false;
    QString previewPath;
};

struct PrintStep {
    enum Outcome {
        Kept,        // placed; the strip or sheet waits for more labels
        Printed,     // a strip or sheet went to the printer
        Saved,       // a sheet picture was written (savedPath)
        NoPrinter,   // nothing installed: show `message` as a warning; the label is dropped
        Failed,      // the printer, the spooler or the file failed: show `message`; end the job
    };
    Outcome outcome = Kept;
    QString message;
    // After a printed strip: how long to block before the next label.
    int pauseMs = 0;
    QString savedPath;
};

// With no printer listed: the job's failure when the spooler did not answer
// (an empty list then says nothing about what is installed); empty when it
// answered with no printers.
QString unreachableSpoolerMessage(PrinterBackend& printer, const QString& printerName);

// The print step, for a label composed with print = true. Roll mode: into
// the next column of the strip; the strip goes to the printer when full or
// at the last label. Sheet mode: PlaceOnSheet with print = true.
PrintStep PrintLabel(PrintJobState& job, const PrintSettings& settings, PrinterBackend& printer, const QImage& label,
                     const QString& fileName, bool lastLabel);

// The sheet step: into the next cell of the sheet; a full sheet, or the
// last label's, is printed (print = true, on `printer`) or saved as a picture
// (print = false; only when `fileName` is not empty).
PrintStep PlaceOnSheet(PrintJobState& job, const PrintSettings& settings, const QImage& label,
                       const QString& fileName, bool print, bool lastLabel, PrinterBackend* printer,
                       const SheetSaving& saving = {});

} // namespace bc
