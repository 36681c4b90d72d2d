// The workbook readers over real files: .xlsx written by libxlsxwriter at
// build time (fixtures/make_xlsx_fixtures.cpp), .xls made from those by
// LibreOffice Calc 7.4 (opened, recalculated and saved as "MS Excel 97"
// through its UNO API; password.xls saved there with the opening password
// "secret"), and damaged or hand-made packages that the tests write
// themselves.

#include "CsvReader.h"
#include "FileBytes.h"
#include "OdsReader.h"
#include "WorkbookReader.h"
#include "XlsReader.h"
#include "XlsxReader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <zip.h>

#include <string>
#include <utility>
#include <vector>

using namespace bc;

// Readable QString values in failure messages.
void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Builds a path to a .xlsx written at build time, under WORKBOOK_GENERATED_FIXTURE_DIR.
QString generated(const char* name)
{
    return QStringLiteral(WORKBOOK_GENERATED_FIXTURE_DIR "/") + QLatin1String(name);
}

// Builds a path under WORKBOOK_FIXTURE_DIR, where the .xls files, the ods folder and the producers
// folder are read from.
QString committed(const char* name)
{
    return QStringLiteral(WORKBOOK_FIXTURE_DIR "/") + QLatin1String(name);
}

// Keeps the reader alive with the outcome of open. Tests can then query cells after a success, and
// read lastRow and the error after a refusal.
struct Opened {
    std::unique_ptr<WorkbookReader> reader;
    bool ok = false;
    QString error;
};

// Takes ownership of the reader and opens path, keeping only columns 1..maxColumn (four by
// default). The reader must not be null. Here workbookReaderFor is only called on names whose
// suffix or content picks a reader.
Opened openWith(std::unique_ptr<WorkbookReader> reader, const QString& path, int maxColumn = 4)
{
    Opened o;
    o.reader = std::move(reader);
    o.ok = o.reader->open(path, maxColumn, &o.error);
    return o;
}

// Lets workbookReaderFor choose the reader from the path, the way the program does.
Opened openFile(const QString& path, int maxColumn = 4)
{
    return openWith(workbookReaderFor(path), path, maxColumn);
}

// ----- hand-made packages --------------------------------------------------

using Parts = std::vector<std::pair<std::string, std::string>>;

// zip_source_buffer is given no ownership of the strings, so they must live until zip_close writes
// them. They do, because parts is held by reference for the whole function. With ZIP_FL_OVERWRITE,
// a repeated name replaces the earlier entry. A failing ASSERT returns only from this helper, and
// the calling test goes on.
void writeZip(const QString& path, const Parts& parts)
{
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(z, nullptr);
    for (const auto& [name, content] : parts) {
        zip_source_t* src = zip_source_buffer(z, content.data(), content.size(), 0);
        ASSERT_GE(zip_file_add(z, name.c_str(), src, ZIP_FL_OVERWRITE), 0);
    }
    ASSERT_EQ(zip_close(z), 0);
}

// The SpreadsheetML main namespace. The parts use it both as the default namespace and under an x:
// prefix.
const char* const kMainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const char* const kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// Builds one Relationship element, with its type appended to the relationships namespace. For
// example, rel("rId1", "worksheet", "worksheets/sheet1.xml") gives
// Type="…/relationships/worksheet".
std::string rel(const std::string& id, const std::string& type, const std::string& target)
{
    return "<Relationship Id=\"" + id + "\" Type=\"" + kRelNs + "/" + type + "\" Target=\"" + target + "\"/>";
}

// A workbook of one worksheet (xl/worksheets/sheet1.xml) with `sheetData`
// as its rows; the other parts can be replaced or added.
Parts package(const std::string& sheetData, Parts extra = {})
{
    // The root rels point to xl/workbook.xml. Its rels name sheet1 as rId1 and also name
    // sharedStrings.xml and styles.xml, which exist only when extra adds them. Packages built
    // without those two parts still open in the tests below, so the reader accepts their absence.
    Parts parts = {
        {"_rels/.rels",
         std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">")
             + rel("rId1", "officeDocument", "xl/workbook.xml") + "</Relationships>"},
        {"xl/workbook.xml",
         std::string("<workbook xmlns=\"") + kMainNs + "\" xmlns:r=\"" + kRelNs
             + "\"><sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
             + rel("rId1", "worksheet", "worksheets/sheet1.xml") + rel("rId2", "sharedStrings", "sharedStrings.xml")
             + rel("rId3", "styles", "styles.xml") + "</Relationships>"},
        {"xl/worksheets/sheet1.xml",
         std::string("<worksheet xmlns=\"") + kMainNs + "\"><sheetData>" + sheetData + "</sheetData></worksheet>"},
    };
    // An extra part with the same name as a base part replaces it, and any other is appended, so a
    // name never appears twice in the zip.
    for (auto& [name, content] : extra) {
        bool replaced = false;
        for (auto& p : parts) {
            if (p.first == name) {
                p.second = content;
                replaced = true;
            }
        }
        if (!replaced)
            parts.emplace_back(name, content);
    }
    return parts;
}

// The text goes in as it is, so the caller must XML-escape it. An empty ref gives r="".
std::string inlineCell(const std::string& ref, const std::string& text)
{
    return "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>" + text + "</t></is></c>";
}

