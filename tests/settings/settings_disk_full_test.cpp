// A settings save that runs out of room half-way: the save grows config.mdb
// (a much longer memo1), and the room ends somewhere between the first page
// it changes and the last one it adds. The save must say it failed, and the
// row read afterwards must be the earlier row, whole.
//
// The store updates the row in place inside one transaction, with SQLite's
// rollback journal beside the file. The journal is written first, then the
// pages inside the old file, then the ones it grows by: a limit between the
// old and the new size stops the save after it has already overwritten
// pages of the row, and SQLite must put them back from the journal.

#include "SettingsFixture.h"

#include <QDir>
#include <QProcess>

#include <csignal>
#include <sys/resource.h>

namespace bc::test {
namespace {

// tmpfs_runner's answer when namespaces or tmpfs mounts are not available.
constexpr int kNamespacesUnavailable = 125;
constexpr int kLongMemo = 60000;
constexpr qint64 kPage = 4096;   // what tmpfs counts in

struct Save {
    int code = -1;
    QByteArray said;
};

Save finish(QProcess& p)
{
    p.waitForFinished(60000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput().trimmed()};
}

QStringList saveArguments(const QString& config)
{
    return {QStringLiteral("save"), config, QStringLiteral("2"), QString::number(kLongMemo)};
}

class SettingsDiskFull : public SettingsFolderTest {
protected:
    void SetUp() override
    {
        SettingsFolderTest::SetUp();
        // The earlier row, saved as the program saves it.
        ASSERT_TRUE(saveSettings(config(), generationRow(1)));
        earlier = fileBytes(config());
        ASSERT_FALSE(earlier.isEmpty());

        // The same save with room to spare, for the size it grows to.
        const QString roomy = path(QStringLiteral("roomy.mdb"));
        ASSERT_TRUE(writeBytes(roomy, earlier));
        QProcess p;
        p.start(QStringLiteral(SETTINGS_TEST_HELPER), saveArguments(roomy));
        const Save s = finish(p);
        ASSERT_EQ(s.code, 0) << s.said.toStdString();
        ASSERT_EQ(s.said, "saved");
        grown = QFileInfo(roomy).size();
        ASSERT_GE(grown, qint64(earlier.size()) + 8 * kPage) << "the save must grow the file";
        ASSERT_EQ(loadSettings(roomy).values, expectedAfterSave(generationRow(2, kLongMemo)));
    }

    // The helper's one save of the long row into `file`, every file it
    // writes capped at `limit` bytes (EFBIG, not SIGXFSZ).
    Save saveWithFileSizeLimit(const QString& file, rlim_t limit)
    {
        QProcess p;
        p.setChildProcessModifier([limit] {
            const struct rlimit cap{limit, limit};
            ::setrlimit(RLIMIT_FSIZE, &cap);
            ::signal(SIGXFSZ, SIG_IGN);
        });
        p.start(QStringLiteral(SETTINGS_TEST_HELPER), saveArguments(file));
        return finish(p);
    }

    // What a load finds afterwards must agree with what the save said.
    void expectOneWholeRow(const QString& file, const Save& s)
    {
        const LoadResult loaded = loadSettings(file);
        ASSERT_EQ(loaded.outcome, LoadOutcome::Read);
        if (s.code == 0) {
            EXPECT_EQ(s.said, "saved");
            EXPECT_EQ(loaded.values, expectedAfterSave(generationRow(2, kLongMemo)));
        } else {
            EXPECT_EQ(s.code, 1) << s.said.toStdString();
            EXPECT_EQ(s.said, "failed");
            EXPECT_EQ(loaded.values, expectedAfterSave(generationRow(1)));
        }
    }

    QByteArray earlier;
    qint64 grown = 0;
};

TEST_F(SettingsDiskFull, FileSizeLimitKeepsTheEarlierRow)
{
    // Inside the journal, around the old size, spread between the old and
    // the new size, and at the new size: each save that cannot reach the
    // new size fails.
    const qint64 old = earlier.size();
    std::vector<qint64> limits{512, 2000, old - 1, old, old + 1};
    for (int step = 1; step < 10; ++step)
        limits.push_back(old + (grown - old) * step / 10);
    limits.push_back(grown - 1);
    limits.push_back(grown);
    int failedAfterTheOldSize = 0;
    for (const qint64 limit : limits) {
        SCOPED_TRACE(limit);
        const QString file = path(QStringLiteral("limited.mdb"));
        QFile::remove(file + QStringLiteral("-journal"));
        ASSERT_TRUE(writeBytes(file, earlier));
        const Save s = saveWithFileSizeLimit(file, rlim_t(limit));
        EXPECT_EQ(s.code == 0, limit >= grown) << s.said.toStdString();
        expectOneWholeRow(file, s);
        if (s.code != 0 && limit > old)
            ++failedAfterTheOldSize;
        // The file takes the next save as if nothing had happened.
        EXPECT_TRUE(saveSettings(file, generationRow(3)));
        EXPECT_EQ(loadSettings(file).values, expectedAfterSave(generationRow(3)));
    }
    EXPECT_EQ(failedAfterTheOldSize, 11);
}

TEST_F(SettingsDiskFull, FullTmpfsKeepsTheEarlierRow)
{
    const QString seed = path(QStringLiteral("seed"));
    const QString disk = path(QStringLiteral("disk"));
    ASSERT_TRUE(QDir().mkpath(seed));
    ASSERT_TRUE(QDir().mkpath(disk));
    ASSERT_TRUE(writeBytes(seed + QStringLiteral("/config.mdb"), earlier));

    // The old file's pages, then from no free page at all to enough for the
    // grown file and its journal.
    const qint64 oldPages = (earlier.size() + kPage - 1) / kPage;
    const qint64 neededPages = (grown + kPage - 1) / kPage + 8;
    int failed = 0, saved = 0;
    for (qint64 free = 0; free <= neededPages - oldPages; ++free) {
        SCOPED_TRACE(free);
        const QString kept = path(QStringLiteral("kept-%1").arg(free));
        QProcess p;
        p.start(QStringLiteral(TMPFS_RUNNER),
                QStringList{QString::number((oldPages + free) * kPage), disk, seed, kept,
                            QStringLiteral(SETTINGS_TEST_HELPER)}
                    + saveArguments(disk + QStringLiteral("/config.mdb")));
        const Save s = finish(p);
        if (s.code == kNamespacesUnavailable)
            GTEST_SKIP() << "no private mount namespace here";
        ASSERT_TRUE(s.code == 0 || s.code == 1) << s.code << " " << s.said.toStdString();
        (s.code == 0 ? saved : failed)++;
        // The next start reads what was left, a journal included.
        expectOneWholeRow(kept + QStringLiteral("/config.mdb"), s);
    }
    EXPECT_GT(failed, 4);
    EXPECT_GT(saved, 0);
}

} // namespace
} // namespace bc::test
