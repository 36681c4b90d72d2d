// 100,000-row CSV files (UTF-8, and GBK, which is converted first) and a
// 100,000-row .ods (cells as LibreOffice writes them: a value and its shown
// text), opened through the batch's workbook source: the time to read each
// whole and find its first, middle and last records. The files are written
// once per run of this program, in a scratch folder; a wrong count or record
// fails the benchmark.

#include "WorkbookSource.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <zip.h>

#include <string>

using namespace bc;

namespace {

// Each file holds a header row and then kRows records; readWhole requires start() to report
// exactly kRows, so the header must not be counted as a record.
constexpr int kRows = 100000;

// Row r (counted from 1) gives "69" and r padded to 11 digits, e.g. r = 5 gives "6900000000005",
// 13 characters in all.
QString dataOf(int r) { return QStringLiteral("69%1").arg(r, 11, 10, QLatin1Char('0')); }
// The name and title hold Chinese text, so the UTF-8 and GB18030 files differ in their bytes; the
// title also holds a full-width comma.
QString nameOf(int r) { return QStringLiteral("订单-%1").arg(r); }
QString titleOf(int r) { return QStringLiteral("标题 %1，第 %2 箱").arg(r).arg(r % 40); }
// Copies cycle through 2, 3, 1: r = 1 gives 2, r = 2 gives 3, r = 3 gives 1.
int copiesOf(int r) { return 1 + r % 3; }

// A function-local static, so the folder is made on first use, shared by every file here and
// removed at program exit.
QTemporaryDir& scratch()
{
    static QTemporaryDir dir;
    return dir;
}

// The title is written in double quotes and every line ends in CRLF; the reserve of 48 characters
// a row only spares repeated growth, and the string still grows past it.
QString csvText()
{
    QString text = QStringLiteral("条码,图片名,标题,份数\r\n");
    text.reserve(kRows * 48);
    for (int r = 1; r <= kRows; ++r)
        text += dataOf(r) + u',' + nameOf(r) + QStringLiteral(",\"") + titleOf(r) + QStringLiteral("\",")
            + QString::number(copiesOf(r)) + QStringLiteral("\r\n");
    return text;
}

// An empty path on a failed open or a short write makes readWhole skip the benchmark.
QString writeFile(const char* name, const QByteArray& bytes)
{
    const QString path = scratch().filePath(QString::fromUtf8(name));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return {};
    return path;
}

const QString& utf8Csv()
{
    static const QString path = writeFile("rows_utf8.csv", csvText().toUtf8());
    return path;
}

const QString& gbkCsv()
{
    // When this Qt build has no GB18030 encoder the path stays empty, and that benchmark is
    // skipped rather than failed.
    static const QString path = [] {
        QStringEncoder gbk("GB18030");
        return gbk.isValid() ? writeFile("rows_gbk.csv", gbk.encode(csvText())) : QString();
    }();
    return path;
}

// toStdString gives UTF-8, the encoding the XML declaration names.
std::string cell(const QString& text)
{
    return "<table:table-cell office:value-type=\"string\" calcext:value-type=\"string\"><text:p>" + text.toStdString()
        + "</text:p></table:table-cell>";
}

const QString& rowsOds()
{
    static const QString path = [] {
        std::string content =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
            "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
            "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
            "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
            "xmlns:calcext=\"urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0\">"
            "<office:body><office:spreadsheet><table:table table:name=\"订单\">"
            "<table:table-row>" + cell(QStringLiteral("条码")) + cell(QStringLiteral("图片名")) + cell(QStringLiteral("标题"))
            + cell(QStringLiteral("份数")) + "</table:table-row>";
        // Reserved at about 420 bytes a row to spare repeated growth while the rows are appended.
        content.reserve(size_t(kRows) * 420);
        for (int r = 1; r <= kRows; ++r) {
            const std::string copies = std::to_string(copiesOf(r));
            // Copies go in a float cell with both office:value and the shown text, and each row
            // ends in one empty cell.
            content += "<table:table-row table:style-name=\"ro1\">" + cell(dataOf(r)) + cell(nameOf(r)) + cell(titleOf(r))
                + "<table:table-cell office:value-type=\"float\" office:value=\"" + copies
                + "\" calcext:value-type=\"float\"><text:p>" + copies + "</text:p></table:table-cell><table:table-cell/>"
                  "</table:table-row>";
        }
        // The padding row repeats 948575 times, so 1 header + 100000 records + 948575 empty rows
        // make 1,048,576 rows; the reader must still report only kRows records.
        content += "<table:table-row table:number-rows-repeated=\"948575\"><table:table-cell "
                   "table:number-columns-repeated=\"1024\"/></table:table-row>"
                   "</table:table></office:spreadsheet></office:body></office:document-content>";
        const std::string mimetype = "application/vnd.oasis.opendocument.spreadsheet";
        const QString p = scratch().filePath(QStringLiteral("rows.ods"));
        int err = 0;
        zip_t* z = zip_open(QFile::encodeName(p).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
        if (!z)
            return QString();
        // The mimetype entry is added first and stored uncompressed, as ODF requires; libzip does
        // not free these buffers, and both strings outlive zip_close below.
        const zip_int64_t m = zip_file_add(z, "mimetype", zip_source_buffer(z, mimetype.data(), mimetype.size(), 0), 0);
        zip_set_file_compression(z, zip_uint64_t(m), ZIP_CM_STORE, 0);
        zip_file_add(z, "content.xml", zip_source_buffer(z, content.data(), content.size(), 0), 0);
        // zip_close writes the archive; a failure leaves the path empty.
        return zip_close(z) == 0 ? p : QString();
    }();
    return path;
}

// Empty when the record holds what was written.
QString wrongRecord(WorkbookSource& source, int j)
{
    BatchRecord record;
    QString error;
    if (!source.record(j, &record, &error))
        return error;
    // j counts records from 0 and r is the writer's row number, so j = 0 is checked against
    // dataOf(1).
    const int r = j + 1;
    // The title is optional; comparing it with a QString compares the held value, so a missing
    // title counts as wrong.
    if (record.data != dataOf(r) || record.name != nameOf(r) || record.title != titleOf(r)
        || record.copies != copiesOf(r))
        return QStringLiteral("record %1 reads %2 / %3 / %4 / %5")
            .arg(j).arg(record.data, record.name, record.title.value_or(QString())).arg(record.copies);
    return {};
}

void readWhole(benchmark::State& state, const QString& path)
{
    if (path.isEmpty()) {
        state.SkipWithError("the file could not be written");
        return;
    }
    // A fresh source in each iteration, so every timed pass reads the whole file again.
    for (auto _ : state) {
        WorkbookSource source(path);
        const SourceStart started = source.start();
        if (started.outcome != SourceStart::Outcome::Ready || started.count != kRows) {
            state.SkipWithError(qPrintable(QStringLiteral("%1 records: %2").arg(started.count).arg(started.message)));
            return;
        }
        // With kRows = 100000 these are records 0, 49999 and 99999: the first, middle and last.
        for (const int j : {0, kRows / 2 - 1, kRows - 1}) {
            const QString wrong = wrongRecord(source, j);
            if (!wrong.isEmpty()) {
                state.SkipWithError(qPrintable(wrong));
                return;
            }
        }
        source.release();
    }
    // kIsIterationInvariantRate multiplies kRows by the iterations and divides by the time, giving
    // rows per second.
    state.counters["rows_per_s"] = benchmark::Counter(double(kRows), benchmark::Counter::kIsIterationInvariantRate);
}

} // namespace

// The path is fetched before readWhole's timed loop, so the first benchmark to ask for a file pays
// for writing it outside the timing.
static void BM_CsvUtf8ReadWhole(benchmark::State& state) { readWhole(state, utf8Csv()); }
static void BM_CsvGbkReadWhole(benchmark::State& state) { readWhole(state, gbkCsv()); }
static void BM_OdsReadWhole(benchmark::State& state) { readWhole(state, rowsOds()); }
BENCHMARK(BM_CsvUtf8ReadWhole)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CsvGbkReadWhole)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OdsReadWhole)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
