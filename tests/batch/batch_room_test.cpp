// Labels without room for a symbol that scans, through the label pipeline:
// on paper (a strip or a sheet of a printing run, a single print) such a
// label takes no place and prints nothing, and the record is a problem in
// the composer's words; as a picture it is written without a symbol, named
// as a problem and not counted as made. The batch check names exactly the
// records the run refuses, in the same words, for pictures and for paper.

#include "BatchCheck.h"
#include "BatchRun.h"
#include "Decoders.h"
#include "FileBytes.h"
#include "HeadlessBatchHost.h"
#include "ImageWriter.h"
#include "PrintJob.h"
#include "PrintSink.h"
#include "RecordingPrinterBackend.h"
#include "SymbologyTable.h"
#include "ZintTexts.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <set>

using namespace bc;

namespace {

using Kind = HeadlessBatchHost::Message::Kind;

// 40 letters of CODE-128: some 475 modules, more than a 40 mm label holds
// at 2 dots a module, or a 300-pixel picture at one pixel a module.
const QString kLong = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMN");

// A 40 x 30 mm label at 203 dpi.
constexpr int kLabelW = 320;
constexpr int kLabelH = 240;

// A headless host that notes what the composer said of each label.
class NotingHost : public HeadlessBatchHost {
public:
    using HeadlessBatchHost::HeadlessBatchHost;
    std::vector<ComposeResult> results;
    void reflect(const LabelOutcome& outcome, const LabelSettings& settings) override
    {
        results.push_back(outcome.composed);
        HeadlessBatchHost::reflect(outcome, settings);
    }
    QStringList said(Kind kind) const
    {
        QStringList out;
        for (const Message& m : messages)
            if (m.kind == kind)
                out << m.text;
        return out;
    }
};

LabelSettings design()
{
    LabelSettings d;
    d.cb_codetype = kCode128;
    d.memo1 = QStringLiteral("R-1");
    d.cb_size = d.cb_size1 = QStringLiteral("12");
    d.edt_w = QString::number(kLabelW);
    d.edt_h = QString::number(kLabelH);
    return d;
}

// What the composer says of `data` on a label of this design and size for
// `target`: the oracle the pipeline's words are held against.
ComposeResult judged(LabelTarget target, const QString& data, int width = kLabelW, int height = kLabelH)
{
    LabelSettings d = design();
    Composer composer;
    composer.setTarget(target);
    return composer.judge(d, kSymCode128, width, height, data, d.edt_note);
}

QString decoded(const QImage& image, QRect area) { return bctest::zxingDecode(image.copy(area)).text; }

// The print sink's host and a headless batch host over a recording printer.
struct PaperRun : PrintSinkHost {
    QTemporaryDir dir;
    BatchRunState state;
    Composer composer;
    RecordingPrinterBackend printer;
    PrintSettings print;
    std::unique_ptr<PrintSink> sink;
    std::unique_ptr<NotingHost> host;
    std::unique_ptr<LabelOutput> output;

    PaperRun()
    {
        printer.installed = {QStringLiteral("Label203")};
        print.cb_printers = QStringLiteral("Label203");
        print.strip_columns = 2;
        print.dpi_x = print.dpi_y = 203;
        print.label_w_mm = 40;
        print.label_h_mm = 30;
        sink = std::make_unique<PrintSink>(*this, &printer);
        BatchRunSetup setup;
        setup.widthText = QString::number(kLabelW);
        setup.heightText = QString::number(kLabelH);
        host = std::make_unique<NotingHost>(design(), setup);
        host->chosenFolder = dir.path();
        output = std::make_unique<LabelOutput>(composer, state, QString(), sink.get());
    }
    PrintSettings printSettings() override { return print; }
    void warnNoPrinter(const QString&) override {}
    void pauseAfterStrip(int) override {}
    int sheetPictureType() override { return 0; }

