// The batch run end to end over the real composer and writers: a scripted
// host stands in for the window, the files land in a temporary folder.

#include "BatchRun.h"
#include "BatchTestHosts.h"
#include "Decoders.h"
#include "FileBytes.h"
#include "HeadlessBatchHost.h"
#include "LabelOutput.h"
#include "ReadOnlyPath.h"
#include "SymbologyTable.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace bc;

namespace {

using Kind = HeadlessBatchHost::Message::Kind;

using bctest::HookHost;
using bctest::smallDesign;

// Each test builds its own fixture: a temporary folder with an "out" folder inside it, the real
// composer, and a label output made without a print sink. The scripted host answers the folder
// chooser with "out". save_files makes every run a saving run unless a test changes it.
struct Fixture {
    QTemporaryDir dir;
    QString out;
    BatchRunState state;
    Composer composer;
    std::unique_ptr<HookHost> host;
    std::unique_ptr<LabelOutput> output;

    // codeIndex picks the symbology of smallDesign. It defaults to CODE-128; the EAN-13 tests pass
    // kEan13.
    explicit Fixture(int codeIndex = kCode128)
    {
        out = dir.filePath(QStringLiteral("out"));
        // The folder exists before any run, because the host hands it back as the chosen folder
        // and files() lists it afterwards.
        QDir().mkpath(out);
        BatchRunSetup setup;
        // Width and height as the user would type them. The pictures come out 300 x 150, as the
        // first test checks.
        setup.widthText = QStringLiteral("300");
        setup.heightText = QStringLiteral("150");
        host = std::make_unique<HookHost>(smallDesign(codeIndex), setup);
        host->chosenFolder = out;
        output = std::make_unique<LabelOutput>(composer, state, QStringLiteral(BARCODE_PROGRAM_DIR));
        // The printing tests turn this off and set print_mode instead.
        state.save_files = true;
    }
    // An auto-counting source starting at start. The quantity is kept as typed, so it may be
    // empty, padded or not a number, as the quantity test needs.
    void sequence(const char* start, const char* qty)
    {
        host->setup().source.autoadd = true;
        host->setup().source.startCode = QString::fromUtf8(start);
        host->setup().source.quantity = QString::fromUtf8(qty);
    }
    QString textFile(const char* name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(QString::fromUtf8(name));
        bctest::writeAll(path, bytes);
        return path;
    }
    // Writes the records, and titles if any are given, into files in the temporary folder. With
    // nameFromData false the pictures are named by record number (1.png, 2.png, ...) rather than
    // by their data.
    void lines(const QByteArray& bytes, bool nameFromData = true, const QByteArray& titles = {})
    {
        host->setup().source.textPath = textFile("data.txt", bytes);
        if (!titles.isEmpty())
            host->setup().source.titlePath = textFile("titles.txt", titles);
        host->setup().source.nameFromData = nameFromData;
    }
    // Every call builds a fresh BatchRun over the same host, output and state. A second run
    // therefore writes into the same folder and sees what the first one left behind.
    BatchRun::Summary run() { return BatchRun(*host, *output, state).run(); }
    QStringList files() const
    {
        // Hidden files are listed too, and the list is sorted by name. So "X100.png" sorts before
        // "X99.png" in the expected lists.
        return QDir(out).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    // Returns an empty string when nothing was said, so tests can compare it without checking the
    // count first.
    QString lastMessage() const { return host->messages.empty() ? QString() : host->messages.back().text; }
};

} // namespace

// Start X99 and quantity 2 make X99 then X100: the digits carry past two places. The picture names
// follow the codes.
TEST(BatchRun, SequenceWritesOneNamedImagePerCode)
{
    Fixture f;
    f.sequence("X99", "2");
    const auto s = f.run();
    EXPECT_EQ(s.end, BatchRun::End::Completed);
    EXPECT_EQ(f.files(), (QStringList{"X100.png", "X99.png"}));
    EXPECT_EQ(f.lastMessage(), QStringLiteral("2 个全部完成，是否打开文件夹查看？"));
    EXPECT_EQ(f.host->messages.back().kind, Kind::Question);
    EXPECT_EQ(f.host->progressText, QStringLiteral("2 / 2"));
    EXPECT_EQ(f.host->dataField(), QStringLiteral("X100"));   // the last code stays in the field
    // The sheet name is taken from the first label even in a run that makes no sheet: the folder,
    // a slash, X99 and _A4.
    EXPECT_EQ(f.state.job.a4_sheet_name, f.out + QStringLiteral("/X99_A4"));
    EXPECT_TRUE(QImage(f.out + QStringLiteral("/X99.png")).size() == QSize(300, 150));

    // A second run answered Yes shows the folder once, with a trailing slash.
    f.host->openFolderAnswer = true;
    f.run();
    EXPECT_EQ(f.host->shownFolders, QStringList{f.out + QLatin1Char('/')});
}

TEST(BatchRun, CancelAfterTheFifthLabelKeepsFiveImages)
{
    Fixture f;
    f.sequence("C01", "10");
    f.host->afterLabel = [&](int labels) {
        if (labels == 5)
            f.state.cancel_requested = true;   // pressed while record 5 is composed
    };
    const auto s = f.run();
    EXPECT_EQ(s.end, BatchRun::End::Cancelled);
    // The five pictures written before the cancel stay. The progress stops at 5 while its maximum
    // keeps the 10 announced.
    EXPECT_EQ(f.files().size(), 5);
    EXPECT_EQ(f.lastMessage(), QStringLiteral("成功取消。"));
    EXPECT_EQ(f.host->progressText, QStringLiteral("5 / 10"));
    EXPECT_EQ(f.host->progressMaximum, 10);
}

// Runs that end before or without labels: what the user is told and what is
// left on disk.
TEST(BatchRun, RunsThatEndEarly)
{
    // An empty message means the host must have said nothing at all. The kind is checked only when
    // a message is expected.
    struct Case {
        const char* what;
        std::function<void(Fixture&)> arrange;
        BatchRun::End end;
        Kind kind;
        QString message;   // empty: nothing said
        QStringList files;
    };
    const QString badNameWarning = QStringLiteral("文件名 B/2 不符合Windows规则\n不能包含下列任何字符：\n\\ / : * ? \" < > |");
    const Case cases[] = {
        {"quantity 0: the folder is settled, nothing composed",
         [](Fixture& f) { f.sequence("A1", "0"); }, BatchRun::End::Completed, Kind::Question,
         QStringLiteral("0 个全部完成，是否打开文件夹查看？"), {}},
        {"start code without digits: fails after the folder",
         [](Fixture& f) { f.sequence("ABC", "3"); }, BatchRun::End::Failed, Kind::Plain,
         QStringLiteral("出错了"), {}},
        {"no source chosen",
         [](Fixture&) {}, BatchRun::End::NoSource, Kind::Information,
         QStringLiteral("无法生成条形码，请先选择文件。"), {}},
        {"the folder chooser cancelled",
         [](Fixture& f) { f.sequence("A1", "3"); f.host->chosenFolder.clear(); },
         BatchRun::End::FolderCancelled, Kind::Plain, QString(), {}},
        {"the default folder deleted since",
         [](Fixture& f) {
             // Option 1 uses the default folder. The path lies under the temporary folder but was
             // never made, so the run ends FolderMissing before it composes anything.
             f.sequence("A1", "3");
             f.host->setup().folderOption = 1;
             f.host->setup().defaultFolder = f.dir.filePath(QStringLiteral("gone/"));
         },
         BatchRun::End::FolderMissing, Kind::Warning, QStringLiteral("默认文件夹不存在，请重新设置"), {}},
        {"a name with a slash: earlier images stay",
         [](Fixture& f) { f.lines("A1\nB/2\nC3\n"); }, BatchRun::End::BadName, Kind::Warning, badNameWarning,
         {"A1.png"}},
        {"an empty text file ends silently",
         [](Fixture& f) { f.lines(""); }, BatchRun::End::SourceRefused, Kind::Plain, QString(), {}},
        {"a text file of binary junk is just text",
         [](Fixture& f) { f.lines(QByteArray("\x00\xff\xfe\x01", 4), false); }, BatchRun::End::Completed,
         Kind::Question, QStringLiteral("1 个全部完成，是否打开文件夹查看？"), {"1.png"}},
    };
    // A fresh fixture for each case, so no case sees another case's files or messages.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        c.arrange(f);
        const auto s = f.run();
        EXPECT_EQ(s.end, c.end);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(f.host->messages.empty()) << f.lastMessage().toStdString();
        } else {
            ASSERT_FALSE(f.host->messages.empty());
            EXPECT_EQ(f.host->messages.back().kind, c.kind);
            EXPECT_EQ(f.lastMessage(), c.message);
        }
        EXPECT_EQ(f.files(), c.files);
    }
}

