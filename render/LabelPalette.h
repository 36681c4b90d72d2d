#pragma once
// The exact palette of a label. A label holds white, the bar colour and the
// anti-aliased shades of its text in that colour: rarely more than 256
// colours, so PNG and GIF can store it indexed without losing a pixel.

#include <QImage>

#include <cstdint>
#include <vector>

namespace bc {

class LabelPalette {
public:
    // Collects the colours of `image` (Format_RGB32; the alpha byte is
    // ignored) in order of first appearance. Returns false, with the palette
    // left incomplete, as soon as a colour beyond `maxColours` (at most 256)
    // appears.
    bool collect(const QImage& image, int maxColours = 256);

    int size() const { return count_; }
    // 0xffRRGGBB, in index order.
    const QRgb* colours() const { return colours_; }

    // After a successful collect(): whether row `y` is the same as row y - 1.
    // The bars of a symbol repeat one row many times over, and a writer
    // reuses the row it converted last.
    bool repeatsPrevious(int y) const { return repeats_[size_t(y)] != 0; }

    // Writes the palette index of each of `width` pixels of `row`. Every
    // pixel must be a colour that collect() saw.
    void indexRow(const QRgb* row, int width, uint8_t* out) const;

private:
    static constexpr int kSlotBits = 10;
    static constexpr int kSlots = 1 << kSlotBits;   // open addressing, at most a quarter full
    int find(QRgb key) const;                        // slot of `key` or of the empty slot it would take

    QRgb keys_[kSlots];                              // 0 marks an empty slot: keys carry alpha 0xff
    uint8_t values_[kSlots];
    QRgb colours_[256];
    int count_ = 0;
    std::vector<uint8_t> repeats_;
};

} // namespace bc
