// A sheet of a million filled rows, four columns, as a spreadsheet writes it
// in its constant-memory mode (every text inline, 230 MB of sheet XML, under
// the reader's 256 MB limit): read whole, with the right count and the right
// first and last records.

#include "WorkbookSource.h"

#include <gtest/gtest.h>

using namespace bc;

namespace {

TEST(MillionRows, TheSheetIsReadWhole)
{
    // About 2 s in an ordinary build, ten times that with the sanitizers.
    WorkbookSource source(QStringLiteral(WORKBOOK_MILLION_ROWS));
    const SourceStart started = source.start();
    ASSERT_EQ(started.outcome, SourceStart::Outcome::Ready) << started.message.toStdString();
    EXPECT_EQ(started.count, 1000000);

    struct Expected {
        int record;
        const char* data;
        const char* name;
        const char* title;
        int copies;
    };
    const Expected expected[] = {
        {0, "6900000000001", "img-1", "标题1", 2},
        {499999, "6900000500000", "img-500000", "标题500000", 3},
        {999999, "6900001000000", "img-1000000", "标题1000000", 2},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.record);
        BatchRecord record;
        QString error;
        ASSERT_TRUE(source.record(e.record, &record, &error)) << error.toStdString();
        EXPECT_EQ(record.data, QString::fromUtf8(e.data));
        EXPECT_EQ(record.name, QString::fromUtf8(e.name));
        EXPECT_EQ(record.title, QString::fromUtf8(e.title));
        EXPECT_EQ(record.copies, e.copies);
    }
    source.release();
}

} // namespace
