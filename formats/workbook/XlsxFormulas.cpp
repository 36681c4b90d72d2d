/*
 * Evaluates the formulas of an .xlsx's active sheet through a FormulaBook that knows every sheet
 * by name. The book loads any other sheet the first time a formula reads it, by running walker_
 * over that sheet. take is called for each cell of the active sheet in order and decides whether
 * the stored value stands, the result is computed at once, or it waits. finish then delivers the
 * waiting results in the order the cells came. Shared formulas are compiled once from their master
 * for each sheet and shared index, and reference-free formulas are cached by their text.
 */
#include "XlsxFormulas.h"

#include <charconv>

namespace bc {

using formula::Value;

namespace {

} // namespace

XlsxFormulas::XlsxFormulas(const QString& path, DateSystem dates, bool recalculateAll,
                           const std::vector<QString>& sheetNames, int activeSheet, const CellTable* strings,
                           SheetWalker walker, const FormulaBook::Limits& limits)
    : recalculateAll_(recalculateAll), active_(activeSheet), strings_(strings), dates_(dates),
      walker_(std::move(walker)), book_(path, dates, limits)
{
    for (const QString& name : sheetNames)
        book_.addSheet(name);
    // One map of shared masters per sheet, so si numbers from different sheets never mix.
    shared_.resize(sheetNames.size());
    book_.setLoader([this](int sheet, QString* error) { return loadSheet(sheet, error); });
}

std::optional<Value> XlsxFormulas::storedValue(const XlsxCell& cell, const CellTable& strings, DateSystem dates)
{
    // A cell with neither <v> nor an inline string has no stored result, which makes a formula
    // cell need evaluation.
    if (!cell.hasValue && !cell.hasInline)
        return std::nullopt;
    const std::string_view t = xmlTrimmed(cell.text);
    switch (cell.type) {
    case XlsxCellType::Shared: {
        long long index = -1;
        // Text that is not a number leaves index at -1, which, like an index past the table, gives
        // no stored value.
        std::from_chars(t.data(), t.data() + t.size(), index);
        if (index < 0 || size_t(index) >= strings.sharedCount())
            return std::nullopt;
        return Value::str(utf8Text(strings.sharedString(uint32_t(index))));
    }
    case XlsxCellType::Inline:
    case XlsxCellType::FormulaText:
        return Value::str(utf8Text(cell.text));
    case XlsxCellType::Boolean:
        return Value::boolean_(t == "1" || t == "true");
    case XlsxCellType::Error: {
        formula::Error e;
        if (formula::errorFromText(utf8Text(t), &e))
            return Value::err(e);
        return Value::str(utf8Text(cell.text));
    }
    // An ISO date becomes its serial number in the workbook's date system; a date that does not
    // convert stays text.
    case XlsxCellType::Date: {
        double serial = 0;
        if (serialFromIsoDate(utf8Text(t), dates, &serial))
            return Value::num(serial);
        return Value::str(utf8Text(cell.text));
    }
    case XlsxCellType::Number:
        break;
    }
    std::string_view v = t;
    // from_chars does not accept a leading plus, so it is dropped. For example, "+1.5" gives 1.5,
    // while "1.5x" or "" gives no value.
    if (!v.empty() && v.front() == '+')
        v.remove_prefix(1);
    double d = 0;
    const auto res = std::from_chars(v.data(), v.data() + v.size(), d);
    if (v.empty() || res.ec != std::errc() || res.ptr != v.data() + v.size())
        return std::nullopt; // <v></v>, as openpyxl writes a formula's missing result
    return Value::num(d);
}

bool XlsxFormulas::needsEvaluation(const XlsxCell& cell) const
{
    if (!cell.hasFormula || !cell.kept)
        return false;
    return recalculateAll_ || !storedValue(cell, *strings_, dates_);
}

std::optional<uint32_t> XlsxFormulas::addFormula(int sheet, const XlsxCell& cell, std::optional<Value> stored,
                                                 bool intoBook)
{
    auto lookup = [this](QStringView name) { return book_.sheetIndex(name); };
    const FormulaBook::Limits limits;
    formula::Program program;
    formula::ParseResult parsed = formula::ParseResult::Ok;
    std::optional<uint32_t> index;
    auto& shared = shared_[size_t(sheet)];
    // A shared child uses its master's program; the master is registered here as well, in case
    // this cell is the master. With no master seen for its si, the formula is Invalid and has no
    // index.
    if (cell.formulaType == "shared" && cell.sharedIndex) {
        registerMaster(sheet, cell);
        const auto it = shared.find(*cell.sharedIndex);
        if (it != shared.end()) {
            index = it->second.program;
            parsed = it->second.parsed;
        } else {
            parsed = formula::ParseResult::Invalid; // a shared formula without its master
        }
    } else if (cell.formulaType == "dataTable") {
        program.supported = false;
        program.unsupported = QStringLiteral("模拟运算表");
        index = book_.addProgram(std::move(program));
    } else {
        // Formulas that read no cell are cached by their text, up to 4096 of them, so a column
        // repeating one such formula compiles it once.
        const auto cached = withoutReferences_.find(cell.formula);
        if (cached != withoutReferences_.end()) {
            index = cached->second;
        } else {
            parsed = formula::parseFormula(utf8Text(cell.formula), cell.row, cell.column, lookup, &names_, &program,
                                           limits.parse);
            const bool cacheable = parsed == formula::ParseResult::Ok && !program.hasReferences();
            index = book_.addProgram(std::move(program));
            if (cacheable && withoutReferences_.size() < 4096)
                withoutReferences_.emplace(cell.formula, *index);
        }
    }
    // A formula too long to parse, or one left without a program, is put in as refused, together
    // with the file's stored result.
    if (parsed == formula::ParseResult::TooLong || !index) {
        book_.putRefused(sheet, cell.row, cell.column, parsed, std::move(stored));
        return std::nullopt;
    }
    // Passing intoBook as false lets take try evaluating the formula at once before it is put into
    // the book.
    if (intoBook)
        book_.putFormula(sheet, cell.row, cell.column, *index, std::move(stored));
    return index;
}

void XlsxFormulas::registerMaster(int sheet, const XlsxCell& cell)
{
    auto& shared = shared_[size_t(sheet)];
    // Only the first master for a shared index counts. Children, masters with no formula text and
    // repeats are ignored.
    if (!cell.sharedMaster || cell.formula.empty() || !cell.sharedIndex || shared.count(*cell.sharedIndex))
        return;
    formula::Program program;
    const FormulaBook::Limits limits;
    const formula::ParseResult parsed = formula::parseFormula(
        utf8Text(cell.formula), cell.row, cell.column, [this](QStringView name) { return book_.sheetIndex(name); },
        &names_, &program, limits.parse);
    shared.emplace(*cell.sharedIndex, Shared{book_.addProgram(std::move(program)), parsed});
}

XlsxFormulas::Take XlsxFormulas::take(const XlsxCell& cell, Value* value)
{
    // A master's text is wanted even where its own result is stored: the
    // cells of its range may have none.
    registerMaster(active_, cell);
    // A cell outside the kept columns is never evaluated; it only served to register its master
    // above.
    if (!cell.kept)
        return Take::Stored;
    if (!needsEvaluation(cell))
        return Take::Stored;
    std::optional<Value> stored = storedValue(cell, *strings_, dates_);
    // A formula that reads no cell (="SKU-"&TEXT(ROW(),"0000") down a
    // column) is evaluated at once, keeping the cells in the order they came.
    const std::optional<uint32_t> index = addFormula(active_, cell, stored, false);
    // If the evaluation aborts, the formula falls through to the book and the pending list like
    // any other formula.
    if (index && book_.program(*index).supported && !book_.program(*index).hasReferences()) {
        *value = formula::evaluate(book_.program(*index), active_, cell.row, cell.column, book_);
        if (!book_.aborted())
            return Take::Evaluated;
    }
    if (index)
        book_.putFormula(active_, cell.row, cell.column, *index, std::move(stored));
    // The style is kept with the cell so that finish can hand it to the sink together with the
    // result.
    pending_.push_back(Pending{cell.row, cell.column, cell.style});
    return Take::Later;
}

bool XlsxFormulas::loadSheet(int sheet, QString* error)
{
    return walker_(sheet, [&](const XlsxCell& cell) {
        registerMaster(sheet, cell);
        const std::optional<Value> stored = storedValue(cell, *strings_, dates_);
        // Other sheets follow the active sheet's rule: a formula goes in when everything is
        // recalculated or it has no stored result. A number cell whose text does not parse becomes
        // #VALUE!.
        if (cell.hasFormula && (recalculateAll_ || !stored)) {
            addFormula(sheet, cell, stored);
        } else if (stored) {
            book_.putValue(sheet, cell.row, cell.column, *stored);
        } else if (cell.hasValue && cell.type == XlsxCellType::Number && !xmlTrimmed(cell.text).empty()) {
            book_.putValue(sheet, cell.row, cell.column, Value::err(formula::Error::Value));
        }
        return true;
    }, error);
}

bool XlsxFormulas::finish(const ResultSink& sink, QString* error)
{
    // Results come out in the order take queued them. The first one that fails stops with the
    // book's error, and a sink returning false stops without setting one. pending_ is cleared only
    // after every result is delivered.
    for (const Pending& p : pending_) {
        Value v;
        QString problem;
        if (!book_.result(active_, p.row, p.column, &v, &problem)) {
            *error = book_.error();
            return false;
        }
        if (!sink(p.row, p.column, p.style, v, problem))
            return false;
    }
    pending_.clear();
    return true;
}

} // namespace bc
