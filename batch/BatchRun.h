#pragma once
// The batch run: turns the records of the chosen source into labels, one
// after another, with the host's design. It settles the output folder, names
// and checks each image, shows progress, can be cancelled between records
// and ends with a message. Every label goes through the one label pipeline.
// A cancel acts before the next label, also between the copies of one row.

#include "BatchHost.h"
#include "BatchRunState.h"
#include "LabelOutput.h"
#include "PictureNames.h"

#include <QString>
#include <vector>

namespace bc {

class BatchRun {
public:
    enum class End {
        Completed,        // every record was processed; the completion message was shown
        Cancelled,        // the Cancel button; "成功取消。"
        NoSource,         // nothing chosen; its message
        SourceRefused,    // the source refused (its message) or ended silently
        FolderCancelled,  // the folder chooser was cancelled
        FolderMissing,    // the default folder is gone; warning and dialog
        BadName,          // a name with a forbidden character; the name warning
        Stopped,          // the pipeline raised stop_run; silent
        Failed,           // an unexpected failure; its message
    };

    // A record that did not give a whole label.
    struct Problem {
        int record = 0;        // 0-based
        QString name;
        QString reason;
    };

    struct Summary {
        End end = End::Completed;
        int announced = 0;     // the source's record count
        // Records finished (the progress count) and labels composed, copies
        // included. When labels go to strips or sheets and the run ends
        // early, only those handed over (printed, or in a saved sheet) count,
        // and only the records all of whose labels were.
        int done = 0;
        int labels = 0;
        QString folder;        // the settled output folder ("" in printing runs)
        QString message;       // what ended the run, when something did
        int stoppedAt = -1;    // the record (0-based) the run ended at, when one did
        // The run failed because a strip or sheet could not be handed over
        // (the printer or the spooler refused it).
        bool printerFailed = false;
        // Encoder refusals (the library's or zint's), validation errors and
        // the switch from EAN-13 to CODE-128, each with its record.
        std::vector<Problem> problems;
    };

    BatchRun(BatchHost& host, LabelOutput& output, BatchRunState& state);

    Summary run();

private:
    struct RecordLoop;

    void claimFlags();
    bool printingAvailable(bool toSink, Summary& summary);
    bool startSource(BatchSource& source, Summary& summary);
    bool startProgressAndFolder(const SourceTraits& traits, Summary& summary);
    bool settleFolder(Summary& summary);
    void finish(bool cancelled, Summary& summary);
    void fail(const SourceTraits& traits, Summary& summary, const QString& detail);
    QString progressText(int done, int n, bool rows) const;

    BatchHost& host_;
    LabelOutput& output_;
    BatchRunState& state_;
};

} // namespace bc
