// OpenDocument spreadsheets: LibreOffice's own .ods (fixtures/ods, made by
// fixtures/make_sheet_fixtures.sh) read cell by cell as the sheet shows it,
// the sheet that was active, and hand-made packages for what LibreOffice
// writes only sometimes (repeated rows with content, notes in cells) and for
// the refusals.

#include "OdsReader.h"
#include "WorkbookReader.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zip.h>

#include <string>
#include <vector>

using namespace bc;

// Outside the anonymous namespace so that gtest prints QString values as quoted text in failures.
void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// The mimetype every Package writes by default. The refusal test swaps it for another document
// type.
const char kMimetype[] = "application/vnd.oasis.opendocument.spreadsheet";

// WORKBOOK_FIXTURE_DIR is a string literal joined at compile time to the slash. The relative path
// is appended at run time.
QString fixture(const char* path)
{
    return QStringLiteral(WORKBOOK_FIXTURE_DIR "/") + QString::fromUtf8(path);
}

using Rows = std::vector<QStringList>;

// Each line of the TSV is one row and each tab starts a cell. A literal backslash-n becomes a line
// break, so cells with several lines fit on one line. Empty lines are skipped. If the file does
// not open, the EXPECT fails and no rows are returned.
Rows expectedFixtureRows()
{
    QFile f(fixture("csv/expected.tsv"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    Rows rows;
    for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
        QStringList cells = line.split(u'\t');
        for (QString& cell : cells)
            cell.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
        rows.push_back(cells);
    }
    return rows;
}

// The reader's last row must equal the row count. Rows and columns are 1-based. Only the four kept
// columns are checked, and a cell past the end of a short row is expected to be empty.
void expectRows(const WorkbookReader& reader, const Rows& rows, const std::string& what)
{
    EXPECT_EQ(reader.lastRow(), int(rows.size())) << what;
    for (size_t r = 0; r < rows.size(); ++r) {
        for (int c = 1; c <= 4; ++c) {
            const QString expected = c <= rows[r].size() ? rows[r][c - 1] : QString();
            EXPECT_EQ(reader.text(int(r) + 1, c), expected) << what << " row " << r + 1 << " column " << c;
        }
    }
}

// Reads one zip entry whole in 64 KiB chunks with libzip. A missing archive or entry fails the
// test and returns what was read so far, possibly nothing. zip_discard closes the archive without
// writing to it.
std::string entryOf(const QString& path, const char* name)
{
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
    EXPECT_NE(z, nullptr);
    std::string out;
    if (!z)
        return out;
    zip_file_t* f = zip_fopen(z, name, 0);
    EXPECT_NE(f, nullptr) << name;
    char buf[65536];
    zip_int64_t n = 0;
    while (f && (n = zip_fread(f, buf, sizeof buf)) > 0)
        out.append(buf, size_t(n));
    if (f)
        zip_fclose(f);
    zip_discard(z);
    return out;
}

// The parts writeOds puts into the archive. The manifest defaults to an empty one that declares
// only its namespace.
struct Package {
    std::string mimetype = kMimetype;
    std::string content;
    std::string settings;   // none when empty
    std::string manifest = "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\"/>";
};

// ZIP_TRUNCATE replaces any archive already at the path, so tests can reuse one file name. An
// ASSERT inside the lambda returns only from the lambda, so writeOds goes on with the next entry.
void writeOds(const QString& path, const Package& p)
{
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(z, nullptr);
    auto add = [&](const char* name, const std::string& data, bool stored) {
        zip_source_t* src = zip_source_buffer(z, data.data(), data.size(), 0);
        const zip_int64_t i = zip_file_add(z, name, src, ZIP_FL_OVERWRITE);
        ASSERT_GE(i, 0);
        if (stored)
            zip_set_file_compression(z, zip_uint64_t(i), ZIP_CM_STORE, 0);
    };
    // ODF requires the mimetype entry first in the archive and uncompressed, so it is added first
    // and stored.
    add("mimetype", p.mimetype, true);
    add("content.xml", p.content, false);
    add("META-INF/manifest.xml", p.manifest, false);
    if (!p.settings.empty())
        add("settings.xml", p.settings, false);
    // The archive is written only when zip_close succeeds.
    ASSERT_EQ(zip_close(z), 0);
}

// Builds a settings.xml whose view settings name the active sheet. The name is inserted as it is,
// without XML escaping.
std::string settingsNaming(const std::string& sheet)
{
    return "<office:document-settings xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
           "xmlns:config=\"urn:oasis:names:tc:opendocument:xmlns:config:1.0\"><office:settings>"
           "<config:config-item-set config:name=\"ooo:view-settings\">"
           "<config:config-item-map-indexed config:name=\"Views\"><config:config-item-map-entry>"
           "<config:config-item config:name=\"ActiveTable\" config:type=\"string\">"
        + sheet
        + "</config:config-item></config:config-item-map-entry></config:config-item-map-indexed>"
          "</config:config-item-set></office:settings></office:document-settings>";
}

// Wraps table elements in a content.xml that declares the office, table and text namespaces the
// cells use.
std::string contentWith(const std::string& tables)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
           "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
           "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
           "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\">"
           "<office:body><office:spreadsheet>"
        + tables + "</office:spreadsheet></office:body></office:document-content>";
}

