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
    if (active >= 0 && size_t(active) < sheets.size() && sheets[size_t(active)].type == 0)
        return active;
    for (size_t i = 0; i < sheets.size(); ++i)
        if (sheets[i].type == 0)
            return int(i);
    return -1;
}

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
        if (!biffFormulaAnchor(c.tokens, biff_.biff8(), &row, &column))
            return book_.addProgram(biffFormulaProgram(c.tokens, c.row, c.column, false, context_));
        const uint64_t key = (uint64_t(uint32_t(row)) << 16) | uint32_t(column);
        auto& cache = programs_[size_t(sheet)];
        const auto it = cache.find(key);
        if (it != cache.end())
            return it->second;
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

} // namespace

bool XlsReader::open(const QString& path, int maxColumn, QString* error)
{
    cells_.clear();
    auto fail = [&](const QString& message) {
        cells_.clear();
        if (error)
            *error = message;
        return false;
    };
    const QFileInfo info(path);
    if (!info.exists())
        return fail(reader_text::workbookMissing(path));
    QFile file(path);
    if (info.isDir() || !file.open(QIODevice::ReadOnly))
        return fail(reader_text::workbookUnreadable(path));
    const QString limit = reader_text::sizeLimitText(kMaxFileBytes);
    if (file.size() > kMaxFileBytes)
        return fail(reader_text::workbookTooLarge(path, limit));
    QByteArray bytes = file.readAll();
    file.close();
    if (bytes.size() > kMaxFileBytes)
        return fail(reader_text::workbookTooLarge(path, limit));
    if (bytes.startsWith("PK"))
        return fail(reader_text::xlsIsXlsx(path));
    if (!bytes.startsWith(QByteArray(kOleMagic, 8)))
        return fail(reader_text::xlsNotAWorkbook(path));

    BiffRecords biff;
    const BiffRecords::Result result = biff.read(bytes);
    bytes = QByteArray();
    switch (result) {
    case BiffRecords::Result::Ok:
        break;
    case BiffRecords::Result::Encrypted:
        return fail(reader_text::workbookPasswordProtected(path));
    case BiffRecords::Result::OldFormat:
        return fail(reader_text::xlsOldFormat(path));
    case BiffRecords::Result::Damaged:
        return fail(reader_text::workbookDamaged(path));
    }
    const int tab = activeWorksheet(biff);
    if (tab < 0)
        return fail(reader_text::xlsNoSheet(path));
    std::vector<BiffRecords::Cell> records;
    std::vector<BiffRecords::SharedFormula> sharedFormulas;
    if (!biff.cells(tab, maxColumn, &records, &sharedFormulas))
        return fail(reader_text::workbookDamaged(path));

    cells_.setSharedStrings(biff.takeSharedStrings());
    const DateSystem dates = biff.date1904() ? DateSystem::Days1904 : DateSystem::Days1900;
    std::map<uint16_t, NumberFormat> formats;
    auto formatOf = [&](uint16_t xf) -> const NumberFormat& {
        auto it = formats.find(xf);
        if (it == formats.end())
            it = formats.emplace(xf, NumberFormat(biff.formatCode(xf))).first;
        return it->second;
    };
    XlsFormulas formulas(path, biff, tab, cells_);
    std::vector<BiffRecords::Cell> held; // formulas evaluated after the other cells
    for (BiffRecords::Cell& c : records) {
        const NumberFormat& format = formatOf(c.xf);
        if (c.formula && biff.recalculate()) {
            formulas.add(tab, c, sharedFormulas);
            held.push_back(std::move(c));
            continue;
        }
        switch (c.kind) {
        case BiffRecords::Cell::Kind::Number:
            cells_.add(c.row, c.column, numberValueText(c.number).toStdString(),
                       format.format(c.number, dates).toStdString());
            break;
        case BiffRecords::Cell::Kind::Shared:
            if (format.changesText()) {
                const std::string_view s = cells_.sharedString(c.shared);
                cells_.add(c.row, c.column, s,
                           format.formatText(QString::fromUtf8(s.data(), qsizetype(s.size()))).toStdString());
            } else {
                cells_.addShared(c.row, c.column, c.shared);
            }
            break;
        case BiffRecords::Cell::Kind::Text:
            cells_.add(c.row, c.column, c.text,
                       format.changesText() ? format.formatText(QString::fromStdString(c.text)).toStdString() : c.text);
            break;
        case BiffRecords::Cell::Kind::Boolean:
        case BiffRecords::Cell::Kind::Error:
            cells_.add(c.row, c.column, c.text, c.text);
            break;
        }
    }
    for (const BiffRecords::Cell& c : held) {
        formula::Value v;
        if (!formulas.book().result(tab, c.row, c.column, &v))
            return fail(formulas.book().error());
        const NumberFormat& format = formatOf(c.xf);
        if (v.type == formula::Value::Type::Number) {
            cells_.add(c.row, c.column, numberValueText(v.number).toStdString(), format.format(v.number, dates).toStdString());
        } else {
            const QString text = formula::valueText(v);
            const QString shown = v.type == formula::Value::Type::Text && format.changesText() ? format.formatText(text) : text;
            cells_.add(c.row, c.column, text.toStdString(), shown.toStdString());
        }
    }
    cells_.finish();
    return true;
}

} // namespace bc
