/*
 * Composes one label from the host's design and fields and reads the run's label size from the
 * size fields.
 */
#include "BatchHost.h"

#include "LabelOutput.h"
#include "TextUtil.h"

namespace bc {

LabelOutcome produceForHost(BatchHost& host, LabelOutput& output, LabelRequest request)
{
    LabelSettings settings = host.labelSettings();
    request.symbology = host.currentSymbology();
    request.title = host.titleText();
    // The settings taken before composing are the ones passed to reflect, so the host mirrors the
    // design exactly as it was composed.
    LabelOutcome outcome = output.produce(settings, request);
    host.reflect(outcome, settings);
    return outcome;
}

// The default is the window's way: it asks and ignores `statement`.
void BatchHost::allDone(const QString& question, const QString& statement, const QString& folder)
{
    (void)statement;
    if (prompts().askYesNoInformation(question))
        openOrTellWhere(shell(), prompts(), folder, true);
}

bool readLabelSize(const BatchRunSetup& setup, int* width, int* height, QString* error)
{
    // Width is checked first, so with both fields bad only the width field's message is given.
    if (!parseWholeNumber(setup.widthText, width)) {
        if (error)
            *error = badNumberMessage(QStringLiteral("edt_w"), setup.widthText);
        return false;
    }
    if (!parseWholeNumber(setup.heightText, height)) {
        if (error)
            *error = badNumberMessage(QStringLiteral("edt_h"), setup.heightText);
        return false;
    }
    return true;
}

} // namespace bc
