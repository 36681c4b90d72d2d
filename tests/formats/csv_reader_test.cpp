// CSV files read as a one-sheet workbook: every encoding and delimiter a
// shop's exports come in, RFC 4180 quoting, the text as stored, and the
// refusals that name the line. The fixtures under fixtures/csv were exported
// by LibreOffice (fixtures/csv/make_csv_fixtures.sh) from one sheet; the
// texts it shows are in expected.tsv beside them.

#include "CsvReader.h"
#include "WorkbookReader.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace bc;

// QString lives in the global namespace, so Google Test finds this overload there. It prints
// strings as quoted UTF-8 in failure messages.
void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// WORKBOOK_FIXTURE_DIR is a string literal, so it joins "/csv/" at compile time.
QString csvFixture(const char* name)
{
    return QStringLiteral(WORKBOOK_FIXTURE_DIR "/csv/") + QString::fromUtf8(name);
}

// Writes the bytes exactly as given, including embedded NULs. Every call without a name writes
// data.csv, so a later case overwrites an earlier one. The message checks later rely on that name.
// The file is closed when f is destroyed at return, so the reader sees every byte.
QString writeFile(const QTemporaryDir& dir, const std::string& bytes, const char* name = "data.csv")
{
    const QString path = dir.filePath(QString::fromUtf8(name));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes.data(), qsizetype(bytes.size()));
    return path;
}

// Builds a byte-order mark, then each UTF-16 code unit in the chosen order. 'a' becomes 61 00
// little-endian and 00 61 big-endian. A character outside the basic plane is already two surrogate
// units in the QString, so it becomes four bytes.
std::string utf16(const QString& text, bool bigEndian)
{
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const char hi = char(u >> 8), lo = char(u & 0xFF);
        out += bigEndian ? hi : lo;
        out += bigEndian ? lo : hi;
    }
    return out;
}

using Rows = std::vector<QStringList>;

// Rows and columns are numbered from 1, and only columns 1 to 4 are checked. A column a row does
// not list must read as empty, so trailing empty cells need not be written in the expectations.
// text() and value() must both equal the stored text, so no cell may turn into a number, such as
// "00123" losing its zeros.
void expectRows(const WorkbookReader& reader, const Rows& rows, const std::string& what)
{
    EXPECT_EQ(reader.lastRow(), int(rows.size())) << what;
    for (size_t r = 0; r < rows.size(); ++r) {
        for (int c = 1; c <= 4; ++c) {
            const QString expected = c <= rows[r].size() ? rows[r][c - 1] : QString();
            EXPECT_EQ(reader.text(int(r) + 1, c), expected) << what << " row " << r + 1 << " column " << c;
            EXPECT_EQ(reader.value(int(r) + 1, c), expected) << what << " row " << r + 1 << " column " << c;
        }
    }
}

// The tab-separated texts LibreOffice shows for the fixtures' sheet; "\n"
// inside a text stands for a line break in the cell.
Rows expectedFixtureRows()
{
    QFile f(csvFixture("expected.tsv"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    Rows rows;
    // SkipEmptyParts drops the empty piece after the final newline. Splitting on tabs still keeps
    // empty cells, and the two characters backslash-n become a real line break.
    for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
        QStringList cells = line.split(u'\t');
        for (QString& cell : cells)
            cell.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
        rows.push_back(cells);
    }
    return rows;
}

} // namespace

