// barcode-cli batch when the disk fills up part-way through a run: once
// through a file-size limit on the process (a later, bigger picture no longer
// fits), once on a real small tmpfs in a private mount namespace ("no space
// left on device"). The run must stop with the failure's own reason and the
// file it names, exit 3, claim nothing it did not write, and leave only whole
// pictures under their final names.

#include "CliBatchFixture.h"
#include "Decoders.h"
#include "FileBytes.h"

#include <QDir>
#include <QHash>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace {

using bctest::CliRun;

const QString kProgram = bctest::cliProgram();
// tmpfs_runner's answer when namespaces or tmpfs mounts are not available.
constexpr int kNamespacesUnavailable = 125;

// A run on a full disk may take its time to give up.
CliRun finish(QProcess& p) { return bctest::finishCli(p, 120000); }

// The records of a run in order: the data each label carries and the name
// of its picture.
struct Record {
    QString data;
    QString name;
};

class CliDiskFull : public clitest::CliBatchTest {
protected:
    void SetUp() override
    {
        CliBatchTest::SetUp();
        design.edt_w = QStringLiteral("600");
    }

    // The pictures of an unhindered run of the same batch, by name.
    QHash<QString, QByteArray> reference(const QStringList& source)
    {
        const QString out = tmp.filePath(QStringLiteral("reference"));
        QDir(out).removeRecursively();
        QProcess p;
        p.start(kProgram, batchArgs(source, out));
        const CliRun r = finish(p);
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        QHash<QString, QByteArray> pictures;
        for (const QString& name : QDir(out).entryList(QDir::Files | QDir::Hidden))
            pictures.insert(name, bctest::readAll(QDir(out).filePath(name)));
        return pictures;
    }

    // The batch with every file the process writes capped at `limit` bytes;
    // a write past it fails with EFBIG instead of killing the process.
    CliRun withFileSizeLimit(const QStringList& source, const QString& out, rlim_t limit)
    {
        QProcess p;
        p.setChildProcessModifier([limit] {
            const struct rlimit cap{limit, limit};
            ::setrlimit(RLIMIT_FSIZE, &cap);
            ::signal(SIGXFSZ, SIG_IGN);
        });
        p.start(kProgram, batchArgs(source, out));
        return finish(p);
    }

    // The batch writing into `folder` covered by a tmpfs of `bytes`; what the
    // tmpfs holds afterwards is copied to `kept`.
    CliRun onSmallTmpfs(const QStringList& source, const QString& folder, qint64 bytes, const QString& kept)
    {
        QProcess p;
        p.start(QStringLiteral(TMPFS_RUNNER),
                QStringList{QString::number(bytes), folder, QStringLiteral("-"), kept, kProgram}
                    + batchArgs(source, folder));
        return finish(p);
    }
};

// What every run that the disk stopped must show: exit 3, the failure's own
// reason naming the first picture that was not written, a count that stops
// before it, no word of success, and on disk only whole pictures (byte for
// byte those of the unhindered run) with every counted one among them.
// Returns the count of pictures reported written.
int expectStoppedWithWholePictures(const CliRun& r, const std::vector<Record>& records, const QString& format,
                                   const QString& shownFolder, const QString& folderOnDisk,
                                   const QHash<QString, QByteArray>& reference, const QString& reason)
{
    const QString extension = QLatin1Char('.') + format;
    const std::string said = r.err.toStdString();
    EXPECT_EQ(r.code, 3) << said;
    EXPECT_FALSE(r.err.contains(QStringLiteral("全部完成"))) << said;

    static const QRegularExpression summaryLine(
        QStringLiteral("barcode-cli: 完成 (\\d+) / (\\d+) 条记录，(\\d+) 张图片写入"));
    const QRegularExpressionMatch m = summaryLine.match(r.err);
    EXPECT_TRUE(m.hasMatch()) << said;
    if (!m.hasMatch())
        return -1;
    const int done = m.captured(1).toInt();
    const int written = m.captured(3).toInt();
    EXPECT_EQ(m.captured(2).toInt(), int(records.size()));
    EXPECT_EQ(done, written) << said;
    EXPECT_GT(written, 0) << said;
    EXPECT_LT(written, int(records.size())) << said;
    if (written <= 0 || written >= int(records.size()))
        return written;

    // No progress line ever ran ahead of what was on disk.
    static const QRegularExpression progressLine(QStringLiteral("barcode-cli: progress (\\d+) / "));
    for (auto it = progressLine.globalMatch(r.err); it.hasNext();)
        EXPECT_LE(it.next().captured(1).toInt(), written) << said;

    // The reason is the system's, for the first picture the count leaves out.
    const QString firstMissing = records[size_t(written)].name + extension;
    EXPECT_TRUE(r.err.contains(QStringLiteral("无法保存图片文件 ") + shownFolder + QLatin1Char('/') + firstMissing
                               + QLatin1Char('\n') + reason))
        << said;

    const QDir disk(folderOnDisk);
    for (int i = 0; i < written; ++i) {
        const QString name = records[size_t(i)].name + extension;
        const QString path = disk.filePath(name);
        EXPECT_EQ(bctest::readAll(path), reference.value(name)) << name.toStdString();
        if (format == QLatin1String("png")) {
            EXPECT_EQ(bctest::zxingDecode(QImage(path)).text, records[size_t(i)].data) << name.toStdString();
        }
    }
    EXPECT_FALSE(disk.exists(firstMissing)) << firstMissing.toStdString();
    // Whatever else is there is whole too; no temporary file is left over.
    for (const QString& name : disk.entryList(QDir::Files | QDir::Hidden)) {
        EXPECT_FALSE(name.startsWith(QLatin1Char('.'))) << name.toStdString();
        EXPECT_TRUE(reference.contains(name)) << name.toStdString();
        EXPECT_EQ(bctest::readAll(disk.filePath(name)), reference.value(name)) << name.toStdString();
    }
    return written;
}

