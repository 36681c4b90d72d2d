/*
 * Runs writer threads behind one mutex and condition variable: submit() queues composed pictures,
 * workers encode them outside the lock, and each finished index joins a set that lets written_
 * advance only over an unbroken run from zero. Every label takes the next index from submitted_,
 * whether queued or marked done, so submission order is counting order. Buffers of finished jobs
 * are kept for spare() to hand back.
 */
#include "LabelFileQueue.h"

#include "ImageWriter.h"
#include "LabelOutput.h"

#include <QThread>


namespace bc {

int LabelFileQueue::defaultThreads()
{
    return std::max(1, QThread::idealThreadCount());
}

LabelFileQueue::LabelFileQueue(int threads, int depth)
{
    threads = std::max(1, threads);
    // Zero or less picks twice the workers: four threads let eight labels be in flight.
    depth_ = depth > 0 ? depth : 2 * threads;
    for (int i = 0; i < threads; ++i)
        workers_.emplace_back([this] { work(); });
}

LabelFileQueue::~LabelFileQueue()
{
    // Queued jobs finish before the workers are told to stop; a worker leaves only once the queue
    // is empty.
    drain();
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    for (std::thread& t : workers_)
        t.join();
}

void LabelFileQueue::submit(const QImage& image, const QString& basePath, int picType)
{
    std::unique_lock lock(mutex_);
    // Waiting on the path keeps two writes of the same file from racing, so the later label's file
    // is the one left.
    changed_.wait(lock, [&] { return inFlight_ < depth_ && pendingPaths_.count(basePath) == 0; });
    Job job{submitted_++, image, basePath, picType};
    pendingPaths_.insert(basePath);
    ++inFlight_;
    jobs_.push_back(std::move(job));
    lock.unlock();
    changed_.notify_all();
}

void LabelFileQueue::markDone()
{
    std::lock_guard lock(mutex_);
    doneOutOfOrder_.insert(submitted_++);
    while (doneOutOfOrder_.count(written_)) {
        doneOutOfOrder_.erase(written_);
        ++written_;
    }
}

void LabelFileQueue::work()
{
    for (;;) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
        // Reached only when stopping with nothing queued.
        if (jobs_.empty())
            return;
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        lock.unlock();

        QString error;
        const bool ok = writeRasterImage(job.image, job.basePath, job.picType, &error);

        lock.lock();
        // Two writers can fail out of order; the one reported is the first
        // label missing from the count, not whichever failed first.
        if (!ok && (!failure_ || job.index < failureIndex_)) {
            failure_ = writeFailedMessage(job.basePath + picTypeExtension(job.picType), error);
            failureIndex_ = job.index;
        }
        // A failed label never enters the set, so written_ stays below its index even when later
        // ones succeed.
        if (ok) {
            doneOutOfOrder_.insert(job.index);
            while (doneOutOfOrder_.count(written_)) {
                doneOutOfOrder_.erase(written_);
                ++written_;
            }
        }
        pendingPaths_.erase(pendingPaths_.find(job.basePath));
        // At most depth_ + 1 buffers are kept; extra ones are dropped.
        if (spare_.size() < size_t(depth_) + 1)
            spare_.push_back(std::move(job.image));
        --inFlight_;
        lock.unlock();
        changed_.notify_all();
    }
}

QImage LabelFileQueue::spare(QSize size, QImage::Format format)
{
    std::lock_guard lock(mutex_);
    for (size_t i = 0; i < spare_.size(); ++i) {
        if (spare_[i].size() == size && spare_[i].format() == format) {
            QImage found = std::move(spare_[i]);
            spare_.erase(spare_.begin() + qsizetype(i));
            return found;
        }
    }
    return {};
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