// The quantity field: an empty one counts ten and then shows "10"; anything
// typed stays as typed, also when the sequence refuses it.
TEST(BatchRun, AnEmptyQuantityCountsTenAndFillsTheField)
{
    // announced is the count the run reports and then writes. fieldAfter is what the quantity
    // field holds after the run.
    struct Case {
        const char* quantity;
        BatchRun::End end;
        int announced;
        QString fieldAfter;
    };
    const Case cases[] = {
        {"", BatchRun::End::Completed, 10, QStringLiteral("10")},
        {"3", BatchRun::End::Completed, 3, QStringLiteral("3")},
        {" 2", BatchRun::End::Completed, 2, QStringLiteral(" 2")},
        {"ab", BatchRun::End::Failed, 0, QStringLiteral("ab")},
    };
    // " 2" counts two yet stays " 2" in the field. "ab" fails with nothing announced and stays
    // "ab". Only the empty field is rewritten, to "10".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quantity);
        Fixture f;
        f.sequence("Q1", c.quantity);
        const auto s = f.run();
        EXPECT_EQ(s.end, c.end);
        EXPECT_EQ(s.announced, c.announced);
        // Every announced label is written: 10 files for the empty field, 0 for "ab".
        EXPECT_EQ(f.files().size(), c.announced);
        EXPECT_EQ(f.host->setup().source.quantity, c.fieldAfter);
    }
}

