#pragma once
// What a batch run needs from whoever hosts it: the main window, barcode-cli
// or a test. The run holds the rules; the host holds the fields, the
// questions and the progress display.

#include "BatchSource.h"
#include "LabelSettings.h"
#include "ShellServices.h"
#include "UserPrompts.h"

#include <QString>

namespace bc {

struct LabelOutcome;
struct LabelRequest;

// What the host holds when a run starts.
struct BatchRunSetup {
    SourceChoice source;
    // Image size fields; the host has already filled empty ones
    // (kImageWidthWhenEmpty, kImageHeightWhenEmpty).
    QString widthText = QString::fromLatin1(kImageWidthWhenEmpty);
    QString heightText = QString::fromLatin1(kImageHeightWhenEmpty);
    // Default-folder setting: 0 asks every time, anything else uses `defaultFolder`.
    int folderOption = 0;
    QString defaultFolder;
    // Labels go on A4 sheets instead of single files or strips.
    bool a4Mode = false;
};

// The label size of a run or print job from the size fields; false with the
// message for the field that is no whole number.
bool readLabelSize(const BatchRunSetup& setup, int* width, int* height, QString* error);

class BatchHost;
class LabelOutput;

// One label from the host's design and fields: composed with the host's
// current code type and title, sent its way, and reflected by the host.
// `request` carries the size, path, data and print/sheet flags; the
// symbology and title are filled in here.
LabelOutcome produceForHost(BatchHost& host, LabelOutput& output, LabelRequest request);

class BatchHost {
public:
    virtual ~BatchHost() = default;

    virtual BatchRunSetup readSetup() = 0;
    // The quantity the sequence used after an empty field became "10".
    virtual void quantityNormalised(const QString& quantity) { (void)quantity; }

    // Applies the selected code type again (sets the current symbology).
    virtual void applyCodeType() = 0;
    virtual int currentSymbology() = 0;

    // Places a record's data into the data field, running what typing there
    // runs (the EAN-13 length question), and returns what the field holds.
    virtual QString placeData(const QString& data) = 0;
    virtual void placeTitle(const QString& title) = 0;
    virtual QString titleText() = 0;
    // The label design as the host holds it now.
    virtual LabelSettings labelSettings() = 0;

    // The data rules of the selected code type; true when an error was shown.
    virtual bool validate(const QString& trimmedData) = 0;
    // After each label: mirror normalised fields, show the preview and the
    // composer's own report. `settings` is the design as composed.
    virtual void reflect(const LabelOutcome& outcome, const LabelSettings& settings) = 0;

    // The boxes the run and the print jobs show, and the shell they choose
    // and open folders with: the host's own, so they come in one order with
    // whatever else the host shows.
    virtual UserPrompts& prompts() = 0;
    virtual ShellServices& shell() = 0;
    // A run of pictures is complete: the window asks `question` and opens
    // the folder on Yes; a host nobody answers says `statement` instead.
    virtual void allDone(const QString& question, const QString& statement, const QString& folder);
    // The default-folder dialog, modal.
    virtual void openDefaultFolderDialog() = 0;

    virtual void progressStart(int maximum) = 0;
    virtual void progress(int done, const QString& text) = 0;
    // Pending interface events run (repaint, the Cancel button).
    virtual void letEventsRun() = 0;

    // A record's problem that neither a field nor the label shows: data the
    // label carries cut or padded, a picture left out for its name, a record
    // left without a label for a cell it cannot trust. The run lists it in
    // its summary too.
    virtual void recordProblem(int record, const QString& name, const QString& text)
    {
        (void)record; (void)name; (void)text;
    }

    // A record's data was changed by placing it (cut to the code type's
    // length); hosts without a data field report it.
    virtual void dataChanged(int record, const QString& given, const QString& placed)
    {
        (void)record; (void)given; (void)placed;
    }
};

} // namespace bc