// A string cell with one paragraph. Extra attributes must begin with a space, and the text is not
// escaped.
std::string cell(const std::string& text, const std::string& attributes = {})
{
    return "<table:table-cell office:value-type=\"string\"" + attributes + "><text:p>" + text
        + "</text:p></table:table-cell>";
}

} // namespace

TEST(OdsReader, LibreOfficeSheetReadsAsItShows)
{
    const QString path = fixture("ods/libreoffice_sheet.ods");
    ASSERT_EQ(workbookKindOf(path), WorkbookKind::Ods);
    std::unique_ptr<WorkbookReader> reader = workbookReaderFor(path);
    QString error;
    // The 4 asks the reader to keep the first four columns.
    ASSERT_TRUE(reader->open(path, 4, &error)) << error.toStdString();
    expectRows(*reader, expectedFixtureRows(), "libreoffice_sheet.ods");
    // Kept columns only: the fifth is not read.
    EXPECT_EQ(reader->text(9, 5), QString());
}

// The sheet settings.xml names, whatever its place; the first where none
// is named or the named one is gone.
TEST(OdsReader, TheActiveSheetIsRead)
{
    // Every case reuses the fixture's content.xml and changes only settings.xml. The same path is
    // written again for each case.
    QTemporaryDir dir;
    const std::string content = entryOf(fixture("ods/libreoffice_sheet.ods"), "content.xml");
    struct Case {
        const char* what;
        std::string settings;
        const char* a1;
    };
    // If the named sheet is missing, or there are no settings, the reader falls back to the first
    // sheet, whose A1 is 条码.
    for (const Case& c : std::vector<Case>{{"the second sheet active", settingsNaming("说明"), "这一页不是数据"},
                                           {"a sheet that is gone", settingsNaming("旧表"), "条码"},
                                           {"no settings", "", "条码"}}) {
        Package p;
        p.content = content;
        p.settings = c.settings;
        const QString path = dir.filePath(QStringLiteral("active.ods"));
        writeOds(path, p);
        OdsReader reader;
        QString error;
        ASSERT_TRUE(reader.open(path, 4, &error)) << c.what << ": " << error.toStdString();
        EXPECT_EQ(reader.text(1, 1), QString::fromUtf8(c.a1)) << c.what;
    }
}

TEST(OdsReader, RepeatsCoveredCellsNotesAndSpacesAsTheSheetShowsThem)
{
    // The table has 1 + 3 + 1 + 1 + 1048570 = 1048576 rows, exactly the sheet's limit. It stays
    // readable only because the trailing empty rows are counted, not stored.
    const std::string table =
        "<table:table table:name=\"S\">"
        "<table:table-row>" + cell("h") + "</table:table-row>"
        // Three rows alike, two cells alike in each.
        "<table:table-row table:number-rows-repeated=\"3\">" + cell("R", " table:number-columns-repeated=\"2\"")
        + "<table:table-cell office:value-type=\"float\" office:value=\"7\"/></table:table-row>"
        // A merge over two columns: the covered one shows nothing.
        "<table:table-row>" + cell("M", " table:number-columns-spanned=\"2\"")
        + "<table:covered-table-cell office:value-type=\"string\"><text:p>hidden</text:p></table:covered-table-cell>"
        + cell("x") + "</table:table-row>"
        // A note is not the cell's text; spaces, tabs, line breaks and spans are.
        "<table:table-row><table:table-cell office:value-type=\"string\">"
        "<office:annotation><text:p>note</text:p></office:annotation>"
        "<text:p>a<text:s text:c=\"3\"/>b<text:tab/>c<text:line-break/><text:span>d&amp;e</text:span></text:p>"
        "<text:p>second</text:p></table:table-cell>"
        // Many empty cells, then one far to the right that is not kept.
        "<table:table-cell table:number-columns-repeated=\"1000\"/>" + cell("far") + "</table:table-row>"
        // Empty rows to the sheet's end are only counted.
        "<table:table-row table:number-rows-repeated=\"1048570\"><table:table-cell/></table:table-row>"
        "</table:table>";
    QTemporaryDir dir;
    Package p;
    p.content = contentWith(table);
    const QString path = dir.filePath(QStringLiteral("made.xlsx")); // the content tells, not the name
    writeOds(path, p);
    ASSERT_EQ(workbookKindOf(path), WorkbookKind::Ods);
    std::unique_ptr<WorkbookReader> reader = workbookReaderFor(path);
    QString error;
    ASSERT_TRUE(reader->open(path, 4, &error)) << error.toStdString();
    // Six rows are expected: the repeats are expanded, the covered cell is empty and the note is
    // dropped. The three-space mark becomes three spaces, and paragraphs are joined by a line
    // break. The far cell after 1000 empty cells lies past column 4 and is not seen.
    const Rows rows = {{"h"}, {"R", "R", "7"}, {"R", "R", "7"}, {"R", "R", "7"}, {"M", "", "x"},
                       {"a   b\tc\nd&e\nsecond"}};
    expectRows(*reader, rows, "hand-made");
}