// A default folder text that names no existing folder opens the default-folder dialog once.
// Pointing it at "out", with a trailing slash, then completes the run.
TEST(BatchRun, DefaultFolderMissingOpensTheFolderDialog)
{
    Fixture f;
    f.sequence("A1", "1");
    f.host->setup().folderOption = 1;
    f.host->setup().defaultFolder = QStringLiteral("默认文件夹");   // never chosen
    f.run();
    EXPECT_EQ(f.host->defaultFolderDialogs, 1);

    f.host->setup().defaultFolder = f.out + QLatin1Char('/');
    EXPECT_EQ(f.run().end, BatchRun::End::Completed);
    EXPECT_EQ(f.files(), QStringList{"A1.png"});
}

TEST(BatchRun, OnlyTheFirstValidationErrorIsShownAndEveryRecordIsComposed)
{
    Fixture f(kEan13);
    // Records 4 and 5 carry wrong check digits.
    f.lines("6971234567895\n6901234567892\n4006381333931\n6971234567890\n6971234567891\n9780306406157\n");
    // All six records are composed and written, the two invalid ones included.
    const auto s = f.run();
    EXPECT_EQ(s.end, BatchRun::End::Completed);
    EXPECT_EQ(f.files().size(), 6);
    // Only one validation error line is shown, and it is record 4's data, the first bad one.
    ASSERT_EQ(f.host->errorLines.size(), 1);
    EXPECT_TRUE(f.host->errorLines.front().startsWith(QStringLiteral("6971234567890"))) << f.host->errorLines.front().toStdString();
    ASSERT_EQ(s.problems.size(), 1u);
    // Record numbers in problems count from zero, so 3 is the fourth record. The run lists only
    // this one problem.
    EXPECT_EQ(s.problems.front().record, 3);
}

