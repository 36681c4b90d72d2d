/*
 * Shows a batch run or print job on standard error and turns the way it ended into an exit status
 * and a summary line. CliBatchHost overrides the headless host's hooks: most call the base first
 * and then print through line(), which closes any progress bar so text never lands on it.
 * placeData counts records, so record_ stays -1 for copies of one label, and which() names a
 * record only in a run. reflect sets the flags and counts that exitCodeForRun reads next to the
 * run's summary. Ctrl-C reaches the run only when letEventsRun polls the interrupt flag.
 */
#include "CliBatchHost.h"

#include "BatchTexts.h"
#include "CliExitCodes.h"
#include "CliInterrupt.h"
#include "CliOutput.h"
#include "CliTexts.h"
#include "CodeType.h"
#include "TextUtil.h"
#include "ZintTexts.h"

#include <QByteArray>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace bc::cli {

// Whether standard error is a terminal is decided once. That choice between a redrawn bar and
// occasional lines holds for the whole run.
CliBatchHost::CliBatchHost(LabelSettings design, BatchRunSetup setup, BatchRunState& state)
    : HeadlessBatchHost(std::move(design), std::move(setup)), state_(state), terminal_(::isatty(STDERR_FILENO) == 1)
{
}

void CliBatchHost::line(const QString& text)
{
    endBar();
    printErr(text);
}

void CliBatchHost::endBar()
{
    // The bar is drawn after a carriage return with no newline, so a newline must end it before
    // other text. barShown_ makes sure that newline is written only once.
    if (barShown_) {
        std::fputc('\n', stderr);
        barShown_ = false;
    }
}

QString CliBatchHost::which(const QString& data) const
{
    // record_ is -1 until placeData first runs, which is the case for copies of one label. Records
    // are shown 1-based, so record_ 2 reads as record 3.
    if (record_ < 0)
        return quoted(data);
    return u(cli_text::kWhichRecord).arg(record_ + 1).arg(quoted(data));
}

void CliBatchHost::applyCodeType()
{
    // The window shows this switch (EAN-13 meeting letters) in a box.
    const CodeTypeApplication a = bc::applyCodeType(design().cb_codetype, design().memo1);
    // The switch message is printed before the base applies the code type.
    if (!a.message.isEmpty())
        line(a.message);
    HeadlessBatchHost::applyCodeType();
}

QString CliBatchHost::placeData(const QString& data)
{
    // record_ advances before the data is placed, so the first record is 0 and is shown as 1.
    ++record_;
    placedData_.clear();
    // A change of code type across the base call is how a switch to CODE-128 is detected here.
    const int codeTypeBefore = design().cb_codetype;
    placedData_ = HeadlessBatchHost::placeData(data);
    if (design().cb_codetype != codeTypeBefore)
        line(u(cli_text::kRecordSwitchedToCode128).arg(record_ + 1));
    return placedData_;
}

void CliBatchHost::dataChanged(int record, const QString& given, const QString& placed)
{
    // record comes from the run and is 0-based, so one is added for display.
    line(u(cli_text::kRecordCut).arg(record + 1)
             .arg(quoted(given), quoted(placed)));
}

bool CliBatchHost::validate(const QString& trimmedData)
{
    // The base returns true when it recorded a problem. The newest entry of errorLines is that
    // problem, and the result passes through unchanged.
    if (!HeadlessBatchHost::validate(trimmedData))
        return false;
    const QString text = u(cli_text::kLabelProblem).arg(which(trimmedData), errorLines.constLast());
    // Copies of one label break the same rule each time; once is enough.
    if (record_ < 0 && reported_.contains(text))
        return true;
    // In a run the text carries the record number, so the repeat check above does not apply and
    // every line is printed.
    reported_ << text;
    line(text);
    return true;
}

void CliBatchHost::reflect(const LabelOutcome& outcome, const LabelSettings& settings)
{
    HeadlessBatchHost::reflect(outcome, settings);
    // For copies, the data is the design's own data field; in a run, it is what placeData returned
    // for this record.
    const QString data = record_ < 0 ? trimControl(settings.memo1) : trimControl(placedData_);
    if (outcome.status == LabelOutcome::Status::BadField)
        designRefused = true;
    if (outcome.status == LabelOutcome::Status::PrintFailed)
        printFailed = true;
    if (outcome.status == LabelOutcome::Status::NothingDrawn) {
        nothingDrawn = true;
        line(u(cli_text::kLabelLibraryDidNotStart).arg(which(data)));
    }
    // A label during which stop_run went up is never counted. written counts only Done labels that
    // zint did not refuse and that had room.
    if (state_.stop_run)
        stopped = true;
    else if (outcome.status == LabelOutcome::Status::Done && outcome.zintRefusal.isEmpty() && !outcome.composed.noRoom)
        ++written;
    if (outcome.composed.fellBackToCode128)
        line(u(cli_text::kLabelFellBackToCode128).arg(which(data), u(batch_text::kSwitchedToCode128)));
    if (outcome.composed.noRoom) {
        // A single print says it once, as the job's refusal; a run names
        // the record.
        if (record_ >= 0)
            line(u(cli_text::kLabelProblem).arg(which(data), outcome.composed.roomMessage));
    } else if (!outcome.zintRefusal.isEmpty()) {
        line(u(cli_text::kLabelZintRefused).arg(which(data), zint_text::programRefused(outcome.zintRefusal)));
    } else if (outcome.composed.encodeFailed) {
        line(u(cli_text::kLabelProblem).arg(which(data), zint_text::libraryRefused(outcome.composed.libraryMessage)));
    }
}

