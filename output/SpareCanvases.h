#pragma once
// Label buffers that a worker is done with, kept for the composer's next
// labels: fresh multi-megabyte buffers cost a page fault per page on every
// label. Not locked; the owner holds its own lock around every call.

#include <QImage>

#include <cstddef>
#include <vector>

namespace bc {

class SpareCanvases {
public:
    // At most `keep` buffers are kept; more are let go.
    explicit SpareCanvases(size_t keep = 0) : keep_(keep) {}
    void setKeep(size_t keep) { keep_ = keep; }

    void giveBack(QImage image)
    {
        if (spares_.size() < keep_)
            spares_.push_back(std::move(image));
    }

    // A kept buffer of that size and format, or a null image.
    QImage take(QSize size, QImage::Format format)
    {
        for (auto it = spares_.begin(); it != spares_.end(); ++it) {
            if (it->size() == size && it->format() == format) {
                QImage found = std::move(*it);
                spares_.erase(it);
                return found;
            }
        }
        return {};
    }

private:
    size_t keep_;
    std::vector<QImage> spares_;
};

} // namespace bc
