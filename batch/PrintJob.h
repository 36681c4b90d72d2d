#pragma once
// The single print with copies ("单个打印") and the sheet preview: the
// current design and data, composed copy after copy and handed to the print
// step, or composed into one sheet picture. Like the batch run they go
// through the one label pipeline and talk to their host (the window or
// barcode-cli) through BatchHost.

#include "BatchHost.h"
#include "BatchRunState.h"
#include "LabelOutput.h"

#include <functional>

namespace bc {

struct PrintJobResult {
    enum class End {
        Done,          // every copy went to the print step
        Cancelled,     // "取消打印" (or the batch's cancel) between copies
        EncodeFailed,  // the library refused the data; the job stops after that copy
        NoRoom,        // the label has no room for a symbol that scans on paper: nothing printed, `message` shown
        Failed,        // a field, the printer or a file failed; `message` says why (shown)
    };
    End end = End::Done;
    int composed = 0;
    // Copies on strips or sheets that were handed over (to the printer, or
    // the sheet preview's picture); a copy still waiting on a strip when
    // the job ended, or on one that failed, is not among them.
    int handedOver = 0;
    QString message;
    // The job failed because a strip or sheet could not be handed over.
    bool printerFailed = false;
};

// The print job. `copiesText` is read before the job and again before each
// copy (the field may change while events run); an empty text counts as 1.
PrintJobResult printCopies(BatchHost& host, LabelOutput& output, BatchRunState& state,
                           const std::function<QString()>& copiesText, bool sheetMode);

// The sheet preview: `rows` × `cols` labels of the current data from the
// sheet's first cell, saved by the sheet step under `fileName` (the program
// folder's "temp"; the sink writes temp.png).
PrintJobResult previewSheet(BatchHost& host, LabelOutput& output, BatchRunState& state, int rows, int cols,
                            const QString& fileName);

} // namespace bc
