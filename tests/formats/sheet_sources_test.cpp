// CSV and .ods files followed into a batch: the records the workbook source
// gives, the check's verdict and the run's pictures. A code Excel had already
// turned into scientific notation is that record's problem in both, and the
// records after it go on.

#include "BatchCheck.h"
#include "BatchRun.h"
#include "BatchTestHosts.h"
#include "LabelOutput.h"
#include "SymbologyTable.h"
#include "WorkbookSource.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace bc;

namespace {

// Writes the bytes as orders.csv in the directory and returns its path. The QFile closes when the
// function returns, so the caller can read the whole file. A second call in the same directory
// writes over the first.
QString writeCsv(const QTemporaryDir& dir, const QByteArray& bytes)
{
    const QString path = dir.filePath(QStringLiteral("orders.csv"));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

} // namespace

TEST(SheetSources, ScientificNotationIsARecordsProblemInTheCheckAndTheRun)
{
    QTemporaryDir dir;
    // A header row, then three records with CR LF breaks: a full 13-digit code, a code already in
    // scientific notation, and a plain text. The second column names each record's picture.
    const QString csv = writeCsv(dir, "条码,名称\r\n6901234567892,a\r\n6.97123E+12,b\r\nX3,c\r\n");

    SourceChoice choice;
    choice.workbookPath = csv;
    const BatchCheckResult checked = checkBatch(bctest::smallDesign(kCode128), choice);
    ASSERT_EQ(checked.end, BatchCheckResult::End::Checked) << checked.message.toStdString();
    // All three records are counted as checked, the bad one included, so a problem does not stop
    // the check.
    EXPECT_EQ(checked.checked, 3);
    ASSERT_EQ(checked.problems.size(), 1u);
    const BatchCheckProblem& p = checked.problems[0];
    EXPECT_EQ(p.kind, BatchCheckProblem::Kind::SourceCell);
    // The check numbers records from one: row 3 is the second record under the header. The run's
    // summary below names the same record as 1, which counts from zero.
    EXPECT_EQ(p.record, 2);
    EXPECT_EQ(p.row, 3);
    EXPECT_EQ(p.data, QStringLiteral("6.97123E+12"));
    EXPECT_TRUE(p.text.contains(QStringLiteral("科学计数法"))) << p.text.toStdString();

    // The same CSV now goes through a full run that writes PNG files into its own folder, so the
    // entry list shows only what this run saved.
    const QString out = dir.filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    BatchRunState state;
    Composer composer;
    BatchRunSetup setup;
    setup.widthText = QStringLiteral("300");
    setup.heightText = QStringLiteral("150");
    setup.source.workbookPath = csv;
    bctest::HookHost host(bctest::smallDesign(kCode128), setup);
    host.chosenFolder = out;
    LabelOutput output(composer, state, QStringLiteral(BARCODE_PROGRAM_DIR));
    state.save_files = true;
    const BatchRun::Summary summary = BatchRun(host, output, state).run();
    EXPECT_EQ(summary.end, BatchRun::End::Completed);
    // Pictures are named by the second column. Only a and c are written: record b is reported and
    // skipped, and the run still ends Completed.
    EXPECT_EQ(QDir(out).entryList(QDir::Files, QDir::Name), QStringList({"a.png", "c.png"}));
    ASSERT_EQ(summary.problems.size(), 1u);
    EXPECT_EQ(summary.problems[0].record, 1);
    EXPECT_EQ(summary.problems[0].name, QStringLiteral("b"));
    // The run's reason quotes the cell's text as it stands, not a number rebuilt from it.
    EXPECT_TRUE(summary.problems[0].reason.contains(QStringLiteral("6.97123E+12")));
}
