/*
 * Holds a workbook's cells by sheet, each entry either a value or an index into programs_ with an
 * evaluation state, and serves as the Context that evaluate reads through. cell() evaluates a
 * pending formula on first read, keeps the result, and reports cycles, nesting beyond maxDepth and
 * reads beyond maxCellReads through refuse. A sheet's cells can be loaded lazily by loader_ the
 * first time a missing cell is read. Programs must be added before putFormula names their index,
 * and result() is the entry point that also reports the first cell whose value could not be
 * trusted.
 */
#include "FormulaBook.h"

#include "ReaderMessages.h"

#include <utility>

namespace bc {

using formula::Value;

FormulaBook::FormulaBook(QString path, DateSystem dates, const Limits& limits)
    : path_(std::move(path)), dates_(dates), limits_(limits)
{
}

int FormulaBook::addSheet(const QString& name)
{
    // A sheet's index is its position; sheetIndex matches names case-insensitively and returns the
    // first match.
    sheets_.push_back(Sheet{name, false, {}});
    return int(sheets_.size() - 1);
}

int FormulaBook::sheetIndex(QStringView name) const
{
    for (size_t i = 0; i < sheets_.size(); ++i)
        if (sheets_[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

uint32_t FormulaBook::addProgram(formula::Program program)
{
    programs_.push_back(std::move(program));
    return uint32_t(programs_.size() - 1);
}

void FormulaBook::put(int sheet, int row, int column, Entry entry)
{
    if (sheet < 0 || size_t(sheet) >= sheets_.size())
        return;
    // try_emplace keeps the first entry put at a cell and ignores later ones; an unknown sheet is
    // ignored too.
    sheets_[size_t(sheet)].cells.try_emplace(key(row, column), std::move(entry));
}

void FormulaBook::putValue(int sheet, int row, int column, Value value)
{
    Entry e;
    e.value = std::move(value);
    put(sheet, row, column, std::move(e));
}

void FormulaBook::putFormula(int sheet, int row, int column, uint32_t program, std::optional<Value> stored)
{
    Entry e;
    e.state = State::Pending;
    e.program = program;
    e.stored = stored.has_value();
    // Whether the file stored a result matters only when the program is unsupported: evaluateEntry
    // then decides whether to keep it.
    if (stored)
        e.value = std::move(*stored);
    put(sheet, row, column, std::move(e));
}

void FormulaBook::putRefused(int sheet, int row, int column, formula::ParseResult why, std::optional<Value> stored)
{
    Entry e;
    // With a stored result, the cell simply holds the file's value; without one, reading it gives
    // #VALUE! and refuses the book.
    e.state = why == formula::ParseResult::TooLong ? State::TooLong : State::Invalid;
    e.stored = stored.has_value();
    if (stored) {
        e.value = std::move(*stored);
        e.state = State::Value;
    }
    put(sheet, row, column, std::move(e));
}

void FormulaBook::refuse(QString message)
{
    // Only the first message is kept; later ones are dropped.
    if (error_.isEmpty())
        error_ = std::move(message);
}

QString FormulaBook::cellName(int row, int column)
{
    QString letters;
    // Bijective base 26: column 28 gives 'B', then c = 1 gives 'A', so "AB"; column 26 gives "Z".
    for (int c = column; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters + QString::number(row);
}

const NumberFormat& FormulaBook::format(const QString& code)
{
    auto it = formats_.find(code);
    if (it == formats_.end()) {
        // The whole cache is dropped once it passes 1024 formats, which bounds its size.
        if (formats_.size() > 1024)
            formats_.clear();
        it = formats_.emplace(code, NumberFormat(code)).first;
    }
    return it->second;
}

Value FormulaBook::evaluateEntry(int sheet, int row, int column, Entry& entry)
{
    const QString& sheetName = sheets_[size_t(sheet)].name;
    switch (entry.state) {
    case State::Value:
        return entry.value;
    // Reached again while its own evaluation is still running: a cycle.
    case State::Evaluating:
        refuse(reader_text::formulaCycle(path_, sheetName, cellName(row, column)));
        return Value::err(formula::Error::Ref);
    case State::TooLong:
    case State::Invalid:
        refuse(reader_text::formulaTooLong(path_, sheetName, cellName(row, column)));
        return Value::err(formula::Error::Value);
    case State::Problem:
        // The entry's value is used, but its problem is passed up unless an earlier one is already
        // there.
        if (problem_.isEmpty())
            problem_ = entry.problem;
        return entry.value;
    case State::Pending:
        break;
    }
    const formula::Program& program = programs_[entry.program];
    if (!program.supported) {
        // Under Stale no stored result is trusted; under Placeholders a stored 0 is taken as a
        // placeholder, so 0 becomes a problem while a stored 5 is kept.
        const bool placeholder = trust_ == Stored::Stale
                                 || (trust_ == Stored::Placeholders && entry.value.type == Value::Type::Number
                                     && entry.value.number == 0);
        if (!entry.stored || placeholder) {
            // A stale result (POI stores 0 for every formula) would be a
            // wrong label that looks right.
            entry.state = State::Problem;
            entry.problem = entry.stored ? reader_text::formulaStaleNotEvaluated(path_, sheetName, cellName(row, column),
                                                                                 program.unsupported)
                                         : reader_text::formulaNotEvaluated(path_, sheetName, cellName(row, column),
                                                                            program.unsupported);
            entry.value = Value::err(formula::Error::Name);
            if (problem_.isEmpty())
                problem_ = entry.problem;
            return entry.value;
        }
        entry.state = State::Value;
        return entry.value;
    }
    if (depth_ >= limits_.maxDepth) {
        refuse(reader_text::formulaTooDeep(path_, sheetName, cellName(row, column), limits_.maxDepth));
        return Value::err(formula::Error::Ref);
    }
    entry.state = State::Evaluating;
    ++depth_;
    // The outer problem is set aside so this formula's own reads decide its state. Afterwards the
    // outer problem is restored if there was one; otherwise the inner problem stays and reaches
    // the caller.
    const QString outer = std::exchange(problem_, QString());
    Value v = formula::evaluate(program, sheet, row, column, *this);
    --depth_;
    // Elements of an unordered_map stay where they are while it grows.
    if (aborted())
        return Value::err(formula::Error::NA);
    entry.value = std::move(v);
    // A formula that read a cell without a trustworthy value has none
    // either; the problem names the cell where it started.
    entry.state = problem_.isEmpty() ? State::Value : State::Problem;
    entry.problem = problem_;
    if (!outer.isEmpty())
        problem_ = outer;
    return entry.value;
}

Value FormulaBook::cell(int sheet, int row, int column)
{
    if (aborted() || sheet < 0 || size_t(sheet) >= sheets_.size())
        return Value::err(formula::Error::Ref);
    // Every read counts, including cached values, so repeated reads of one cell also use up the
    // limit.
    if (++reads_ > limits_.maxCellReads) {
        refuse(reader_text::formulaTooMuchWork(path_));
        return Value::err(formula::Error::NA);
    }
    Sheet* s = &sheets_[size_t(sheet)];
    auto it = s->cells.find(key(row, column));
    if (it == s->cells.end()) {
        // loaded is set before the loader runs, so a sheet is never loaded twice, even after a
        // failure or a read from within the loader.
        if (s->loaded || !loader_)
            return Value();
        s->loaded = true;
        QString message;
        if (!loader_(sheet, &message)) {
            refuse(message);
            return Value::err(formula::Error::NA);
        }
        // The loader can change sheets_ and the cell map, so both the pointer and the lookup are
        // taken again.
        s = &sheets_[size_t(sheet)];
        it = s->cells.find(key(row, column));
        if (it == s->cells.end())
            return Value();
    }
    if (it->second.state == State::Value)
        return it->second.value;
    return evaluateEntry(sheet, row, column, it->second);
}

bool FormulaBook::result(int sheet, int row, int column, Value* out, QString* problem)
{
    // Cleared before and after, so each result reports only the problem found along its own chain
    // of reads.
    problem_.clear();
    *out = cell(sheet, row, column);
    if (problem)
        *problem = problem_;
    problem_.clear();
    return !aborted();
}

} // namespace bc
