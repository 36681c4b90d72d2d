// A sheet as a spreadsheet writes it in its constant-memory mode (every
// text inline), large enough that its XML is inflated and scanned in many
// pieces: read whole through the workbook source, with the right count and
// the right records at the start, across piece boundaries and at the end.
// The million-row sheet near the reader's size limit is a benchmark
// (bench/million_rows_bench.cpp).

#include "RowsWorkbook.h"
#include "WorkbookSource.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace bc;

namespace {

TEST(StreamedRows, TheSheetIsReadWhole)
{
    // About 9 MB of sheet XML: some 35 pieces of the reader's 256 KB.
    constexpr int kRecords = 40000;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("rows.xlsx"));
    ASSERT_TRUE(bctest::writeRowsWorkbook(QFile::encodeName(path).toStdString(), kRecords));

    WorkbookSource source(path);
    const SourceStart started = source.start();
    ASSERT_EQ(started.outcome, SourceStart::Outcome::Ready) << started.message.toStdString();
    EXPECT_EQ(started.count, kRecords);
    // Every record, so a row lost or doubled where a piece ends shows.
    for (int j = 0; j < started.count; ++j) {
        BatchRecord record;
        QString error;
        ASSERT_TRUE(source.record(j, &record, &error)) << j << ": " << error.toStdString();
        const int r = j + 1;
        ASSERT_EQ(record.data, QStringLiteral("69%1").arg(r, 11, 10, QLatin1Char('0'))) << j;
        ASSERT_EQ(record.name, QStringLiteral("img-%1").arg(r)) << j;
        ASSERT_EQ(record.title, QStringLiteral("标题%1").arg(r)) << j;
        ASSERT_EQ(record.copies, 1 + r % 3) << j;
    }
    source.release();
}

} // namespace
