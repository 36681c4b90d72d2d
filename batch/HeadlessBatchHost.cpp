/*
 * Implements the window-free batch host: design, setup and symbology are plain members that the
 * run reads and rewrites, messages and dialogs are recorded instead of shown, and each prompt or
 * shell request goes back through the owning host so its scripted answers and say() apply.
 */
#include "HeadlessBatchHost.h"

#include "CodeType.h"
#include "LabelFields.h"
#include "LabelOutput.h"
#include "RecordWords.h"
#include "Validation.h"

namespace bc {

HeadlessBatchHost::HeadlessBatchHost(LabelSettings design, BatchRunSetup setup)
    : design_(std::move(design)), setup_(std::move(setup))
{
}

void HeadlessBatchHost::applyCodeType()
{
    // The code type may shorten the data; the field is rewritten only when it did.
    const CodeTypeApplication a = bc::applyCodeType(design_.cb_codetype, design_.memo1);
    symbology_ = a.symbology;
    if (a.dataCut)
        design_.memo1 = a.data;
    design_.cb_codetype = a.selectedIndex;
}

QString HeadlessBatchHost::placeData(const QString& data)
{
    design_.memo1 = data;
    // The whole data is placed first; when the check asks, longEan13 decides between cutting it to
    // the EAN-13 length and keeping it while the type switches to CODE-128.
    const DataLengthCheck r = checkDataLength(design_.cb_codetype, data);
    if (r.askSwitchToCode128) {
        if (longEan13 == LongEan13::SwitchToCode128) {
            design_.cb_codetype = kEan13SwitchIndex;
            symbology_ = kEan13SwitchSymbology;
        } else {
            design_.memo1 = cutToEan13Length(data);
        }
    }
    return design_.memo1;
}

bool HeadlessBatchHost::validate(const QString& trimmedData)
{
    const QString line = dataRuleMessage(design_.cb_codetype, trimmedData);
    // Returns true only when a rule message was recorded, false for data that passes.
    if (line.isEmpty())
        return false;
    errorLines << line;
    return true;
}

void HeadlessBatchHost::reflect(const LabelOutcome& outcome, const LabelSettings& settings)
{
    // Normalised fields (empty margins became "0") and the EAN-13 fallback
    // to CODE-128 stay for the next record, as they would in the window.
    copyLayoutTexts(settings, design_);
    if (outcome.composed.fellBackToCode128)
        design_.cb_codetype = kCode128;
    // A zero symbology from the outcome keeps the current one.
    symbology_ = outcome.composed.symbology ? outcome.composed.symbology : symbology_;
    if (!outcome.composed.errorLine.isEmpty())
        errorLines << outcome.composed.errorLine;
}

bool HeadlessBatchHost::Prompts::askYesNoInformation(const QString& text)
{
    host_.say(Message::Kind::Question, text);
    return host_.openFolderAnswer;
}

QString HeadlessBatchHost::Shell::chooseFolder(const QString& /*caption*/, const QString& /*startFolder*/)
{
    return host_.chosenFolder;
}

bool HeadlessBatchHost::Shell::showFolder(const QString& folder)
{
    host_.shownFolders << folder;
    return true;
}

void HeadlessBatchHost::recordProblem(int record, const QString& name, const QString& text)
{
    // Records count from zero here while the text numbers them from one, so record 0 is reported
    // as 1.
    say(Message::Kind::Warning, recordProblemText(record + 1, name, text));
}

void HeadlessBatchHost::progressStart(int maximum)
{
    progressMaximum = maximum;
    progressDone = 0;
}

void HeadlessBatchHost::progress(int done, const QString& text)
{
    progressDone = done;
    progressText = text;
}

} // namespace bc
