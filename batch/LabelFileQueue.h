#pragma once
// Writes the label pictures of a batch on worker threads, so composing the
// next label (one core) overlaps encoding the last ones (the others). The run
// stays as it is seen from outside: records in order, a later file of the
// same name still replaces an earlier one, and only labels whose files are
// on disk are counted.
//
// How far it runs ahead: at most `depth` labels wait or are being encoded
// while the next one is composed. When a write fails, the labels queued
// behind it are still written (they were composed already); nothing more is
// queued after the failure is seen.

#include <QImage>
#include <QString>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <vector>

namespace bc {

class LabelFileQueue {
public:
    // `threads` workers (at least one); `depth` labels may be in flight.
    explicit LabelFileQueue(int threads = defaultThreads(), int depth = 0);
    ~LabelFileQueue();
    LabelFileQueue(const LabelFileQueue&) = delete;
    LabelFileQueue& operator=(const LabelFileQueue&) = delete;

    static int defaultThreads();

    // Queues `image` for `basePath` + the format's extension. Blocks while the
    // queue is full, and while an earlier write to the same file is pending.
    // The queue shares the picture; whoever painted it paints the next one
    // elsewhere (spare()), or the shared picture is copied on its next change.
    void submit(const QImage& image, const QString& basePath, int picType);

    // A picture buffer of that size and format that a finished write gave
    // back, or a null image: fresh multi-megabyte buffers cost a page fault
    // per page on every label.
    QImage spare(QSize size, QImage::Format format);

    // A record that wrote its file some other way (a vector picture through
    // zint) or none at all: it counts in order as done.
    void markDone();

    // The failed write of the earliest label, with its message; nothing
    // while all went well. Final once drain() has returned.
    std::optional<QString> failure() const;
    // Files written whole, counted from the first submitted without a gap.
    int written() const;
    // Waits until every queued file is written or has failed.
    void drain();

private:
    struct Job {
        int index;
        QImage image;
        QString basePath;
        int picType;
    };
    void work();

    int depth_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Job> jobs_;
    std::multiset<QString> pendingPaths_;
    std::set<int> doneOutOfOrder_;
    int submitted_ = 0;
    int inFlight_ = 0;
    int written_ = 0;
    std::optional<QString> failure_;
    int failureIndex_ = 0;
    bool stopping_ = false;
    std::vector<QImage> spare_;
    std::vector<std::thread> workers_;
};

} // namespace bc
