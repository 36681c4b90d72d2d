/*
 * Stores one sheet's cells compactly. add and addShared append cells in any order, and finish must
 * run before value or text are used. add keeps its text in the table's own byte buffer, while
 * addShared points into the pool given earlier by setSharedStrings. finish sorts the cells by row
 * and then column, drops all but the last cell at each place, and builds rowStart_ so a lookup
 * scans only one row's cells. The top bit of a span's length says which buffer its offset belongs
 * to, so shared strings are referenced rather than copied.
 */
#include "CellTable.h"

#include <algorithm>

namespace bc {

void StringPool::add(std::string_view s)
{
    // The first add seeds the leading 0, so string i always lies between offsets_[i] and
    // offsets_[i + 1]; after adding "ab" and "c", offsets_ is 0, 2, 3.
    if (offsets_.empty())
        offsets_.push_back(0);
    bytes_.append(s);
    offsets_.push_back(uint32_t(bytes_.size()));
}

void StringPool::clear()
{
    bytes_.clear();
    // shrink_to_fit also gives back the capacity, which clear alone keeps.
    bytes_.shrink_to_fit();
    offsets_.clear();
    offsets_.shrink_to_fit();
}

void CellTable::setSharedStrings(StringPool strings)
{
    shared_ = std::move(strings);
}

CellTable::Span CellTable::store(std::string_view s)
{
    // The offset is taken before the append, so it points at the first new byte; the top bit stays
    // clear, which marks own_.
    const Span span{uint32_t(own_.size()), uint32_t(s.size())};
    own_.append(s);
    return span;
}

void CellTable::add(int row, int column, std::string_view value, std::string_view text)
{
    if (value.empty() && text.empty())
        return;
    Cell cell{row, column, store(value), {}};
    // When value and text are equal, both spans point at the same bytes, so the text is stored
    // only once.
    cell.text = text == value ? cell.value : store(text);
    cells_.push_back(cell);
}

void CellTable::addShared(int row, int column, uint32_t sharedIndex)
{
    const std::string_view s = shared_.at(sharedIndex);
    // An empty shared string gives no cell, as add does when both strings are empty.
    if (s.empty())
        return;
    // The pool's offsets are below 2^31: its part is limited far below that.
    const uint32_t offset = uint32_t(s.data() - shared_.data());
    // kShared in the length tells spanText to read from shared_ rather than own_.
    const Span span{offset, uint32_t(s.size()) | kShared};
    cells_.push_back(Cell{row, column, span, span});
}

void CellTable::finish()
{
    // stable_sort keeps cells at one place in their arrival order, which the loop below needs so
    // that the later cell wins.
    std::stable_sort(cells_.begin(), cells_.end(), [](const Cell& a, const Cell& b) {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    });
    // Of two cells at one place the later one stays.
    std::vector<Cell> unique;
    unique.reserve(cells_.size());
    for (const Cell& c : cells_) {
        if (!unique.empty() && unique.back().row == c.row && unique.back().column == c.column)
            unique.back() = c;
        else
            unique.push_back(c);
    }
    // When nothing was dropped, unique is released and the sorted cells_ is kept.
    if (unique.size() != cells_.size())
        cells_ = std::move(unique);
    else
        unique = {};
    cells_.shrink_to_fit();
    own_.shrink_to_fit();

    lastRow_ = cells_.empty() ? 0 : cells_.back().row;
    // rowStart_ has lastRow_ + 2 entries, so rowStart_[r + 1] exists for every row up to lastRow_.
    // For cells in rows 1, 1 and 3 it becomes 0, 0, 2, 2, 3.
    rowStart_.assign(size_t(lastRow_) + 2, 0);
    size_t i = 0;
    for (int r = 0; r <= lastRow_ + 1; ++r) {
        while (i < cells_.size() && cells_[i].row < r)
            ++i;
        rowStart_[size_t(r)] = uint32_t(i);
    }
}

void CellTable::clear()
{
    own_.clear();
    own_.shrink_to_fit();
    shared_.clear();
    cells_.clear();
    cells_.shrink_to_fit();
    rowStart_.clear();
    rowStart_.shrink_to_fit();
    lastRow_ = 0;
}

const CellTable::Cell* CellTable::find(int row, int column) const
{
    // This check also keeps both rowStart_ indexes in range.
    if (row < 1 || row > lastRow_)
        return nullptr;
    for (uint32_t i = rowStart_[size_t(row)]; i < rowStart_[size_t(row) + 1]; ++i)
        if (cells_[i].column == column)
            return &cells_[i];
    return nullptr;
}

QString CellTable::spanText(Span span) const
{
    // The top bit is masked off to get the byte count, and it also chooses the buffer the offset
    // refers to.
    const uint32_t length = span.length & ~kShared;
    const char* base = (span.length & kShared) ? shared_.data() : own_.data();
    return QString::fromUtf8(base + span.offset, qsizetype(length));
}

QString CellTable::value(int row, int column) const
{
    const Cell* c = find(row, column);
    return c ? spanText(c->value) : QString();
}

QString CellTable::text(int row, int column) const
{
    const Cell* c = find(row, column);
    return c ? spanText(c->text) : QString();
}

} // namespace bc
