// Workbooks written by other programs (openpyxl, xlwt, LibreOffice,
// gnumeric; fixtures/producers/make_producer_fixtures.sh), read cell by cell
// and compared with the text the spreadsheet shows: LibreOffice's CSV export
// in a zh-CN profile beside each file, corrected where Chinese Excel shows
// something else (excel_differences.txt).

#include "BatchRun.h"
#include "BatchTestHosts.h"
#include "HeadlessBatchHost.h"
#include "LabelOutput.h"
#include "SymbologyTable.h"
#include "WorkbookReader.h"
#include "WorkbookSource.h"
#include "XlsxReader.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>
#include <gtest/gtest.h>
#include <zip.h>

#include <map>

using namespace bc;

void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

QString producerFixture(const QString& name)
{
    return QStringLiteral(WORKBOOK_FIXTURE_DIR "/producers/") + name;
}

// RFC 4180 fields: commas, double quotes doubled inside quoted fields, line
// breaks inside quotes kept.
std::vector<QStringList> readCsv(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    const QString text = QString::fromUtf8(f.readAll());
    std::vector<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                field += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            row << field;
            field.clear();
        } else if (c == u'\n') {
            row << field;
            rows.push_back(row);
            row.clear();
            field.clear();
        } else if (c != u'\r') {
            field += c;
        }
    }
    if (!field.isEmpty() || !row.isEmpty()) {
        row << field;
        rows.push_back(row);
    }
    return rows;
}

// fixture → cell ("B17") → the text Chinese Excel shows.
std::map<QString, std::map<QString, QString>> excelDifferences()
{
    std::map<QString, std::map<QString, QString>> out;
    QFile f(producerFixture(QStringLiteral("excel_differences.txt")));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n')) {
        if (line.startsWith(u'#') || line.trimmed().isEmpty())
            continue;
        const QStringList parts = line.split(u'\t');
        EXPECT_GE(parts.size(), 3) << line.toStdString();
        if (parts.size() >= 3)
            out[parts[0]][parts[1]] = parts[2];
    }
    return out;
}

QString cellName(int row, int column)
{
    return QString(QChar(u'A' + column - 1)) + QString::number(row);
}

// `readFrom`: a changed copy of the fixture to read instead (the texts
// expected stay the fixture's).
void expectShownAsTheSpreadsheet(const QString& fixture, WorkbookReader& reader, const QString& readFrom = {})
{
    const QString path = producerFixture(fixture);
    QString error;
    ASSERT_TRUE(reader.open(readFrom.isEmpty() ? path : readFrom, 16, &error))
        << fixture.toStdString() << ": " << error.toStdString();
    const std::vector<QStringList> rows = readCsv(path + QStringLiteral(".csv"));
    const auto differences = excelDifferences();
    const auto own = differences.find(fixture);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(reader.lastRow(), int(rows.size())) << fixture.toStdString();
    for (size_t r = 0; r < rows.size(); ++r) {
        for (int c = 1; c <= 16; ++c) {
            const int row = int(r) + 1;
            QString expected = c <= rows[r].size() ? rows[r][c - 1] : QString();
            if (own != differences.end()) {
                const auto d = own->second.find(cellName(row, c));
                if (d != own->second.end())
                    expected = d->second;
            }
            EXPECT_EQ(reader.text(row, c), expected) << fixture.toStdString() << " " << cellName(row, c).toStdString();
        }
    }
}

const char* const kFixtures[] = {
    "openpyxl_lost_rows.xlsx",  "openpyxl_formulas.xlsx",    "openpyxl_fill_down.xlsx",
    "openpyxl_numerals.xlsx",   "xlwt_formulas.xls",         "libreoffice_formulas.xlsx",
    "libreoffice_numerals.xlsx", "libreoffice_today.xlsx",   "libreoffice_formulas.xls",
    "libreoffice_fill_down.xls", "libreoffice_lost_rows.xls", "gnumeric_formulas.xlsx",
    "gnumeric_biff5.xls",       "openpyxl_chinese_names.xlsx",
};

} // namespace

TEST(ProducerWorkbooks, EveryCellShowsWhatTheSpreadsheetShows)
{
    for (const char* name : kFixtures) {
        const QString fixture = QString::fromUtf8(name);
        std::unique_ptr<WorkbookReader> reader = workbookReaderFor(fixture);
        ASSERT_TRUE(reader);
        expectShownAsTheSpreadsheet(fixture, *reader);
    }
}