// Rewrites the uncompressed size a zip declares for `name`, in the local
// header and in the central directory.
void patchDeclaredSize(QByteArray* zipBytes, const std::string& name, quint32 size)
{
    // Stores size as four little-endian bytes at the given offset, the byte order zip headers use.
    auto put32 = [&](qsizetype at) {
        for (int i = 0; i < 4; ++i)
            (*zipBytes)[at + i] = char((size >> (8 * i)) & 0xFF);
    };
    const QByteArray n = QByteArray::fromStdString(name);
    int patched = 0;
    // Finds every occurrence of the name and recognises a header by its signature at a fixed
    // distance before it. A local header's fixed part is 30 bytes, with the uncompressed size at
    // offset 22. A central directory entry's is 46 bytes, with the size at 24. In both, the name
    // follows the fixed part directly.
    for (qsizetype at = 0; (at = zipBytes->indexOf(n, at)) >= 0; at += n.size()) {
        if (at >= 30 && zipBytes->mid(at - 30, 4) == QByteArray("PK\x03\x04", 4)) {
            put32(at - 30 + 22);
            ++patched;
        } else if (at >= 46 && zipBytes->mid(at - 46, 4) == QByteArray("PK\x01\x02", 4)) {
            put32(at - 46 + 24);
            ++patched;
        }
    }
    // Exactly two patches are required, one local header and one central entry. An occurrence of
    // the name inside a part's content matches neither signature and is not counted.
    ASSERT_EQ(patched, 2) << name;
}

// Holds a one-based cell position, the value the reader stores for the cell, and the text the
// spreadsheet shows for it.
struct CellCase {
    int row, column;
    const char* value;
    const char* text;
};

void expectCells(const WorkbookReader& r, const std::vector<CellCase>& cases, const char* what)
{
    for (const CellCase& c : cases) {
        // Value and text are checked separately: a formatted number such as 12.5 shown as 12.50
        // differs between the two.
        EXPECT_EQ(r.value(c.row, c.column), QString::fromUtf8(c.value)) << what << " value " << c.row << "," << c.column;
        EXPECT_EQ(r.text(c.row, c.column), QString::fromUtf8(c.text)) << what << " text " << c.row << "," << c.column;
    }
}

} // namespace

// ----- real workbooks ---------------------------------------------------------

// The active (second) sheet, each kind of cell seen as value and as shown text.
const std::vector<CellCase> kRecordsSheet = {
    {1, 1, "条码", "条码"}, {1, 2, "图片名", "图片名"}, {1, 3, "标题", "标题"}, {1, 4, "份数", "份数"},
    {2, 1, "ABC001", "ABC001"}, {2, 2, "img-1", "img-1"}, {2, 3, "第一行", "第一行"}, {2, 4, "3", "3"},
    // A 13-digit number in General is written out in full, never 6.90123E+12.
    {3, 1, "6901234567890", "6901234567890"}, {3, 3, "红色标题", "红色标题"}, {3, 4, "", ""},
    {4, 1, "6901234567892", "6901234567892"}, {4, 3, "  前后空格  ", "  前后空格  "}, {4, 4, "abc", "abc"},
    // "0.00": counting sees the number, the record the two decimals.
    {5, 1, "12.5", "12.50"}, {5, 3, "TRUE", "TRUE"}, {5, 4, "0", "0"},
    {6, 1, "45366", "2024-03-15"}, {6, 2, "ABC001-x", "ABC001-x"}, {6, 3, "5", "5"}, {6, 4, "2", "2"},
    {7, 1, "最后一行", "最后一行"}, {7, 4, "1", "1"},
    // Outside the sheet's cells.
    {8, 1, "", ""}, {1, 5, "", ""}, {0, 1, "", ""}, {1, 0, "", ""},
};

TEST(XlsxReader, ReadsTheActiveSheetAsValuesAndShownTexts)
{
    // The last row is 7, the last filled row of the active sheet.
    const Opened o = openFile(generated("records.xlsx"));
    ASSERT_TRUE(o.ok) << o.error.toStdString();
    EXPECT_EQ(o.reader->lastRow(), 7);
    expectCells(*o.reader, kRecordsSheet, "records.xlsx");
}

TEST(XlsxReader, KeepsOnlyTheFirstColumnsAsked)
{
    // With maxColumn 2, columns 3 and 4 read as empty although the file holds them.
    const Opened o = openFile(generated("records.xlsx"), 2);
    ASSERT_TRUE(o.ok) << o.error.toStdString();
    EXPECT_EQ(o.reader->text(2, 2), QStringLiteral("img-1"));
    EXPECT_EQ(o.reader->text(2, 3), QString());
    EXPECT_EQ(o.reader->value(2, 4), QString());
}

TEST(XlsxReader, ColumnsOfDifferentLengthsAndAGap)
{
    // An empty row 4 does not end the sheet: row 5 is still read, and the last row is 6.
    const Opened gap = openFile(generated("gap.xlsx"));
    ASSERT_TRUE(gap.ok) << gap.error.toStdString();
    EXPECT_EQ(gap.reader->lastRow(), 6);
    expectCells(*gap.reader, {{3, 1, "A2", "A2"}, {4, 1, "", ""}, {4, 2, "", ""}, {5, 1, "A4", "A4"}}, "gap");

    const Opened shortNames = openFile(generated("names_short.xlsx"));
    ASSERT_TRUE(shortNames.ok) << shortNames.error.toStdString();
    // The last row follows column A, the longer one. The short column B reads as empty in row 4.
    EXPECT_EQ(shortNames.reader->lastRow(), 4);
    expectCells(*shortNames.reader, {{3, 2, "name-2", "name-2"}, {4, 1, "S3", "S3"}, {4, 2, "", ""}}, "short");

    const Opened longNames = openFile(generated("names_long.xlsx"));
    ASSERT_TRUE(longNames.ok) << longNames.error.toStdString();
    // Here column B reaches further (row 5) than A, so the last row is set by whichever column
    // ends lowest.
    EXPECT_EQ(longNames.reader->lastRow(), 5);
    expectCells(*longNames.reader, {{3, 1, "L2", "L2"}, {4, 1, "", ""}, {5, 2, "m4", "m4"}}, "long");
}