// Text records whose pictures grow with the record: each line holds more
// characters of CODE-128, so more bars and edges to compress.
std::vector<Record> growingRecords(int count)
{
    std::vector<Record> records;
    const QString letters = QStringLiteral("QWERTYUIOPASDFGHJKLZXCVBNMQWERTYUIOPASDFGHJKLZXCVBNM");
    for (int i = 0; i < count; ++i) {
        const QString data = QStringLiteral("G%1").arg(i, 2, 10, QLatin1Char('0')) + letters.left(i);
        records.push_back({data, data});
    }
    return records;
}

// Raster pictures are written by the program's own writers on worker
// threads; vector pictures by the zint program, which exits 0 also when its
// writes failed.
const char* const kFormats[] = {"png", "svg", "eps", "pcx"};

TEST_F(CliDiskFull, FileSizeLimitStopsTheRunAtTheFirstPictureThatDoesNotFit)
{
    const std::vector<Record> records = growingRecords(24);
    QByteArray lines;
    for (const Record& r : records)
        lines += r.data.toUtf8() + '\n';
    const QString data = tmp.filePath(QStringLiteral("growing.txt"));
    bctest::writeAll(data, lines);

    for (const char* format : kFormats) {
        SCOPED_TRACE(format);
        const QString extension = QLatin1Char('.') + QLatin1String(format);
        const QStringList source{QStringLiteral("--txt"), data, QStringLiteral("--format"), QLatin1String(format)};
        const QHash<QString, QByteArray> pictures = reference(source);
        ASSERT_EQ(pictures.size(), int(records.size()));
        std::vector<qint64> sizes;
        for (const Record& r : records)
            sizes.push_back(pictures.value(r.name + extension).size());

        // A limit that the pictures before record k fit under and none from
        // k on does, with k as near the middle as the measured sizes allow.
        const int middle = int(sizes.size()) / 2;
        int split = -1;
        for (int k = 1; k < int(sizes.size()); ++k) {
            const qint64 before = *std::max_element(sizes.begin(), sizes.begin() + k);
            const qint64 after = *std::min_element(sizes.begin() + k, sizes.end());
            if (before < after && (split < 0 || std::abs(k - middle) < std::abs(split - middle)))
                split = k;
        }
        ASSERT_GT(split, 2) << "the pictures do not grow with their records";
        const qint64 fits = *std::max_element(sizes.begin(), sizes.begin() + split);
        const qint64 tooBig = *std::min_element(sizes.begin() + split, sizes.end());

        const QString out = tmp.filePath(QStringLiteral("out-") + QLatin1String(format));
        const CliRun r = withFileSizeLimit(source, out, rlim_t((fits + tooBig) / 2));
        const int written = expectStoppedWithWholePictures(r, records, QLatin1String(format), out, out, pictures,
                                                           QStringLiteral("文件太大"));
        EXPECT_EQ(written, split) << r.err.toStdString();

        // Exactly the pictures that fit are there.
        QStringList expected;
        for (int i = 0; i < split; ++i)
            expected << records[size_t(i)].name + extension;
        expected.sort();
        EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden, QDir::Name).join(u' ').toStdString(),
                  expected.join(u' ').toStdString());
    }
}

TEST_F(CliDiskFull, FullTmpfsStopsTheRunWithNoSpaceLeft)
{
    std::vector<Record> records;
    for (int i = 1; i <= 40; ++i) {
        const QString code = QStringLiteral("S%1").arg(i, 3, 10, QLatin1Char('0'));
        records.push_back({code, code});
    }
    for (const char* format : kFormats) {
        SCOPED_TRACE(format);
        const QString extension = QLatin1Char('.') + QLatin1String(format);
        const QStringList source{QStringLiteral("--sequence"), QStringLiteral("S001"), QStringLiteral("--qty"),
                                 QStringLiteral("40"), QStringLiteral("--format"), QLatin1String(format)};
        const QHash<QString, QByteArray> pictures = reference(source);
        ASSERT_EQ(pictures.size(), 40);

        // Room for about half the pictures, in whole pages as tmpfs counts them.
        qint64 bytes = 0;
        for (int i = 0; i < 20; ++i)
            bytes += (pictures.value(records[size_t(i)].name + extension).size() + 4095) / 4096 * 4096;

        const QString folder = tmp.filePath(QStringLiteral("disk-") + QLatin1String(format));
        const QString kept = tmp.filePath(QStringLiteral("kept-") + QLatin1String(format));
        ASSERT_TRUE(QDir().mkpath(folder));
        const CliRun r = onSmallTmpfs(source, folder, bytes, kept);
        if (r.code == kNamespacesUnavailable)
            GTEST_SKIP() << "no private mount namespace here: " << r.err.toStdString();
        // A sequence says "出错了" first, then the reason.
        EXPECT_TRUE(r.err.contains(QStringLiteral("出错了\n无法保存图片文件 "))) << r.err.toStdString();
        const int written = expectStoppedWithWholePictures(r, records, QLatin1String(format), folder, kept,
                                                           pictures, QStringLiteral("磁盘空间不足"));
        // Nearly the room's worth was written: the disk, not something else,
        // stopped the run.
        EXPECT_GE(written, 12) << r.err.toStdString();
    }
}

} // namespace
