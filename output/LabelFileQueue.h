#pragma once
// Writes the label pictures of a batch on worker threads, so composing the
// next label (one core) overlaps encoding the last ones (the others). The run
// stays as it is seen from outside: records in order, a later file of the
// same name still replaces an earlier one, and only labels whose files are
// on disk are counted.
//
// How far it runs ahead: at most `depth` labels wait or are being encoded
// while the next one is composed. Each picture is encoded into a temporary
// file at once, but takes its own name only once every label before it has
// been written. When a write fails, the labels behind it are dropped: their
// temporary files are removed and no file of theirs appears or replaces one
// that was there.

#include "SpareCanvases.h"

#include <QImage>
#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace bc {

class LabelFileQueue {
public:
    // Writes one picture (writeRasterImage): `basePath` + the format's
    // extension; false with the reason when it could not.
    using Writer = std::function<bool(const QImage& image, const QString& basePath, int picType, QString* error)>;

    // `threads` workers (at least one); `depth` labels may be in flight.
    // `writer` stands in for writeRasterImage (tests that hold a write back).
    explicit LabelFileQueue(int threads = defaultThreads(), int depth = 0, Writer writer = {});
    ~LabelFileQueue();
    LabelFileQueue(const LabelFileQueue&) = delete;
    LabelFileQueue& operator=(const LabelFileQueue&) = delete;

    static int defaultThreads();

    // Queues `image` for `basePath` + the format's extension. Blocks while the
    // queue is full. The queue shares the picture; whoever painted it paints
    // the next one elsewhere (spare()), or the shared picture is copied on
    // its next change.
    // A picture that is not `counted` (a label without room for its symbol)
    // is written all the same, but counts as markSkipped() does.
    void submit(const QImage& image, const QString& basePath, int picType, bool counted = true);

    // A picture buffer of that size and format that a finished write gave
    // back, or a null image: fresh multi-megabyte buffers cost a page fault
    // per page on every label.
    QImage spare(QSize size, QImage::Format format);

    // A record that wrote its file some other way (a vector picture through
    // zint) or none at all: it counts in order as done.
    void markDone();
    // A record that wrote no file and has no failure to report (zint refused
    // its data, its name was left out): not counted as written, and no gap
    // either, so the records after it still count.
    void markSkipped();

    // The failed write of the earliest label, with its message; nothing
    // while all went well. Final once drain() has returned.
    std::optional<QString> failure() const;
    // Files written whole, counted from the first submitted without a gap.
    int written() const;
    // Waits until every queued file is written, has failed or was dropped.
    void drain();

private:
    struct Job {
        int index;
        QImage image;
        QString basePath;
        int picType;
        bool counted;
    };
    enum class Ending { Written, Skipped, Failed, Dropped };

    void work();
    // The commit gate of job `index`: waits until every earlier label has
    // ended; false when one of them failed, so this one is dropped.
    bool mayCommit(int index);
    // Called with the lock held.
    bool behindFailure(int index) const { return failure_ && failureIndex_ < index; }
    void endJob(int index, Ending ending);

    Writer writer_;
    int depth_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Job> jobs_;
    std::map<int, Ending> endedOutOfOrder_;
    int submitted_ = 0;
    int inFlight_ = 0;
    // Labels before this one have all ended (written, failed or dropped);
    // this one may take its name next.
    int turn_ = 0;
    int written_ = 0;
    bool gap_ = false;   // a label before the ones still to come was not written
    std::optional<QString> failure_;
    int failureIndex_ = 0;
    bool stopping_ = false;
    SpareCanvases spare_;
    std::vector<std::thread> workers_;
};

} // namespace bc
