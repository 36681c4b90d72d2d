/*
 * Loads one worksheet of a .xls workbook into a CellTable. open() checks that the file exists, is
 * readable, stays within kMaxFileBytes and begins with kOleMagic, then lets BiffRecords parse it
 * and asks it for the cells of the tab activeWorksheet() picks, up to maxColumn. Each cell is
 * stored with a value text and a displayed text, the latter produced by the NumberFormat of its
 * xf. Every failure goes through fail(), which empties the table, so a refused open never leaves
 * cells from an earlier one.
 */
#include "XlsReader.h"

#include "BiffRecords.h"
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
    // A tab counts as a worksheet here only when its type is 0; a selected tab of another type
    // falls back to the first type-0 tab.
    const int active = biff.activeSheet();
    if (active >= 0 && size_t(active) < sheets.size() && sheets[size_t(active)].type == 0)
        return active;
    for (size_t i = 0; i < sheets.size(); ++i)
        if (sheets[i].type == 0)
            return int(i);
    return -1;
}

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
    // The size is checked before reading and again on the bytes read, as the file can grow between
    // the two.
    if (file.size() > kMaxFileBytes)
        return fail(reader_text::workbookTooLarge(path, limit));
    QByteArray bytes = file.readAll();
    file.close();
    if (bytes.size() > kMaxFileBytes)
        return fail(reader_text::workbookTooLarge(path, limit));
    // A file beginning with "PK" gets the xlsIsXlsx message rather than the not-a-workbook one.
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
    if (!biff.cells(tab, maxColumn, &records))
        return fail(reader_text::workbookDamaged(path));

    cells_.setSharedStrings(biff.takeSharedStrings());
    // Dates are read in the date system the workbook declares.
    const DateSystem dates = biff.date1904() ? DateSystem::Days1904 : DateSystem::Days1900;
    std::map<uint16_t, NumberFormat> formats;
    // Each format code is parsed once per xf and reused for every cell that shares it.
    auto formatOf = [&](uint16_t xf) -> const NumberFormat& {
        auto it = formats.find(xf);
        if (it == formats.end())
            it = formats.emplace(xf, NumberFormat(biff.formatCode(xf))).first;
        return it->second;
    };
    for (const BiffRecords::Cell& c : records) {
        const NumberFormat& format = formatOf(c.xf);
        switch (c.kind) {
        case BiffRecords::Cell::Kind::Number:
            cells_.add(c.row, c.column, numberValueText(c.number).toStdString(),
                       format.format(c.number, dates).toStdString());
            break;
        case BiffRecords::Cell::Kind::Shared:
            // Shared strings whose format leaves text alone are stored by index, without copying
            // the string for each cell.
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
            // Boolean and error cells keep the same text as value and as display.
            cells_.add(c.row, c.column, c.text, c.text);
            break;
        }
    }
    cells_.finish();
    return true;
}

} // namespace bc