// formats.xlsx: column A a cell in some number format, column B what the
// spreadsheet shows for it.
TEST(XlsxReader, ShowsNumbersThroughTheirFormats)
{
    const Opened o = openFile(generated("formats.xlsx"));
    ASSERT_TRUE(o.ok) << o.error.toStdString();
    // Requiring more than 20 rows keeps a sheet read as empty from passing with no comparisons.
    ASSERT_GT(o.reader->lastRow(), 20);
    // Column B holds the expected shown text as a plain string, so each number in A, shown through
    // its format, must equal B's value.
    for (int r = 1; r <= o.reader->lastRow(); ++r)
        EXPECT_EQ(o.reader->text(r, 1), o.reader->value(r, 2)) << "row " << r;
}

TEST(XlsReader, GivesTheSameCellsAsTheXlsxTheyWereMadeFrom)
{
    // long_strings: the shared strings run over CONTINUE records, one string
    // split across two of them.
    for (const char* name : {"records", "formats", "long_strings"}) {
        // The .xlsx comes from the build-time folder and the .xls from the kept fixtures. Both are
        // opened with the default four columns.
        const Opened xlsx = openFile(generated(name) + QLatin1String(".xlsx"));
        const Opened xls = openFile(committed(name) + QLatin1String(".xls"));
        ASSERT_TRUE(xlsx.ok) << xlsx.error.toStdString();
        ASSERT_TRUE(xls.ok) << xls.error.toStdString();
        EXPECT_EQ(xls.reader->lastRow(), xlsx.reader->lastRow()) << name;
        for (int r = 1; r <= xlsx.reader->lastRow(); ++r) {
            for (int c = 1; c <= 4; ++c) {
                EXPECT_EQ(xls.reader->value(r, c), xlsx.reader->value(r, c)) << name << " value " << r << "," << c;
                // The built-in formats 14 and 22 show the system's short
                // date; LibreOffice wrote them into the .xls as its own
                // locale's code (m/d/yyyy), so only their values agree.
                if (QByteArray(name) == "formats" && c == 1 && (r == 10 || r == 11))
                    continue;
                EXPECT_EQ(xls.reader->text(r, c), xlsx.reader->text(r, c)) << name << " text " << r << "," << c;
            }
        }
    }
    const Opened xls = openFile(committed("formats.xls"));
    // The .xls's own date code is applied: 2024-03-15 shown as m/d/yyyy gives 3/15/2024.
    EXPECT_EQ(xls.reader->text(10, 1), QStringLiteral("3/15/2024"));
    const Opened longStrings = openFile(committed("long_strings.xls"));
    // 4400 characters read back show that the pieces of the string spread over CONTINUE records
    // are all joined.
    EXPECT_EQ(longStrings.reader->text(1, 1).size(), 4400);
}

// By suffix where the content does not tell (here: no such file).
TEST(WorkbookReaders, ChosenBySuffix)
{
    // dynamic_cast checks the concrete reader type. Suffixes match in any case, as in B.XLSX,
    // 数据.Xls and d.ODS.
    EXPECT_NE(dynamic_cast<XlsxReader*>(workbookReaderFor(QStringLiteral("/a/b.xlsx")).get()), nullptr);
    EXPECT_NE(dynamic_cast<XlsxReader*>(workbookReaderFor(QStringLiteral("B.XLSX")).get()), nullptr);
    EXPECT_NE(dynamic_cast<XlsReader*>(workbookReaderFor(QStringLiteral("c.xls")).get()), nullptr);
    EXPECT_NE(dynamic_cast<XlsReader*>(workbookReaderFor(QStringLiteral("数据.Xls")).get()), nullptr);
    EXPECT_NE(dynamic_cast<OdsReader*>(workbookReaderFor(QStringLiteral("d.ODS")).get()), nullptr);
    EXPECT_NE(dynamic_cast<CsvReader*>(workbookReaderFor(QStringLiteral("订单.csv")).get()), nullptr);
    // Gets no reader: another suffix, a double suffix ending in .txt, a bare "xlsx" with no dot,
    // or an empty name.
    for (const char* other : {"a.xlsm", "a.xls.txt", "a.txt", "xlsx", ""})
        EXPECT_EQ(workbookReaderFor(QString::fromUtf8(other)), nullptr) << other;
}

