/*
 * Maps each exact colour of a label to a byte index through a fixed open-addressing table of 1024
 * slots. Each key is a pixel with its alpha forced to 0xff, so 0 can mark an empty slot. collect
 * must run first, because it fills the table, the colour list and the row repeat flags that
 * indexRow and repeatsPrevious read.
 */
#include "LabelPalette.h"

#include <cstring>

namespace bc {

namespace {

constexpr QRgb kOpaque = 0xff000000u;

} // namespace

int LabelPalette::find(QRgb key) const
{
    // Fibonacci hashing spreads the neighbouring shades of anti-aliasing.
    unsigned i = (key * 0x9E3779B1u) >> (32 - kSlotBits);
    // Linear probing wraps around the table; at most 256 keys in 1024 slots always leave an empty
    // slot, so the loop ends.
    while (keys_[i] != 0 && keys_[i] != key)
        i = (i + 1) & (kSlots - 1);
    return int(i);
}

bool LabelPalette::collect(const QImage& image, int maxColours)
{
    std::memset(keys_, 0, sizeof keys_);
    std::memset(values_, 0, sizeof values_);
    count_ = 0;
    // The limit is clamped because colours_ holds 256 entries and the indexes are stored as bytes.
    if (maxColours > 256)
        maxColours = 256;
    const int w = image.width(), h = image.height();
    repeats_.assign(size_t(h), 0);
    const size_t rowBytes = size_t(w) * sizeof(QRgb);
    QRgb last = 0;   // never a key
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        if (y > 0 && std::memcmp(row, image.constScanLine(y - 1), rowBytes) == 0) {
            repeats_[size_t(y)] = 1;   // no new colour in it
            continue;
        }
        for (int x = 0; x < w; ++x) {
            const QRgb key = row[x] | kOpaque;
            // Runs of one colour skip the lookup, and `last` starts at 0, which no key equals, so
            // the first pixel is always looked up.
            if (key == last)
                continue;
            last = key;
            const int slot = find(key);
            if (keys_[slot] == key)
                continue;
            if (count_ == maxColours)
                return false;
            keys_[slot] = key;
            values_[slot] = uint8_t(count_);
            colours_[count_++] = key;
        }
    }
    return true;
}

void LabelPalette::indexRow(const QRgb* row, int width, uint8_t* out) const
{
    QRgb last = 0;
    uint8_t lastIndex = 0;
    for (int x = 0; x < width; ++x) {
        const QRgb key = row[x] | kOpaque;
        if (key != last) {
            last = key;
            lastIndex = values_[find(key)];
        }
        out[x] = lastIndex;
    }
}

} // namespace bc