// Each case must fail to open, with a message that gives both the reason and the file name, and
// must leave no rows behind.
TEST(OdsReader, WhatCannotBeReadIsRefused)
{
    const std::string oneCell = contentWith("<table:table table:name=\"S\"><table:table-row>" + cell("a")
                                            + "</table:table-row></table:table>");
    struct Case {
        const char* what;
        Package package;
        OdsReader::Limits limits;
        const char* says;
    };
    std::vector<Case> cases;
    {
        // Package and limits start from their defaults, and each case changes only what it tests.
        Case c{"another kind of document", {}, {}, "不是 OpenDocument 电子表格"};
        c.package.mimetype = "application/vnd.oasis.opendocument.text";
        c.package.content = oneCell;
        cases.push_back(c);
    }
    {
        Case c{"a password", {}, {}, "设置了密码"};
        c.package.content = oneCell;
        c.package.manifest = "<manifest:manifest><manifest:file-entry><manifest:encryption-data/>"
                             "</manifest:file-entry></manifest:manifest>";
        cases.push_back(c);
    }
    {
        // A 100-byte limit on the unpacked content.xml is below the size of even a one-cell
        // document.
        Case c{"content beyond the limit", {}, {}, "content.xml 解压后超过 100 字节"};
        c.package.content = oneCell;
        c.limits.contentBytes = 100;
        cases.push_back(c);
    }
    {
        Case c{"cut-off content", {}, {}, "content.xml 格式有误"};
        // Cutting 40 characters removes the closing tags, so the XML is malformed.
        c.package.content = oneCell.substr(0, oneCell.size() - 40);
        cases.push_back(c);
    }
    {
        // 1048577 repeated rows with text are one row more than the 1048576 a sheet holds.
        Case c{"rows with text beyond the sheet's end", {}, {}, "超过 1048576 行"};
        c.package.content = contentWith("<table:table table:name=\"S\"><table:table-row table:number-rows-repeated="
                                        "\"1048577\">" + cell("a") + "</table:table-row></table:table>");
        cases.push_back(c);
    }
    {
        // 1000000 repeats of 8 bytes give 8000000 bytes of text, over the 1 << 20 = 1048576-byte
        // limit. The repetition attribute alone is enough to exceed it.
        Case c{"repeated rows beyond the text limit", {}, {}, "前几列的内容超过"};
        c.package.content = contentWith("<table:table table:name=\"S\"><table:table-row table:number-rows-repeated="
                                        "\"1000000\">" + cell("abcdefgh") + "</table:table-row></table:table>");
        c.limits.cellTextBytes = 1 << 20;
        cases.push_back(c);
    }
    QTemporaryDir dir;
    for (const Case& c : cases) {
        const QString path = dir.filePath(QStringLiteral("bad.ods"));
        writeOds(path, c.package);
        OdsReader reader(c.limits);
        QString error;
        EXPECT_FALSE(reader.open(path, 4, &error)) << c.what;
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.says))) << c.what << ": " << error.toStdString();
        EXPECT_TRUE(error.contains(QStringLiteral("bad.ods"))) << c.what;
        EXPECT_EQ(reader.lastRow(), 0) << c.what;
    }
    // A plain text file named .ods is not a zip archive and gets the same refusal as a wrong
    // mimetype.
    QString error;
    const QString text = dir.filePath(QStringLiteral("text.ods"));
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("a,b\n");
    f.close();
    EXPECT_FALSE(OdsReader().open(text, 4, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("不是 OpenDocument 电子表格"))) << error.toStdString();
}