TEST(BatchRun, TheLaterRecordOfTheSameNameWins)
{
    Fixture f;
    // Both records are named SAME, with titles "first" and "second". The second picture overwrites
    // the first.
    f.lines("SAME\nSAME\n", true, "first\nsecond\n");
    f.run();
    ASSERT_EQ(f.files(), QStringList{"SAME.png"});
    EXPECT_EQ(f.host->titleField(), QStringLiteral("second"));
    // The saved file equals the composer's last label. Both sides are brought to RGB32, so
    // differing image formats cannot fail the comparison.
    EXPECT_EQ(QImage(f.out + QStringLiteral("/SAME.png")).convertToFormat(QImage::Format_RGB32),
              f.composer.label().convertToFormat(QImage::Format_RGB32));
}

TEST(BatchRun, NumberedRecordsOverwriteTheirEarlierRun)
{
    Fixture f;
    f.lines("A\nB\nC\n", false);
    f.run();
    // The second run writes the same three numbered names, so it replaces the files rather than
    // adding beside them.
    f.run();
    EXPECT_EQ(f.files(), (QStringList{"1.png", "2.png", "3.png"}));
}

TEST(BatchRun, AReadOnlyFolderEndsTheRunWithTheReason)
{
    // One pass with a sequence source and one with a text file source, since they report the
    // failure differently.
    for (bool sequence : {true, false}) {
        Fixture f;
        if (sequence)
            f.sequence("A1", "3");
        else
            f.lines("A1\nA2\n");
        // The guard keeps "out" read-only while it lives. Where that cannot be done the whole test
        // is skipped, not just this pass.
        bctest::ReadOnlyPath guard(f.out);
        if (!guard.active)
            GTEST_SKIP() << "cannot make a folder read-only here";
        const auto s = f.run();
        EXPECT_EQ(s.end, BatchRun::End::Failed);
        ASSERT_FALSE(f.host->messages.empty());
        const auto& m = f.host->messages.back();
        // The sequence says 出错了 first; the file sources show the failure itself.
        EXPECT_EQ(m.kind, sequence ? Kind::Plain : Kind::Error);
        EXPECT_TRUE(m.text.contains(QStringLiteral("无法保存图片文件"))) << m.text.toStdString();
        if (sequence)
            EXPECT_TRUE(m.text.startsWith(QStringLiteral("出错了\n")));
        // Not one picture counts as done.
        EXPECT_EQ(s.done, 0);
    }
}

TEST(BatchRun, LongEan13DataIsCutOrSwitchedAsAnswered)
{
    for (auto answer : {HeadlessBatchHost::LongEan13::Cut, HeadlessBatchHost::LongEan13::SwitchToCode128}) {
        Fixture f(kEan13);
        f.host->longEan13 = answer;
        // Seventeen digits: Cut keeps the first thirteen under EAN-13, SwitchToCode128 keeps all
        // of them and changes the code type. Either way one numbered picture is written.
        f.lines("69712345678951234\n", false);
        f.run();
        if (answer == HeadlessBatchHost::LongEan13::Cut) {
            EXPECT_EQ(f.host->dataField(), QStringLiteral("6971234567895"));
            EXPECT_EQ(f.host->design().cb_codetype, kEan13);
        } else {
            EXPECT_EQ(f.host->dataField(), QStringLiteral("69712345678951234"));
            EXPECT_EQ(f.host->design().cb_codetype, kCode128);
        }
        EXPECT_EQ(f.files(), QStringList{"1.png"});
    }
}

