/*
 * Gives each submitted picture an index in record order and a place in a deque that the worker
 * threads take from, all under one mutex and one condition variable that is notified on every
 * change. A worker encodes through writer_ with a commit gate that holds the file's rename until
 * turn_ reaches its index. endJob records how each index ended and moves turn_ only over
 * consecutive ended indices, counting writes until the first failure or drop. markDone and
 * markSkipped use up an index with no job. The destructor drains before it stops the workers.
 */
#include "LabelFileQueue.h"

#include "ImageWriter.h"
#include "LabelOutput.h"
#include "ReplacingFile.h"

#include <QThread>

namespace bc {

int LabelFileQueue::defaultThreads()
{
    return std::max(1, QThread::idealThreadCount());
}

LabelFileQueue::LabelFileQueue(int threads, int depth, Writer writer) : writer_(std::move(writer))
{
    if (!writer_)
        writer_ = [](const QImage& image, const QString& basePath, int picType, QString* error) {
            return writeRasterImage(image, basePath, picType, error);
        };
    threads = std::max(1, threads);
    // With no depth given, it is twice the workers: 4 threads let 8 labels wait or encode.
    depth_ = depth > 0 ? depth : 2 * threads;
    spare_.setKeep(size_t(depth_) + 1);
    for (int i = 0; i < threads; ++i)
        workers_.emplace_back([this] { work(); });
}

LabelFileQueue::~LabelFileQueue()
{
    drain();
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    for (std::thread& t : workers_)
        t.join();
}

void LabelFileQueue::submit(const QImage& image, const QString& basePath, int picType, bool counted)
{
    std::unique_lock lock(mutex_);
    // Only a worker's end of a job lowers inFlight_, so a full queue holds the composing thread
    // here.
    changed_.wait(lock, [&] { return inFlight_ < depth_; });
    ++inFlight_;
    jobs_.push_back(Job{submitted_++, image, basePath, picType, counted});
    lock.unlock();
    changed_.notify_all();
}

void LabelFileQueue::markDone()
{
    {
        std::lock_guard lock(mutex_);
        endJob(submitted_++, Ending::Written);
    }
    changed_.notify_all();
}

void LabelFileQueue::markSkipped()
{
    {
        std::lock_guard lock(mutex_);
        endJob(submitted_++, Ending::Skipped);
    }
    changed_.notify_all();
}

void LabelFileQueue::endJob(int index, Ending ending)
{
    endedOutOfOrder_.emplace(index, ending);
    // Labels end out of order (a write that fails before its turn, a marked
    // vector picture); the count and the turn move on in record order.
    for (auto it = endedOutOfOrder_.find(turn_); it != endedOutOfOrder_.end(); it = endedOutOfOrder_.find(turn_)) {
        if (it->second == Ending::Written) {
            if (!gap_)
                ++written_;
        } else if (it->second != Ending::Skipped) {
            // Failed or Dropped: no later Written is counted.
            gap_ = true;
        }
        endedOutOfOrder_.erase(it);
        ++turn_;
    }
}

bool LabelFileQueue::mayCommit(int index)
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return turn_ == index || behindFailure(index); });
    // False when an earlier label failed, so the gate refuses this label's commit.
    return !behindFailure(index);
}

void LabelFileQueue::work()
{
    for (;;) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
        // Jobs still queued are finished before a worker exits on stopping_.
        if (jobs_.empty())
            return;
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        const bool drop = behindFailure(job.index);
        lock.unlock();

        bool ok = false;
        QString error;
        if (!drop) {
            // The picture is encoded now, but replaces its target only in
            // record order (the gate runs right before the rename).
            ReplacingFile::setThreadCommitGate([this, index = job.index] { return mayCommit(index); });
            ok = writer_(job.image, job.basePath, job.picType, &error);
            ReplacingFile::setThreadCommitGate({});
        }

        lock.lock();
        // An uncounted picture that was written ends as Skipped: no count and no gap.
        Ending ending = ok ? (job.counted ? Ending::Written : Ending::Skipped) : Ending::Failed;
        // A failure found during this write can lie ahead of it, so a write of its own that fails
        // behind it is dropped rather than reported.
        if (drop || (!ok && behindFailure(job.index))) {
            ending = Ending::Dropped;
        } else if (!ok && (!failure_ || job.index < failureIndex_)) {
            // Two writes can fail out of order; the one reported is the
            // first label missing, not whichever failed first.
            failure_ = writeFailedMessage(job.basePath + picTypeExtension(job.picType), error);
            failureIndex_ = job.index;
        }
        endJob(job.index, ending);
        spare_.giveBack(std::move(job.image));
        --inFlight_;
        lock.unlock();
        changed_.notify_all();
    }
}

QImage LabelFileQueue::spare(QSize size, QImage::Format format)
{
    std::lock_guard lock(mutex_);
    return spare_.take(size, format);
}

std::optional<QString> LabelFileQueue::failure() const
{
    std::lock_guard lock(mutex_);
    return failure_;
}

int LabelFileQueue::written() const
{
    std::lock_guard lock(mutex_);
    return written_;
}

void LabelFileQueue::drain()
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return inFlight_ == 0; });
}

} // namespace bc