// A file whose suffix does not fit its content is read by its content; an
// encrypted .xlsx (a compound file too) still gets the .xlsx reader's words.
TEST(WorkbookReaders, ChosenByContent)
{
    QTemporaryDir dir;
    const struct {
        const char* file;
        QString from;
        WorkbookKind kind;
    } cases[] = {
        {"was_xls.xlsx", committed("records.xls"), WorkbookKind::Xls},
        {"was_xlsx.xls", generated("records.xlsx"), WorkbookKind::Xlsx},
        {"was_ods.xlsx", committed("ods/libreoffice_sheet.ods"), WorkbookKind::Ods},
        {"was_xlsx.csv", generated("records.xlsx"), WorkbookKind::Xlsx},
        {"was_xls.ods", committed("records.xls"), WorkbookKind::Xls},
    };
    for (const auto& c : cases) {
        const QString path = dir.filePath(QString::fromUtf8(c.file));
        // Copies a real workbook's bytes under a name whose suffix names another kind.
        bctest::writeAll(path, bctest::readAll(c.from));
        EXPECT_EQ(workbookKindOf(path), c.kind) << c.file;
        // For the .ods only the kind is checked; the opening and comparison below run for the
        // other four cases.
        if (c.kind == WorkbookKind::Ods)
            continue;
        const Opened o = openFile(path);
        EXPECT_TRUE(o.ok) << c.file << ": " << o.error.toStdString();
        // Compares the misnamed copy with the same file opened under its right name.
        EXPECT_EQ(o.reader->lastRow(), openFile(c.from).reader->lastRow()) << c.file;
        EXPECT_EQ(o.reader->text(2, 1), openFile(c.from).reader->text(2, 1)) << c.file;
    }
    // The eight signature bytes of a compound file, padded with 504 zeros to a 512-byte header.
    // Three blocks follow, each a stream name written as UTF-16LE into 128 bytes, the size of a
    // compound-file directory entry.
    QByteArray encrypted("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    encrypted.append(QByteArray(504, '\0'));
    for (const char* stream : {"Root Entry", "EncryptionInfo", "EncryptedPackage"}) {
        QByteArray entry(128, '\0');
        for (int k = 0; stream[k]; ++k)
            entry[2 * k] = stream[k];
        encrypted.append(entry);
    }
    const QString locked = dir.filePath(QStringLiteral("locked.xls"));
    bctest::writeAll(locked, encrypted);
    // Although it starts like a .xls, the file is classed as .xlsx. Its refusal therefore speaks
    // of a password.
    EXPECT_EQ(workbookKindOf(locked), WorkbookKind::Xlsx);
    EXPECT_TRUE(openFile(locked).error.contains(QStringLiteral("设置了密码")));

    const QString text = dir.filePath(QStringLiteral("text.xlsx"));
    // Plain text under a .xlsx name: the content does not tell the kind, so the suffix decides,
    // and the .xlsx reader says it is not a workbook.
    bctest::writeAll(text, "条码\n1\n");
    EXPECT_EQ(workbookKindOf(text), WorkbookKind::Xlsx);
    EXPECT_TRUE(openFile(text).error.contains(QStringLiteral("不是 Excel 工作簿")));
}

// ----- hand-made packages: what writers other than Excel do -------------------

TEST(XlsxReader, FollowsCellsAndRowsWithoutReferences)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.xlsx"));
    // A row without r follows the previous row, and a cell without r follows the previous cell.
    // The first row is row 1 (a1, then B1). Row 4 starts at C4, then D4, and the next unnumbered
    // row is 5.
    writeZip(path, package("<row><c t=\"inlineStr\"><is><t>a1</t></is></c><c><v>2</v></c></row>"
                           "<row r=\"4\"><c r=\"C4\"><v>3</v></c><c><v>4</v></c></row>"
                           "<row><c><v>5</v></c></row>"));
    const Opened o = openFile(path);
    ASSERT_TRUE(o.ok) << o.error.toStdString();
    expectCells(*o.reader, {{1, 1, "a1", "a1"}, {1, 2, "2", "2"}, {4, 3, "3", "3"}, {4, 4, "4", "4"}, {5, 1, "5", "5"}},
                "no references");
    EXPECT_EQ(o.reader->lastRow(), 5);
}

TEST(XlsxReader, ReadsStringsAsTheSpreadsheetShowsThem)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.xlsx"));
    // Shared strings 0 to 3, in the order the row 1 cells index them.
    const std::string shared =
        std::string("<sst xmlns=\"") + kMainNs + "\">"
        "<si><t>plain &amp; &lt;escaped&gt; &#x4E2D;&#25991;</t></si>"
        // Rich text runs join; the phonetic reading (rPh) is not shown.
        "<si><r><t>东</t></r><r><rPr><b/></rPr><t xml:space=\"preserve\"> 京</t></r><rPh sb=\"0\" eb=\"1\"><t>とう</t></rPh></si>"
        // Excel writes a CR inside a cell as _x000D_.
        "<si><t>line_x000D_\nnext _x005F_x0041_</t></si>"
        "<si><t></t></si>"
        "</sst>";
    // Row 2 holds an error result with its formula, a boolean 0 shown as FALSE, a string formula
    // and inline text in runs. Row 3 holds an empty string result, a cell with a style but no
    // value, and a number given as CDATA.
    writeZip(path, package("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
                           "<c r=\"C1\" t=\"s\"><v>2</v></c><c r=\"D1\" t=\"s\"><v>3</v></c></row>"
                           "<row r=\"2\"><c r=\"A2\" t=\"e\"><f>NA()</f><v>#N/A</v></c><c r=\"B2\" t=\"b\"><v>0</v></c>"
                           "<c r=\"C2\" t=\"str\"><f>\"x\"&amp;\"y\"</f><v>xy</v></c>"
                           "<c r=\"D2\" t=\"inlineStr\"><is><r><t>in</t></r><r><t>line</t></r></is></c></row>"
                           "<row r=\"3\"><c r=\"A3\" t=\"str\"><f>\"\"</f><v></v></c><c r=\"B3\" s=\"0\"/>"
                           "<c r=\"C3\"><v><![CDATA[7]]></v></c></row>",
                           {{"xl/sharedStrings.xml", shared}}));
    const Opened o = openFile(path);
    ASSERT_TRUE(o.ok) << o.error.toStdString();
    // _x000D_ decodes to a CR, so with the newline after it the cell holds CR LF. _x005F_ is an
    // escaped underscore, so _x005F_x0041_ leaves the literal _x0041_.
    expectCells(*o.reader,
                {{1, 1, "plain & <escaped> 中文", "plain & <escaped> 中文"},
                 {1, 2, "东 京", "东 京"},
                 {1, 3, "line\r\nnext _x0041_", "line\r\nnext _x0041_"},
                 {1, 4, "", ""},
                 {2, 1, "#N/A", "#N/A"},
                 {2, 2, "FALSE", "FALSE"},
                 {2, 3, "xy", "xy"},
                 {2, 4, "inline", "inline"},
                 {3, 1, "", ""},
                 {3, 2, "", ""},
                 {3, 3, "7", "7"}},
                "strings");
}

