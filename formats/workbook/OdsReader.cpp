/*
 * Loads one sheet of an OpenDocument spreadsheet into a CellTable. `OdsReader::open` runs a `Load`
 * that opens the zip, requires the exact mimetype, and refuses a manifest that mentions encryption
 * data. It reads the active sheet's name from settings.xml, then streams content.xml through an
 * XmlScanner in 256 KiB pieces. `walk` picks the wanted table, collects each row's non-empty
 * cells, and `endRow` adds them once per row repeat. When the named sheet is absent, content.xml
 * is scanned a second time for the first table. Only the first failure message is kept.
 */
#include "OdsReader.h"

#include "ReaderMessages.h"
#include "XmlScanner.h"
#include "ZipArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <charconv>
#include <string>
#include <vector>

namespace bc {

using reader_text::odsNotASpreadsheet;
using reader_text::odsMissing;
using reader_text::odsUnreadable;
using reader_text::odsDamaged;
using reader_text::odsPassword;
using reader_text::odsPartTooLarge;
using reader_text::odsMalformed;
using reader_text::odsTooManyRows;
using reader_text::odsTooMuchText;

namespace {

constexpr int kMaxRow = 1048576;
constexpr long long kMaxColumn = 16384;
constexpr char kOdsMimetype[] = "application/vnd.oasis.opendocument.spreadsheet";

// A repeat count as written: a positive whole number; anything else counts
// once, as LibreOffice reads it.
long long repeatCount(std::string_view raw)
{
    // The whole text must parse: "3" gives 3, while "3x", "0", "-2", an empty text or an
    // out-of-range number each give 1.
    long long n = 0;
    const auto r = std::from_chars(raw.data(), raw.data() + raw.size(), n);
    if (r.ec != std::errc() || r.ptr != raw.data() + raw.size() || n < 1)
        return 1;
    return n;
}

// Holds the state of one load. `run` is called once, and it writes `error` only on failure.
class Load {
public:
    Load(const QString& path, int maxColumn, const OdsReader::Limits& limits, CellTable* cells)
        : path_(path), maxColumn_(maxColumn), limits_(limits), cells_(cells)
    {
    }

    bool run(QString* error)
    {
        const bool ok = load();
        if (!ok)
            *error = error_;
        return ok;
    }

private:
    // Keeps the first message, so a generic failure reported later by a caller does not replace
    // the specific one. It always returns false, so callers can `return fail(...)`.
    bool fail(const QString& message)
    {
        if (error_.isEmpty())
            error_ = message;
        return false;
    }

    bool load();
    bool readSmallPart(const char* name, std::string* out, bool* found);
    bool readActiveTable();
    // Scans content.xml for the sheet: `byName` the active one, else the first.
    bool scanContent(bool byName, bool* sheetFound);
    bool walk(XmlScanner& scanner, bool byName, bool* sheetFound);
    bool endRow();

    const QString path_;
    const int maxColumn_;
    const OdsReader::Limits limits_;
    CellTable* cells_;
    ZipArchive zip_;
    std::string activeTable_;
    QString error_;

