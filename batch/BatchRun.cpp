#include "BatchRun.h"

#include "BatchTexts.h"
#include "LabelFileQueue.h"
#include "PictureNames.h"
#include "ReplacingFile.h"
#include "RecordWords.h"
#include "SymbologyTable.h"
#include "TextUtil.h"
#include "Validation.h"
#include "ZintTexts.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <optional>

namespace bc {

namespace {

// The run ends here on every way out after the source started.
struct SourceRelease {
    BatchSource* source;
    ~SourceRelease()
    {
        if (source)
            source->release();
    }
};
} // namespace

BatchRun::BatchRun(BatchHost& host, LabelOutput& output, BatchRunState& state)
    : host_(host), output_(output), state_(state)
{
}

QString BatchRun::progressText(int done, int n, bool rows) const
{
    QString text = QString::number(done) + QStringLiteral(" / ") + QString::number(n);
    if (rows)
        text += u(batch_text::kRowsSuffix);
    return text;
}

void BatchRun::fail(const SourceTraits& traits, Summary& summary, const QString& detail)
{
    summary.end = End::Failed;
    const QString generic = u(batch_text::kGenericFailure);
    if (traits.failsPlainly) {
        summary.message = detail.isEmpty() || detail == generic ? generic : generic + QLatin1Char('\n') + detail;
        host_.prompts().plain(summary.message);
    } else {
        summary.message = detail.isEmpty() ? generic : detail;
        host_.prompts().error(summary.message);
    }
}

bool BatchRun::settleFolder(Summary& summary)
{
    if (state_.print_mode) {
        summary.folder.clear();
        return true;
    }
    const BatchRunSetup setup = host_.readSetup();
    if (setup.folderOption == 0) {
        QString chosen = host_.shell().chooseFolder(u(batch_text::kChooseFolderCaption));
        if (chosen.isEmpty()) {
            summary.end = End::FolderCancelled;
            return false;
        }
        // A folder named on a command line may not exist yet. It is made
        // here, once the source has given its records, so a source that
        // cannot be read leaves no folder behind.
        if (!QFileInfo(chosen).isDir() && !(QDir().mkpath(chosen) && QFileInfo(chosen).isDir())) {
            summary.end = End::FolderMissing;
            summary.message = u(batch_text::kCannotCreateFolder).arg(QDir::toNativeSeparators(chosen));
            host_.prompts().error(summary.message);
            return false;
        }
        if (!chosen.endsWith(QLatin1Char('/')))
            chosen += QLatin1Char('/');
        summary.folder = chosen;
        ReplacingFile::removeLeftoversIn(summary.folder);
        return true;
    }
    if (!setup.defaultFolder.isEmpty() && QFileInfo(setup.defaultFolder).isDir()) {
        summary.folder = setup.defaultFolder;
        if (!summary.folder.endsWith(QLatin1Char('/')))
            summary.folder += QLatin1Char('/');
        // Pictures a killed run was writing when it died.
        ReplacingFile::removeLeftoversIn(summary.folder);
        return true;
    }
    summary.end = End::FolderMissing;
    summary.message = u(batch_text::kDefaultFolderMissing);
    host_.prompts().warning(summary.message);
    host_.openDefaultFolderDialog();
    return false;
}

// The records of a run, from the first to the last or to whatever ends the
// run early. Every way out leaves the count at what reached the disk or the
// printer.
struct BatchRun::RecordLoop {
    BatchRun& run;
    BatchSource& source;
    const SourceTraits traits;
    Summary& summary;
    const BatchRunSetup& setup;
    int barW = 0;
    int barH = 0;
    bool toSink = false;

    bool cancelled = false;

    RecordLoop(BatchRun& run, BatchSource& source, Summary& summary, const BatchRunSetup& setup, int barW, int barH,
               bool toSink)
        : run(run), source(source), traits(source.traits()), summary(summary), setup(setup), barW(barW), barH(barH),
          toSink(toSink)
    {
    }
    RecordLoop(const RecordLoop&) = delete;
    RecordLoop& operator=(const RecordLoop&) = delete;
    ~RecordLoop();