// Excel 95 texts longer than a record (2080 bytes, gnumeric's BIFF7): the
// bytes go on in CONTINUE records, a GBK character broken between two of
// them. LibreOffice reads only a text's first record, so the texts expected
// are those written (make_producer_fixtures.py).
TEST(ProducerWorkbooks, Excel95TextsGoOnOverRecords)
{
    const QString fixture = producerFixture(QStringLiteral("gnumeric_biff5_long.xls"));
    std::unique_ptr<WorkbookReader> reader = workbookReaderFor(fixture);
    ASSERT_TRUE(reader);
    QString error;
    ASSERT_TRUE(reader->open(fixture, 4, &error)) << error.toStdString();
    QString letters;
    for (int i = 0; i < 3000; ++i)
        letters += QChar(u'a' + i % 26);
    const std::vector<std::pair<QString, QString>> rows = {
        {QStringLiteral("条码"), QStringLiteral("名称")},
        {QString(300, u'A'), QStringLiteral("三百个字母")},
        {letters, QStringLiteral("三千个字母")},
        {QStringLiteral("a") + QStringLiteral("中文").repeated(1000), QStringLiteral("一个字母和两千个汉字")},
        {QStringLiteral("6901234567892"), QStringLiteral("短")},
        {QStringLiteral("xy").repeated(200), QStringLiteral("公式")},
    };
    ASSERT_EQ(reader->lastRow(), int(rows.size()));
    for (size_t r = 0; r < rows.size(); ++r) {
        const int row = int(r) + 1;
        EXPECT_EQ(reader->text(row, 1), rows[r].first) << "row " << row;
        EXPECT_EQ(reader->text(row, 2), rows[r].second) << "row " << row;
    }

    // A text that claims one byte more than its records hold is damage,
    // never a read past them.
    QFile in(fixture);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray bytes = in.readAll();
    // The LABEL of A3: 2080 bytes, row 2, column 0, XF 23, 3000 bytes of text.
    const QByteArray label = QByteArray::fromHex("04022008020000001700b80b");
    const qsizetype at = bytes.indexOf(label);
    ASSERT_GE(at, 0);
    bytes[at + 10] = char(0xb9);
    QTemporaryDir dir;
    QFile out(dir.filePath(QStringLiteral("longer.xls")));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    out.close();
    std::unique_ptr<WorkbookReader> damaged = workbookReaderFor(out.fileName());
    EXPECT_FALSE(damaged->open(out.fileName(), 4, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("损坏"))) << error.toStdString();
}

namespace {

// A copy of an .xlsx fixture whose every stored formula result (but
// TODAY's, which a recalculation keeps) is replaced by a text no formula
// gives: a cell shows its right text only when its formula was evaluated.
// The number of results replaced, or -1.
int writePoisonedCopy(const QString& from, const QString& to)
{
    int err = 0;
    zip_t* in = zip_open(QFile::encodeName(from).constData(), ZIP_RDONLY, &err);
    if (!in)
        return -1;
    zip_t* out = zip_open(QFile::encodeName(to).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!out) {
        zip_close(in);
        return -1;
    }
    static const QRegularExpression cell(
        QStringLiteral(R"((<c\b)([^>]*?)(\s*/?)>(\s*<f\b[^>]*?(?:/>|>[^<]*</f>)\s*)<v>[^<]*</v>)"));
    static const QRegularExpression type(QStringLiteral(R"(\st="[^"]*")"));
    int poisoned = 0;
    std::vector<QByteArray> contents;   // alive until zip_close writes them
    const zip_int64_t entries = zip_get_num_entries(in, 0);
    contents.reserve(size_t(entries));
    for (zip_int64_t i = 0; i < entries; ++i) {
        zip_stat_t st;
        zip_stat_index(in, zip_uint64_t(i), 0, &st);
        QByteArray bytes(qsizetype(st.size), Qt::Uninitialized);
        zip_file_t* f = zip_fopen_index(in, zip_uint64_t(i), 0);
        if (!f || zip_fread(f, bytes.data(), st.size) != zip_int64_t(st.size))
            return -1;
        zip_fclose(f);
        const QString name = QString::fromUtf8(st.name);
        if (name.startsWith(QStringLiteral("xl/worksheets/")) && name.endsWith(QStringLiteral(".xml"))) {
            const QString xml = QString::fromUtf8(bytes);
            QString changed;
            qsizetype at = 0;
            for (auto it = cell.globalMatch(xml); it.hasNext();) {
                const auto m = it.next();
                changed += QStringView(xml).mid(at, m.capturedStart() - at);
                if (m.captured(4).contains(QStringLiteral("TODAY"))) {
                    changed += m.captured(0);
                } else {
                    QString attributes = m.captured(2);
                    attributes.remove(type);
                    changed += m.captured(1) + attributes + QStringLiteral(" t=\"str\">") + m.captured(4)
                               + QStringLiteral("<v>毒-%1</v>").arg(poisoned);
                    ++poisoned;
                }
                at = m.capturedEnd();
            }
            changed += QStringView(xml).mid(at);
            bytes = changed.toUtf8();
        }
        contents.push_back(bytes);
        zip_source_t* src = zip_source_buffer(out, contents.back().constData(), zip_uint64_t(contents.back().size()), 0);
        if (!src || zip_file_add(out, st.name, src, ZIP_FL_ENC_UTF_8) < 0)
            return -1;
    }
    zip_close(in);
    return zip_close(out) == 0 ? poisoned : -1;
}

} // namespace

// The results LibreOffice and gnumeric stored, computed again by the
// evaluator: the same texts (but for volatile TODAY, kept as stored). The
// workbooks ask for no recalculation, so only the reader's switch makes it
// happen; read from copies whose stored results are poisoned, a result
// that was not computed again shows.
TEST(ProducerWorkbooks, RecalculatedFormulasGiveTheProducersOwnResults)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char* name : {"libreoffice_formulas.xlsx", "libreoffice_today.xlsx", "gnumeric_formulas.xlsx"}) {
        SCOPED_TRACE(name);
        const QString fixture = QString::fromUtf8(name);
        const QString poisoned = dir.filePath(fixture);
        ASSERT_GT(writePoisonedCopy(producerFixture(fixture), poisoned), 0);
        {
            // Without the switch the poison is what the copy shows.
            XlsxReader reader;
            QString error;
            ASSERT_TRUE(reader.open(poisoned, 16, &error)) << error.toStdString();
            bool shown = false;
            for (int row = 1; row <= reader.lastRow() && !shown; ++row)
                for (int c = 1; c <= 2; ++c)
                    shown = shown || reader.text(row, c).startsWith(QStringLiteral("毒-"));
            EXPECT_TRUE(shown) << "the copy's stored results are not poisoned";
        }
        XlsxReader reader;
        reader.recalculateEveryFormula(true);
        expectShownAsTheSpreadsheet(fixture, reader, poisoned);
    }
}