TEST(XlsxReader, PrefixedNamespacesThe1904DateSystemAndCustomFormats)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.xlsx"));
    // Every element uses an x: prefix and the parts sit in unusual places. The root target
    // /book/main.xml is absolute, and the sheet's ../data/s.xml resolves against book/ to
    // data/s.xml. The sheet's id is R7, not rId1.
    const std::string x = kMainNs;
    // Styles: index 0 is General, 1 is the custom format 164 and 2 is the built-in 14. A1's 0 is
    // day 0. B1 is 43904 in the 1904 system, which is 45366 − 1462 in the 1900 system, so
    // 2024-03-15 (the date row 6 of kRecordsSheet shows for 45366).
    const Parts parts = {
        {"_rels/.rels", "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                            + rel("R1", "officeDocument", "/book/main.xml") + "</Relationships>"},
        {"book/main.xml", "<x:workbook xmlns:x=\"" + x + "\" xmlns:r=\"" + kRelNs
                              + "\"><x:workbookPr date1904=\"true\"/><x:sheets><x:sheet name=\"S\" sheetId=\"1\" r:id=\"R7\"/>"
                                "</x:sheets></x:workbook>"},
        {"book/_rels/main.xml.rels", "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                                         + rel("R7", "worksheet", "../data/s.xml") + rel("R8", "styles", "st.xml")
                                         + "</Relationships>"},
        {"book/st.xml", "<x:styleSheet xmlns:x=\"" + x + "\"><x:numFmts count=\"1\">"
                            "<x:numFmt numFmtId=\"164\" formatCode=\"yyyy&quot;年&quot;m&quot;月&quot;d&quot;日&quot;\"/>"
                            "</x:numFmts><x:cellXfs count=\"3\"><x:xf numFmtId=\"0\"/><x:xf numFmtId=\"164\"/>"
                            "<x:xf numFmtId=\"14\"/></x:cellXfs></x:styleSheet>"},
        {"data/s.xml", "<x:worksheet xmlns:x=\"" + x + "\"><x:sheetData><x:row r=\"1\">"
                           "<x:c r=\"A1\" s=\"1\"><x:v>0</x:v></x:c><x:c r=\"B1\" s=\"2\"><x:v>43904</x:v></x:c>"
                           "<x:c r=\"C1\" s=\"9\"><x:v>1.5E+3</x:v></x:c></x:row></x:sheetData></x:worksheet>"},
    };
    writeZip(path, parts);
    // C1's style index 9 is past the three xf entries. Its value 1.5E+3 is stored as 1500 and
    // shown that way.
    const Opened o = openFile(path);
    ASSERT_TRUE(o.ok) << o.error.toStdString();
    // Day 0 of the 1904 system is 1904-01-01; a style the styles part lacks shows General.
    expectCells(*o.reader, {{1, 1, "0", "1904年1月1日"}, {1, 2, "43904", "2024/3/15"}, {1, 3, "1500", "1500"}},
                "1904");
}

TEST(XlsxReader, TakesTheFirstWorksheetWhenTheActiveTabIsNone)
{
    QTemporaryDir dir;
    // activeTab 1 points at a chartsheet and 7 at no sheet at all. Both fall back to the first
    // worksheet.
    for (const char* activeTab : {"1", "7"}) {
        const QString path = dir.filePath(QStringLiteral("tab%1.xlsx").arg(QLatin1String(activeTab)));
        writeZip(path, package("<row r=\"1\">" + inlineCell("A1", "first") + "</row>",
                               {{"xl/workbook.xml",
                                 std::string("<workbook xmlns=\"") + kMainNs + "\" xmlns:r=\"" + kRelNs
                                     + "\"><bookViews><workbookView activeTab=\"" + activeTab
                                     + "\"/></bookViews><sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/>"
                                       "<sheet name=\"Chart\" sheetId=\"2\" r:id=\"rId9\"/></sheets></workbook>"},
                                {"xl/_rels/workbook.xml.rels",
                                 "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                                     + rel("rId1", "worksheet", "worksheets/sheet1.xml")
                                     + rel("rId9", "chartsheet", "chartsheets/sheet1.xml") + "</Relationships>"}}));
        const Opened o = openFile(path);
        ASSERT_TRUE(o.ok) << o.error.toStdString();
        EXPECT_EQ(o.reader->text(1, 1), QStringLiteral("first")) << activeTab;
    }
}

// ----- refusals ------------------------------------------------------------------

TEST(XlsxReader, RefusesCellReferencesOutsideTheSheet)
{
    // The cases, in order: a reference one row past the last row 1048576; row 1048577 itself; an
    // unnumbered row after row 1048576, which becomes 1048577; row 0; column XFE past the last
    // column XFD; row 0 in a cell; a leading zero; digits before letters; four letters; an empty
    // reference, named as “”; a value that is no number; and a shared string index with no shared
    // strings part.
    QTemporaryDir dir;
    const struct {
        std::string rows;
        const char* named; // the message names what is wrong
    } cases[] = {
        {"<row r=\"1048576\">" + inlineCell("A1048577", "x") + "</row>", "A1048577"},
        {"<row r=\"1048577\">" + inlineCell("A1", "x") + "</row>", "1048577"},
        {"<row r=\"1048576\"/><row><c><v>1</v></c></row>", "1048577"},
        {"<row r=\"0\"/>", "0"},
        {"<row r=\"1\">" + inlineCell("XFE1", "x") + "</row>", "XFE1"},
        {"<row r=\"1\">" + inlineCell("A0", "x") + "</row>", "A0"},
        {"<row r=\"1\">" + inlineCell("A01", "x") + "</row>", "A01"},
        {"<row r=\"1\">" + inlineCell("1A", "x") + "</row>", "1A"},
        {"<row r=\"1\">" + inlineCell("AAAA1", "x") + "</row>", "AAAA1"},
        {"<row r=\"1\">" + inlineCell("", "x") + "</row>", "“”"},
        {"<row r=\"1\"><c r=\"A1\"><v>12abc</v></c></row>", "12abc"},
        {"<row r=\"1\"><c r=\"B1\" t=\"s\"><v>5</v></c></row>", "B1"},
    };
    int i = 0;
    for (const auto& c : cases) {
        const QString path = dir.filePath(QStringLiteral("bad%1.xlsx").arg(i++));
        writeZip(path, package(c.rows));
        const Opened o = openFile(path);
        EXPECT_FALSE(o.ok) << c.rows;
        EXPECT_TRUE(o.error.contains(QString::fromUtf8(c.named))) << c.rows << "\n" << o.error.toStdString();
        // The message names the file by the path it was opened with.
        EXPECT_TRUE(o.error.contains(path)) << o.error.toStdString();
        // A refused open leaves lastRow at 0, so no rows read before the fault remain.
        EXPECT_EQ(o.reader->lastRow(), 0);
    }
    // The last row and column of the sheet are fine.
    const QString path = dir.filePath(QStringLiteral("edge.xlsx"));
    // XFD1048576 is the sheet's last cell. A1048576 comes after it in the same row, so cells out
    // of column order are accepted too.
    writeZip(path, package("<row r=\"1048576\">" + inlineCell("XFD1048576", "x") + inlineCell("A1048576", "a") + "</row>"));
    const Opened o = openFile(path);
    ASSERT_TRUE(o.ok) << o.error.toStdString();
    EXPECT_EQ(o.reader->lastRow(), 1048576);
    EXPECT_EQ(o.reader->text(1048576, 1), QStringLiteral("a"));
}

