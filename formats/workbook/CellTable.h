#pragma once
// The kept cells of one sheet, packed for sheets of hundreds of thousands of
// rows: per cell its place and two spans of UTF-8 text (value and displayed
// text, one span when they are equal), pointing into the table's own text
// or into the workbook's shared strings, which are then not copied.
//
// Everything grows in fixed blocks: adding never copies what is kept, and
// never leaves more than one block's tail unused.

#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace bc {

// Strings one after another in blocks of 1 MiB.
class TextStore {
public:
    // No default values: blocks of cells are allocated without clearing,
    // every span is written before it is read.
    struct Span {
        uint32_t offset;
        uint32_t length;
    };
    static constexpr size_t kBlock = size_t(1) << 20;

    // A string longer than a block is cut to one (a cell holds at most
    // 32,767 characters).
    Span add(std::string_view s);
    std::string_view at(Span s) const
    {
        return std::string_view(blocks_[s.offset / kBlock]).substr(s.offset % kBlock, s.length);
    }
    // Bytes held, counted in whole blocks.
    size_t bytes() const { return blocks_.size() * kBlock; }
    void clear();

private:
    std::vector<std::string> blocks_;
};

// The workbook's shared strings, by index.
class SharedStrings {
public:
    void reserve(size_t count) { items_.reserve(count); }
    void add(std::string_view s) { items_.push_back(text_.add(s)); }
    size_t size() const { return items_.size(); }
    TextStore::Span span(size_t i) const { return items_[i]; }
    std::string_view at(size_t i) const { return text_.at(items_[i]); }
    std::string_view at(TextStore::Span s) const { return text_.at(s); }
    size_t bytes() const { return text_.bytes() + items_.capacity() * sizeof(TextStore::Span); }
    void clear();

private:
    TextStore text_;
    std::vector<TextStore::Span> items_;
};

class CellTable {
public:
    // The shared strings that addShared refers to.
    void setSharedStrings(SharedStrings strings);
    std::string_view sharedString(uint32_t index) const { return shared_.at(index); }
    size_t sharedCount() const { return shared_.size(); }

    // Cells arrive in any order; a later cell at the same place replaces an
    // earlier one. A cell whose value and text are both empty is not kept.
    void add(int row, int column, std::string_view value, std::string_view text);
    void addShared(int row, int column, uint32_t sharedIndex);
    // A number cell, value and text as the reader wrote them: a number of 16
    // digits or more before the point is also a problem of the cell, since
    // the spreadsheet kept only its first 15 significant digits (a code
    // typed into it has already changed).
    void addNumber(int row, int column, double number, std::string_view value, std::string_view text);
    // What makes a cell's text unfit for a label although it reads (the
    // user's words, naming the cell); empty for most cells. Kept apart from
    // the packed cells: a whole column of long numbers costs 8 bytes a cell,
    // its message is written when asked for.
    void addProblem(int row, int column, const QString& problem);
    QString problem(int row, int column) const;

    // Orders the cells and builds the row index; afterwards the lookups work.
    void finish();
    void clear();

    QString value(int row, int column) const;
    QString text(int row, int column) const;
    int lastRow() const { return lastRow_; }

    // Bytes of cell text kept besides the shared strings, to bound the table.
    size_t ownBytes() const { return own_.bytes(); }
    size_t cellCount() const { return count_; }

private:
    static constexpr uint32_t kShared = 0x80000000u; // in Span::length: a shared string
    struct Cell {
        int32_t row;
        int32_t column;
        TextStore::Span value;
        TextStore::Span text;
    };
    static constexpr size_t kBlockCells = size_t(1) << 14;

    void push(const Cell& cell);
    Cell& at(size_t i) { return blocks_[i / kBlockCells][i % kBlockCells]; }
    const Cell& at(size_t i) const { return blocks_[i / kBlockCells][i % kBlockCells]; }
    const Cell* find(int row, int column) const;
    QString spanText(TextStore::Span span) const;

    TextStore own_;
    SharedStrings shared_;
    std::map<std::pair<int, int>, QString> problems_;
    struct LongNumber {
        int32_t row;
        int16_t column;
        int16_t digits;
    };
    std::vector<LongNumber> longNumbers_; // ordered by finish()
    const LongNumber* findLongNumber(int row, int column) const;
    std::vector<std::unique_ptr<Cell[]>> blocks_;
    size_t count_ = 0;
    bool ordered_ = true; // each cell after the one before, none twice
    std::vector<uint32_t> rowStart_; // rowStart_[r] .. rowStart_[r + 1]: the cells of row r
    int lastRow_ = 0;
};

} // namespace bc
