// The batch check and a real batch run agree: for the same source and
// design, the records the check names as breaking a rule, switching to
// CODE-128, refused by the encoder or stopping the run at their name are
// exactly those the run treats so, and the pictures a run leaves are those
// the check foretold (which record a repeated name keeps, which check digit
// a label carries, where a name too long fails).

#include "BatchCheck.h"
#include "BatchRun.h"
#include "BatchTestHosts.h"
#include "Decoders.h"
#include "FileBytes.h"
#include "LabelOutput.h"
#include "SymbologyTable.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <set>

using namespace bc;
using Kind = BatchCheckProblem::Kind;

namespace {

// Remembers, per record (0-based), what the run did with it.
class WatchingHost : public bctest::HookHost {
public:
    using HookHost::HookHost;
    int record = -1;
    std::set<int> flagged, switched, refused;
    std::vector<int> symbologies;

    QString placeData(const QString& data) override
    {
        ++record;
        return HookHost::placeData(data);
    }
    bool validate(const QString& trimmedData) override
    {
        const bool failed = HookHost::validate(trimmedData);
        if (failed)
            flagged.insert(record);
        return failed;
    }
    void reflect(const LabelOutcome& outcome, const LabelSettings& settings) override
    {
        if (outcome.composed.fellBackToCode128)
            switched.insert(record);
        if (outcome.composed.encodeFailed)
            refused.insert(record);
        symbologies.push_back(outcome.composed.symbology);
        HookHost::reflect(outcome, settings);
    }
};

struct RealRun {
    QTemporaryDir dir;
    QString out;
    BatchRunState state;
    Composer composer;
    std::unique_ptr<WatchingHost> host;
    std::unique_ptr<LabelOutput> output;
    BatchRun::Summary summary;