TEST(XlsxReader, RefusesMalformedAndMissingParts)
{
    QTemporaryDir dir;
    // The cases: a cell element left unclosed; an unknown entity, named by its cell; a sheet cut
    // off mid-row; a sheet with a DTD; a workbook part cut off; a styles part cut off; shared
    // strings with mismatched tags; a package without the sheet part; and one without
    // xl/workbook.xml.
    const struct {
        Parts parts;
        const char* named;
    } cases[] = {
        {package("<row r=\"1\"><c r=\"A1\"><v>1</v></row>"), "xl/worksheets/sheet1.xml"},
        {package("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>&bogus;</t></is></c></row>"), "A1"},
        {package("", {{"xl/worksheets/sheet1.xml", "<worksheet><sheetData><row r=\"1\">"}}), "xl/worksheets/sheet1.xml"},
        {package("", {{"xl/worksheets/sheet1.xml", "<!DOCTYPE x [<!ENTITY a \"b\">]><worksheet/>"}}), "xl/worksheets/sheet1.xml"},
        {package("", {{"xl/workbook.xml", "<workbook><sheets>"}}), "xl/workbook.xml"},
        {package("", {{"xl/styles.xml", "<styleSheet"}}), "xl/styles.xml"},
        {package("", {{"xl/sharedStrings.xml", "<sst><si><t>a</si></sst>"}}), "xl/sharedStrings.xml"},
        {{package("")[0], package("")[1], package("")[2]}, "xl/worksheets/sheet1.xml"},
        {{package("")[0], package("")[2], package("")[3]}, "xl/workbook.xml"},
    };
    int i = 0;
    for (const auto& c : cases) {
        const QString path = dir.filePath(QStringLiteral("bad%1.xlsx").arg(i++));
        writeZip(path, c.parts);
        const Opened o = openFile(path);
        EXPECT_FALSE(o.ok) << c.named;
        EXPECT_TRUE(o.error.contains(QLatin1String(c.named))) << c.named << "\n" << o.error.toStdString();
    }
}

