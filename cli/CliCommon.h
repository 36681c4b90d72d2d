#pragma once
// What the barcode-cli subcommands share: exit codes, messages on standard
// error, the settings database a design comes from, the picture types by
// file suffix, Ctrl-C, and the host that shows a batch run or a print job on
// standard error.

#include "BatchRunState.h"
#include "BatchRun.h"
#include "HeadlessBatchHost.h"
#include "LabelOutput.h"
#include "LabelSettings.h"
#include "SettingsRow.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <optional>

namespace bc::cli {

// Scripts branch on these; README.md and the usage texts list them.
enum ExitCode : int {
    kOk = 0,
    kRejected = 1,         // data refused by the encoder or breaking the code type's rules; labels still written
    kBadArguments = 2,
    kWriteFailed = 3,      // a file could not be written, or the run failed
    kInputUnreadable = 4,  // the batch input could not be read or has no records
    kBadName = 5,          // a record's image name holds a character file names cannot take
    kNoPrinter = 6,        // no printer installed, or not the one asked for
    kPrintFailed = 7,      // a document was refused by the spooler or could not be written
    kInterrupted = 130,    // Ctrl-C; 128 + SIGINT, as shells report it
};

extern const char* const kRenderUsage;
extern const char* const kBatchUsage;
extern const char* const kPrintersUsage;
extern const char* const kPrintUsage;
extern const char* const kCheckUsage;

void printErr(const QString& text);
void printOut(const char* text);

// "barcode-cli: why", then `usage`; returns kBadArguments.
int usageError(const QString& why, const char* usage);

// QCommandLineParser has no optional values, so a `--settings` followed by
// nothing or by another option is given the program's own config.mdb here.
// `valueOptions` are the options that take the next argument as their value,
// so a `--settings` that is such a value is left alone.
QStringList withSettingsDatabase(const QStringList& args, const QStringList& valueOptions);

// The config.mdb beside the running executable.
QString programConfigDatabase();

// Output format index for a file suffix or a format name ("png", "SVG",
// "jpeg"); -1 when there is none.
int picTypeForSuffix(const QString& suffix);

// The row stored in a settings database. False with a message when it
// cannot be read.
bool loadSettingsRow(const QString& database, SettingsRow* row, QString* error);

// The design stored in a settings database. False with a message when it
// cannot be read.
bool loadDesign(const QString& database, LabelSettings* design, QString* error);

// The bar colour of color.dll beside the settings database, as the window
// reads it at start.
void applyStoredBarColor(LabelSettings& design, const QString& database);

// The label size of a run from the design's size fields (empty ones get the
// window's defaults, written back into both); a message when it is no whole
// number or out of the composer's range.
std::optional<QString> settleLabelSize(LabelSettings& design, BatchRunSetup& setup);

// The data field of a sequence run is its start code; typing an EAN-13
// start code keeps its first 12 digits (said on standard error).
void placeSequenceStart(LabelSettings& design, BatchRunSetup& setup);

// The options `batch` and `check` share, read the same way: --format's
// picture type, and --ean13-long (true: switch to CODE-128, false: cut).
// A usage error's text when the value is none of the allowed ones.
std::optional<QString> readPicTypeOption(const QCommandLineParser& p, const QCommandLineOption& format,
                                         std::optional<int>& picType);
std::optional<QString> readEan13LongOption(const QCommandLineParser& p, const QCommandLineOption& option,
                                           bool& switchToCode128);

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

// The record sources a run can take, as options: --sequence START --qty N,
// --xlsx FILE, --xls FILE, --txt FILE [--titles FILE] [--numbered].
struct SourceOptions {
    SourceOptions();
    QList<QCommandLineOption> options() const;
    // The options above that take a value, as typed ("--sequence", ...).
    static QStringList valueOptionNames();
    // How many of the four sources are given.
    int chosen(const QCommandLineParser& p) const;
    // The one source given, into `source`; `inputFile` is the workbook or
    // text file. A message when the options do not fit together.
    std::optional<QString> read(const QCommandLineParser& p, SourceChoice& source, QString& inputFile) const;

    QCommandLineOption sequence, qty, xlsx, xls, txt, titles, numbered;
};

// The input files of a run exist as files; false after saying which does
// not.
bool inputFilesReadable(const QStringList& files);

QString quoted(const QString& s);
QString plural(int n, const char* one, const char* many);

// ---- Ctrl-C ---------------------------------------------------------------

// True once Ctrl-C was pressed while an InterruptHandler was alive.
bool interruptRequested();

// The first Ctrl-C asks the run or job to stop before its next label; the
// handler then falls back to the default, so a second one ends the program
// at once. A shell that started us with SIGINT ignored (a background job)
// keeps it so.
class InterruptHandler {
public:
    InterruptHandler();
    ~InterruptHandler();
    InterruptHandler(const InterruptHandler&) = delete;
    InterruptHandler& operator=(const InterruptHandler&) = delete;

private:
    struct Saved;
    Saved* saved_;
};

// Blocks for `ms` milliseconds, or until Ctrl-C.
void sleepUnlessInterrupted(int ms);

// ---- the host -------------------------------------------------------------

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

int runRender(const QStringList& args);
int runBatch(const QStringList& args);
int runPrinters(const QStringList& args);
int runPrint(const QStringList& args);
int runCheck(const QStringList& args);

} // namespace bc::cli
