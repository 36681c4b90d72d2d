// A writer killed in the middle of its saves never leaves a mixed row: the
// row read afterwards is always one whole row from a single save.

#include "SettingsFixture.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

namespace bc::test {
namespace {

using InterruptedSaveTest = SettingsFolderTest;

// The generation of the last save the writer reported as finished.
int lastReportedSave(QProcess& writer)
{
    int last = 0;
    while (writer.canReadLine()) {
        const QByteArray line = writer.readLine().trimmed();
        if (line.startsWith("saved "))
            last = line.mid(6).toInt();
    }
    return last;
}

TEST_F(InterruptedSaveTest, KilledWriterLeavesOneWholeRow)
{
    QRandomGenerator random(20241031);
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        QProcess writer;
        writer.start(QStringLiteral(SETTINGS_TEST_HELPER), {QStringLiteral("write"), config()});
        ASSERT_TRUE(writer.waitForStarted());

        // Let it finish a few saves, then kill it at a random moment in its loop.
        const int wanted = 1 + int(random.bounded(4));
        int reported = 0;
        while (reported < wanted) {
            ASSERT_TRUE(writer.waitForReadyRead(30000));
            reported = std::max(reported, lastReportedSave(writer));
        }
        QThread::usleep(random.bounded(20000));
        writer.kill(); // SIGKILL: no chance to finish the statement or roll back
        ASSERT_TRUE(writer.waitForFinished(30000));
        writer.waitForReadyRead(0);
        reported = std::max(reported, lastReportedSave(writer));

        const LoadResult loaded = loadSettings(config());
        ASSERT_EQ(loaded.outcome, LoadOutcome::Read);
        const int generation = rowIndex(loaded.values, "cb_codetype");
        // A save that was reported is on disk; at most the one in flight
        // after it may have made it too.
        EXPECT_GE(generation, reported);
        EXPECT_LE(generation, reported + 1);
        EXPECT_EQ(loaded.values, expectedAfterSave(generationRow(generation)));
    }
    // The file is still fine to write after all of that.
    EXPECT_TRUE(saveSettings(config(), factorySettingsRow()));
    EXPECT_EQ(loadSettings(config()).values, expectedAfterSave(factorySettingsRow()));
}

} // namespace
} // namespace bc::test