TEST(XlsxReader, RefusesFilesThatAreNoWorkbook)
{
    QTemporaryDir dir;
    const QByteArray good = bctest::readAll(generated("records.xlsx"));
    ASSERT_FALSE(good.isEmpty());
    // The same 512-byte compound-file header as in ChosenByContent. Without the encryption
    // streams, it is named as an Excel 97-2003 file.
    QByteArray ole("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    ole.append(QByteArray(504, '\0'));
    // What Excel writes for a workbook with an opening password: a compound
    // file with EncryptionInfo and EncryptedPackage streams.
    QByteArray encrypted = ole;
    for (const char* stream : {"Root Entry", "EncryptionInfo", "EncryptedPackage"}) {
        QByteArray entry(128, '\0');
        for (int k = 0; stream[k]; ++k)
            entry[2 * k] = stream[k];
        encrypted.append(entry);
    }
    // The damaged cases: half the zip, and the zip without its last 10 bytes, where the end of
    // central directory record lies.
    const struct {
        const char* file;
        QByteArray bytes;
        const char* says;
    } cases[] = {
        {"truncated.xlsx", good.left(good.size() / 2), "已损坏或不完整"},
        {"tail-cut.xlsx", good.left(good.size() - 10), "已损坏或不完整"},
        {"text.xlsx", "条码,图片名\n1,2\n", "不是 Excel 工作簿"},
        {"empty.xlsx", QByteArray(), "不是 Excel 工作簿"},
        {"password.xlsx", encrypted, "设置了密码"},
        {"old.xlsx", ole, "Excel 97-2003"},
    };
    // The reader's own words; which reader a file gets is ChosenByContent's.
    for (const auto& c : cases) {
        const QString path = dir.filePath(QString::fromUtf8(c.file));
        bctest::writeAll(path, c.bytes);
        const Opened o = openWith(std::make_unique<XlsxReader>(), path);
        EXPECT_FALSE(o.ok) << c.file;
        EXPECT_TRUE(o.error.contains(QString::fromUtf8(c.says))) << c.file << "\n" << o.error.toStdString();
        // The path is expected in native separators, as the user would see it.
        EXPECT_TRUE(o.error.contains(QDir::toNativeSeparators(path))) << o.error.toStdString();
    }
    const Opened missing = openFile(dir.filePath(QStringLiteral("none.xlsx")));
    EXPECT_FALSE(missing.ok);
    // A missing file is refused with a message that starts with 找不到 (not found), whichever reader
    // the name picks.
    EXPECT_TRUE(missing.error.startsWith(QStringLiteral("找不到"))) << missing.error.toStdString();
    // A directory exists but cannot be read, so it gets 无法读取 (cannot read) rather than the
    // missing-file message.
    const Opened folder = openWith(std::make_unique<XlsxReader>(), dir.path());
    EXPECT_FALSE(folder.ok);
    EXPECT_TRUE(folder.error.contains(QStringLiteral("无法读取"))) << folder.error.toStdString();
}

TEST(XlsxReader, DamageAnywhereIsRefusedOrRead)
{
    // Every 97th byte of a good workbook flipped in turn: each copy either
    // reads or is refused with a message, and nothing crashes.
    QTemporaryDir dir;
    const QByteArray good = bctest::readAll(generated("records.xlsx"));
    const QString path = dir.filePath(QStringLiteral("flip.xlsx"));
    int refused = 0;
    // Each copy differs from the good file in one byte, XORed with 0x5A, at 97-byte steps. The
    // only requirement is that open either succeeds or refuses with a non-empty message.
    for (qsizetype at = 0; at < good.size(); at += 97) {
        QByteArray bad = good;
        bad[at] = char(bad[at] ^ 0x5A);
        bctest::writeAll(path, bad);
        XlsxReader reader;
        QString error;
        if (!reader.open(path, 4, &error)) {
            ++refused;
            EXPECT_FALSE(error.isEmpty()) << at;
        }
    }
    // At least one damaged copy must be refused, so damage does get detected.
    EXPECT_GT(refused, 0);
}

TEST(XlsxReader, RefusesPartsBeyondItsLimitsBeforeAndWhileInflating)
{
    QTemporaryDir dir;
    // A sheet of about 200 KB that packs into a few KB.
    std::string rows;
    // Each of the 4000 rows is about 50 bytes of XML, some 200 KB in all, which compresses well.
    for (int r = 1; r <= 4000; ++r)
        rows += "<row r=\"" + std::to_string(r) + "\">" + inlineCell("A" + std::to_string(r), "row " + std::to_string(r))
            + "</row>";
    const QString honest = dir.filePath(QStringLiteral("honest.xlsx"));
    writeZip(honest, package(rows));

    XlsxReader::Limits small;
    // A sheet limit of 64 KB, well below the sheet's real size, so an honest declaration is
    // refused before inflating.
    small.sheetBytes = 64 * 1024;
    {
        const Opened o = openWith(std::make_unique<XlsxReader>(small), honest);
        EXPECT_FALSE(o.ok);
        EXPECT_TRUE(o.error.contains(QStringLiteral("64 KB"))) << o.error.toStdString();
        EXPECT_TRUE(o.error.contains(QStringLiteral("xl/worksheets/sheet1.xml"))) << o.error.toStdString();
    }
    // The same sheet declaring only 1000 bytes: inflating stops at the limit.
    QByteArray bytes = bctest::readAll(honest);
    // With 1000 bytes declared, a check on the declared size passes. Inflating itself must then
    // stop once 64 KB is exceeded.
    patchDeclaredSize(&bytes, "xl/worksheets/sheet1.xml", 1000);
    const QString lying = dir.filePath(QStringLiteral("lying.xlsx"));
    bctest::writeAll(lying, bytes);
    {
        const Opened o = openWith(std::make_unique<XlsxReader>(small), lying);
        EXPECT_FALSE(o.ok);
        EXPECT_FALSE(o.error.isEmpty());
    }
    // Declaring 300 MB is refused before anything is inflated, at the default limit.
    bytes = bctest::readAll(honest);
    // 300 MB is over the default 256 MB limit, which the message names.
    patchDeclaredSize(&bytes, "xl/worksheets/sheet1.xml", 300u * 1024 * 1024);
    const QString huge = dir.filePath(QStringLiteral("huge.xlsx"));
    bctest::writeAll(huge, bytes);
    {
        const Opened o = openFile(huge);
        EXPECT_FALSE(o.ok);
        EXPECT_TRUE(o.error.contains(QStringLiteral("256 MB"))) << o.error.toStdString();
    }
    // Within the limit it reads, across the pieces it is inflated in.
    const Opened o = openFile(honest);
    // Under the default limits, all 4000 rows read back in order across the pieces inflated.
    ASSERT_TRUE(o.ok) << o.error.toStdString();
    ASSERT_EQ(o.reader->lastRow(), 4000);
    for (int r = 1; r <= 4000; ++r)
        ASSERT_EQ(o.reader->text(r, 1), QStringLiteral("row %1").arg(r));
}

TEST(XlsReader, RefusesFilesThatAreNoWorkbook)
{
    QTemporaryDir dir;
    const QByteArray good = bctest::readAll(committed("records.xls"));
    ASSERT_FALSE(good.isEmpty());
    // The workbook's first record saying BIFF4 (Excel 4.0) instead of BIFF8;
    // BIFF5 (Excel 5.0/95) is read.
    QByteArray excel4 = good;
    // Finds the workbook's first record by its bytes and changes the version byte. The ASSERT
    // makes sure the pattern was found.
    const qsizetype bof = excel4.indexOf(QByteArray("\x09\x08\x10\x00\x00\x06\x05\x00", 8));
    ASSERT_GE(bof, 0);
    excel4[bof + 5] = '\x04';
    const struct {
        const char* file;
        QByteArray bytes;
        const char* says;
    } cases[] = {
        {"truncated.xls", good.left(good.size() / 2), "已损坏"},
        {"header-only.xls", good.left(512), "已损坏"},
        {"zip.xls", bctest::readAll(generated("records.xlsx")), ".xlsx 格式"},
        {"text.xls", "条码\t图片名\n", "不是 Excel 97-2003 工作簿"},
        {"empty.xls", QByteArray(), "不是 Excel 97-2003 工作簿"},
        {"password.xls", bctest::readAll(committed("password.xls")), "设置了密码"},
        {"excel4.xls", excel4, "Excel 4.0 或更早"},
    };
    for (const auto& c : cases) {
        const QString path = dir.filePath(QString::fromUtf8(c.file));
        bctest::writeAll(path, c.bytes);
        const Opened o = openWith(std::make_unique<XlsReader>(), path);
        EXPECT_FALSE(o.ok) << c.file;
        EXPECT_TRUE(o.error.contains(QString::fromUtf8(c.says))) << c.file << "\n" << o.error.toStdString();
    }
    // A missing .xls is refused with a message that starts with 找不到 (not found), like a missing
    // .xlsx.
    const Opened missing = openFile(dir.filePath(QStringLiteral("none.xls")));
    EXPECT_FALSE(missing.ok);
    EXPECT_TRUE(missing.error.startsWith(QStringLiteral("找不到"))) << missing.error.toStdString();
}

TEST(XlsReader, DamageAnywhereIsRefusedOrRead)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("flip.xls"));
    // An Excel 97 workbook, and an Excel 95 one whose texts go on in
    // CONTINUE records.
    for (const char* name : {"records.xls", "producers/gnumeric_biff5_long.xls"}) {
        const QByteArray good = bctest::readAll(committed(name));
        ASSERT_FALSE(good.isEmpty()) << name;
        for (qsizetype at = 0; at < good.size(); at += 61) {
            QByteArray bad = good;
            bad[at] = char(bad[at] ^ 0x5A);
            bctest::writeAll(path, bad);
            XlsReader reader;
            QString error;
            if (!reader.open(path, 4, &error)) {
                EXPECT_FALSE(error.isEmpty()) << name << " " << at;
            }
        }
    }
}