TEST(BatchRun, VectorFilesIntoAFolderWithABlank)
{
    Fixture f;
    // A folder whose name holds a space, chosen in place of "out".
    f.out = f.dir.filePath(QStringLiteral("with blank"));
    QDir().mkpath(f.out);
    f.host->chosenFolder = f.out;
    f.host->design().cb_pic_type = 5;   // SVG
    f.sequence("V1", "2");
    const auto s = f.run();
    EXPECT_EQ(s.end, BatchRun::End::Completed);
    EXPECT_EQ(f.files(), (QStringList{"V1.svg", "V2.svg"}));
    // The file must hold SVG markup, not only carry the extension.
    EXPECT_TRUE(bctest::readAll(f.out + QStringLiteral("/V2.svg")).contains("<svg"));
    EXPECT_EQ(s.done, 2);
    EXPECT_EQ(f.host->progressText, QStringLiteral("2 / 2"));
}

TEST(BatchRun, PrintingRunsNeedThePrintingCore)
{
    Fixture f;
    f.sequence("P1", "2");
    f.state.print_mode = true;
    f.state.save_files = false;
    // This fixture's output has no print sink, so a printing run fails and writes nothing.
    const auto s = f.run();
    EXPECT_EQ(s.end, BatchRun::End::Failed);
    EXPECT_TRUE(f.files().isEmpty());
}

TEST(BatchRun, WorkbookRunsNameFromColumnTwoAndCountRows)
{
    // The same workbook written by libxlsxwriter (.xlsx) and by LibreOffice
    // (.xls) gives the same pictures.
    QStringList previous;
    // The run must give the same file names from both workbooks; previous holds the first book's
    // list for the second pass.
    for (const QString& book : {QStringLiteral(WORKBOOK_GENERATED_FIXTURE_DIR "/records.xlsx"),
                                QStringLiteral(WORKBOOK_FIXTURE_DIR "/records.xls")}) {
        SCOPED_TRACE(book.toStdString());
        Fixture f;
        f.host->setup().source.workbookPath = book;
        const auto s = f.run();
        EXPECT_EQ(s.end, BatchRun::End::Completed) << s.message.toStdString();
        // Workbook runs count rows, and the progress text says so after the count: announced of
        // announced.
        EXPECT_EQ(f.host->progressText, QStringLiteral("%1 / %1 行").arg(s.announced));
        EXPECT_EQ(f.files().size(), s.announced);
        // Names come from column two; img-1.png is one of them.
        EXPECT_TRUE(f.files().contains(QStringLiteral("img-1.png"))) << f.files().join(u' ').toStdString();
        EXPECT_EQ(f.host->titleField(), QStringLiteral("完"));   // the last row's column 3 stays
        if (!previous.isEmpty())
            EXPECT_EQ(f.files(), previous);
        previous = f.files();
    }
}

TEST(BatchRun, AWorkbookThatIsNoWorkbookIsRefusedWithItsReason)
{
    Fixture f;
    // Fourteen bytes: a zip signature followed by text, so the file looks like a workbook but
    // cannot be read as one. The refusal must name the file.
    f.host->setup().source.workbookPath = f.textFile("broken.xlsx", QByteArray("PK\x03\x04 truncated", 14));
    const auto s = f.run();
    EXPECT_EQ(s.end, BatchRun::End::SourceRefused);
    ASSERT_FALSE(f.host->messages.empty());
    EXPECT_EQ(f.host->messages.back().kind, Kind::Error);
    EXPECT_TRUE(f.host->messages.back().text.contains(QStringLiteral("broken.xlsx")))
        << f.host->messages.back().text.toStdString();
    EXPECT_TRUE(f.files().isEmpty());
}

