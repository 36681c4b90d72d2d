#pragma once
// A batch run or print job shown on standard error, and how it ended as an
// exit status and a summary.

#include "BatchRun.h"
#include "BatchRunState.h"
#include "HeadlessBatchHost.h"
#include "LabelOutput.h"
#include "LabelSettings.h"

#include <QString>
#include <QStringList>

namespace bc::cli {

// A batch run or print job shown on standard error: the run's messages,
// progress (a bar on a terminal, a line now and then otherwise), data the
// code type's rules or the encoder refuse. Ctrl-C becomes the run's and the
// print job's cancel.
class CliBatchHost : public HeadlessBatchHost {
public:
    CliBatchHost(LabelSettings design, BatchRunSetup setup, BatchRunState& state);

    int written = 0;            // labels that went their way (a file, a strip, a sheet); not those zint refused
    bool stopped = false;       // the pipeline raised stop_run: that label was not written
    bool designRefused = false; // a design field or the size was refused by the composer
    bool nothingDrawn = false;  // the library gave no symbol for a label: no file
    bool printFailed = false;   // a strip or sheet was not handed over or saved
    // A run into PDF files names them once they are in place, instead of
    // the run's "sent to the default printer".
    bool holdPrintDone = false;

    // Every line of ours and of the run goes through here, so the progress
    // bar is never drawn over.
    void line(const QString& text);
    void endBar();

    void applyCodeType() override;
    QString placeData(const QString& data) override;
    void dataChanged(int record, const QString& given, const QString& placed) override;
    bool validate(const QString& trimmedData) override;
    void reflect(const LabelOutcome& outcome, const LabelSettings& settings) override;
    void progressStart(int maximum) override;
    void progress(int done, const QString& text) override;
    void letEventsRun() override;
    // Nobody answers here: the run's question becomes a statement.
    void allDone(const QString& question, const QString& statement, const QString& folder) override;

protected:
    void say(Message::Kind kind, const QString& text) override;

private:
    // `record 3 "DATA"` in a run, `"DATA"` for copies of one label.
    QString which(const QString& data) const;

    BatchRunState& state_;
    const bool terminal_;
    bool barShown_ = false;
    int step_ = 1;
    int lastPrinted_ = -1;
    int record_ = -1;
    QString placedData_;
    QStringList reported_;   // validation lines already shown for copies
};

// The exit status of a batch run as the batch and print commands report it:
// `inputFile` names the input in the "has no records" line.
int exitCodeForRun(const BatchRun::Summary& summary, CliBatchHost& host, const QString& inputFile);

// The end of a run's summary line: what went wrong (how the run ended, the
// problems of its records), or "no problems" when nothing did.
QString runOutcomeText(const BatchRun::Summary& summary);

} // namespace bc::cli