void CliBatchHost::progressStart(int maximum)
{
    HeadlessBatchHost::progressStart(maximum);
    // step_ is about one hundredth of the total, at least 1: for 250 labels, (250 + 99) / 100 = 3.
    // lastPrinted_ starts one step below zero, so a report at done 0 is due.
    step_ = std::max(1, (maximum + 99) / 100);
    lastPrinted_ = -step_;
}

void CliBatchHost::progress(int done, const QString& text)
{
    HeadlessBatchHost::progress(done, text);
    if (terminal_) {
        constexpr int kWidth = 30;
        // The product is taken in 64 bits before dividing: 50 done of 200 fills 50 * 30 / 200 = 7
        // columns. A maximum of 0 draws a full bar.
        const int filled = progressMaximum > 0 ? int(qint64(done) * kWidth / progressMaximum) : kWidth;
        const QByteArray bar = QByteArray(filled, '#') + QByteArray(kWidth - filled, ' ');
        // The leading \r returns to the start of the line, so each call redraws the bar in place.
        std::fprintf(stderr, "\r[%s] %s", bar.constData(), text.toLocal8Bit().constData());
        std::fflush(stderr);
        barShown_ = true;
    } else if ((done >= lastPrinted_ + step_ || done == progressMaximum) && done != lastPrinted_) {
        // Pictures are counted as they reach the disk: the count can stand
        // still or jump, so a line is due once it has moved a step on.
        lastPrinted_ = done;
        printErr(u(cli_text::kProgress) + text);
    }
}

void CliBatchHost::letEventsRun()
{
    // The batch run reads the one flag, the copies loop the other.
    if (interruptRequested()) {
        // This hook only sets the flags and never clears them, so one Ctrl-C stays in force for
        // the rest of the run.
        state_.cancel_requested = true;
        state_.print_cancel_requested = true;
    }
}

void CliBatchHost::allDone(const QString& question, const QString& statement, const QString& folder)
{
    (void)question;
    (void)folder;
    // The statement is printed as a plain message, with no answer awaited.
    say(Message::Kind::Plain, statement);
}

void CliBatchHost::say(Message::Kind kind, const QString& text)
{
    HeadlessBatchHost::say(kind, text);
    // With holdPrintDone, the print-done text still reaches the base but is not printed.
    if (holdPrintDone && text == u(batch_text::kPrintDone))
        return;
    line(text);
}

int exitCodeForRun(const BatchRun::Summary& summary, CliBatchHost& host, const QString& inputFile)
{
    // Only a completed run can exit 0, and only when no record had a problem.
    switch (summary.end) {
    case BatchRun::End::Completed:
        return summary.problems.empty() ? kOk : kRejected;
    case BatchRun::End::Cancelled:
        return kInterrupted;
    case BatchRun::End::NoSource:
    case BatchRun::End::SourceRefused:
        // The "has no records" line is added only when the summary carries no message of its own.
        if (summary.message.isEmpty())
            host.line(u(cli_text::kNoRecords).arg(inputFile));
        return kInputUnreadable;
    case BatchRun::End::BadName:
        return kBadName;
    case BatchRun::End::FolderCancelled:
    case BatchRun::End::FolderMissing:
    case BatchRun::End::Stopped:
    case BatchRun::End::Failed:
        break;
    }
    // For the remaining ends, a failed print outranks a refused design, and anything else is a
    // write failure. For example, printFailed false with designRefused true gives kBadArguments.
    return host.printFailed || summary.printerFailed ? kPrintFailed : host.designRefused ? kBadArguments : kWriteFailed;
}

QString runOutcomeText(const BatchRun::Summary& summary)
{
    QStringList parts;
    // stoppedAt is 0-based, and a negative value means no record, which leaves at empty.
    const QString at = summary.stoppedAt >= 0 ? u(cli_text::kAtRecord).arg(summary.stoppedAt + 1) : QString();
    // The run's own message, on one line, without the window's "出错了"
    // before a reason.
    QString why = summary.message;
    const QString generic = u(batch_text::kGenericFailure) + QLatin1Char('\n');
    // Only the generic text followed directly by a newline is stripped. The remaining newlines
    // become dashes so the summary stays on one line.
    if (why.startsWith(generic))
        why = why.mid(generic.size());
    why.replace(QLatin1Char('\n'), QStringLiteral(" — "));
    switch (summary.end) {
    case BatchRun::End::Completed:
        break;
    case BatchRun::End::Cancelled:
        parts << u(cli_text::kOutcomeInterrupted);
        break;
    case BatchRun::End::BadName:
        parts << u(cli_text::kOutcomeBadName).arg(at);
        break;
    case BatchRun::End::Stopped:
    case BatchRun::End::Failed:
    case BatchRun::End::NoSource:
    case BatchRun::End::SourceRefused:
    case BatchRun::End::FolderCancelled:
    case BatchRun::End::FolderMissing:
        parts << (why.isEmpty() ? u(cli_text::kOutcomeStopped).arg(at)
                                : u(cli_text::kOutcomeStoppedBecause).arg(at, why));
        break;
    }
    // Only the first problem is named. When there are several, their count is given as well.
    if (!summary.problems.empty()) {
        const BatchRun::Problem& first = summary.problems.front();
        parts << (summary.problems.size() == 1
                      ? u(cli_text::kOutcomeOneProblem).arg(first.record + 1).arg(quoted(first.name), first.reason)
                      : u(cli_text::kOutcomeProblems)
                            .arg(summary.problems.size())
                            .arg(first.record + 1)
                            .arg(quoted(first.name), first.reason));
    }
    // An empty parts list means the run completed with no problems.
    return parts.isEmpty() ? u(cli_text::kNoProblems) : parts.join(u(cli_text::kOutcomeSeparator));
}

} // namespace bc::cli
