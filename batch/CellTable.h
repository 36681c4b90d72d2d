#pragma once
// The kept cells of one sheet, packed for sheets of hundreds of thousands of
// rows: per cell its place and two spans of UTF-8 text (value and displayed
// text, one span when they are equal) in a shared byte pool, or in the
// workbook's shared-string pool, which is then not copied.

#include <QString>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bc {

// Strings stored one after another, addressed by index.
class StringPool {
public:
    void add(std::string_view s);
    size_t size() const { return offsets_.empty() ? 0 : offsets_.size() - 1; }
    std::string_view at(size_t i) const
    {
        return std::string_view(bytes_).substr(offsets_[i], offsets_[i + 1] - offsets_[i]);
    }
    size_t bytes() const { return bytes_.size(); }
    const char* data() const { return bytes_.data(); }
    void clear();

private:
    std::string bytes_;
    std::vector<uint32_t> offsets_;
};

class CellTable {
public:
    // The shared strings that addShared refers to.
    void setSharedStrings(StringPool strings);
    std::string_view sharedString(uint32_t index) const { return shared_.at(index); }
    size_t sharedCount() const { return shared_.size(); }

    // Cells arrive in any order; a later cell at the same place replaces an
    // earlier one. A cell whose value and text are both empty is not kept.
    void add(int row, int column, std::string_view value, std::string_view text);
    void addShared(int row, int column, uint32_t sharedIndex);

    // Sorts the cells and builds the row index; afterwards the lookups work.
    void finish();
    void clear();

    QString value(int row, int column) const;
    QString text(int row, int column) const;
    int lastRow() const { return lastRow_; }

    // Bytes of cell text kept outside the shared strings, to bound the table.
    size_t ownBytes() const { return own_.size(); }
    size_t cellCount() const { return cells_.size(); }

private:
    struct Span {
        uint32_t offset;
        uint32_t length; // top bit: in the shared pool
    };
    struct Cell {
        int32_t row;
        int32_t column;
        Span value;
        Span text;
    };
    static constexpr uint32_t kShared = 0x80000000u;

    const Cell* find(int row, int column) const;
    QString spanText(Span span) const;
    Span store(std::string_view s);

    std::string own_;
    StringPool shared_;
    std::vector<Cell> cells_;
    std::vector<uint32_t> rowStart_; // rowStart_[r] .. rowStart_[r + 1]: the cells of row r
    int lastRow_ = 0;
};

} // namespace bc