TEST(ProducerWorkbooks, FormulasThatCannotBeEvaluatedAreRefusedNamingTheCell)
{
    const struct {
        const char* fixture;
        std::vector<const char*> named;
    } cases[] = {
        // =TODAY() without a stored result: only the spreadsheet can say.
        {"openpyxl_today.xlsx", {"openpyxl_today.xlsx", "Sheet", "A2", "TODAY", "打开", "保存"}},
        // A2 reads B2, which reads A2.
        {"openpyxl_cycle.xlsx", {"openpyxl_cycle.xlsx", "Sheet", "A2", "循环"}},
    };
    for (const auto& c : cases) {
        const QString path = producerFixture(QString::fromUtf8(c.fixture));
        QString error;
        EXPECT_FALSE(workbookReaderFor(path)->open(path, 4, &error)) << c.fixture;
        for (const char* part : c.named)
            EXPECT_TRUE(error.contains(QString::fromUtf8(part))) << c.fixture << ": " << error.toStdString();
    }
}

// F-2, ="F-"&ROW(), =ROW()*1000, F-5, F-6 under a header, nothing stored
// for the formulas: five records, five images, none lost.
TEST(ProducerWorkbooks, FormulaRowsWithoutStoredResultsAreRecordsEndToEnd)
{
    for (const char* name : {"openpyxl_lost_rows.xlsx", "libreoffice_lost_rows.xls"}) {
        WorkbookSource source(producerFixture(QString::fromUtf8(name)));
        const SourceStart start = source.start();
        ASSERT_EQ(start.outcome, SourceStart::Outcome::Ready) << name << start.message.toStdString();
        ASSERT_EQ(start.count, 5) << name;
        QStringList data;
        for (int j = 0; j < start.count; ++j) {
            BatchRecord r;
            QString error;
            ASSERT_TRUE(source.record(j, &r, &error));
            data << r.data;
        }
        EXPECT_EQ(data, QStringList({"F-2", "F-3", "4000", "F-5", "F-6"})) << name;
    }

    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    BatchRunState state;
    Composer composer;
    BatchRunSetup setup;
    setup.widthText = QStringLiteral("300");
    setup.heightText = QStringLiteral("150");
    setup.source.workbookPath = producerFixture(QStringLiteral("openpyxl_lost_rows.xlsx"));
    bctest::HookHost host(bctest::smallDesign(kCode128), setup);
    host.chosenFolder = out;
    LabelOutput output(composer, state, QStringLiteral(BARCODE_PROGRAM_DIR));
    state.save_files = true;
    const BatchRun::Summary summary = BatchRun(host, output, state).run();
    EXPECT_EQ(summary.end, BatchRun::End::Completed);
    EXPECT_EQ(QDir(out).entryList(QDir::Files, QDir::Name),
              QStringList({"4000.png", "F-2.png", "F-3.png", "F-5.png", "F-6.png"}));
}
