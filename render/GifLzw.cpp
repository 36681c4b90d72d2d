#include "GifLzw.h"

#include <cstring>
#include <memory>

namespace bc {

namespace {

constexpr int kMaxCode = 4095;   // giflib clears the table on reaching it

// Packs codes least significant bit first into sub-blocks of 255 bytes.
class CodeWriter {
public:
    explicit CodeWriter(std::vector<uint8_t>& out) : out_(out) { startBlock(); }

    void put(unsigned code, int bits)
    {
        bitBuffer_ |= uint64_t(code) << bitCount_;
        bitCount_ += bits;
        while (bitCount_ >= 8) {
            putByte(uint8_t(bitBuffer_));
            bitBuffer_ >>= 8;
            bitCount_ -= 8;
        }
    }

    void finish()
    {
        if (bitCount_ > 0)
            putByte(uint8_t(bitBuffer_));
        bitBuffer_ = 0;
        bitCount_ = 0;
        if (blockLength_ > 0)
            out_[blockStart_] = uint8_t(blockLength_);
        else
            out_.pop_back();   // no empty block: that would end the image data
    }

private:
    void startBlock()
    {
        blockStart_ = out_.size();
        out_.push_back(0);
        blockLength_ = 0;
    }
    void putByte(uint8_t b)
    {
        if (blockLength_ == 255) {
            out_[blockStart_] = 255;
            startBlock();
        }
        out_.push_back(b);
        ++blockLength_;
    }

    std::vector<uint8_t>& out_;
    size_t blockStart_ = 0;
    int blockLength_ = 0;
    uint64_t bitBuffer_ = 0;
    int bitCount_ = 0;
};

// The string table: (prefix code, next index) -> code, open addressing at
// most half full. A 12-bit prefix, an 8-bit index and a 12-bit code fill
// one 32-bit slot, so the whole table stays in the first-level cache.
class StringTable {
public:
    static constexpr int kBits = 13;
    static constexpr unsigned kSize = 1u << kBits;
    // Prefix 4095 never occurs (codes stop at 4094), so this is no entry.
    static constexpr uint32_t kEmpty = 0xFFFFFFFFu;

    void clear() { std::memset(slots_, 0xFF, sizeof slots_); }

    // The code of `key`, or -1 with `slot` where it would go.
    int find(uint32_t key, unsigned& slot) const
    {
        unsigned i = (key * 0x9E3779B1u) >> (32 - kBits);
        for (;;) {
            const uint32_t s = slots_[i];
            if ((s >> 12) == key)
                return int(s & 0xFFF);
            if (s == kEmpty)
                break;
            i = (i + 1) & (kSize - 1);
        }
        slot = i;
        return -1;
    }

    void insert(unsigned slot, uint32_t key, int code) { slots_[slot] = (key << 12) | uint32_t(code); }

private:
    uint32_t slots_[kSize];
};

} // namespace

int gifMinCodeSize(int paletteBits)
{
    return paletteBits < 2 ? 2 : paletteBits;
}

void gifLzwBlocks(const uint8_t* indexes, size_t count, int minCodeSize, std::vector<uint8_t>& out)
{
    const int clearCode = 1 << minCodeSize;
    const int endCode = clearCode + 1;
    int nextCode = endCode + 1;
    int bits = minCodeSize + 1;
    int limit = 1 << bits;   // the first code that needs one more bit

    CodeWriter writer(out);
    // A code goes out at the current width; the width grows once the next
    // code to be assigned no longer fits, exactly where decoders expect it.
    auto emit = [&](int code) {
        writer.put(unsigned(code), bits);
        if (nextCode >= limit && code <= kMaxCode)
            limit = 1 << ++bits;
    };

    auto table = std::make_unique<StringTable>();
    // The child each code had last, by the index that followed it: labels
    // repeat rows and runs, so a code is mostly followed by the same index
    // as before, found here without a probe. Entries are index << 16 | code;
    // no index reaches 0xFFFF, which marks an empty entry.
    auto lastChild = std::make_unique<uint32_t[]>(kMaxCode + 1);
    auto clearTables = [&] {
        table->clear();
        std::memset(lastChild.get(), 0xFF, sizeof(uint32_t) * (kMaxCode + 1));
    };
    clearTables();
    emit(clearCode);
    if (count == 0) {
        emit(endCode);
        writer.finish();
        return;
    }
    int current = indexes[0];
    for (size_t i = 1; i < count; ++i) {
        const uint8_t pixel = indexes[i];
        const uint32_t last = lastChild[current];
        if ((last >> 16) == pixel) {
            current = int(last & 0xFFFF);
            continue;
        }
        const uint32_t key = (uint32_t(current) << 8) | pixel;
        unsigned slot = 0;
        const int code = table->find(key, slot);
        if (code >= 0) {
            lastChild[current] = (uint32_t(pixel) << 16) | uint32_t(code);
            current = code;
            continue;
        }
        emit(current);
        if (nextCode >= kMaxCode) {
            current = pixel;
            emit(clearCode);
            nextCode = endCode + 1;
            bits = minCodeSize + 1;
            limit = 1 << bits;
            clearTables();
        } else {
            table->insert(slot, key, nextCode);
            lastChild[current] = (uint32_t(pixel) << 16) | uint32_t(nextCode);
            ++nextCode;
            current = pixel;
        }
    }
    emit(current);
    emit(endCode);
    writer.finish();
}

} // namespace bc
