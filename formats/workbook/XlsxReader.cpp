/*
 * Reads an .xlsx package into a CellTable. checkFileKind looks at the first bytes before the zip
 * is opened. The package relationships lead to the workbook part, whose own relationships lead to
 * the styles, the shared strings and the worksheet of the opening tab. The workbook, relationship
 * and styles parts are read whole into pugixml trees, while the shared strings and sheets are
 * streamed through XmlScanner by scanPart. Styles and shared strings must be loaded before
 * loadSheet. Each formula cell goes to XlsxFormulas::take first, and the cells it holds back come
 * back through finish into addResult; every failure leaves its message in error_, which run passes
 * out.
 */
#include "XlsxReader.h"

#include "NumberFormat.h"
#include "ReaderMessages.h"
#include "XlsxFormulas.h"
#include "XmlScanner.h"
#include "ZipArchive.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <pugixml.hpp>

#include <charconv>
#include <functional>
#include <map>
#include <optional>

namespace bc {

namespace {

// The eight-byte signature checkFileKind compares with a file's head; a match is routed to the
// encrypted-package test instead of being opened as a zip.
const char kOleMagic[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";

// ---------------------------------------------------------------------------
// Small helpers over pugixml that ignore namespace prefixes: writers differ
// in whether the main namespace has one (x:sheet) or not.

std::string_view local(const char* qualified)
{
    const std::string_view q(qualified);
    // rfind makes the last colon count; a name without one comes back whole, so "x:sheet" and
    // "sheet" both give "sheet".
    const size_t colon = q.rfind(':');
    return colon == std::string_view::npos ? q : q.substr(colon + 1);
}

pugi::xml_node child(pugi::xml_node parent, std::string_view name)
{
    // Returns the first matching element or a null node; pugixml treats a null node as having no
    // children, which is why calls like child(child(wb, "bookViews"), "workbookView") need no
    // checks between steps.
    for (pugi::xml_node n = parent.first_child(); n; n = n.next_sibling())
        if (n.type() == pugi::node_element && local(n.name()) == name)
            return n;
    return {};
}

template<typename F>
void forEachChild(pugi::xml_node parent, std::string_view name, F f)
{
    for (pugi::xml_node n = parent.first_child(); n; n = n.next_sibling())
        if (n.type() == pugi::node_element && local(n.name()) == name)
            f(n);
}

// An attribute by local name; `prefixed` asks for one in some namespace
// (r:id), as opposed to the unprefixed one of the element itself.
std::optional<std::string_view> attr(pugi::xml_node node, std::string_view name, bool prefixed = false)
{
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
        const std::string_view q(a.name());
        // A prefixed search never matches an unprefixed attribute and the reverse, so looking up
        // "id" with prefixed set finds r:id but not a plain id; the first match wins.
        const bool hasPrefix = q.find(':') != std::string_view::npos;
        if (hasPrefix == prefixed && local(a.name()) == name)
            return std::string_view(a.value());
    }
    return std::nullopt;
}

bool xmlTrue(std::optional<std::string_view> v)
{
    // An absent attribute is false, and only "1" and the lower-case "true" count as true.
    return v && (*v == "1" || *v == "true");
}

// "xl/workbook.xml" + "worksheets/sheet1.xml" → "xl/worksheets/sheet1.xml";
// a target beginning with '/' is from the package root.
std::string resolveTarget(const std::string& baseDir, std::string_view target)
{
    // Targets are percent-decoded first, so "sheet%201.xml" names the part "sheet 1.xml".
    std::string t = QUrl::fromPercentEncoding(QByteArray(target.data(), qsizetype(target.size()))).toStdString();
    // A leading '/' makes the target absolute, so baseDir is dropped.
    std::string joined = !t.empty() && t[0] == '/' ? t.substr(1) : baseDir + t;
    std::vector<std::string> parts;
    size_t start = 0;
    // Segments are folded one by one: with baseDir "xl/" and target "../docProps/app.xml" the
    // joined "xl/../docProps/app.xml" becomes parts [docProps, app.xml]. A ".." at the root is
    // dropped instead of climbing higher, and empty or "." segments are skipped.
    while (start <= joined.size()) {
        const size_t slash = joined.find('/', start);
        const std::string part = joined.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    std::string out;
    for (const std::string& p : parts)
        out += (out.empty() ? "" : "/") + p;
    return out;
}

std::string directoryOf(const std::string& part)
{
    const size_t slash = part.rfind('/');
    // "xl/workbook.xml" gives "xl/"; a name without a slash gives "", so the package's own
    // relationships resolve from the root.
    return slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
}

std::string relationshipsPartOf(const std::string& part)
{
    // "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels", and the package itself ("") gives
    // "_rels/.rels".
    const size_t slash = part.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
    const std::string file = slash == std::string::npos ? part : part.substr(slash + 1);
    return dir + "_rels/" + file + ".rels";
}

bool endsWith(std::string_view s, std::string_view suffix)
{
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// Parts may be written in UTF-16 with a byte-order mark; the scanner reads
// UTF-8 only.
void makeUtf8(std::string* xml)
{
    if (xml->size() < 2)
        return;
    const unsigned char b0 = (unsigned char)(*xml)[0], b1 = (unsigned char)(*xml)[1];
    const bool le = b0 == 0xFF && b1 == 0xFE;
    const bool be = b0 == 0xFE && b1 == 0xFF;
    if (!le && !be)
        return;
    QString text;
    // The two mark bytes are skipped and an odd trailing byte is dropped; surrogate halves are
    // stored as separate units and joined by QString's UTF-8 conversion.
    const qsizetype units = qsizetype((xml->size() - 2) / 2);
    text.resize(units);
    for (qsizetype i = 0; i < units; ++i) {
        const unsigned char a = (unsigned char)(*xml)[size_t(2 + 2 * i)];
        const unsigned char b = (unsigned char)(*xml)[size_t(3 + 2 * i)];
        text[i] = QChar(le ? char16_t(a | (b << 8)) : char16_t((a << 8) | b));
    }
    *xml = text.toStdString();
    // The declaration still says UTF-16; the scanner does not read it.
}

// ---------------------------------------------------------------------------

struct Relationship {
    std::string type;   // a URI ending in /worksheet, /styles, ...
    std::string target; // the part's name in the zip
};
using Relationships = std::map<std::string, Relationship>; // by Id

// Holds the state of one load: the zip, the date system, the styles and the shared strings, used
// in the order that load() calls its steps.
class Load {
public:
    Load(const QString& path, int maxColumn, const XlsxReader::Limits& limits, bool recalculateAll, CellTable* cells)
        : path_(path), maxColumn_(maxColumn), limits_(limits), recalculateAll_(recalculateAll), cells_(cells)
    {
    }

    bool run(QString* error);

private:
    // Stores the message and returns false, so `return fail(...)` ends the caller with the reason
    // kept for run.
    bool fail(const QString& message)
    {
        error_ = message;
        return false;
    }
    bool load();
    bool openPackage();
    bool checkFileKind();
    bool readPart(const std::string& name, qint64 limit, bool required, std::string* out, bool* found = nullptr);
    bool parseDom(const std::string& name, std::string* buffer, pugi::xml_document* doc);
    bool loadRelationships(const std::string& ofPart, Relationships* rels);
    bool loadStyles(const std::string& part);
    bool scanPart(const std::string& name, qint64 limit, bool required, const std::function<bool(XmlScanner&)>& walk);
    bool loadSharedStrings(const std::string& part);
    bool loadStylesAndStrings(const Relationships& rels);
    bool loadSheet(const std::string& part, XlsxFormulas* formulas);
    bool walkSheet(const std::string& part, int maxColumn, const std::function<bool(const XlsxCell&)>& onCell);
    bool addCell(const XlsxCell& cell);
    void addNumber(int row, int column, double d, const NumberFormat& format);
    bool addResult(int row, int column, long long style, const formula::Value& v);
    bool checkCellBytes();
    bool malformed(const std::string& part, const XmlScanner& scanner)
    {
        return fail(reader_text::xlsxPartMalformed(path_, utf8Text(part), qint64(scanner.errorOffset()),
                                                   QString::fromStdString(scanner.error())));
    }
    const NumberFormat& formatOf(long long style) const;

    QString path_;
    int maxColumn_;
    XlsxReader::Limits limits_;
    bool recalculateAll_;
    CellTable* cells_;
    QString error_;
    ZipArchive zip_;
    // Stays the 1900 system unless workbookPr sets date1904.
    DateSystem dates_ = DateSystem::Days1900;
    std::vector<NumberFormat> formats_;   // distinct formats in use
    std::vector<uint32_t> xfFormat_;      // cell style index → formats_ index
    // Filled by loadSharedStrings and moved into the cell table by loadSheet, so it is empty
    // afterwards.
    SharedStrings shared_;
    NumberFormat general_;
};

bool Load::checkFileKind()
{
    const QFileInfo info(path_);
    if (!info.exists())
        return fail(reader_text::workbookMissing(path_));
    // A missing path and a path that is a directory or cannot be opened get different messages.
    QFile file(path_);
    if (info.isDir() || !file.open(QIODevice::ReadOnly))
        return fail(reader_text::workbookUnreadable(path_));
    const QByteArray head = file.read(8);
    // A file shorter than eight bytes cannot match the signature and fails the "PK" test unless it
    // begins with those two letters.
    if (head == QByteArray(kOleMagic, 8)) {
        if (compoundFileHoldsEncryptedPackage(&file))
            return fail(reader_text::workbookPasswordProtected(path_));
        return fail(reader_text::xlsxIsLegacyWorkbook(path_));
    }
    if (!head.startsWith("PK"))
        return fail(reader_text::xlsxNotAWorkbook(path_));
    return true;
}

bool Load::readPart(const std::string& name, qint64 limit, bool required, std::string* out, bool* found)
{
    out->clear();
    const qint64 index = zip_.locate(name);
    // found is set before anything can fail, so an optional part that is absent returns true with
    // an empty buffer and found false.
    if (found)
        *found = index >= 0;
    if (index < 0)
        return required ? fail(reader_text::xlsxPartMissing(path_, utf8Text(name))) : true;
    const QString limitText = reader_text::sizeLimitText(limit);
    // The declared size is checked first so that an oversized part is refused without inflating
    // anything; the read below is still capped by the same limit.
    if (zip_.declaredSize(index) > limit)
        return fail(reader_text::xlsxPartTooLarge(path_, utf8Text(name), limitText));
    switch (zip_.read(index, limit, out)) {
    case ZipArchive::ReadResult::Ok:
        makeUtf8(out);
        return true;
    case ZipArchive::ReadResult::TooLarge:
        out->clear();
        // Releases the partly inflated buffer, which can be close to the limit in size.
        out->shrink_to_fit();
        return fail(reader_text::xlsxPartTooLarge(path_, utf8Text(name), limitText));
    case ZipArchive::ReadResult::Damaged:
        break;
    }
    out->clear();
    return fail(reader_text::workbookDamaged(path_));
}

bool Load::parseDom(const std::string& name, std::string* buffer, pugi::xml_document* doc)
{
    // In-place parsing keeps the document pointing into buffer, so the buffer has to outlive doc;
    // each caller keeps both in the same scope.
    const pugi::xml_parse_result r =
        doc->load_buffer_inplace(buffer->data(), buffer->size(), pugi::parse_default, pugi::encoding_utf8);
    if (!r)
        return fail(reader_text::xlsxPartMalformed(path_, utf8Text(name), qint64(r.offset), QString::fromUtf8(r.description())));
    // A part holding only a declaration or comments parses without error but has no root element.
    if (!doc->document_element())
        return fail(reader_text::xlsxPartMalformed(path_, utf8Text(name), 0, QStringLiteral("没有内容")));
    return true;
}

bool Load::loadRelationships(const std::string& ofPart,
                             Relationships* rels)
{
    const std::string relsPart = relationshipsPartOf(ofPart);
    std::string buffer;
    bool found = false;
    if (!readPart(relsPart, limits_.partBytes, false, &buffer, &found))
        return false;
    // A part without a relationships part simply has no relationships.
    if (!found)
        return true;
    pugi::xml_document doc;
    if (!parseDom(relsPart, &buffer, &doc))
        return false;
    const std::string baseDir = directoryOf(ofPart);
    forEachChild(doc.document_element(), "Relationship", [&](pugi::xml_node r) {
        // External targets such as links are skipped, so they never turn into part names.
        if (attr(r, "TargetMode").value_or("") == "External")
            return;
        const auto id = attr(r, "Id");
        const auto target = attr(r, "Target");
        // Entries without an Id or Target are dropped; for a repeated Id the last one wins.
        if (id && target)
            (*rels)[std::string(*id)] = Relationship{std::string(attr(r, "Type").value_or("")),
                                                     resolveTarget(baseDir, *target)};
    });
    return true;
}

bool Load::loadStyles(const std::string& part)
{
    std::string buffer;
    bool found = false;
    // A missing styles part is not an error and leaves every cell on General. When readPart fails
    // the part was found, so found selects false.
    if (!readPart(part, limits_.partBytes, false, &buffer, &found) || !found)
        return found ? false : true;
    pugi::xml_document doc;
    if (!parseDom(part, &buffer, &doc))
        return false;
    const pugi::xml_node styleSheet = doc.document_element();
    std::map<long long, QString> custom;
    forEachChild(child(styleSheet, "numFmts"), "numFmt", [&](pugi::xml_node f) {
        const auto id = wholeNumber(attr(f, "numFmtId").value_or(""));
        if (id)
            custom[*id] = QString::fromUtf8(attr(f, "formatCode").value_or(""));
    });
    std::map<long long, uint32_t> formatIndex;
    forEachChild(child(styleSheet, "cellXfs"), "xf", [&](pugi::xml_node xf) {
        // An xf without a numFmtId, or with one that is not a whole number, uses format 0.
        const long long id = wholeNumber(attr(xf, "numFmtId").value_or("0")).value_or(0);
        // Formats are shared by id: xfs with ids 0, 14, 0 give two formats_ and xfFormat_ [0, 1,
        // 0]. A custom numFmt overrides the built-in code with the same id.
        auto it = formatIndex.find(id);
        if (it == formatIndex.end()) {
            const auto c = custom.find(id);
            const QString code = c != custom.end() ? c->second : NumberFormat::builtInCode(int(id));
            formats_.emplace_back(code);
            it = formatIndex.emplace(id, uint32_t(formats_.size() - 1)).first;
        }
        xfFormat_.push_back(it->second);
    });
    return true;
}

// A cell without a style has style 0; a style the styles part does not
// have shows General.
const NumberFormat& Load::formatOf(long long style) const
{
    // Negative or unknown style indexes, including every index when no styles part was read, fall
    // back to general_.
    if (style < 0 || size_t(style) >= xfFormat_.size())
        return general_;
    return formats_[xfFormat_[size_t(style)]];
}

bool Load::scanPart(const std::string& name, qint64 limit, bool required, const std::function<bool(XmlScanner&)>& walk)
{
    const qint64 index = zip_.locate(name);
    if (index < 0)
        return required ? fail(reader_text::xlsxPartMissing(path_, utf8Text(name))) : true;
    const QString limitText = reader_text::sizeLimitText(limit);
    if (zip_.declaredSize(index) > limit)
        return fail(reader_text::xlsxPartTooLarge(path_, utf8Text(name), limitText));
    // openEntry receives the limit as well, so inflation stops at the cap whatever the header
    // declared.
    const std::unique_ptr<ZipArchive::Entry> entry = zip_.openEntry(index, limit);
    if (!entry)
        return fail(reader_text::workbookDamaged(path_));

    // The part is inflated a piece at a time as the scanner asks for it, so
    // that it is never in memory whole; a UTF-16 part (rare) is read whole
    // and converted first.
    constexpr size_t kPiece = 256 * 1024;
    std::string first;
    ZipArchive::ReadResult result = entry->readSome(kPiece, &first);
    bool walked = false;
    // The byte-order mark is looked for only in the first piece.
    const bool utf16 = first.size() >= 2
        && ((uchar(first[0]) == 0xFF && uchar(first[1]) == 0xFE) || (uchar(first[0]) == 0xFE && uchar(first[1]) == 0xFF));
    if (utf16) {
        // A UTF-16 part is read until a read adds nothing; the cap passed to openEntry bounds how
        // far it can grow.
        while (result == ZipArchive::ReadResult::Ok) {
            const size_t before = first.size();
            result = entry->readSome(kPiece, &first);
            if (first.size() == before)
                break;
        }
        if (result == ZipArchive::ReadResult::Ok) {
            makeUtf8(&first);
            XmlScanner scanner{std::string_view(first)};
            walked = walk(scanner);
        }
    } else if (result == ZipArchive::ReadResult::Ok) {
        bool firstGiven = false;
        // The scanner's first refill receives the piece already read for the mark test, which is
        // then freed; later refills inflate one more piece.
        XmlScanner scanner([&](std::string* buffer) {
            if (!firstGiven) {
                firstGiven = true;
                buffer->append(first);
                first.clear();
                first.shrink_to_fit();
                // An empty first piece tells the scanner that the part has ended.
                return !buffer->empty();
            }
            const size_t before = buffer->size();
            result = entry->readSome(kPiece, buffer);
            // Returns false at the end or on a failed read; result keeps the failure so it can be
            // reported after the walk.
            return result == ZipArchive::ReadResult::Ok && buffer->size() > before;
        });
        walked = walk(scanner);
    }
    // A read that failed shows to the scanner as a cut-off end; the read's
    // own reason is the one to tell.
    if (result == ZipArchive::ReadResult::TooLarge)
        return fail(reader_text::xlsxPartTooLarge(path_, utf8Text(name), limitText));
    if (result == ZipArchive::ReadResult::Damaged)
        return fail(reader_text::workbookDamaged(path_));
    // False here means that walk itself stopped, and it has already set the message through
    // malformed, fail or error_.
    return walked;
}

bool Load::loadSharedStrings(const std::string& part)
{
    // The shared strings share the sheet's size limit and are optional.
    return scanPart(part, limits_.sheetBytes, false, [&](XmlScanner& scanner) {
        std::string text;
        // The text of every <t> inside one <si> is joined, so the runs of a rich string form one
        // string.
        bool inItem = false, inT = false;
        // A depth counter, so that nested or repeated rPh elements are all skipped.
        int phonetic = 0; // inside <rPh>: reading aids that the cell does not show
        for (;;) {
            const XmlScanner::Token tok = scanner.next();
            if (tok == XmlScanner::Token::End)
                return true;
            if (tok == XmlScanner::Token::Error)
                return malformed(part, scanner);
            const std::string_view name = scanner.name();
            if (tok == XmlScanner::Token::StartElement) {
                if (name == "si") {
                    inItem = true;
                    text.clear();
                } else if (name == "rPh") {
                    ++phonetic;
                } else if (name == "t" && inItem && phonetic == 0) {
                    inT = true;
                } else if (name == "sst") {
                    // The count is a hint: at most one string per 8 bytes of the part.
                    const auto count = wholeNumber(scanner.attribute("uniqueCount"));
                    if (count && *count > 0)
                        shared_.reserve(size_t(std::min<long long>(*count, limits_.sheetBytes / 8)));
                }
            } else if (tok == XmlScanner::Token::EndElement) {
                if (name == "si") {
                    // Escapes are resolved once on the joined text of the item, after all its runs
                    // are in.
                    resolveOoxmlEscapes(&text);
                    shared_.add(text);
                    inItem = false;
                } else if (name == "rPh") {
                    --phonetic;
                } else if (name == "t") {
                    inT = false;
                }
            } else if (tok == XmlScanner::Token::Text && inT) {
                // CDATA is taken as it stands; other text has its references decoded, and a bad
                // reference fails the load.
                if (scanner.cdata())
                    text.append(scanner.text());
                else if (!appendXmlText(scanner.text(), &text))
                    return fail(reader_text::xlsxPartMalformed(path_, utf8Text(part), qint64(scanner.errorOffset()),
                                                               QStringLiteral("无效的字符引用")));
            }
        }
    });
}

// A kept cell of the active sheet into the table: numbers through their
// style's number format, texts through its text section.
bool Load::addCell(const XlsxCell& cell)
{
    const NumberFormat& format = formatOf(cell.style);
    // Stores both the raw value and the shown text; the shown text goes through the format's text
    // section only when that section changes text.
    auto addText = [&](std::string_view value) {
        if (format.changesText())
            cells_->add(cell.row, cell.column, value, format.formatText(utf8Text(value)).toStdString());
        else
            cells_->add(cell.row, cell.column, value, value);
    };
    auto cellRef = [&] { return xlsxColumnLetters(cell.column) + QString::number(cell.row); };
    // Inline text wins over the cell's declared type.
    if (cell.hasInline || cell.type == XlsxCellType::Inline) {
        addText(cell.text);
    } else if (cell.type == XlsxCellType::Shared) {
        const auto index = wholeNumber(xmlTrimmed(cell.text));
        // An index that is not a number or is out of range fails the whole load rather than
        // leaving the cell blank.
        if (!index || *index < 0 || size_t(*index) >= cells_->sharedCount())
            return fail(reader_text::xlsxBadCellValue(path_, cellRef(), utf8Text(cell.text)));
        // A format that changes text needs the string itself; otherwise the cell only refers to
        // the shared string by its index.
        if (format.changesText())
            addText(cells_->sharedString(uint32_t(*index)));
        else
            cells_->addShared(cell.row, cell.column, uint32_t(*index));
    } else if (cell.type == XlsxCellType::Boolean) {
        const std::string_view b = xmlTrimmed(cell.text);
        // "1" and "0" become TRUE and FALSE; any other text is shown as written.
        addText(b == "1" ? "TRUE" : b == "0" ? "FALSE" : b);
    } else if (cell.type == XlsxCellType::Date) {
        // An ISO 8601 date, shown as the serial it stands for.
        double serial = 0;
        // A date that does not parse is shown as its text instead of failing.
        if (!serialFromIsoDate(utf8Text(xmlTrimmed(cell.text)), dates_, &serial))
            addText(cell.text);
        else
            addNumber(cell.row, cell.column, serial, format);
    } else if (cell.type != XlsxCellType::Number) {
        addText(cell.text);
    } else {
        std::string_view v = xmlTrimmed(cell.text);
        // A styled cell without a value adds nothing, so there is also nothing to count against
        // the byte limit.
        if (!cell.hasValue || v.empty())
            return true; // a formatted empty cell
        // from_chars rejects a leading '+', so "+1.5" is read as "1.5".
        if (v.front() == '+')
            v.remove_prefix(1);
        double d = 0;
        const auto res = std::from_chars(v.data(), v.data() + v.size(), d);
        // The whole value must be consumed: "1.5x" fails with the cell reference in the message.
        if (res.ec != std::errc() || res.ptr != v.data() + v.size())
            return fail(reader_text::xlsxBadCellValue(path_, cellRef(), utf8Text(cell.text)));
        addNumber(cell.row, cell.column, d, format);
    }
    return checkCellBytes();
}

void Load::addNumber(int row, int column, double d, const NumberFormat& format)
{
    // Stores the number's value text together with the text the cell's format shows for it.
    cells_->addNumber(row, column, d, numberValueText(d).toStdString(), format.format(d, dates_).toStdString());
}

bool Load::checkCellBytes()
{
    // Checked after every added cell, so the limit stops a load part way through the sheet.
    if (cells_->ownBytes() > size_t(limits_.cellTextBytes))
        return fail(reader_text::xlsxTooManyCells(path_, reader_text::sizeLimitText(limits_.cellTextBytes)));
    return true;
}

// A formula's result, as the cell's format shows it.
bool Load::addResult(int row, int column, long long style, const formula::Value& v)
{
    const NumberFormat& format = formatOf(style);
    // Numbers use the number format and text uses the text section; other results are shown as
    // formula::valueText writes them.
    if (v.type == formula::Value::Type::Number) {
        addNumber(row, column, v.number, format);
    } else {
        const std::string text = formula::valueText(v).toStdString();
        if (v.type == formula::Value::Type::Text && format.changesText())
            cells_->add(row, column, text, format.formatText(formula::valueText(v)).toStdString());
        else
            cells_->add(row, column, text, text);
    }
    return checkCellBytes();
}

bool Load::walkSheet(const std::string& part, int maxColumn, const std::function<bool(const XlsxCell&)>& onCell)
{
    // The sheet part is required, unlike the shared strings.
    return scanPart(part, limits_.sheetBytes, true, [&](XmlScanner& scanner) {
        QString message;
        if (scanXlsxSheet(scanner, maxColumn, path_, utf8Text(part), onCell, &message))
            return true;
        // A message from the scanner replaces error_ only when it has one, so a failure raised by
        // onCell through fail keeps its own message.
        if (!message.isEmpty())
            error_ = message;
        return false;
    });
}

bool Load::loadSheet(const std::string& part, XlsxFormulas* formulas)
{
    // XlsxFormulas reads shared strings from cells_, so this move must come before take and
    // finish.
    cells_->setSharedStrings(std::move(shared_));
    if (!walkSheet(part, maxColumn_, [&](const XlsxCell& cell) {
            if (cell.hasFormula) {
                formula::Value v;
                // Stored lets the cell fall through to addCell with the file's value, Evaluated
                // adds the result now, and Later adds nothing until finish.
                switch (formulas->take(cell, &v)) {
                case XlsxFormulas::Take::Stored: break;
                case XlsxFormulas::Take::Evaluated: return addResult(cell.row, cell.column, cell.style, v);
                case XlsxFormulas::Take::Later: return true;
                }
            }
            // Only kept cells enter the table; a failed addCell stops the walk.
            return !cell.kept || addCell(cell);
        }))
        return false;
    QString message;
    if (!formulas->finish([&](int row, int column, long long style, const formula::Value& v, const QString& problem) {
            // The problem is recorded beside the value, which is still added.
            if (!problem.isEmpty())
                cells_->addProblem(row, column, problem);
            return addResult(row, column, style, v);
        }, &message))
        return message.isEmpty() ? false : fail(message);
    return true;
}

bool Load::run(QString* error)
{
    const bool ok = load();
    if (!ok)
        *error = error_;
    return ok;
}

bool Load::openPackage()
{
    // Checking the head first gives an encrypted or legacy file its own message instead of a
    // damaged-zip one.
    if (!checkFileKind())
        return false;
    switch (zip_.open(path_)) {
    case ZipArchive::OpenResult::Ok:
        return true;
    case ZipArchive::OpenResult::Unreadable:
        return fail(reader_text::workbookUnreadable(path_));
    case ZipArchive::OpenResult::NotZip:
    case ZipArchive::OpenResult::Damaged:
        break;
    }
    return fail(reader_text::workbookDamaged(path_));
}

bool Load::loadStylesAndStrings(const Relationships& rels)
{
    std::string stylesPart, sharedPart;
    for (const auto& [id, rel] : rels) {
        // Relationships are visited in Id order, so if two are of the same kind the last Id wins.
        if (endsWith(rel.type, "/styles"))
            stylesPart = rel.target;
        else if (endsWith(rel.type, "/sharedStrings"))
            sharedPart = rel.target;
    }
    if (!stylesPart.empty() && !loadStyles(stylesPart))
        return false;
    return sharedPart.empty() || loadSharedStrings(sharedPart);
}

// The tab that opens: the active one when it is a worksheet (not a chart
// sheet), else the first worksheet; -1 when there is none.
int openingTab(long long activeTab, const std::vector<std::string>& worksheetOfTab)
{
    // For tabs [worksheet, chart, worksheet] with activeTab 1, the chart is passed over and tab 0
    // opens; the same happens with an activeTab out of range.
    if (activeTab >= 0 && size_t(activeTab) < worksheetOfTab.size() && !worksheetOfTab[size_t(activeTab)].empty())
        return int(activeTab);
    for (size_t i = 0; i < worksheetOfTab.size(); ++i)
        if (!worksheetOfTab[i].empty())
            return int(i);
    return -1;
}

bool Load::load()
{
    if (!openPackage())
        return false;

    // The package names its workbook part; xl/workbook.xml by custom.
    Relationships packageRels;
    if (!loadRelationships("", &packageRels))
        return false;
    // Kept when the package relationships name no office document.
    std::string workbookPart = "xl/workbook.xml";
    for (const auto& [id, rel] : packageRels)
        if (endsWith(rel.type, "/officeDocument"))
            workbookPart = rel.target;

    std::string buffer;
    if (!readPart(workbookPart, limits_.partBytes, true, &buffer))
        return false;
    pugi::xml_document workbook;
    if (!parseDom(workbookPart, &buffer, &workbook))
        return false;
    const pugi::xml_node wb = workbook.document_element();
    if (xmlTrue(attr(child(wb, "workbookPr"), "date1904")))
        dates_ = DateSystem::Days1904;
    // An absent or invalid activeTab is taken as tab 0.
    const long long activeTab =
        wholeNumber(attr(child(child(wb, "bookViews"), "workbookView"), "activeTab").value_or("0")).value_or(0);

    Relationships rels;
    if (!loadRelationships(workbookPart, &rels))
        return false;

    // The tabs in order; the active one is read when it is a worksheet (not a
    // chart sheet), else the first worksheet.
    std::vector<std::string> worksheetOfTab;
    std::vector<QString> sheetNames;
    forEachChild(child(wb, "sheets"), "sheet", [&](pugi::xml_node s) {
        sheetNames.push_back(QString::fromUtf8(attr(s, "name").value_or("")));
        // The relationship Id of a sheet is the prefixed r:id attribute, not an unprefixed id.
        const auto id = attr(s, "id", true);
        const auto rel = id ? rels.find(std::string(*id)) : rels.end();
        const bool worksheet = rel != rels.end() && endsWith(rel->second.type, "/worksheet");
        // Tabs that are not worksheets keep an empty entry, so indexes stay aligned with
        // sheetNames.
        worksheetOfTab.push_back(worksheet ? rel->second.target : std::string());
    });
    const int sheetTab = openingTab(activeTab, worksheetOfTab);
    const std::string sheetPart = sheetTab >= 0 ? worksheetOfTab[size_t(sheetTab)] : std::string();
    if (sheetPart.empty())
        return fail(reader_text::xlsNoSheet(path_));
    if (!loadStylesAndStrings(rels))
        return false;
    // Formulas are evaluated when the file has no result for them, or all of
    // them when it asks to be recalculated on opening.
    const bool recalculate = recalculateAll_ || xmlTrue(attr(child(wb, "calcPr"), "fullCalcOnLoad"));
    XlsxFormulas formulas(path_, dates_, recalculate, sheetNames, sheetTab, cells_,
                          [&](int sheet, const std::function<bool(const XlsxCell&)>& onCell, QString* error) {
                              const std::string& part = worksheetOfTab[size_t(sheet)];
                              if (part.empty())
                                  return true;
                              // Other sheets are walked with a fixed column cap instead of
                              // maxColumn_, so a reference can reach columns that the caller's
                              // limit leaves out.
                              if (walkSheet(part, 16384, onCell))
                                  return true;
                              *error = error_;
                              return false;
                          });
    // Stored results are marked stale only by the file's own flag, not by recalculateEveryFormula.
    formulas.setStoredResultsStale(xmlTrue(attr(child(wb, "calcPr"), "fullCalcOnLoad")));
    // The workbook's own names; a name of one sheet only stays unknown.
    formula::DefinedNames names;
    forEachChild(child(wb, "definedNames"), "definedName", [&](pugi::xml_node n) {
        // Sheet-scoped names are skipped and at most 4096 are taken; keys are upper-cased, and a
        // repeated name keeps its last text.
        if (!attr(n, "localSheetId") && names.size() < 4096)
            names[QString::fromUtf8(attr(n, "name").value_or("")).toUpper()] = QString::fromUtf8(n.text().get());
    });
    formulas.setDefinedNames(std::move(names));
    if (!loadSheet(sheetPart, &formulas))
        return false;
    // Called only after finish has added the held-back results.
    cells_->finish();
    return true;
}

} // namespace

bool XlsxReader::open(const QString& path, int maxColumn, QString* error)
{
    // The table is cleared before the load and again after a failure, so a failed open leaves no
    // partial cells; error may be null.
    cells_.clear();
    QString message;
    Load load(path, maxColumn, limits_, recalculateAll_, &cells_);
    if (!load.run(&message)) {
        cells_.clear();
        if (error)
            *error = message;
        return false;
    }
    return true;
}

} // namespace bc