    void go();

private:
    BatchHost& host() { return run.host_; }
    LabelOutput& output() { return run.output_; }
    BatchRunState& state() { return run.state_; }
    int n() const { return summary.announced; }

    // Both cancel buttons stop a printing run; the batch's alone a run of
    // pictures (the copies loop of a single print reads the print one).
    bool stopAsked() { return state().cancel_requested || (state().print_mode && state().print_cancel_requested); }
    bool oneRecord(int j);
    bool copiesOf(int j, const BatchRecord& record, const QString& name, const QString& fullPath,
                  const QString& data);
    void noteProblem(int j, const QString& name, const QString& reason);
    // A problem the host hears of too: the ones no label or field shows.
    void tellProblem(int j, const QString& name, const QString& reason);
    void noteSwitchToCode128(int j, const QString& name);
    void countHandedOver();
    void reportWritten(int composedRecords);
    bool writeFailed();
    bool settle();
    void failWith(const QString& detail);

    bool validationDone_ = false;
    int picType_ = 0;
    bool switchedToCode128_ = false;
    int placedBefore_ = 0;
    int handedOverBefore_ = 0;
    std::vector<int> placedThrough_;   // labels placed up to and including each record
    // Records refused for want of room for their symbol: never done, though
    // they leave no gap on the strip or sheet.
    int refused_ = 0;
    std::vector<int> refusedThrough_;  // refused records up to and including each record
    bool recordRefused_ = false;
    std::optional<LabelFileQueue> queue_;
};

BatchRun::RecordLoop::~RecordLoop()
{
    // What was queued is on disk (or has failed, or was dropped) before the
    // run returns.
    if (queue_) {
        queue_->drain();
        output().setFileQueue(nullptr);
    }
}

// Labels that go to a strip or sheet are done once it has been handed over.
// A run that ends before its last strip or sheet left (a printer that
// failed, a cancel, a record that stops it) counts only the labels that did
// leave, and the records all of whose labels did.
void BatchRun::RecordLoop::countHandedOver()
{
    if (!toSink)
        return;
    const int handedOver = output().labelsHandedOver() - handedOverBefore_;
    summary.labels = handedOver;
    const int through =
        int(std::upper_bound(placedThrough_.begin(), placedThrough_.end(), handedOver) - placedThrough_.begin());
    const int done = through - (through > 0 ? refusedThrough_[size_t(through - 1)] : 0);
    if (done != summary.done) {
        summary.done = done;
        host().progress(done, run.progressText(done, n(), traits.countsRows));
    }
}

// Only labels whose files are on disk count as done.
void BatchRun::RecordLoop::reportWritten(int composedRecords)
{
    summary.done = queue_ ? queue_->written() : std::max(0, composedRecords - refused_);
    host().progress(summary.done, run.progressText(summary.done, n(), traits.countsRows));
}

void BatchRun::RecordLoop::failWith(const QString& detail)
{
    run.fail(traits, summary, detail);
}

// A picture that failed ends the run with its message; those queued behind
// it are dropped.
bool BatchRun::RecordLoop::writeFailed()
{
    if (!queue_ || !queue_->failure())
        return false;
    queue_->drain();
    reportWritten(0);
    failWith(*queue_->failure());
    return true;
}

// Waits for the pictures still queued and counts what reached the disk or
// the printer. True when a queued picture failed: that label came first, so
// its failure is the run's end, whatever else would have ended it.
bool BatchRun::RecordLoop::settle()
{
    if (queue_) {
        queue_->drain();
        if (writeFailed())
            return true;
        reportWritten(0);
    }
    countHandedOver();
    return false;
}

void BatchRun::RecordLoop::noteProblem(int j, const QString& name, const QString& reason)
{
    summary.problems.push_back({j, name, reason});
}

void BatchRun::RecordLoop::tellProblem(int j, const QString& name, const QString& reason)
{
    noteProblem(j, name, reason);
    host().recordProblem(j, name, reason);
}

// EAN-13 data that EAN-13 cannot carry turns the rest of the run into
// CODE-128: that record broke its code type's rules, whatever follows.
void BatchRun::RecordLoop::noteSwitchToCode128(int j, const QString& name)
{
    if (switchedToCode128_)
        return;
    switchedToCode128_ = true;
    noteProblem(j, name, u(batch_text::kSwitchedToCode128));
}

void BatchRun::RecordLoop::go()
{
    const int n = this->n();
    placedBefore_ = output().labelsPlaced();
    handedOverBefore_ = output().labelsHandedOver();

    // Picture files are encoded on worker threads while the next label is
    // composed.
    if (state().save_files && !toSink) {
        queue_.emplace(LabelFileQueue::defaultThreads(), 0, output().rasterWriter());
        output().setFileQueue(&*queue_);
        picType_ = host().labelSettings().cb_pic_type;
    }

    for (int j = 0; j < n; ++j) {
        host().letEventsRun();
        if (stopAsked()) {
            cancelled = true;
            break;
        }
        if (writeFailed() || !oneRecord(j))
            return;
        if (cancelled)
            break;
    }
    if (settle())
        return;
    // A run that went to its end sends the strip or sheet its last labels
    // wait on, also when the last label drew nothing or the last row asked
    // for no copies.
    if (toSink && !cancelled) {
        QString error;
        if (!output().endJob(&error)) {
            summary.printerFailed = true;
            countHandedOver();
            failWith(error);
            return;
        }
        countHandedOver();
    }
}

// One record; false when the run ends here (summary.end says how).
bool BatchRun::RecordLoop::oneRecord(int j)
{
    BatchRecord record;
    QString error;
    if (!source.record(j, &record, &error)) {
        if (!settle()) {
            summary.stoppedAt = j;
            failWith(error);
        }
        return false;
    }
    if (!record.problem.isEmpty()) {
        // Its label would carry another code than the one the user typed:
        // none is made, the field is left as it is, and the run goes on.
        const QString name = pictureName(record, record.data);
        tellProblem(j, name, record.problem);
        if (j == 0)
            state().job.a4_sheet_name = summary.folder + name + QStringLiteral("_A4");
        if (queue_)
            queue_->markSkipped();
        // No label of it is made: not done, and no place on a strip or sheet.
        ++refused_;
        if (toSink) {
            placedThrough_.push_back(output().labelsPlaced() - placedBefore_);
            refusedThrough_.push_back(refused_);
        }
        reportWritten(j + 1);
        return true;
    }
    const int symbologyBefore = host().currentSymbology();
    const QString placed = host().placeData(record.data);
    if (placed != record.data)
        host().dataChanged(j, record.data, placed);
    if (record.title)
        host().placeTitle(*record.title);

    const QString name = pictureName(record, placed);
    if (!pictureNameAccepted(record, placed)) {
        if (settle())
            return false;
        summary.end = End::BadName;
        summary.stoppedAt = j;
        summary.message = badNameWarning(name);
        host().prompts().warning(summary.message);
        return false;
    }
    const QString fullPath = summary.folder + name;
    const QString data = trimControl(placed);
    if (host().currentSymbology() != symbologyBefore && host().currentSymbology() == kSymCode128)
        noteSwitchToCode128(j, name);

    if (!validationDone_ && host().validate(data)) {
        validationDone_ = true;
        noteProblem(j, name, QStringLiteral("数据不符合码制规则"));
    }
    if (state().stop_run) {
        if (settle())
            return false;
        summary.end = End::Stopped;
        summary.stoppedAt = j;
        return false;
    }
    recordRefused_ = false;
    if (!copiesOf(j, record, name, fullPath, data))
        return false;
    if (cancelled)
        return true;

    if (recordRefused_)
        ++refused_;
    if (toSink) {
        placedThrough_.push_back(output().labelsPlaced() - placedBefore_);
        refusedThrough_.push_back(refused_);
    }
    reportWritten(j + 1);
    return true;
}

// The labels of one record: copies apply where labels are collected (sheets
// and strips); a plain image run writes one file per record. A cancel acts
// before the next copy. False when the run ends here.
bool BatchRun::RecordLoop::copiesOf(int j, const BatchRecord& record, const QString& name, const QString& fullPath,
                                    const QString& data)
{
    const int copies = (traits.carriesCopies && toSink) ? record.copies : 1;
    const bool lastRecord = j == n() - 1;
    // A picture that cannot be saved under its name is left out; the label
    // is still composed (its data may switch the code type), and the run
    // goes on. A write that fails for any other reason still ends the run.
    PictureNameFault nameFault;
    if (queue_)
        nameFault = pictureNameFault(name, picType_);
    if (j == 0)
        state().job.a4_sheet_name = fullPath + QStringLiteral("_A4");
    for (int c = 0; c < copies; ++c) {
        if (c > 0) {
            host().letEventsRun();
            if (stopAsked()) {
                cancelled = true;
                return true;
            }
        }
        if (lastRecord && c == copies - 1)
            state().last_label = true;
        LabelRequest request;
        request.width = barW;
        request.height = barH;
        request.basePath = nameFault ? QString() : fullPath;
        request.data = data;
        request.print = state().print_mode;
        request.sheet = setup.a4Mode;
        const LabelOutcome outcome = produceForHost(host(), output(), request);
        if (!outcome.ok()) {
            if (settle())
                return false;
            summary.printerFailed = outcome.status == LabelOutcome::Status::PrintFailed;
            summary.stoppedAt = j;
            failWith(outcome.error);
            return false;
        }
        // A vector picture is written (or refused) by zint before produce()
        // returns.
        // A record without a file (zint refused its vector picture, or its
        // name was refused) is not done, but leaves no gap in the count.
        if (queue_ && !outcome.queued) {
            if (nameFault || !outcome.zintRefusal.isEmpty() || outcome.refusedForRoom())
                queue_->markSkipped();
            else
                queue_->markDone();
        }
        if (nameFault)
            tellProblem(j, name, nameFault.text);
        if (outcome.composed.fellBackToCode128)
            noteSwitchToCode128(j, name);
        // Copies carry what the first does; once is enough.
        const QString fit = c == 0 ? dataFitText(outcome.composed.carried) : QString();
        if (!fit.isEmpty())
            tellProblem(j, name, fit);
        // A label without room for a symbol that scans: the record is a
        // problem in the words that name the size that would hold it, and
        // its copies are the same label. Nothing took a place on a strip or
        // sheet, so the next record takes this one's.
        if (outcome.refusedForRoom()) {
            recordRefused_ = true;
            noteProblem(j, name, outcome.composed.roomMessage);
            break;
        }
        ++summary.labels;
        if (!outcome.zintRefusal.isEmpty())
            noteProblem(j, name, zint_text::programRefused(outcome.zintRefusal));
        else if (outcome.composed.emptyData)
            noteProblem(j, name, emptyDataText());
        else if (outcome.composed.encodeFailed)
            noteProblem(j, name, zint_text::libraryRefused(outcome.composed.libraryMessage));
    }
    return true;
}

// The flags this run owns. A cancel of the print buttons left from an
// earlier job must not stop this one.
void BatchRun::claimFlags()
{
    state_.cancel_requested = false;
    state_.print_cancel_requested = false;
    state_.last_label = false;
    state_.stop_run = false;
}

// Labels that go to a strip or a sheet need the printing core; its strip or
// sheet starts white once the run is under way.
bool BatchRun::printingAvailable(bool toSink, Summary& summary)
{
    if (!toSink || output_.hasPrintSink())
        return true;
    summary.end = End::Failed;
    summary.message = u(batch_text::kPrintingNotAvailable);
    host_.prompts().information(summary.message);
    return false;
}

// Starts the source and says what its refusal says; false when the run ends
// here.
bool BatchRun::startSource(BatchSource& source, Summary& summary)
{
    const SourceStart started = source.start();
    const QString filledIn = source.filledInQuantity();
    if (!filledIn.isEmpty())
        host_.quantityNormalised(filledIn);
    if (started.outcome == SourceStart::Outcome::Ready) {
        summary.announced = started.count;
        return true;
    }
    summary.end = End::SourceRefused;
    summary.message = started.message;
    if (started.outcome == SourceStart::Outcome::Silent)
        return false;
    UserPrompts& prompts = host_.prompts();
    if (source.traits().failsPlainly) {
        summary.end = End::Failed;
        prompts.plain(started.message);
    } else if (started.kind == SourceStart::MessageKind::Error) {
        prompts.error(started.message);
    } else if (started.kind == SourceStart::MessageKind::Plain) {
        prompts.plain(started.message);
    } else {
        prompts.information(started.message);
    }
    return false;
}

// Progress and folder, in the order the source asks for. A progress text
// left from the last run would be wrong from here on.
bool BatchRun::startProgressAndFolder(const SourceTraits& traits, Summary& summary)
{
    const auto startProgress = [&] {
        host_.progressStart(summary.announced);
        host_.progress(0, progressText(0, summary.announced, traits.countsRows));
    };
    if (traits.progressBeforeFolder)
        startProgress();
    if (!settleFolder(summary))
        return false;
    if (!traits.progressBeforeFolder)
        startProgress();
    return true;
}

// The message of a run that went through its records, or was cancelled on
// the way.
void BatchRun::finish(bool cancelled, Summary& summary)
{
    UserPrompts& prompts = host_.prompts();
    if (cancelled) {
        summary.end = End::Cancelled;
        summary.message = u(batch_text::kCancelled);
        prompts.plain(summary.message);
    } else if (state_.print_mode) {
        summary.message = u(batch_text::kPrintDone);
        prompts.plain(summary.message);
    } else {
        const QString count = QString::number(summary.announced);
        summary.message = count + u(batch_text::kAllDoneQuestion);
        host_.allDone(summary.message, count + u(batch_text::kAllDoneStatement), summary.folder);
    }
}

BatchRun::Summary BatchRun::run()
{
    Summary summary;
    claimFlags();

    // The label size for the whole run.
    const BatchRunSetup setup = host_.readSetup();
    int barW = 0, barH = 0;
    QString sizeError;
    const bool sizeOk = readLabelSize(setup, &barW, &barH, &sizeError);

    const bool toSink = state_.print_mode || setup.a4Mode;
    if (!printingAvailable(toSink, summary))
        return summary;
    // The code type, for the whole run.
    host_.applyCodeType();

    std::unique_ptr<BatchSource> source = chooseBatchSource(setup.source);
    if (!source) {
        summary.end = End::NoSource;
        summary.message = u(batch_text::kNoSourceChosen);
        host_.prompts().information(summary.message);
        return summary;
    }
    SourceRelease release{source.get()};
    if (!startSource(*source, summary))
        return summary;
    // A size that is no number is the run's failure, found once the source
    // is known (so it is reported the source's way).
    if (!sizeOk) {
        fail(source->traits(), summary, sizeError);
        return summary;
    }
    if (!startProgressAndFolder(source->traits(), summary))
        return summary;
    output_.beginJob(barW, barH, setup.a4Mode);

    RecordLoop loop(*this, *source, summary, setup, barW, barH, toSink);
    loop.go();
    if (summary.end == End::Completed)
        finish(loop.cancelled, summary);
    return summary;
}

} // namespace bc