    RealRun(const LabelSettings& design, const SourceChoice& source)
    {
        out = dir.filePath(QStringLiteral("out"));
        QDir().mkpath(out);
        BatchRunSetup setup;
        setup.widthText = design.edt_w;
        setup.heightText = design.edt_h;
        setup.source = source;
        host = std::make_unique<WatchingHost>(design, setup);
        host->chosenFolder = out;
        output = std::make_unique<LabelOutput>(composer, state, QStringLiteral(BARCODE_PROGRAM_DIR));
        state.save_files = true;
        summary = BatchRun(*host, *output, state).run();
    }
    QStringList files() const { return QDir(out).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
    QString decoded(const QString& name) const
    {
        return bctest::zxingDecode(QImage(out + QLatin1Char('/') + name + QStringLiteral(".png"))).text;
    }
};

LabelSettings designFor(int codeIndex)
{
    LabelSettings d = bctest::smallDesign(codeIndex);
    d.memo1.clear();
    return d;
}

SourceChoice textSource(QTemporaryDir& dir, const QString& name, const QByteArray& lines)
{
    SourceChoice c;
    c.textPath = dir.filePath(name);
    bctest::writeAll(c.textPath, lines);
    return c;
}

std::set<int> recordsOf(const BatchCheckResult& r, std::initializer_list<Kind> kinds)
{
    std::set<int> out;
    for (const BatchCheckProblem& p : r.problems) {
        for (Kind k : kinds) {
            if (p.kind == k && !(k == Kind::EmptyData && !p.text.contains(QStringLiteral("不会有条码"))))
                out.insert(p.record - 1);
        }
    }
    return out;
}

} // namespace

// Every record alone through a run (so that neither the run's one-time
// validation nor its switch to CODE-128 hides a later record) against the
// check of all of them together.
TEST(BatchCheckAgreement, EachRecordIsTreatedAsTheCheckSays)
{
    const QByteArray lines[] = {
        "6971234567895", "6971234567891", "697123456789", "69712345678", "69712345678951", "6971234567A",
        "697 123456789", "", "A1234B", "a12-4b", "12345678901231", "12345678901234", "036000291452",
        "036000291450", "7742863", "1234567", "(01)12345678901231", "0112345678901231", "A/1", "B:2 ",
    };
    for (int codeIndex : {kEan13, kUpcA, kCodabar, kItf14, kChannelCode, kGs1_128, kUpcE}) {
        SCOPED_TRACE(symbologyAt(codeIndex).listText);
        QTemporaryDir dir;
        QByteArray all;
        for (const QByteArray& l : lines)
            all += l + '\n';
        BatchCheckOptions options;
        options.longEan13 = BatchCheckOptions::LongEan13::Cut;   // as the headless run answers
        const BatchCheckResult check = checkBatch(designFor(codeIndex), textSource(dir, "all.txt", all), options);
        ASSERT_EQ(check.end, BatchCheckResult::End::Checked);
        const std::set<int> rules = recordsOf(check, {Kind::BreaksRule, Kind::CheckDigitReplaced});
        const std::set<int> switches = recordsOf(check, {Kind::FallsBackToCode128});
        const std::set<int> refusals = recordsOf(check, {Kind::EncoderRefused, Kind::EmptyData});
        const std::set<int> badNames = recordsOf(check, {Kind::RefusedName});

        for (int j = 0; j < int(std::size(lines)); ++j) {
            SCOPED_TRACE(lines[j].constData());
            RealRun run(designFor(codeIndex), textSource(dir, QStringLiteral("one%1.txt").arg(j), lines[j] + '\n'));
            const bool stoppedAtName = run.summary.end == BatchRun::End::BadName;
            EXPECT_EQ(stoppedAtName, badNames.count(j) == 1);
            if (stoppedAtName)
                continue;   // the run never reaches the label
            ASSERT_EQ(run.summary.end, BatchRun::End::Completed) << run.summary.message.toStdString();
            EXPECT_EQ(run.host->flagged.count(0) == 1, rules.count(j) == 1);
            EXPECT_EQ(run.host->switched.count(0) == 1, switches.count(j) == 1);
            EXPECT_EQ(run.host->refused.count(0) == 1, refusals.count(j) == 1);
        }
    }
}

// One whole run: the switch begins at the first record the check names; a
// repeated name leaves the later record's picture; a wrong check digit
// leaves the digit the check said.
TEST(BatchCheckAgreement, AWholeRunLeavesWhatTheCheckForetold)
{
    const SourceChoice three{false, {}, {}, QStringLiteral(BATCH_GENERATED_FIXTURE_DIR "/check_three.xlsx")};
    const BatchCheckResult check = checkBatch(designFor(kEan13), three);
    ASSERT_EQ(check.problems.size(), 3u);
    RealRun run(designFor(kEan13), three);
    ASSERT_EQ(run.summary.end, BatchRun::End::Completed);
    EXPECT_EQ(run.files(), (QStringList{"label-1.png", "label-2.png", "label-4.png"}));
    const BatchCheckProblem& digit = check.problems[0];
    ASSERT_EQ(digit.kind, Kind::CheckDigitReplaced);
    EXPECT_TRUE(digit.text.endsWith(run.decoded(digit.name)));
    const BatchCheckProblem& repeated = check.problems[1];
    ASSERT_EQ(repeated.kind, Kind::RepeatedName);
    EXPECT_EQ(repeated.record, 3);
    EXPECT_EQ(run.decoded(repeated.name), QStringLiteral("6971234567901"));   // record 3's data, not record 1's

    QTemporaryDir dir;
    const SourceChoice mixed = textSource(
        dir, QStringLiteral("mixed.txt"),
        "6971234567895\n6971234567901\nABC12\n6971234567918\n12345\n6971234567895\n");
    const BatchCheckResult mixedCheck = checkBatch(designFor(kEan13), mixed);
    const std::set<int> switches = recordsOf(mixedCheck, {Kind::FallsBackToCode128});
    ASSERT_EQ(switches, (std::set<int>{2, 4}));   // each judged against EAN-13
    RealRun mixedRun(designFor(kEan13), mixed);
    ASSERT_EQ(mixedRun.host->symbologies.size(), 6u);
    const auto firstCode128 = std::find(mixedRun.host->symbologies.begin(), mixedRun.host->symbologies.end(),
                                        int(kSymCode128));
    EXPECT_EQ(int(firstCode128 - mixedRun.host->symbologies.begin()), *switches.begin());
    EXPECT_EQ(mixedRun.files().size(), 5);   // the repeated name of record 6 replaced record 1's
    EXPECT_EQ(recordsOf(mixedCheck, {Kind::RepeatedName}), (std::set<int>{5}));
}

TEST(BatchCheckAgreement, TheRunStopsAtTheFirstNameTheCheckRefuses)
{
    QTemporaryDir dir;
    const SourceChoice names = textSource(dir, QStringLiteral("names.txt"), "A1\nB2\nC/3\nD4\nE:5\n");
    const BatchCheckResult check = checkBatch(designFor(kCode128), names);
    EXPECT_EQ(recordsOf(check, {Kind::RefusedName}), (std::set<int>{2, 4}));
    RealRun run(designFor(kCode128), names);
    EXPECT_EQ(run.summary.end, BatchRun::End::BadName);
    EXPECT_EQ(run.summary.message, badNameWarning(QStringLiteral("C/3")));
    EXPECT_EQ(run.files(), (QStringList{"A1.png", "B2.png"}));
}

// The longest name the check passes is written; one it calls too long fails.
TEST(BatchCheckAgreement, NamesTooLongAreTheOnesThatCannotBeWritten)
{
    QTemporaryDir dir;
    const QByteArray longest(longestPictureFileName() - 4, 'n');   // and ".png"
    const QByteArray tooLong(250, 'm');
    for (const QByteArray& name : {longest, tooLong}) {
        const SourceChoice source = textSource(dir, QStringLiteral("long.txt"), name + '\n');
        const BatchCheckResult check = checkBatch(designFor(kPdf417), source);
        const bool foretold = recordsOf(check, {Kind::NameTooLong}).count(0) == 1;
        EXPECT_EQ(foretold, name.size() == 250);
        RealRun run(designFor(kPdf417), source);
        EXPECT_EQ(run.summary.end, foretold ? BatchRun::End::Failed : BatchRun::End::Completed)
            << run.summary.message.toStdString();
        EXPECT_EQ(run.files().size(), foretold ? 0 : 1);
    }
}
