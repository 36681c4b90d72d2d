// The input of a batch changes while the batch runs: another program
// overwrites the workbook or text file in place, cuts it short, moves another
// file over it, or deletes it, just after the third label. The run must not
// crash, and must finish with what it read at its start: the same pictures,
// byte for byte, as a run over the untouched file.

#include "BatchRun.h"
#include "BatchTestHosts.h"
#include "FileBytes.h"
#include "HeadlessBatchHost.h"
#include "LabelOutput.h"
#include "SymbologyTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>

using namespace bc;

namespace {

using bctest::HookHost;

// Kind names the source format and Change the way the input is altered mid-run; both name()
// overloads supply text for the test traces, and name(Kind) also supplies the workbook file
// extension.
enum class Kind { Text, Xlsx, Xls };
enum class Change { OverwrittenInPlace, Truncated, ReplacedByRename, Deleted };

const char* name(Kind k)
{
    switch (k) {
    case Kind::Text: return "text";
    case Kind::Xlsx: return "xlsx";
    case Kind::Xls: return "xls";
    }
    return "";
}

const char* name(Change c)
{
    switch (c) {
    case Change::OverwrittenInPlace: return "overwritten in place";
    case Change::Truncated: return "truncated";
    case Change::ReplacedByRename: return "replaced by rename";
    case Change::Deleted: return "deleted";
    }
    return "";
}

// The bytes each run writes as its input before starting; runBatch compares the file against them
// again after the run to learn whether the change took effect.
QByteArray original(Kind k)
{
    switch (k) {
    case Kind::Text: return "T-1\nT-2\nT-3\nT-4\nT-5\nT-6\nT-7\n";
    case Kind::Xlsx: return bctest::readAll(QStringLiteral(WORKBOOK_GENERATED_FIXTURE_DIR "/records.xlsx"));
    case Kind::Xls: return bctest::readAll(QStringLiteral(WORKBOOK_FIXTURE_DIR "/records.xls"));
    }
    return {};
}

// Another file of the same kind, with other records.
QByteArray other(Kind k)
{
    switch (k) {
    case Kind::Text: return "OTHER-1\nOTHER-2\n";
    case Kind::Xlsx: return bctest::readAll(QStringLiteral(WORKBOOK_GENERATED_FIXTURE_DIR "/names_short.xlsx"));
    case Kind::Xls: return bctest::readAll(QStringLiteral(WORKBOOK_FIXTURE_DIR "/formats.xls"));
    }
    return {};
}

struct BatchOutcome {
    BatchRun::Summary summary;
    QHash<QString, QByteArray> pictures;
    QString lastMessage;
    bool inputChanged = false;   // the change did happen during the run
};

// One batch over the file `input` (and, for text, the titles file); `change`
// is applied to both after the third label.
BatchOutcome runBatch(const QTemporaryDir& dir, Kind kind, const QString& outName, std::optional<Change> change)
{
    // Text input gets "txt" and a workbook gets its kind's name, so Kind::Xlsx gives "input.xlsx".
    const QString input = dir.filePath(QStringLiteral("input.") + QLatin1String(kind == Kind::Text ? "txt" : name(kind)));
    const QString titles = dir.filePath(QStringLiteral("titles.txt"));
    bctest::writeAll(input, original(kind));
    bctest::writeAll(titles, "标题一\n标题二\n标题三\n标题四\n");
    const QString out = dir.filePath(outName);
    // Each run writes into its own subfolder of the shared temporary folder, so the pictures of
    // the untouched run and of every changed run stay apart.
    QDir().mkpath(out);

    LabelSettings design = bctest::smallDesign(kCode128);
    // The title is drawn on the label, so a run that picked up a changed titles file would produce
    // different pictures.
    design.cb_note = true;
    BatchRunSetup setup;
    setup.widthText = design.edt_w;
    setup.heightText = design.edt_h;
    if (kind == Kind::Text) {
        setup.source.textPath = input;
        setup.source.titlePath = titles;
    } else {
        setup.source.workbookPath = input;
    }
    HookHost host(design, setup);
    host.chosenFolder = out;
    if (change) {
        // The hook is called with the number of labels so far and acts only at 3; it alters the
        // titles file as well as the input, even for workbook kinds.
        host.afterLabel = [&](int labels) {
            if (labels != 3)
                return;
            for (const QString& file : {input, titles}) {
                const QByteArray replacement = file == titles ? QByteArray("新标题\n") : other(kind);
                switch (*change) {
                case Change::OverwrittenInPlace: {
                    QFile f(file);
                    // Opening ReadWrite without truncating keeps the same file on disk. The resize
                    // then cuts off the old tail: the 28-byte text becomes the 16-byte
                    // "OTHER-1\nOTHER-2\n".
                    ASSERT_TRUE(f.open(QIODevice::ReadWrite));   // the same file, not a new one
                    f.write(replacement);
                    f.resize(replacement.size());
                    break;
                }
                case Change::Truncated:
                    ASSERT_TRUE(QFile::resize(file, 0));
                    break;
                case Change::ReplacedByRename: {
                    const QString next = file + QStringLiteral(".next");
                    bctest::writeAll(next, replacement);
                    // Renaming over the existing name puts a new file at the path. A failing
                    // ASSERT here returns only from the lambda, so the titles file would be left
                    // unchanged.
                    ASSERT_EQ(std::rename(QFile::encodeName(next).constData(), QFile::encodeName(file).constData()), 0);
                    break;
                }
                case Change::Deleted:
                    ASSERT_TRUE(QFile::remove(file));
                    break;
                }
            }
        };
    }
    BatchRunState state;
    // Without save_files no pictures would reach the output folder for the comparison.
    state.save_files = true;
    Composer composer;
    LabelOutput output(composer, state, {});
    BatchOutcome r;
    r.summary = BatchRun(host, output, state).run();
    // Hidden files are listed too, so a picture whose name starts with a dot still counts.
    for (const QString& picture : QDir(out).entryList(QDir::Files | QDir::Hidden))
        r.pictures.insert(picture, bctest::readAll(QDir(out).filePath(picture)));
    r.lastMessage = host.messages.empty() ? QString() : host.messages.back().text;
    // True when the input is gone or its bytes differ; a truncated input reads back empty, so it
    // differs from the original.
    r.inputChanged = !QFileInfo::exists(input) || bctest::readAll(input) != original(kind);
    return r;
}

TEST(SourceChanges, ARunFinishesWithWhatItReadAtItsStart)
{
    for (const Kind kind : {Kind::Text, Kind::Xlsx, Kind::Xls}) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const BatchOutcome untouched = runBatch(dir, kind, QStringLiteral("untouched"), std::nullopt);
        ASSERT_EQ(untouched.summary.end, BatchRun::End::Completed) << name(kind);
        // More than three announced labels means the change after the third label falls inside the
        // run, not after its end.
        ASSERT_GT(untouched.summary.announced, 3) << name(kind);
        ASSERT_EQ(untouched.pictures.size(), untouched.summary.announced) << name(kind);

        for (const Change change : {Change::OverwrittenInPlace, Change::Truncated, Change::ReplacedByRename,
                                    Change::Deleted}) {
            SCOPED_TRACE(std::string(name(kind)) + ", " + name(change));
            // The same folder is reused, and runBatch rewrites the input at each start. Output
            // folders are "changed-0" to "changed-3", from the enum values.
            const BatchOutcome changed = runBatch(dir, kind, QStringLiteral("changed-%1").arg(int(change)), change);
            EXPECT_TRUE(changed.inputChanged);
            EXPECT_EQ(changed.summary.end, BatchRun::End::Completed) << changed.summary.message.toStdString();
            EXPECT_EQ(changed.summary.done, untouched.summary.announced);
            EXPECT_EQ(changed.lastMessage, untouched.lastMessage);
            EXPECT_EQ(changed.pictures.keys().size(), untouched.pictures.size());
            // value() yields an empty array for a missing key, so a missing picture also fails
            // this check.
            for (auto it = untouched.pictures.cbegin(); it != untouched.pictures.cend(); ++it)
                EXPECT_EQ(changed.pictures.value(it.key()), it.value()) << it.key().toStdString();
        }
    }
}

} // namespace