// A filled-down column as Excel writes it: one shared formula, its text at
// the master cell only, in a workbook that asks to be recalculated (the
// stored results are stale); the formulas read cells beyond the kept
// columns.
TEST(XlsxReader, SharedFormulasMoveDownTheirRange)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("shared.xlsx"));
    // Every formula cell stores 0, so a cell that shows 0 was not recalculated.
    const std::string stale = "<v>0</v>";
    // With a range, this builds the master cell holding the formula text and ref. Without one, it
    // builds a follower that carries only si.
    auto shared = [&](const std::string& ref, int si, const std::string& text, const std::string& range) {
        return "<c r=\"" + ref + "\" t=\"str\"><f t=\"shared\" si=\"" + std::to_string(si) + "\""
            + (range.empty() ? "/>" : " ref=\"" + range + "\">" + text + "</f>") + stale + "</c>";
    };
    std::string rows = "<row r=\"1\">" + inlineCell("A1", "条码") + "</row>";
    // Column G holds r*10, outside the four kept columns. B's formula A2&"/"&G2*2 moves down its
    // range, so row 3 becomes A3&"/"&G3*2, which gives SKU-0003/60.
    for (int r = 2; r <= 4; ++r) {
        const std::string n = std::to_string(r);
        rows += "<row r=\"" + n + "\">"
            + shared("A" + n, 0, "&quot;SKU-&quot;&amp;TEXT(ROW(),&quot;0000&quot;)", r == 2 ? "A2:A4" : "")
            + shared("B" + n, 1, "A2&amp;&quot;/&quot;&amp;G2*2", r == 2 ? "B2:B4" : "")
            + "<c r=\"G" + n + "\"><v>" + std::to_string(r * 10) + "</v></c></row>";
    }
    // With fullCalcOnLoad, every formula is evaluated again and the stale 0 results are ignored.
    writeZip(path, package(rows, {{"xl/workbook.xml", std::string("<workbook xmlns=\"") + kMainNs + "\" xmlns:r=\""
                                                          + kRelNs + "\"><sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/>"
                                                                     "</sheets><calcPr fullCalcOnLoad=\"1\"/></workbook>"}}));
    const Opened o = openFile(path);
    ASSERT_TRUE(o.ok) << o.error.toStdString();
    // G2 reads as empty although the formulas used it: it lies outside the kept columns.
    expectCells(*o.reader,
                {{2, 1, "SKU-0002", "SKU-0002"}, {4, 1, "SKU-0004", "SKU-0004"},
                 {2, 2, "SKU-0002/40", "SKU-0002/40"}, {3, 2, "SKU-0003/60", "SKU-0003/60"},
                 {4, 2, "SKU-0004/80", "SKU-0004/80"}, {2, 7, "", ""}},
                "shared");
    EXPECT_EQ(o.reader->lastRow(), 4);

    // Without recalculation: the master's stored result stands, a cell of
    // its range without one is evaluated from the master's text.
    const QString partly = dir.filePath(QStringLiteral("partly.xlsx"));
    // A2's stored result "stored" stands. A3 has no value and no t attribute, so it is evaluated
    // from the master's text moved down one row, giving N-3.
    writeZip(partly, package("<row r=\"2\"><c r=\"A2\" t=\"str\"><f t=\"shared\" ref=\"A2:A3\" si=\"0\">"
                             "&quot;N-&quot;&amp;ROW()</f><v>stored</v></c></row>"
                             "<row r=\"3\"><c r=\"A3\"><f t=\"shared\" si=\"0\"/></c></row>"));
    const Opened p = openFile(partly);
    ASSERT_TRUE(p.ok) << p.error.toStdString();
    expectCells(*p.reader, {{2, 1, "stored", "stored"}, {3, 1, "N-3", "N-3"}}, "partly");
}
