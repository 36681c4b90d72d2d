/*
 * Packs one sheet's cells into blocks of 16,384 records whose text lives in a block-based UTF-8
 * store or, flagged by the top bit of a span's length, in the workbook's shared strings. Cells are
 * pushed as they arrive. finish must run after the last add and before any lookup: it sorts
 * out-of-order or repeated cells, orders the long-number marks for binary search, and builds the
 * row index that find walks. A long number's message is built only when problem asks for it.
 */
#include "CellTable.h"

#include "ReaderMessages.h"

#include <algorithm>
#include <cmath>

namespace bc {

namespace {

// Columns become bijective base-26 letters: for column 28, (28-1)%26=1 gives 'B', then c=27/26=1
// gives 'A', so "AB"; a column of 0 or less gives no letters.
QString cellReference(int row, int column)
{
    QString letters;
    for (int c = column; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters + QString::number(row);
}

} // namespace

TextStore::Span TextStore::add(std::string_view s)
{
    // s[n] is the first byte dropped; stepping back over continuation bytes (10xxxxxx) ends the
    // kept prefix on a whole UTF-8 character.
    if (s.size() > kBlock) {
        size_t n = kBlock;
        while (n > 0 && (uint8_t(s[n]) & 0xC0) == 0x80) // not inside a UTF-8 sequence
            --n;
        s = s.substr(0, n);
    }
    // A string never straddles two blocks, so at() can slice a single block; the old block's
    // too-small tail stays unused.
    if (blocks_.empty() || blocks_.back().size() + s.size() > kBlock) {
        blocks_.emplace_back();
        blocks_.back().reserve(kBlock);
    }
    std::string& block = blocks_.back();
    // The offset is global, block index times kBlock plus position in the block, which at() splits
    // back apart.
    const Span span{uint32_t((blocks_.size() - 1) * kBlock + block.size()), uint32_t(s.size())};
    block.append(s);
    return span;
}

void TextStore::clear()
{
    blocks_.clear();
    blocks_.shrink_to_fit();
}

void SharedStrings::clear()
{
    text_.clear();
    items_.clear();
    items_.shrink_to_fit();
}

void CellTable::setSharedStrings(SharedStrings strings)
{
    shared_ = std::move(strings);
}

void CellTable::push(const Cell& cell)
{
    if (count_ > 0) {
        const Cell& last = at(count_ - 1);
        // A cell at or before the previous place, a repeat included, clears ordered_ so that
        // finish re-sorts.
        if (cell.row < last.row || (cell.row == last.row && cell.column <= last.column))
            ordered_ = false;
    }
    // Blocks are allocated without clearing; the slot is written here before anything reads it.
    if (count_ % kBlockCells == 0)
        blocks_.push_back(std::make_unique_for_overwrite<Cell[]>(kBlockCells));
    at(count_++) = cell;
}

void CellTable::add(int row, int column, std::string_view value, std::string_view text)
{
    if (value.empty() && text.empty())
        return;
    Cell cell{row, column, own_.add(value), {}};
    // Equal value and text share one span, so the string is stored once.
    cell.text = text == value ? cell.value : own_.add(text);
    push(cell);
}

void CellTable::addShared(int row, int column, uint32_t sharedIndex)
{
    TextStore::Span span = shared_.span(sharedIndex);
    if (span.length == 0)
        return;
    // spanText strips kShared and reads from the shared strings; an empty shared string adds no
    // cell.
    span.length |= kShared;
    push(Cell{row, column, span, span});
}

void CellTable::addNumber(int row, int column, double number, std::string_view value, std::string_view text)
{
    add(row, column, value, text);
    // Only finite numbers of magnitude 1e15 or more are marked; 1.2e17 gives floor(17.08)+1 = 18
    // digits, 1e15 gives 16.
    if (std::fabs(number) >= 1e15 && std::isfinite(number) && column <= INT16_MAX) {
        const int digits = int(std::floor(std::log10(std::fabs(number)))) + 1;
        longNumbers_.push_back(LongNumber{row, int16_t(column), int16_t(std::max(digits, 16))});
    }
}

const CellTable::LongNumber* CellTable::findLongNumber(int row, int column) const
{
    // The binary search needs longNumbers_ sorted, which finish does.
    const auto it = std::lower_bound(longNumbers_.begin(), longNumbers_.end(), std::make_pair(row, column),
                                     [](const LongNumber& n, const std::pair<int, int>& at) {
                                         return std::make_pair(int(n.row), int(n.column)) < at;
                                     });
    return it != longNumbers_.end() && it->row == row && it->column == column ? &*it : nullptr;
}

void CellTable::addProblem(int row, int column, const QString& problem)
{
    problems_[{row, column}] = problem;
}

QString CellTable::problem(int row, int column) const
{
    // A problem given through addProblem wins over the long-number message.
    const auto it = problems_.find({row, column});
    if (it != problems_.end())
        return it->second;
    if (const LongNumber* n = findLongNumber(row, column))
        return reader_text::numberTooLong(cellReference(row, column), n->digits);
    return {};
}

void CellTable::finish()
{
    if (!ordered_) {
        // Rare (writers keep rows and cells in order): sort a flat copy, keep
        // the later of two cells at one place, and put it back in blocks.
        std::vector<Cell> all;
        all.reserve(count_);
        for (size_t i = 0; i < count_; ++i)
            all.push_back(at(i));
        // The stable sort keeps arrival order among equal places, so the loop below keeps the last
        // cell added at each place.
        std::stable_sort(all.begin(), all.end(), [](const Cell& a, const Cell& b) {
            return a.row != b.row ? a.row < b.row : a.column < b.column;
        });
        size_t kept = 0;
        for (const Cell& c : all) {
            if (kept > 0 && all[kept - 1].row == c.row && all[kept - 1].column == c.column)
                all[kept - 1] = c;
            else
                all[kept++] = c;
        }
        blocks_.clear();
        count_ = 0;
        for (size_t i = 0; i < kept; ++i)
            push(all[i]);
        ordered_ = true;
    }
    blocks_.shrink_to_fit();
    // A place written twice keeps its mark (as rare as it is harmless).
    std::stable_sort(longNumbers_.begin(), longNumbers_.end(), [](const LongNumber& a, const LongNumber& b) {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    });
    longNumbers_.shrink_to_fit();

    // rowStart_[r] is the index of the first cell in row r or later, with one extra entry closing
    // the last row: rows 1, 1, 3 give [0, 0, 2, 2, 3].
    lastRow_ = count_ == 0 ? 0 : at(count_ - 1).row;
    rowStart_.assign(size_t(lastRow_) + 2, 0);
    size_t i = 0;
    for (int r = 0; r <= lastRow_ + 1; ++r) {
        while (i < count_ && at(i).row < r)
            ++i;
        rowStart_[size_t(r)] = uint32_t(i);
    }
}

void CellTable::clear()
{
    own_.clear();
    shared_.clear();
    problems_.clear();
    longNumbers_.clear();
    longNumbers_.shrink_to_fit();
    blocks_.clear();
    blocks_.shrink_to_fit();
    count_ = 0;
    ordered_ = true;
    rowStart_.clear();
    rowStart_.shrink_to_fit();
    lastRow_ = 0;
}

const CellTable::Cell* CellTable::find(int row, int column) const
{
    // Before finish, or with no cells, lastRow_ is 0 and every lookup misses.
    if (row < 1 || row > lastRow_)
        return nullptr;
    for (uint32_t i = rowStart_[size_t(row)]; i < rowStart_[size_t(row) + 1]; ++i)
        if (at(i).column == column)
            return &at(i);
    return nullptr;
}

QString CellTable::spanText(TextStore::Span span) const
{
    const bool shared = span.length & kShared;
    span.length &= ~kShared;
    const std::string_view s = shared ? shared_.at(span) : own_.at(span);
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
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
