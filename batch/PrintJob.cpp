#include "PrintJob.h"

#include "SequenceSource.h"
#include "TextUtil.h"

namespace bc {

namespace {

QString copiesNotANumber(const QString& text)
{
    return QStringLiteral("打印份数：“%1” 不是有效的整数").arg(text);
}

// Reads the copies field as the job does: empty is 1, anything else must
// convert.
bool readCopies(const QString& text, int* copies)
{
    if (trimControl(text).isEmpty()) {
        *copies = 1;
        return true;
    }
    qint64 value = 0;
    if (!convertBatchInteger(text, &value) || value > 1'000'000)
        return false;
    *copies = int(value);
    return true;
}

struct JobStart {
    bool ok = false;
    int width = 0;
    int height = 0;
};

JobStart startJob(BatchHost& host, LabelOutput& output, BatchRunState& state, bool sheetMode,
                  PrintJobResult& result)
{
    state.last_label = false;
    state.stop_run = false;
    const BatchRunSetup setup = host.readSetup();
    JobStart start;
    if (!readLabelSize(setup, &start.width, &start.height, &result.message)) {
        result.end = PrintJobResult::End::Failed;
        host.prompts().error(result.message);
        return start;
    }
    output.beginJob(start.width, start.height, sheetMode);
    host.applyCodeType();
    start.ok = true;
    return start;
}

// One label of the current data: composed, handed on, checked.
bool composeOne(BatchHost& host, LabelOutput& output, int width, int height, bool print, const QString& fileName,
                bool sheetMode, PrintJobResult& result)
{
    LabelRequest request;
    request.width = width;
    request.height = height;
    request.basePath = fileName;
    request.data = trimControl(host.labelSettings().memo1);
    request.print = print;
    request.sheet = sheetMode;
    const LabelOutcome outcome = produceForHost(host, output, request);
    if (!outcome.ok()) {
        result.end = PrintJobResult::End::Failed;
        result.message = outcome.error;
        host.prompts().error(result.message);
        return false;
    }
    // A label that would not scan is not printed, and neither are its
    // copies (they are the same label): the job ends before anything
    // reaches the strip or sheet, with the size that would hold it.
    if (print && outcome.composed.noRoom) {
        result.end = PrintJobResult::End::NoRoom;
        result.message = outcome.composed.roomMessage;
        host.prompts().error(result.message);
        return false;
    }
    ++result.composed;
    host.validate(request.data);
    if (outcome.composed.encodeFailed) {
        result.end = PrintJobResult::End::EncodeFailed;
        return false;
    }
    return true;
}

// A job that went to its end leaves no label behind on a strip or sheet,
// also when its last label drew nothing.
void flushAtEnd(BatchHost& host, LabelOutput& output, PrintJobResult& result)
{
    QString error;
    if (output.endJob(&error))
        return;
    result.end = PrintJobResult::End::Failed;
    result.message = error;
    result.printerFailed = true;
    host.prompts().error(result.message);
}

// The job, with its result's handedOver counted on every way out.
template <typename Job>
PrintJobResult countingHandedOver(const LabelOutput& output, Job job)
{
    const int before = output.labelsHandedOver();
    PrintJobResult result = job();
    result.handedOver = output.labelsHandedOver() - before;
    return result;
}

PrintJobResult copiesJob(BatchHost& host, LabelOutput& output, BatchRunState& state,
                         const std::function<QString()>& copiesText, bool sheetMode)
{
    PrintJobResult result;
    int copies = 1;
    // A copies field that is no number stops the job before anything is
    // printed.
    if (!readCopies(copiesText(), &copies)) {
        result.end = PrintJobResult::End::Failed;
        result.message = copiesNotANumber(copiesText());
        host.prompts().error(result.message);
        return result;
    }
    const JobStart start = startJob(host, output, state, sheetMode, result);
    if (!start.ok)
        return result;
    state.print_cancel_requested = false;
    state.cancel_requested = false;
    for (int i = 1; i <= copies; ++i) {
        host.letEventsRun();
        // Either cancel button stops printing before the next copy.
        if (state.print_cancel_requested || state.cancel_requested) {
            result.end = PrintJobResult::End::Cancelled;
            return result;
        }
        int now = copies;
        if (readCopies(copiesText(), &now) && i == now)
            state.last_label = true;
        if (i == copies)
            state.last_label = true;   // the job ends here whatever the field says now
        if (!composeOne(host, output, start.width, start.height, true, QString(), sheetMode, result))
            return result;
    }
    flushAtEnd(host, output, result);
    return result;
}

PrintJobResult sheetPreviewJob(BatchHost& host, LabelOutput& output, BatchRunState& state, int rows, int cols,
                               const QString& fileName)
{
    PrintJobResult result;
    const JobStart start = startJob(host, output, state, true, result);
    if (!start.ok)
        return result;
    setSheetStart(state.job, 1, 1);
    const int labels = std::max(1, rows) * std::max(1, cols);
    for (int i = 1; i <= labels; ++i) {
        if (i == labels)
            state.last_label = true;
        if (!composeOne(host, output, start.width, start.height, false, fileName, true, result)
            && result.end == PrintJobResult::End::Failed)
            return result;
        result.end = PrintJobResult::End::Done;
    }
    state.last_label = false;
    flushAtEnd(host, output, result);
    return result;
}

} // namespace

PrintJobResult printCopies(BatchHost& host, LabelOutput& output, BatchRunState& state,
                           const std::function<QString()>& copiesText, bool sheetMode)
{
    return countingHandedOver(output, [&] { return copiesJob(host, output, state, copiesText, sheetMode); });
}

PrintJobResult previewSheet(BatchHost& host, LabelOutput& output, BatchRunState& state, int rows, int cols,
                            const QString& fileName)
{
    return countingHandedOver(output, [&] { return sheetPreviewJob(host, output, state, rows, cols, fileName); });
}

} // namespace bc
