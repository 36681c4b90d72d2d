/*
 * Reads an .xls into a CellTable. The whole compound file is loaded and checked, then BiffRecords
 * parses the workbook globals, and the active worksheet's records become cells shown through their
 * XF's number format. When the file asks to be recalculated, its formula cells go into a
 * FormulaBook (XlsFormulas), which compiles BIFF token streams and loads any other sheet a formula
 * reads when that sheet is first read. Those cells are held back and filled with computed results
 * after all other records are placed. Any failure clears the table and returns a message naming
 * the file.
 */
#include "XlsReader.h"

#include "BiffFormula.h"
#include "BiffRecords.h"
#include "FormulaBook.h"
#include "NumberFormat.h"
#include "ReaderMessages.h"

#include <QFile>
#include <QFileInfo>

#include <map>

namespace bc {

namespace {

const char kOleMagic[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";

// The tab that opens: the selected one when it is a worksheet, else the
// first worksheet; -1 when there is none.
int activeWorksheet(const BiffRecords& biff)
{
    const auto& sheets = biff.sheets();
    const int active = biff.activeSheet();
    // A selected tab that is a chart or module is passed over for the first worksheet; type 0 is
    // what both checks take as a worksheet.
    if (active >= 0 && size_t(active) < sheets.size() && sheets[size_t(active)].type == 0)
        return active;
    for (size_t i = 0; i < sheets.size(); ++i)
        if (sheets[i].type == 0)
            return int(i);
    return -1;
}

// BiffFormulaContext carries the BiffRecords as an untyped pointer (decodeData); this casts it
// back so 8-bit string bytes go through BiffRecords::decode.
QString decode8bit(std::string_view bytes, const void* biff)
{
    return static_cast<const BiffRecords*>(biff)->decode(bytes);
}

// The formulas of the workbook that are evaluated: every one when the
// file asks to be recalculated, as Excel does on opening it (see
// BiffRecords::recalculate); the cells that they read, from any sheet,
// loaded when first read.
class XlsFormulas {
public:
    XlsFormulas(const QString& path, const BiffRecords& biff, int activeTab, const CellTable& strings)
        : path_(path), biff_(biff), strings_(strings),
          book_(path, biff.date1904() ? DateSystem::Days1904 : DateSystem::Days1900)
    {
        // Every tab is added, worksheets or not, so a sheet's index in the book is its tab
        // position in BiffRecords.
        for (const BiffRecords::Sheet& s : biff.sheets())
            book_.addSheet(s.name);
        for (const auto& [first, last] : biff.externSheets())
            externs_.push_back(BiffFormulaContext::Extern{first, last});
        context_.biff8 = biff.biff8();
        context_.externs = &externs_;
        context_.decode8bit = decode8bit;
        context_.decodeData = &biff;
        programs_.resize(biff.sheets().size());
        (void)activeTab;
        // The book calls load the first time a formula reads a sheet whose cells it does not yet
        // hold.
        book_.setLoader([this](int sheet, QString* error) { return load(sheet, error); });
    }

    FormulaBook& book() { return book_; }

    void add(int sheet, const BiffRecords::Cell& c, const std::vector<BiffRecords::SharedFormula>& shared)
    {
        book_.putFormula(sheet, c.row, c.column, program(sheet, c, shared), storedValue(c));
    }

private:
    formula::Value storedValue(const BiffRecords::Cell& c) const
    {
        // Gives a plain cell's value, or the result a formula cell has stored in the file, as a
        // formula value. Error text that errorFromText does not recognise becomes #N/A.
        switch (c.kind) {
        case BiffRecords::Cell::Kind::Number:
            return formula::Value::num(c.number);
        case BiffRecords::Cell::Kind::Shared: {
            const std::string_view s = strings_.sharedString(c.shared);
            return formula::Value::str(QString::fromUtf8(s.data(), qsizetype(s.size())));
        }
        case BiffRecords::Cell::Kind::Text:
            return formula::Value::str(QString::fromStdString(c.text));
        case BiffRecords::Cell::Kind::Boolean:
            return formula::Value::boolean_(c.text == "TRUE");
        case BiffRecords::Cell::Kind::Error:
            break;
        }
        formula::Error e = formula::Error::NA;
        formula::errorFromText(QString::fromStdString(c.text), &e);
        return formula::Value::err(e);
    }

    uint32_t program(int sheet, const BiffRecords::Cell& c, const std::vector<BiffRecords::SharedFormula>& shared)
    {
        int row = 0, column = 0;
        // A formula without an anchor token is compiled on its own, at its own position, and is
        // not cached.
        if (!biffFormulaAnchor(c.tokens, biff_.biff8(), &row, &column))
            return book_.addProgram(biffFormulaProgram(c.tokens, c.row, c.column, false, context_));
        // Packs the anchor as row << 16 | column. For example, anchor row 5, column 2 gives
        // 327682. BIFF8 columns stay below 256, so the column fits the low bits.
        const uint64_t key = (uint64_t(uint32_t(row)) << 16) | uint32_t(column);
        auto& cache = programs_[size_t(sheet)];
        const auto it = cache.find(key);
        if (it != cache.end())
            return it->second;
        // An anchor that names no shared formula is taken as an array formula and marked
        // unsupported. When a shared formula starts at the anchor, its tokens are compiled for
        // this cell instead. The first cell of the range to arrive fixes the program that every
        // later cell with the same anchor reuses.
        formula::Program p;
        p.supported = false;
        p.unsupported = QStringLiteral("数组公式");
        for (const BiffRecords::SharedFormula& f : shared)
            if (f.firstRow == row && f.firstColumn == column)
                p = biffFormulaProgram(f.tokens, c.row, c.column, true, context_);
        const uint32_t index = book_.addProgram(std::move(p));
        cache.emplace(key, index);
        return index;
    }

    // Loads a sheet the book does not hold yet. It reads all 256 columns, since a formula may read
    // any of them, and puts stored values, or formulas when the file asks for recalculation.
    bool load(int sheet, QString* error)
    {
        std::vector<BiffRecords::Cell> cells;
        std::vector<BiffRecords::SharedFormula> shared;
        const auto& sheets = biff_.sheets();
        if (sheets[size_t(sheet)].type != 0)
            return true; // a chart or module: no cells
        if (!biff_.cells(sheet, 256, &cells, &shared)) {
            *error = reader_text::workbookDamaged(path_);
            return false;
        }
        for (const BiffRecords::Cell& c : cells) {
            if (c.formula && biff_.recalculate())
                add(sheet, c, shared);
            else
                book_.putValue(sheet, c.row, c.column, storedValue(c));
        }
        return true;
    }

    QString path_;
    const BiffRecords& biff_;
    const CellTable& strings_;
    FormulaBook book_;
    std::vector<BiffFormulaContext::Extern> externs_;
    BiffFormulaContext context_;
    std::vector<std::map<uint64_t, uint32_t>> programs_;
};

// The whole file, when it is there, readable, small enough and an OLE
// compound file; else the message that says why not.
bool readCompoundFile(const QString& path, QByteArray* bytes, QString* message)
{
    // Each check comes before any read, so a missing path, a directory or an oversized file is
    // refused without reading it.
    const QFileInfo info(path);
    if (!info.exists()) {
        *message = reader_text::workbookMissing(path);
        return false;
    }
    QFile file(path);
    if (info.isDir() || !file.open(QIODevice::ReadOnly)) {
        *message = reader_text::workbookUnreadable(path);
        return false;
    }
    const QString limit = reader_text::sizeLimitText(XlsReader::kMaxFileBytes);
    if (file.size() > XlsReader::kMaxFileBytes) {
        *message = reader_text::workbookTooLarge(path, limit);
        return false;
    }
    *bytes = file.readAll();
    file.close();
    // The size is checked again on the bytes actually read, since the file may have grown after
    // size() was taken. A zip signature means an .xlsx under an .xls name, which gets its own
    // message.
    if (bytes->size() > XlsReader::kMaxFileBytes)
        *message = reader_text::workbookTooLarge(path, limit);
    else if (bytes->startsWith("PK"))
        *message = reader_text::xlsIsXlsx(path);
    else if (!bytes->startsWith(QByteArray(kOleMagic, 8)))
        *message = reader_text::xlsNotAWorkbook(path);
    else
        return true;
    return false;
}

// Why the workbook globals could not be read; empty when they could.
QString globalsMessage(BiffRecords::Result result, const QString& path)
{
    switch (result) {
    case BiffRecords::Result::Ok: return QString();
    case BiffRecords::Result::Encrypted: return reader_text::workbookPasswordProtected(path);
    case BiffRecords::Result::OldFormat: return reader_text::xlsOldFormat(path);
    case BiffRecords::Result::Damaged: return reader_text::workbookDamaged(path);
    }
    return reader_text::workbookDamaged(path);
}

// The number format of each XF, parsed the first time a cell uses it.
class FormatsByXf {
public:
    explicit FormatsByXf(const BiffRecords& biff) : biff_(biff) {}

    // Returns a reference into the map. Inserting into a std::map does not invalidate it, so open
    // can keep one format while later calls add others.
    const NumberFormat& of(uint16_t xf)
    {
        auto it = formats_.find(xf);
        if (it == formats_.end())
            it = formats_.emplace(xf, NumberFormat(biff_.formatCode(xf))).first;
        return it->second;
    }

private:
    const BiffRecords& biff_;
    std::map<uint16_t, NumberFormat> formats_;
};

// A cell as the file stores it, shown through its number format.
void addStoredCell(CellTable* cells, const BiffRecords::Cell& c, const NumberFormat& format, DateSystem dates)
{
    // Each cell gets a value text and a displayed text. For a number, the value is
    // numberValueText, and the display goes through the format in the workbook's date system.
    switch (c.kind) {
    case BiffRecords::Cell::Kind::Number:
        cells->addNumber(c.row, c.column, c.number, numberValueText(c.number).toStdString(),
                         format.format(c.number, dates).toStdString());
        break;
    case BiffRecords::Cell::Kind::Shared:
        // A shared string is copied out only when the format rewrites text; otherwise the cell
        // just keeps the shared index.
        if (format.changesText()) {
            const std::string_view s = cells->sharedString(c.shared);
            cells->add(c.row, c.column, s,
                       format.formatText(QString::fromUtf8(s.data(), qsizetype(s.size()))).toStdString());
        } else {
            cells->addShared(c.row, c.column, c.shared);
        }
        break;
    case BiffRecords::Cell::Kind::Text:
        cells->add(c.row, c.column, c.text,
                   format.changesText() ? format.formatText(QString::fromStdString(c.text)).toStdString() : c.text);
        break;
    case BiffRecords::Cell::Kind::Boolean:
    case BiffRecords::Cell::Kind::Error:
        cells->add(c.row, c.column, c.text, c.text);
        break;
    }
}

// A formula's result as this reader calculated it.
void addFormulaResult(CellTable* cells, const BiffRecords::Cell& c, const formula::Value& v,
                      const NumberFormat& format, DateSystem dates)
{
    // A number result is written the same way as a stored number. Any other result goes through
    // valueText, and only text results pass through the format's text rule.
    if (v.type == formula::Value::Type::Number) {
        cells->addNumber(c.row, c.column, v.number, numberValueText(v.number).toStdString(),
                         format.format(v.number, dates).toStdString());
        return;
    }
    const QString text = formula::valueText(v);
    const QString shown = v.type == formula::Value::Type::Text && format.changesText() ? format.formatText(text) : text;
    cells->add(c.row, c.column, text.toStdString(), shown.toStdString());
}

} // namespace

bool XlsReader::open(const QString& path, int maxColumn, QString* error)
{
    // The table is cleared at the start and again on every failure, so a failed open leaves an
    // empty reader whose lastRow is 0.
    cells_.clear();
    auto fail = [&](const QString& message) {
        cells_.clear();
        if (error)
            *error = message;
        return false;
    };
    QString message;
    QByteArray bytes;
    if (!readCompoundFile(path, &bytes, &message))
        return fail(message);
    BiffRecords biff;
    message = globalsMessage(biff.read(bytes), path);
    // The raw file is released once the globals are parsed; no later step reads it.
    bytes = QByteArray();
    if (!message.isEmpty())
        return fail(message);
    const int tab = activeWorksheet(biff);
    if (tab < 0)
        return fail(reader_text::xlsNoSheet(path));
    std::vector<BiffRecords::Cell> records;
    std::vector<BiffRecords::SharedFormula> sharedFormulas;
    if (!biff.cells(tab, maxColumn, &records, &sharedFormulas))
        return fail(reader_text::workbookDamaged(path));

    // Shared strings must be in cells_ before XlsFormulas is built, because it reads them through
    // cells_ for stored results.
    cells_.setSharedStrings(biff.takeSharedStrings());
    const DateSystem dates = biff.date1904() ? DateSystem::Days1904 : DateSystem::Days1900;
    FormatsByXf formats(biff);
    XlsFormulas formulas(path, biff, tab, cells_);
    std::vector<BiffRecords::Cell> held; // formulas evaluated after the other cells
    for (BiffRecords::Cell& c : records) {
        const NumberFormat& format = formats.of(c.xf);
        // Formula cells are entered into the book first, and their results are asked for only
        // after the loop, so every formula of the sheet is in the book before any is evaluated.
        // add must run before the move that empties c.
        if (c.formula && biff.recalculate()) {
            formulas.add(tab, c, sharedFormulas);
            held.push_back(std::move(c));
            continue;
        }
        addStoredCell(&cells_, c, format, dates);
    }
    for (const BiffRecords::Cell& c : held) {
        formula::Value v;
        if (!formulas.book().result(tab, c.row, c.column, &v))
            return fail(formulas.book().error());
        addFormulaResult(&cells_, c, v, formats.of(c.xf), dates);
    }
    cells_.finish();
    return true;
}

} // namespace bc
