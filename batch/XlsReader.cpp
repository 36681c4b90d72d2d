#include "XlsReader.h"

#include "BiffRecords.h"
#include "FreeXlWorkbook.h"
#include "NumberFormat.h"
#include "ReaderMessages.h"

#include <QFile>
#include <QFileInfo>

#include <map>

namespace bc {

namespace {

const char kOleMagic[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";

// The FreeXL index of the sheet that BIFF's tab `tab` names: by name, or by
// position where the names cannot be matched.
unsigned short freeXlSheet(const FreeXlWorkbook& book, unsigned int count, const BiffRecords& biff, int tab)
{
    const auto& sheets = biff.sheets();
    for (unsigned short i = 0; i < count; ++i) {
        QString name;
        if (book.sheetName(i, &name) == FREEXL_OK && name == sheets[size_t(tab)].name)
            return i;
    }
    if (count == sheets.size())
        return (unsigned short)tab;
    int worksheet = 0;
    for (int i = 0; i < tab; ++i)
        worksheet += sheets[size_t(i)].type == 0;
    return (unsigned short)(worksheet < int(count) ? worksheet : 0);
}

// The tab that opens: the selected one when it is a worksheet, else the
// first worksheet.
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

std::string freeXlText(const FreeXL_CellValue& v)
{
    switch (v.type) {
    case FREEXL_CELL_INT:
        return std::to_string(v.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return generalNumberText(v.value.double_value).toStdString();
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
        return v.value.text_value ? v.value.text_value : "";
    default:
        return std::string();
    }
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
    if (file.size() > kMaxFileBytes)
        return fail(reader_text::workbookTooLarge(path, reader_text::sizeLimitText(kMaxFileBytes)));
    const QByteArray bytes = file.read(kMaxFileBytes + 1);
    file.close();
    if (bytes.startsWith("PK"))
        return fail(reader_text::xlsIsXlsx(path));
    if (!bytes.startsWith(QByteArray(kOleMagic, 8)))
        return fail(reader_text::xlsNotAWorkbook(path));

    // The records FreeXL does not interpret. Where they cannot be walked,
    // FreeXL alone decides, on the first sheet, with numbers in General.
    BiffRecords biff;
    const BiffRecords::Result walked = biff.read(bytes);
    if (walked == BiffRecords::Result::Encrypted)
        return fail(reader_text::workbookPasswordProtected(path));
    const bool haveRecords = walked == BiffRecords::Result::Ok;

    FreeXlWorkbook book;
    switch (book.open(path)) {
    case FREEXL_OK:
        break;
    case FREEXL_FILE_NOT_FOUND:
        return fail(reader_text::workbookUnreadable(path));
    case FREEXL_INVALID_CFBF_HEADER:
    case FREEXL_CFBF_INVALID_SIGNATURE:
        return fail(reader_text::xlsNotAWorkbook(path));
    default:
        return fail(reader_text::workbookDamaged(path));
    }
    unsigned int password = 0;
    if (book.info(FREEXL_BIFF_PASSWORD, &password) == FREEXL_OK && password == FREEXL_BIFF_OBFUSCATED)
        return fail(reader_text::workbookPasswordProtected(path));
    unsigned int sheetCount = 0;
    if (book.info(FREEXL_BIFF_SHEET_COUNT, &sheetCount) != FREEXL_OK || sheetCount == 0)
        return fail(reader_text::xlsNoSheet(path));

    const int tab = haveRecords ? activeWorksheet(biff) : -1;
    const unsigned short sheet = tab >= 0 ? freeXlSheet(book, sheetCount, biff, tab) : 0;
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (book.selectSheet(sheet) != FREEXL_OK || book.dimensions(&rows, &columns) != FREEXL_OK)
        return fail(reader_text::workbookDamaged(path));

    std::vector<BiffRecords::Cell> records;
    if (tab >= 0 && biff.cells(tab, maxColumn, &records)) {
        const DateSystem dates = biff.date1904() ? DateSystem::Days1904 : DateSystem::Days1900;
        std::map<uint16_t, NumberFormat> formats;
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
            case BiffRecords::Cell::Kind::Label: {
                FreeXL_CellValue v;
                if (unsigned(c.row) > rows || c.column > columns
                    || book.cell(unsigned(c.row - 1), (unsigned short)(c.column - 1), &v) != FREEXL_OK)
                    return fail(reader_text::workbookDamaged(path));
                const std::string text = freeXlText(v);
                cells_.add(c.row, c.column, text,
                           format.changesText() ? format.formatText(QString::fromStdString(text)).toStdString() : text);
                break;
            }
            case BiffRecords::Cell::Kind::String:
                cells_.add(c.row, c.column, c.text,
                           format.changesText() ? format.formatText(QString::fromStdString(c.text)).toStdString()
                                                : c.text);
                break;
            case BiffRecords::Cell::Kind::Boolean:
            case BiffRecords::Cell::Kind::Error:
                cells_.add(c.row, c.column, c.text, c.text);
                break;
            }
        }
    } else {
        const unsigned short kept = (unsigned short)std::min<int>(columns, maxColumn);
        for (unsigned int r = 0; r < rows; ++r) {
            for (unsigned short c = 0; c < kept; ++c) {
                FreeXL_CellValue v;
                if (book.cell(r, c, &v) != FREEXL_OK)
                    return fail(reader_text::workbookDamaged(path));
                const std::string text = freeXlText(v);
                const std::string value =
                    v.type == FREEXL_CELL_DOUBLE ? numberValueText(v.value.double_value).toStdString() : text;
                cells_.add(int(r) + 1, c + 1, value, text);
            }
        }
    }
    cells_.finish();
    return true;
}

} // namespace bc