    SourceChoice lines(const QStringList& records)
    {
        SourceChoice c;
        c.textPath = dir.filePath(QStringLiteral("records.txt"));
        bctest::writeAll(c.textPath, (records.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
        return c;
    }
};

} // namespace

// The oracle itself: the composer refuses the long data on a 40 x 30 mm
// label at 203 dpi and takes the short one, so the cases below test what
// they mean to.
TEST(RoomOnPaper, TheCasesAreWhatTheComposerSays)
{
    const ComposeResult longOne = judged(LabelTarget::paper(203, true), kLong);
    EXPECT_TRUE(longOne.noRoom);
    EXPECT_TRUE(longOne.encodeFailed);
    EXPECT_FALSE(longOne.roomMessage.isEmpty());
    EXPECT_FALSE(judged(LabelTarget::paper(203, true), QStringLiteral("R-1")).noRoom);
    EXPECT_TRUE(judged(LabelTarget::picture(), kLong, 300, 150).noRoom);
    EXPECT_FALSE(judged(LabelTarget::picture(), QStringLiteral("R-1"), 300, 150).noRoom);
}

// Record 2 has no room: records 1 and 3 share the first strip side by
// side, record 2 is a problem in the composer's words, and the run counts
// two records done, not three.
TEST(RoomOnPaper, ABatchPrintLeavesNoHoleAndNamesTheRefusedRecord)
{
    PaperRun f;
    f.state.print_mode = true;
    f.host->setup().source = f.lines({QStringLiteral("R-1"), kLong, QStringLiteral("R-3")});
    const BatchRun::Summary s = BatchRun(*f.host, *f.output, f.state).run();
    EXPECT_EQ(s.end, BatchRun::End::Completed) << s.message.toStdString();

    // Printed labels were made for the printer's dots, one-bit on a roll.
    ASSERT_EQ(f.host->results.size(), 3u);
    EXPECT_EQ(f.composer.target().dpi, 203);
    EXPECT_TRUE(f.composer.target().oneBit);

    ASSERT_EQ(f.printer.documents.size(), 1);
    const QImage strip = f.printer.documents[0].image;
    ASSERT_EQ(strip.size(), QSize(2 * kLabelW, kLabelH));
    EXPECT_EQ(decoded(strip, {0, 0, kLabelW, kLabelH}), QStringLiteral("R-1"));
    EXPECT_EQ(decoded(strip, {kLabelW, 0, kLabelW, kLabelH}), QStringLiteral("R-3"));

    const QString words = judged(LabelTarget::paper(203, true), kLong).roomMessage;
    ASSERT_EQ(s.problems.size(), 1u);
    EXPECT_EQ(s.problems[0].record, 1);
    EXPECT_EQ(s.problems[0].reason, words);
    EXPECT_FALSE(s.problems[0].reason.contains(QString::fromUtf8(zint_text::kLibraryRefusedSilently)));
    EXPECT_EQ(s.done, 2);
    EXPECT_EQ(s.labels, 2);
}

// A copies job of a label without room prints nothing at all, says why
// once as an error, and ends as refused; the next job prints.
TEST(RoomOnPaper, ASinglePrintWithoutRoomPrintsNothingAndSaysWhichSizeWouldDo)
{
    PaperRun f;
    f.host->design().memo1 = kLong;
    const PrintJobResult r = printCopies(*f.host, *f.output, f.state, [] { return QStringLiteral("3"); }, false);
    EXPECT_EQ(r.end, PrintJobResult::End::NoRoom);
    EXPECT_EQ(r.handedOver, 0);
    EXPECT_TRUE(f.printer.documents.isEmpty());
    const QString words = judged(LabelTarget::paper(203, true), kLong).roomMessage;
    EXPECT_EQ(r.message, words);
    EXPECT_EQ(f.host->said(Kind::Error), QStringList{words});
    EXPECT_EQ(f.output->labelsPlaced(), 0);

    f.host->design().memo1 = QStringLiteral("R-1");
    const PrintJobResult next = printCopies(*f.host, *f.output, f.state, [] { return QStringLiteral("2"); }, false);
    EXPECT_EQ(next.end, PrintJobResult::End::Done);
    ASSERT_EQ(f.printer.documents.size(), 1);
    EXPECT_EQ(decoded(f.printer.documents[0].image, {kLabelW, 0, kLabelW, kLabelH}), QStringLiteral("R-1"));
}

// Pictures: a label without room is written without a symbol (as one the
// library refuses), named as a problem in the room's words, and not
// counted; on a sheet picture it takes no cell. A vector picture of it is
// not written at all (zint would draw the symbol the label has no room for).
TEST(RoomInPictures, ARefusedPictureIsAProblemNotDone)
{
    const QString words = judged(LabelTarget::picture(), kLong, 300, 150).roomMessage;
    struct Case {
        const char* what;
        int picType;
        bool sheet;
        QStringList files;
    } cases[] = {
        {"png", 0, false, {"ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMN.png", "P-1.png", "P-3.png"}},
        {"svg", 5, false, {"P-1.svg", "P-3.svg"}},
        {"sheet picture", 0, true, {"P-1_A4.png"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PaperRun f;
        f.print.a4_mode = c.sheet;
        f.print.sheet_rows = 1;
        f.print.sheet_cols = 2;
        f.host->setup().widthText = QStringLiteral("300");
        f.host->setup().heightText = QStringLiteral("150");
        f.host->setup().a4Mode = c.sheet;
        f.host->design().cb_pic_type = c.picType;
        f.host->setup().source = f.lines({QStringLiteral("P-1"), kLong, QStringLiteral("P-3")});
        f.output = std::make_unique<LabelOutput>(f.composer, f.state, QStringLiteral(BARCODE_PROGRAM_DIR), f.sink.get());
        f.state.save_files = !c.sheet;
        const BatchRun::Summary s = BatchRun(*f.host, *f.output, f.state).run();
        EXPECT_EQ(s.end, BatchRun::End::Completed) << s.message.toStdString();
        EXPECT_FALSE(f.composer.target().onPaper());
        ASSERT_EQ(s.problems.size(), 1u);
        EXPECT_EQ(s.problems[0].record, 1);
        EXPECT_EQ(s.problems[0].reason, words);
        EXPECT_EQ(s.done, 2);
        QStringList files = QDir(f.dir.path()).entryList({QStringLiteral("*.png"), QStringLiteral("*.svg")}, QDir::Files);
        files.sort();
        EXPECT_EQ(files, c.files);
        if (c.sheet) {
            // P-3 took the cell P-2 would have had.
            const QImage sheet(f.dir.filePath(QStringLiteral("P-1_A4.png")));
            ASSERT_EQ(sheet.size(), QSize(600, 150));
            EXPECT_EQ(decoded(sheet, {0, 0, 300, 150}), QStringLiteral("P-1"));
            EXPECT_EQ(decoded(sheet, {300, 0, 300, 150}), QStringLiteral("P-3"));
        } else if (c.picType == 0) {
            // Written, but without a symbol.
            const QImage refused(f.dir.filePath(kLong + QStringLiteral(".png")));
            EXPECT_FALSE(refused.isNull());
            EXPECT_FALSE(bctest::zxingDecode(refused).found);
        }
    }
}

// The check foretells exactly the records the run refuses, in the same
// words, for pictures and for paper: data of growing length at the edge of
// what each holds.
TEST(RoomAgreement, TheCheckNamesExactlyTheRecordsTheRunRefuses)
{
    QStringList records;
    for (int n : {1, 3, 5, 7, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30, 34, 40})
        records << kLong.left(n);
    records << QString() << QStringLiteral("R-1");
    struct Case {
        const char* what;
        bool paper;
        int width, height;
        bool bothSides;   // the table holds records either side of the edge
    } cases[] = {
        {"paper 40 x 30 mm", true, kLabelW, kLabelH, true},
        {"paper 50 x 10 mm", true, 400, 80, false},
        {"picture 300 x 150", false, 300, 150, true},
        {"picture 400 x 60", false, 400, 60, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PaperRun f;
        f.print.strip_columns = 1;
        f.host->setup().widthText = QString::number(c.width);
        f.host->setup().heightText = QString::number(c.height);
        f.host->setup().source = f.lines(records);
        f.state.print_mode = c.paper;
        f.state.save_files = !c.paper;

        BatchCheckOptions options;
        options.target = c.paper ? f.sink->target() : LabelTarget::picture();
        options.width = c.width;
        options.height = c.height;
        const BatchCheckResult check = checkBatch(f.host->design(), f.host->setup().source, options);
        std::map<int, QString> foretold;
        for (const BatchCheckProblem& p : check.problems)
            if (p.kind == BatchCheckProblem::Kind::NoRoom)
                foretold[p.record - 1] = p.text;

        const BatchRun::Summary s = BatchRun(*f.host, *f.output, f.state).run();
        EXPECT_EQ(s.end, BatchRun::End::Completed) << s.message.toStdString();
        std::map<int, QString> refused;
        ASSERT_EQ(f.host->results.size(), size_t(records.size()));
        for (size_t j = 0; j < f.host->results.size(); ++j)
            if (f.host->results[j].noRoom)
                refused[int(j)] = f.host->results[j].roomMessage;
        EXPECT_EQ(foretold, refused);
        EXPECT_FALSE(refused.empty());
        if (c.bothSides)
            EXPECT_LT(refused.size(), size_t(records.size()) - 2);
        // The run's problems say the same.
        for (const auto& [j, words] : refused) {
            bool named = false;
            for (const BatchRun::Problem& p : s.problems)
                named = named || (p.record == j && p.reason == words);
            EXPECT_TRUE(named) << "record " << j + 1;
        }
        if (c.paper)
            EXPECT_EQ(int(f.printer.documents.size()), int(records.size()) - int(refused.size()));
    }
}