TEST(BatchRun, EveryPictureHoldsItsOwnLabelWhileTheWritersRunBehind)
{
    // Pictures are encoded on worker threads from recycled buffers: each
    // file must still hold the label of its own record.
    Fixture f;
    // Twenty-four codes, Q100 to Q123. Each decoded picture must hold the code its file is named
    // after.
    f.sequence("Q100", "24");
    ASSERT_EQ(f.run().end, BatchRun::End::Completed);
    ASSERT_EQ(f.files().size(), 24);
    for (const QString& file : f.files()) {
        const bctest::Decoded d = bctest::zxingDecode(QImage(f.out + QLatin1Char('/') + file));
        ASSERT_TRUE(d.found) << file.toStdString();
        EXPECT_EQ(d.text + QStringLiteral(".png"), file);
    }
}

// EAN-13 data that EAN-13 cannot carry turns the rest of the run into
// CODE-128: whether the composer falls back or the length question is
// answered so, the record that caused it is a problem of the run.
TEST(BatchRun, ASwitchFromEan13ToCode128IsAProblemOfItsRecord)
{
    // Two ways into CODE-128: letters the composer cannot put in EAN-13, and over-long digits with
    // the length question answered Yes.
    struct Case {
        const char* what;
        QByteArray lines;
        HeadlessBatchHost::LongEan13 answer;
    };
    const Case cases[] = {
        {"letters", "6971234567895\nABC-1\n6971234567901\n", HeadlessBatchHost::LongEan13::Cut},
        {"too long, answered Yes", "6971234567895\n69712345678951234\n6971234567901\n",
         HeadlessBatchHost::LongEan13::SwitchToCode128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // EAN-13 design, numbered names, so the second record's picture is "2".
        Fixture f(kEan13);
        f.host->longEan13 = c.answer;
        f.lines(c.lines, false);
        const auto s = f.run();
        EXPECT_EQ(s.end, BatchRun::End::Completed);
        EXPECT_EQ(f.host->design().cb_codetype, kCode128);
        // record 1 counts from zero and means the second record, the one that caused the switch.
        const auto switched = std::find_if(s.problems.begin(), s.problems.end(), [](const BatchRun::Problem& p) {
            return p.reason == QStringLiteral("EAN-13 无法容纳此数据，从这条记录起改用 CODE-128");
        });
        ASSERT_NE(switched, s.problems.end());
        EXPECT_EQ(switched->record, 1);
        EXPECT_EQ(switched->name, QStringLiteral("2"));
        // Only that record is named for the switch, although the third record is also drawn as
        // CODE-128.
        EXPECT_EQ(std::count_if(s.problems.begin(), s.problems.end(),
                                [&](const BatchRun::Problem& p) { return p.reason == switched->reason; }),
                  1);
        // All three records are still written.
        EXPECT_EQ(f.files(), (QStringList{"1.png", "2.png", "3.png"}));
    }
}

// Data zint refuses in a vector run is refused as the library's refusal of
// a raster label is: a problem with zint's own words, no picture, and the
// run goes on.
TEST(BatchRun, DataZintRefusesInAVectorRunIsAProblemAndTheRunGoesOn)
{
    Fixture f;
    f.host->design().cb_pic_type = 5;   // SVG
    // Under CODE-128 the middle record's characters are refused by zint, with error 204 as the
    // expected reason shows. The records around it are written.
    f.lines("SV1\n中文\nSV3\n");
    const auto s = f.run();
    EXPECT_EQ(s.end, BatchRun::End::Completed) << s.message.toStdString();
    // The refusal does not set stop_run, so the run goes on to SV3.
    EXPECT_FALSE(f.state.stop_run);
    EXPECT_EQ(f.files(), (QStringList{"SV1.svg", "SV3.svg"}));
    ASSERT_EQ(s.problems.size(), 1u);
    EXPECT_EQ(s.problems[0].record, 1);
    EXPECT_TRUE(s.problems[0].reason.startsWith(QStringLiteral("zint 程序拒绝了这条数据（zint 错误 204：")))
        << s.problems[0].reason.toStdString();
    // The closing question counts all three records, the refused one included, though only two
    // files were written.
    EXPECT_EQ(f.lastMessage(), QStringLiteral("3 个全部完成，是否打开文件夹查看？"));
}