    // The row being read: its kept cells, added once its repeat is known to
    // be done (a repeated row is added that many times).
    struct PendingCell {
        int column;
        std::string text;
    };
    std::vector<PendingCell> rowCells_;
    long long row_ = 0;        // rows of the sheet before the current one
    // The row's number-rows-repeated, which says how many sheet rows the pending cells fill.
    long long rowRepeat_ = 1;
};

// A missing part is not an error: `found` is false and the result is true. A part that is present
// is checked against its declared size first, and the read itself is also capped at partBytes.
bool Load::readSmallPart(const char* name, std::string* out, bool* found)
{
    out->clear();
    const qint64 index = zip_.locate(name);
    *found = index >= 0;
    if (index < 0)
        return true;
    if (zip_.declaredSize(index) > limits_.partBytes)
        return fail(odsPartTooLarge(path_, name, reader_text::sizeLimitText(limits_.partBytes)));
    switch (zip_.read(index, limits_.partBytes, out)) {
    case ZipArchive::ReadResult::Ok: return true;
    case ZipArchive::ReadResult::TooLarge:
        return fail(odsPartTooLarge(path_, name, reader_text::sizeLimitText(limits_.partBytes)));
    case ZipArchive::ReadResult::Damaged: break;
    }
    return fail(odsDamaged(path_));
}

// The first view's ActiveTable: the sheet shown when the file was saved.
bool Load::readActiveTable()
{
    std::string xml;
    bool found = false;
    // A missing settings.xml leaves the first sheet chosen. A failed read returns false, with the
    // message already set by readSmallPart.
    if (!readSmallPart("settings.xml", &xml, &found) || !found)
        return found ? false : true;
    XmlScanner scanner{std::string_view(xml)};
    bool inActive = false;
    for (;;) {
        switch (scanner.next()) {
        case XmlScanner::Token::StartElement:
            // Only text directly inside the ActiveTable item counts, because any start or end tag
            // resets the flag.
            inActive = scanner.name() == "config-item" && scanner.attribute("config:name") == "ActiveTable";
            break;
        case XmlScanner::Token::Text:
            if (inActive) {
                std::string name;
                // CDATA is taken as written, and other text has its references decoded. A name
                // that cannot be decoded becomes empty, which means the first sheet.
                if (scanner.cdata())
                    name.assign(scanner.text());
                else if (!appendXmlText(scanner.text(), &name))
                    name.clear();
                activeTable_ = name;
                return true;
            }
            break;
        case XmlScanner::Token::EndElement:
            inActive = false;
            break;
        case XmlScanner::Token::End:
            return true;
        case XmlScanner::Token::Error:
            // Settings only choose the sheet; damaged ones leave the first.
            return true;
        }
    }
}

bool Load::load()
{
    const QFileInfo info(path_);
    if (!info.exists())
        return fail(odsMissing(path_));
    switch (zip_.open(path_)) {
    case ZipArchive::OpenResult::Ok: break;
    case ZipArchive::OpenResult::Unreadable: return fail(odsUnreadable(path_));
    case ZipArchive::OpenResult::NotZip: return fail(odsNotASpreadsheet(path_));
    case ZipArchive::OpenResult::Damaged: return fail(odsDamaged(path_));
    }
    std::string part;
    bool found = false;
    if (!readSmallPart("mimetype", &part, &found))
        return false;
    // The mimetype part must be present and match the ODS type exactly.
    if (!found || part != kOdsMimetype)
        return fail(odsNotASpreadsheet(path_));
    if (!readSmallPart("META-INF/manifest.xml", &part, &found))
        return false;
    // A missing manifest leaves `part` empty, so it passes. Any mention of encryption data is
    // treated as a password-protected file.
    if (part.find("encryption-data") != std::string::npos)
        return fail(odsPassword(path_));
    if (!readActiveTable())
        return false;
    bool sheetFound = false;
    // A sheet is searched for by name only when settings named one.
    if (!scanContent(!activeTable_.empty(), &sheetFound))
        return false;
    // Settings that name a sheet the file no longer has: the first one.
    if (!sheetFound && !activeTable_.empty()) {
        cells_->clear();
        if (!scanContent(false, &sheetFound))
            return false;
    }
    cells_->finish();
    return true;
}

bool Load::scanContent(bool byName, bool* sheetFound)
{
    const char* name = "content.xml";
    const qint64 index = zip_.locate(name);
    if (index < 0)
        return fail(odsDamaged(path_));
    const QString limitText = reader_text::sizeLimitText(limits_.contentBytes);
    // The declared size is checked before inflating, and openEntry is given the same cap so the
    // real inflated size is bounded too.
    if (zip_.declaredSize(index) > limits_.contentBytes)
        return fail(odsPartTooLarge(path_, name, limitText));
    const std::unique_ptr<ZipArchive::Entry> entry = zip_.openEntry(index, limits_.contentBytes);
    if (!entry)
        return fail(odsDamaged(path_));
    constexpr size_t kPiece = 256 * 1024;
    ZipArchive::ReadResult result = ZipArchive::ReadResult::Ok;
    // The scanner pulls more input through this callback. A read error, a read that is too large,
    // or a read that adds no bytes ends the input, and the scanner sees this as the end of the
    // text.
    XmlScanner scanner([&](std::string* buffer) {
        const size_t before = buffer->size();
        result = entry->readSome(kPiece, buffer);
        return result == ZipArchive::ReadResult::Ok && buffer->size() > before;
    });
    const bool walked = walk(scanner, byName, sheetFound);
    // A read that failed shows to the scanner as a cut-off end; the read's
    // own reason is the one to tell.
    if (result == ZipArchive::ReadResult::TooLarge)
        return fail(odsPartTooLarge(path_, name, limitText));
    if (result == ZipArchive::ReadResult::Damaged)
        return fail(odsDamaged(path_));
    // When walk already failed through `fail`, for example with too many rows, that message is
    // kept.
    if (!walked && error_.isEmpty())
        return fail(odsMalformed(path_, name, qint64(scanner.errorOffset()), QString::fromUtf8(scanner.error())));
    return walked;
}

bool Load::endRow()
{
    if (!rowCells_.empty()) {
        // The limit is checked only for rows that have cells: if row_ is 1048570 and the repeat is
        // 10, the total of 1048580 fails.
        if (row_ + rowRepeat_ > kMaxRow)
            return fail(odsTooManyRows(path_));
        for (long long r = 1; r <= rowRepeat_; ++r) {
            for (const PendingCell& c : rowCells_)
                cells_->add(int(row_ + r), c.column, c.text, c.text);
            // The size is checked after each copy, so a long cell repeated many times stops as
            // soon as the text limit is passed.
            if (cells_->ownBytes() > size_t(limits_.cellTextBytes))
                return fail(odsTooMuchText(path_, reader_text::sizeLimitText(limits_.cellTextBytes)));
        }
    }
    // Empty rows repeated to the sheet's end are only counted.
    row_ = std::min<long long>(row_ + rowRepeat_, kMaxRow);
    rowCells_.clear();
    return true;
}

// Walks the XML tokens. It enters the wanted table, tracks nesting depth, and follows one cell at
// a time. Paragraph text becomes the cell's text, and annotations and covered cells are skipped.
bool Load::walk(XmlScanner& scanner, bool byName, bool* sheetFound)
{
    int tables = 0;
    bool inSheet = false;       // inside the table being read
    int depth = 0;              // elements open inside that table
    // The cell being read.
    bool inCell = false;
    int cellDepth = 0;
    long long cellColumn = 0;   // its first column
    long long cellRepeat = 1;
    std::string cellText;       // its paragraphs so far
    std::string rawValue;       // office:value / string-value, for a cell without paragraphs
    int paragraphs = 0;
    int paragraphDepth = 0;     // > 0: inside a text:p / text:h
    int skipDepth = 0;          // > 0: inside an annotation, whose text is no cell text
    long long column = 0;       // columns of the row before the current cell
    bool done = false;          // the sheet has been read; the rest is only checked

    for (;;) {
        const XmlScanner::Token token = scanner.next();
        if (token == XmlScanner::Token::Error)
            return false;
        if (token == XmlScanner::Token::End)
            return true;
        if (!inSheet) {
            // After the sheet is done, later tables are ignored, so among tables with the same
            // name the first one is read.
            if (!done && token == XmlScanner::Token::StartElement && scanner.name() == "table") {
                // Without a name, the first table in the document is wanted.
                bool wanted = tables == 0;
                if (byName) {
                    std::string name;
                    wanted = appendXmlText(scanner.attribute("table:name"), &name) && name == activeTable_;
                }
                ++tables;
                if (wanted) {
                    inSheet = true;
                    *sheetFound = true;
                    depth = 0;
                    row_ = 0;
                }
            }
            continue;
        }
        // `depth` counts elements opened inside the table, so an end tag seen at depth 0 is the
        // table's own end.
        if (token == XmlScanner::Token::StartElement) {
            ++depth;
            const std::string_view name = scanner.name();
            if (skipDepth > 0) {
                ++skipDepth;
            } else if (inCell) {
                if (name == "annotation") {
                    skipDepth = 1;
                } else if (name == "p" || name == "h") {
                    if (paragraphDepth == 0) {
                        // Paragraphs after the first are each preceded by a line break: two text:p
                        // elements "a" and "b" give "a\nb".
                        if (paragraphs++ > 0)
                            cellText += '\n';
                    }
                    ++paragraphDepth;
                } else if (paragraphDepth > 0) {
                    ++paragraphDepth;
                    // text:s adds c spaces, capped at 1000, and a missing or invalid count gives
                    // one space.
                    if (name == "s")
                        cellText.append(size_t(std::min<long long>(repeatCount(scanner.attribute("text:c")), 1000)), ' ');
                    else if (name == "tab")
                        cellText += '\t';
                    else if (name == "line-break")
                        cellText += '\n';
                }
            } else if (name == "table-row") {
                // A new row resets the column count and drops cells left over from before.
                rowRepeat_ = repeatCount(scanner.attribute("table:number-rows-repeated"));
                column = 0;
                rowCells_.clear();
            } else if (name == "table-cell" || name == "covered-table-cell") {
                inCell = true;
                cellDepth = depth;
                cellColumn = column + 1;
                // A cell that repeats across columns is capped at the sheet's column count.
                cellRepeat = std::min(repeatCount(scanner.attribute("table:number-columns-repeated")), kMaxColumn);
                cellText.clear();
                paragraphs = 0;
                paragraphDepth = 0;
                rawValue.clear();
                // Covered cells (under a merge) show nothing.
                if (name == "covered-table-cell") {
                    skipDepth = 1;
                } else {
                    // A null view is taken as the attribute being absent, so office:string-value
                    // is preferred over office:value. The raw value is used only when the cell has
                    // no paragraphs.
                    std::string_view raw = scanner.attribute("office:string-value");
                    if (raw.data() == nullptr)
                        raw = scanner.attribute("office:value");
                    if (raw.data() != nullptr && !appendXmlText(raw, &rawValue))
                        rawValue.clear();
                }
            } else if (name == "table") {
                // A table inside a cell's drawing or a nested sub-table: none of its cells are the sheet's.
                skipDepth = 1;
            }
            continue;
        }
        if (token == XmlScanner::Token::Text) {
            if (skipDepth == 0 && inCell && paragraphDepth > 0) {
                if (scanner.cdata())
                    cellText.append(scanner.text());
                else if (!appendXmlText(scanner.text(), &cellText))
                    return fail(odsMalformed(path_, "content.xml", qint64(scanner.errorOffset()),
                                             QStringLiteral("无效的字符引用")));
            }
            continue;
        }
        // EndElement
        const std::string_view name = scanner.name();
        if (depth == 0) {
            // The sheet's own end. The rest of the part is still scanned, so
            // that a damaged or cut-off end (or a wrong checksum) is noticed.
            inSheet = false;
            done = true;
            continue;
        }
        if (skipDepth > 0) {
            --skipDepth;
            // Only the end of the covered cell itself closes it. An annotation also brings
            // skipDepth back to 0, but at a deeper depth, so the cell stays open.
            if (skipDepth == 0 && inCell && depth == cellDepth) {
                // A covered cell ends here.
                inCell = false;
                column = std::min(column + cellRepeat, kMaxColumn);
            }
            --depth;
            continue;
        }
        if (inCell && depth == cellDepth) {
            inCell = false;
            // Paragraph text wins over the raw value, and a cell whose text is empty adds nothing.
            const std::string& text = paragraphs > 0 ? cellText : rawValue;
            if (!text.empty()) {
                // With cellColumn 3, a repeat of 5 and maxColumn_ 4, only columns 3 and 4 are
                // kept.
                for (long long c = cellColumn; c < cellColumn + cellRepeat && c <= maxColumn_; ++c)
                    rowCells_.push_back({int(c), text});
            }
            // The column count still advances by the full repeat, so the next cell starts in the
            // right column even when these were not kept.
            column = std::min(column + cellRepeat, kMaxColumn);
        } else if (inCell && paragraphDepth > 0) {
            --paragraphDepth;
        } else if (!inCell && name == "table-row") {
            // Only a row end outside any cell completes the row and adds its cells.
            if (!endRow())
                return false;
        }
        --depth;
    }
}

} // namespace

bool OdsReader::open(const QString& path, int maxColumn, QString* error)
{
    // The table is cleared before the load and again after a failure, so a failed open leaves no
    // partial cells.
    cells_.clear();
    Load load(path, maxColumn, limits_, &cells_);
    if (!load.run(error)) {
        cells_.clear();
        return false;
    }
    return true;
}

} // namespace bc