TEST(CsvReader, EveryEncodingDelimiterAndQuotingReadsAsStored)
{
    struct Case {
        const char* what;
        std::string bytes;
        char delimiter;
        Rows rows;
    };
    // The quoting case expects a quote inside an unquoted field to stay as written. It also
    // expects text after a closing quote to join the field: "q"tail reads as qtail.
    const std::vector<Case> cases = {
        {"UTF-8 without a mark, CR LF", "code,name,title,copies\r\n00123,a,b,2\r\n6.97123E+12,,,\r\n", ',',
         {{"code", "name", "title", "copies"}, {"00123", "a", "b", "2"}, {"6.97123E+12"}}},
        {"UTF-8 with a mark, semicolons", "\xEF\xBB\xBF条码;名称\n6901234567892;红茶\n", ';',
         {{"条码", "名称"}, {"6901234567892", "红茶"}}},
        {"GBK without a mark", "\xCC\xF5\xC2\xEB,\xC3\xFB\xB3\xC6\r\nA1,\xB1\xEA\xC7\xA9\r\n", ',',
         {{"条码", "名称"}, {"A1", "标签"}}},
        {"GB18030 four-byte character", "\xCC\xF5\xC2\xEB\nX\x95\x32\x82\x36\n", ',',
         {{"条码"}, {QStringLiteral("X𠀀")}}},
        {"UTF-16 LE with a mark, tabs (Unicode 文本)",
         utf16(QStringLiteral("条码\t名称\t标题\t份数\r\n123\t\"a,b\"\t\t3\r\n"), false), '\t',
         {{"条码", "名称", "标题", "份数"}, {"123", "a,b", "", "3"}}},
        {"UTF-16 BE with a mark", utf16(QStringLiteral("条码\r\n𠀀9\r\n"), true), ',', {{"条码"}, {"𠀀9"}}},
        {"quotes: delimiters, doubled quotes, line breaks inside",
         "h1,h2,h3\n\"a,1\",\"say \"\"hi\"\"\",\"two\r\nlines\"\n\"\",x\"y\",\"q\"tail\n", ',',
         {{"h1", "h2", "h3"}, {"a,1", "say \"hi\"", "two\nlines"}, {"", "x\"y\"", "qtail"}}},
        {"a fifth column is not kept; blanks stay", "a,b,c,d,e\n 1 ,2,3,4,5\n", ',',
         {{"a", "b", "c", "d"}, {" 1 ", "2", "3", "4"}}},
        {"CR alone ends a line; no line break at the end", "a\rb\rc", ',', {{"a"}, {"b"}, {"c"}}},
        {"a tab header with commas in a field", "a\tb,c\tc\n1\t2,3\t4\n", '\t', {{"a", "b,c", "c"}, {"1", "2,3", "4"}}},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        const QString path = writeFile(dir, c.bytes);
        // A new reader for each case, so no delimiter or rows carry over from the previous file.
        CsvReader reader;
        QString error;
        ASSERT_TRUE(reader.open(path, 4, &error)) << c.what << ": " << error.toStdString();
        EXPECT_EQ(reader.delimiter(), c.delimiter) << c.what;
        expectRows(reader, c.rows, c.what);
    }
}

TEST(CsvReader, BytesThatFitNoEncodingAreRefusedNamingTheLine)
{
    struct Case {
        const char* what;
        std::string bytes;
        const char* line; // the text the message must hold
    };
    // std::string with an explicit length keeps the embedded NUL bytes, which the plain literal
    // constructor would stop at.
    const std::vector<Case> cases = {
        {"UTF-8 with a broken byte on line 3", "条码\n红茶\n绿\xFF茶\n", "第 3 行"},
        {"GBK with a lone lead byte on line 4", "\xCC\xF5\n1\n2\n\xCC\n", "第 4 行"},
        {"UTF-8 marked, broken on line 2", "\xEF\xBB\xBF" "a\n\xC3\x28\n", "第 2 行"},
        {"a NUL byte on line 2", std::string("a\nb\0c\n", 6), "第 2 行"},
        {"UTF-16 LE with a lone surrogate on line 2",
         std::string("\xFF\xFE" "a\0\n\0" "\x00\xD8" "b\0", 10), "第 2 行"},
        {"UTF-16 with an odd byte count", std::string("\xFF\xFE" "a\0b", 5), "第 1 行"},
        {"a quote never closed, opened on line 2", "a,b\n\"x,y\n1,2\n", "第 2 行的引号"},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        const QString path = writeFile(dir, c.bytes);
        CsvReader reader;
        QString error;
        // A refused open must name the line and the file, and must leave the reader with no rows.
        EXPECT_FALSE(reader.open(path, 4, &error)) << c.what;
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.line))) << c.what << ": " << error.toStdString();
        EXPECT_TRUE(error.contains(QStringLiteral("data.csv"))) << c.what;
        EXPECT_EQ(reader.lastRow(), 0) << c.what;
    }
}

