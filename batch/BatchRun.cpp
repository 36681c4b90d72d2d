#include "BatchRun.h"

#include "BatchTexts.h"
#include "LabelFileQueue.h"
#include "PictureNames.h"
#include "TextUtil.h"
#include "Validation.h"

#include <QFileInfo>

#include <algorithm>
#include <optional>

namespace bc {

namespace {
QString u(const char* s) { return QString::fromUtf8(s); }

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

void BatchRun::fail(BatchSource& source, Summary& summary, const QString& detail)
{
    summary.end = End::Failed;
    // A sequence says only that something went wrong (the reason follows on
    // a line of its own when there is one); the file sources show the
    // failure's own description.
    if (source.kind() == BatchSource::Kind::Sequence) {
        summary.message = detail.isEmpty() || detail == u(batch_text::kGenericFailure)
                              ? u(batch_text::kGenericFailure)
                              : u(batch_text::kGenericFailure) + QLatin1Char('\n') + detail;
        host_.plain(summary.message);
    } else {
        summary.message = detail.isEmpty() ? u(batch_text::kGenericFailure) : detail;
        host_.error(summary.message);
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
        QString chosen = host_.chooseFolder(u(batch_text::kChooseFolderCaption));
        if (chosen.isEmpty()) {
            summary.end = End::FolderCancelled;
            return false;
        }
        if (!chosen.endsWith(QLatin1Char('/')))
            chosen += QLatin1Char('/');
        summary.folder = chosen;
        return true;
    }
    if (!setup.defaultFolder.isEmpty() && QFileInfo(setup.defaultFolder).isDir()) {
        summary.folder = setup.defaultFolder;
        if (!summary.folder.endsWith(QLatin1Char('/')))
            summary.folder += QLatin1Char('/');
        return true;
    }
    summary.end = End::FolderMissing;
    summary.message = u(batch_text::kDefaultFolderMissing);
    host_.warning(summary.message);
    host_.openDefaultFolderDialog();
    return false;
}

BatchRun::Summary BatchRun::run()
{
    Summary summary;

    // 1. The flags this run owns.
    state_.cancel_requested = false;
    state_.last_label = false;
    state_.stop_run = false;
    bool validationDone = false;

    // 2. The label size for the whole run.
    const BatchRunSetup setup = host_.readSetup();
    int barW = 0, barH = 0;
    QString sizeError;
    const bool sizeOk = readLabelSize(setup, &barW, &barH, &sizeError);

    // 3. Labels that go to a strip or a sheet need the printing core; its
    // strip or sheet starts white once the run is under way.
    const bool toSink = state_.print_mode || setup.a4Mode;
    if (toSink && !output_.hasPrintSink()) {
        summary.end = End::Failed;
        summary.message = u(batch_text::kPrintingNotAvailable);
        host_.information(summary.message);
        return summary;
    }

    // 4. The code type, for the whole run.
    host_.applyCodeType();

    // 5. The source.
    std::unique_ptr<BatchSource> source = chooseBatchSource(setup.source);
    if (!source) {
        summary.end = End::NoSource;
        summary.message = u(batch_text::kNoSourceChosen);
        host_.information(summary.message);
        return summary;
    }
    SourceRelease release{source.get()};
    const SourceStart started = source->start();
    if (source->kind() == BatchSource::Kind::Sequence && setup.source.quantity.isEmpty())
        host_.quantityNormalised(QStringLiteral("10"));
    if (started.outcome != SourceStart::Outcome::Ready) {
        summary.end = End::SourceRefused;
        summary.message = started.message;
        if (started.outcome == SourceStart::Outcome::Refused) {
            if (source->kind() == BatchSource::Kind::Sequence) {
                summary.end = End::Failed;
                host_.plain(started.message);
            } else if (started.kind == SourceStart::MessageKind::Error) {
                host_.error(started.message);
            } else if (started.kind == SourceStart::MessageKind::Plain) {
                host_.plain(started.message);
            } else {
                host_.information(started.message);
            }
        }
        return summary;
    }
    const int n = started.count;
    summary.announced = n;
    const bool isSheet = source->kind() == BatchSource::Kind::Workbook;

    // A size that is no number is the run's failure, found once the source
    // is known (so it is reported the source's way).
    if (!sizeOk) {
        fail(*source, summary, sizeError);
        return summary;
    }

    // 6-7. Progress and folder: the sequence shows its range before asking.
    // A progress text left from the last run would be wrong from here on.
    auto startProgress = [&] {
        host_.progressStart(n);
        host_.progress(0, progressText(0, n, isSheet));
    };
    if (source->kind() == BatchSource::Kind::Sequence)
        startProgress();
    if (!settleFolder(summary))
        return summary;
    if (source->kind() != BatchSource::Kind::Sequence)
        startProgress();
    output_.beginJob(barW, barH, setup.a4Mode);

    // Labels that go to a strip or sheet are done once it has been handed
    // over. A run that ends before its last strip or sheet left (a printer
    // that failed, a cancel, a record that stops it) counts only the labels
    // that did leave, and the records all of whose labels did.
    const int placedBefore = output_.labelsPlaced();
    const int handedOverBefore = output_.labelsHandedOver();
    std::vector<int> placedThrough;   // labels placed up to and including each record
    auto countHandedOver = [&] {
        if (!toSink)
            return;
        const int handedOver = output_.labelsHandedOver() - handedOverBefore;
        summary.labels = handedOver;
        const int done =
            int(std::upper_bound(placedThrough.begin(), placedThrough.end(), handedOver) - placedThrough.begin());
        if (done != summary.done) {
            summary.done = done;
            host_.progress(done, progressText(done, n, isSheet));
        }
    };

    // Picture files are encoded on worker threads while the next label is
    // composed. Whichever way the run ends, what was queued is on disk (or
    // has failed) before the run returns.
    std::optional<LabelFileQueue> queue;
    if (state_.save_files && !toSink) {
        queue.emplace();
        output_.setFileQueue(&*queue);
    }
    struct QueueRelease {
        LabelOutput& output;
        std::optional<LabelFileQueue>& queue;
        ~QueueRelease()
        {
            if (queue) {
                queue->drain();
                output.setFileQueue(nullptr);
            }
        }
    } queueRelease{output_, queue};
    // Only labels whose files are on disk count as done.
    auto reportWritten = [&](int composedRecords) {
        summary.done = queue ? queue->written() : composedRecords;
        host_.progress(summary.done, progressText(summary.done, n, isSheet));
    };
    // A file that failed ends the run with its message; what was queued
    // behind it is still written.
    auto writeFailed = [&]() {
        if (!queue || !queue->failure())
            return false;
        queue->drain();
        reportWritten(0);
        fail(*source, summary, *queue->failure());
        return true;
    };
    // A run that ends early for another reason still reports a queued
    // picture that failed: that label came first, and the other ending
    // would hide that it is missing.
    auto queuedWriteFailed = [&]() {
        if (!queue)
            return false;
        queue->drain();
        return writeFailed();
    };

    for (int j = 0; j < n; ++j) {
        host_.letEventsRun();
        if (state_.cancel_requested)
            break;
        if (writeFailed())
            return summary;

        BatchRecord record;
        QString error;
        if (!source->record(j, &record, &error)) {
            if (queuedWriteFailed())
                return summary;
            countHandedOver();
            fail(*source, summary, error);
            return summary;
        }
        const QString placed = host_.placeData(record.data);
        if (placed != record.data)
            host_.dataChanged(j, record.data, placed);
        if (record.title)
            host_.placeTitle(*record.title);

        const QString name = pictureName(record, placed);
        if (!pictureNameAccepted(record, placed)) {
            if (queuedWriteFailed())
                return summary;
            countHandedOver();
            summary.end = End::BadName;
            summary.message = badNameWarning(name);
            host_.warning(summary.message);
            return summary;
        }
        const QString fullPath = summary.folder + name;
        const QString data = trimControl(placed);

        if (!validationDone && host_.validate(data)) {
            validationDone = true;
            summary.problems.push_back({j, name, QStringLiteral("数据不符合码制规则")});
        }
        if (state_.stop_run) {
            if (queuedWriteFailed())
                return summary;
            countHandedOver();
            summary.end = End::Stopped;
            return summary;
        }

        // Copies apply where labels are collected (sheets and strips); a
        // plain image run writes one file per record.
        const int copies = (isSheet && toSink) ? record.copies : 1;
        const bool lastRecord = j == n - 1;
        if (j == 0)
            state_.job.a4_sheet_name = fullPath + QStringLiteral("_A4");
        for (int c = 0; c < copies; ++c) {
            if (lastRecord && c == copies - 1)
                state_.last_label = true;
            LabelRequest request;
            request.width = barW;
            request.height = barH;
            request.basePath = fullPath;
            request.data = data;
            request.print = state_.print_mode;
            request.sheet = setup.a4Mode;
            const LabelOutcome outcome = produceForHost(host_, output_, request);
            if (!outcome.ok()) {
                if (queuedWriteFailed())
                    return summary;
                countHandedOver();
                fail(*source, summary, outcome.error);
                return summary;
            }
            // A vector picture is written by zint before produce() returns.
            if (queue && !outcome.queued)
                queue->markDone();
            ++summary.labels;
            if (outcome.composed.encodeFailed)
                summary.problems.push_back({j, name, outcome.composed.libraryMessage.isEmpty()
                                                         ? QStringLiteral("条码库拒绝了数据")
                                                         : outcome.composed.libraryMessage});
        }

        if (toSink)
            placedThrough.push_back(output_.labelsPlaced() - placedBefore);
        reportWritten(j + 1);
    }
    if (queue) {
        queue->drain();
        if (writeFailed())
            return summary;
        reportWritten(0);
    }

    if (state_.cancel_requested) {
        countHandedOver();
        summary.end = End::Cancelled;
        summary.message = u(batch_text::kCancelled);
        host_.plain(summary.message);
    } else if (state_.print_mode) {
        summary.message = u(batch_text::kPrintDone);
        host_.plain(summary.message);
    } else {
        summary.message = QString::number(n) + u(batch_text::kAllDoneQuestion);
        if (host_.askYesNoInformation(summary.message))
            host_.showFolder(summary.folder);
    }
    return summary;
}

} // namespace bc