TEST(CsvReader, BeyondItsLimitsItRefuses)
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, "h\n1\n2\n3\n");
    QString error;
    // The header line counts toward the row limit. The 4-line file fails with rows = 3 and opens
    // with rows = 4.
    CsvReader::Limits rows;
    rows.rows = 3;
    EXPECT_FALSE(CsvReader(rows).open(path, 4, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("超过 3 行"))) << error.toStdString();
    rows.rows = 4;
    EXPECT_TRUE(CsvReader(rows).open(path, 4, &error)) << error.toStdString();

    CsvReader::Limits size;
    // "h\n1\n2\n3\n" is 8 bytes, one over this limit of 7.
    size.fileBytes = 7;
    EXPECT_FALSE(CsvReader(size).open(path, 4, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("超过 7 字节"))) << error.toStdString();
    // A file that does not exist fails with the not-found message instead of reading as empty.
    EXPECT_FALSE(CsvReader().open(dir.filePath(QStringLiteral("none.csv")), 4, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("找不到"))) << error.toStdString();
}

// Only a data field Excel has already written in scientific notation is
// a problem; codes that merely hold an E are not.
TEST(CsvReader, ScientificNotationIsTheCellsProblem)
{
    struct Case {
        const char* text;
        bool scientific;
    };
    // The table shows that only a mantissa, E, an explicit sign and exponent digits count, with
    // blanks around allowed. "1.E+5", "6.97123E12" and codes that merely contain E+ are not
    // flagged.
    for (const Case& c : std::vector<Case>{{"6.97123E+12", true}, {"1E+15", true}, {" 6.9E-05 ", true},
                                           {"-1.5e+10", true}, {"6901234567892", false}, {"E12", false},
                                           {"6.97123E12", false}, {"AB1E+12", false}, {"1.E+5", false},
                                           {"6.97123E+", false}, {"", false}}) {
        EXPECT_EQ(isScientificNotation(QString::fromUtf8(c.text)), c.scientific) << c.text;
    }
    QTemporaryDir dir;
    const QString path = writeFile(dir, "code,name\n6.97123E+12,6.9E+12\n6901234567892,a\n");
    CsvReader reader;
    QString error;
    ASSERT_TRUE(reader.open(path, 4, &error));
    // The problem attached to the cell quotes its text and advises storing the column as text. Row
    // 3's plain digits get no problem.
    EXPECT_TRUE(reader.problem(2, 1).contains(QStringLiteral("6.97123E+12")));
    EXPECT_TRUE(reader.problem(2, 1).contains(QStringLiteral("设为文本格式")));
    EXPECT_TRUE(reader.problem(3, 1).isEmpty());
    EXPECT_EQ(reader.text(2, 1), QStringLiteral("6.97123E+12")); // the text as stored still reads
}

// LibreOffice's exports of one sheet in each encoding a shop gets: every
// cell the text the sheet shows.
TEST(CsvReader, LibreOfficeExportsReadAsTheSheetShows)
{
    const Rows expected = expectedFixtureRows();
    // Guards against a missing or truncated expected.tsv, which would otherwise make the
    // comparisons below check almost nothing.
    ASSERT_GE(expected.size(), 8u);
    for (const char* name : {"libreoffice_utf8_bom.csv", "libreoffice_utf8.csv", "libreoffice_gbk.csv",
                             "libreoffice_utf16.csv", "libreoffice_semicolon.csv"}) {
        const QString path = csvFixture(name);
        // The reader is chosen from the path. A null result means no reader takes the file, which
        // fails the case before open is called.
        std::unique_ptr<WorkbookReader> reader = workbookReaderFor(path);
        ASSERT_TRUE(reader) << name;
        QString error;
        ASSERT_TRUE(reader->open(path, 4, &error)) << name << ": " << error.toStdString();
        expectRows(*reader, expected, name);
    }
}
