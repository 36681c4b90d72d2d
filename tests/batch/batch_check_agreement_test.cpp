// The batch check and a real batch run agree: for the same source and
// design, the records the check names as breaking a rule, switching to
// CODE-128, refused by the encoder or stopping the run at their name are
// exactly those the run treats so, and the pictures a run leaves are those
// the check foretold (which record a repeated name keeps, which check digit
// a label carries, where a name too long fails).

#include "BatchCheck.h"
#include "BatchRun.h"
#include "BatchTestHosts.h"
#include "CheckRunAgreement.h"
#include "Decoders.h"
#include "FileBytes.h"
#include "ImageWriter.h"
#include "LabelOutput.h"
#include "SymbologyTable.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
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

// Every record alone through a run and a check (so that neither the run's
// one-time validation nor its switch to CODE-128 hides a later record).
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
        BatchCheckOptions options;
        options.longEan13 = BatchCheckOptions::LongEan13::Cut;   // as the headless run answers
        for (int j = 0; j < int(std::size(lines)); ++j) {
            SCOPED_TRACE(lines[j].constData());
            const SourceChoice one = textSource(dir, QStringLiteral("one%1.txt").arg(j), lines[j] + '\n');
            const BatchCheckResult check = checkBatch(designFor(codeIndex), one, options);
            ASSERT_EQ(check.end, BatchCheckResult::End::Checked);
            const bool rule = !recordsOf(check, {Kind::BreaksRule, Kind::CheckDigitReplaced}).empty();
            const bool switches = !recordsOf(check, {Kind::FallsBackToCode128}).empty();
            const bool refusal = !recordsOf(check, {Kind::EncoderRefused, Kind::EmptyData}).empty();
            const bool badName = !recordsOf(check, {Kind::RefusedName}).empty();

            RealRun run(designFor(codeIndex), one);
            const bool stoppedAtName = run.summary.end == BatchRun::End::BadName;
            EXPECT_EQ(stoppedAtName, badName);
            if (stoppedAtName)
                continue;   // the run never reaches the label
            ASSERT_EQ(run.summary.end, BatchRun::End::Completed) << run.summary.message.toStdString();
            EXPECT_EQ(run.host->flagged.count(0) == 1, rule);
            EXPECT_EQ(run.host->switched.count(0) == 1, switches);
            EXPECT_EQ(run.host->refused.count(0) == 1, refusal);
        }
    }
}

// One whole run: the switch begins at the record the check names; a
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
    // Record 3 switches the run; record 5 is judged as CODE-128, as it is made.
    ASSERT_EQ(switches, (std::set<int>{2}));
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

// The longest name the check passes is written; one it calls too long is
// left out with a problem naming it, and the run goes on with the records
// after it, as the check said.
TEST(BatchCheckAgreement, NamesTooLongAreLeftOutAndTheRunGoesOn)
{
    QTemporaryDir dir;
    const QByteArray longest(longestPictureFileName() - 4, 'n');   // and ".png"
    const QByteArray tooLong(250, 'm');
    const SourceChoice source = textSource(dir, QStringLiteral("long.txt"), "A\n" + longest + '\n' + tooLong + "\nB\n");
    const BatchCheckResult check = checkBatch(designFor(kPdf417), source);
    ASSERT_EQ(recordsOf(check, {Kind::NameTooLong}), (std::set<int>{2}));
    const BatchCheckProblem* said = nullptr;
    for (const BatchCheckProblem& p : check.problems)
        said = p.kind == Kind::NameTooLong ? &p : said;
    ASSERT_NE(said, nullptr);
    EXPECT_EQ(said->text, QStringLiteral("图片名太长（254 字节），最多 %1 字节，这一条不保存图片，其余照常制作")
                              .arg(longestPictureFileName()));

    RealRun run(designFor(kPdf417), source);
    EXPECT_EQ(run.summary.end, BatchRun::End::Completed) << run.summary.message.toStdString();
    EXPECT_EQ(run.files(), (QStringList{"A.png", "B.png", QString::fromLatin1(longest + ".png")}));
    ASSERT_EQ(run.summary.problems.size(), 1u);
    EXPECT_EQ(run.summary.problems[0].record, 2);
    EXPECT_EQ(run.summary.problems[0].reason, said->text);
    EXPECT_EQ(run.summary.done, 3);
    EXPECT_EQ(run.host->progressText, QStringLiteral("3 / 4"));
    // A host without a window says it as it happens.
    const auto& m = run.host->messages;
    EXPECT_TRUE(std::any_of(m.begin(), m.end(), [&](const HeadlessBatchHost::Message& x) {
        return x.kind == HeadlessBatchHost::Message::Kind::Warning && x.text.endsWith(said->text)
               && x.text.startsWith(QStringLiteral("第 3 条"));
    }));
}

// A text line without data, pictures named after their data: no ".png" is
// left, the record is a problem, it switches no EAN-13 run to CODE-128, and
// the rest is made.
TEST(BatchCheckAgreement, AnEmptyLineNamedAfterItsDataLeavesNoHiddenPicture)
{
    QTemporaryDir dir;
    for (int codeIndex : {kItf14, kEan13, kCode128}) {
        SCOPED_TRACE(symbologyAt(codeIndex).listText);
        const SourceChoice source = textSource(dir, QStringLiteral("gap.txt"), "697123456789\n\n6971234567895\n");
        const BatchCheckResult check = checkBatch(designFor(codeIndex), source);
        EXPECT_EQ(recordsOf(check, {Kind::EmptyName}), (std::set<int>{1}));
        EXPECT_EQ(recordsOf(check, {Kind::EmptyData}), (std::set<int>{1}));
        EXPECT_EQ(recordsOf(check, {Kind::FallsBackToCode128}), std::set<int>{});
        RealRun run(designFor(codeIndex), source);
        ASSERT_EQ(run.summary.end, BatchRun::End::Completed) << run.summary.message.toStdString();
        EXPECT_EQ(run.files(), (QStringList{"697123456789.png", "6971234567895.png"}));
        EXPECT_EQ(run.host->symbologies,
                  std::vector<int>(3, symbologyAt(codeIndex).symbology));
        QStringList reasons;
        for (const BatchRun::Problem& p : run.summary.problems) {
            if (p.record == 1)
                reasons << p.reason;
        }
        EXPECT_TRUE(reasons.contains(QStringLiteral("数据为空，这一条不会有条码"))) << reasons.join(u'|').toStdString();
        EXPECT_TRUE(reasons.contains(QStringLiteral("图片名为空，这一条不保存图片，其余照常制作")));
        EXPECT_EQ(run.summary.done, 2);
        EXPECT_EQ(run.host->progressText, QStringLiteral("2 / 3"));
    }
}

// Empty data under ITF-14 is no symbol of zeros, and under EAN-13 switches
// nothing: the records after it stay EAN-13.
TEST(BatchCheckAgreement, EmptyDataIsALabelWithoutASymbolAndSwitchesNothing)
{
    QTemporaryDir dir;
    for (int codeIndex : {kItf14, kEan13, kUpcA}) {
        SCOPED_TRACE(symbologyAt(codeIndex).listText);
        SourceChoice numbered = textSource(dir, QStringLiteral("e.txt"), "\n697123456789\n");
        numbered.nameFromData = false;
        RealRun run(designFor(codeIndex), numbered);
        ASSERT_EQ(run.summary.end, BatchRun::End::Completed);
        EXPECT_EQ(run.files(), (QStringList{"1.png", "2.png"}));
        EXPECT_FALSE(bctest::zxingDecode(QImage(run.out + QStringLiteral("/1.png"))).found);
        ASSERT_EQ(run.host->symbologies.size(), 2u);
        EXPECT_EQ(run.host->symbologies[1], symbologyAt(codeIndex).symbology);
        ASSERT_FALSE(run.summary.problems.empty());
        EXPECT_EQ(run.summary.problems[0].record, 0);
        EXPECT_EQ(run.summary.problems[0].reason, QStringLiteral("数据为空，这一条不会有条码"));
    }
}

// Data the label cuts or pads is said by the run as by the check, naming
// the code the label carries, which is what the picture holds.
TEST(BatchCheckAgreement, CutAndPaddedDataIsSaidNamingTheCarriedCode)
{
    QTemporaryDir dir;
    const SourceChoice source = textSource(dir, QStringLiteral("cut.txt"), "8026490278917328\n123\n8026490278917\n");
    const BatchCheckResult check = checkBatch(designFor(kItf14), source);
    std::vector<QString> said;
    for (const BatchCheckProblem& p : check.problems) {
        if (p.kind == Kind::DataCutOrPadded)
            said.push_back(p.text);
    }
    ASSERT_EQ(said.size(), 2u);
    EXPECT_EQ(said[0], QStringLiteral("数据超长，多出的数字不会编码；标签上将是 80264902789173"));
    EXPECT_EQ(said[1], QStringLiteral("数据位数不足，前面补 0；标签上将是 00000000001236"));
    RealRun run(designFor(kItf14), source);
    ASSERT_EQ(run.summary.end, BatchRun::End::Completed);
    ASSERT_EQ(run.summary.problems.size(), 2u);
    EXPECT_EQ(run.summary.problems[0].reason, said[0]);
    EXPECT_EQ(run.summary.problems[1].reason, said[1]);
    EXPECT_EQ(run.decoded(QStringLiteral("8026490278917328")), QStringLiteral("80264902789173"));
    EXPECT_EQ(run.decoded(QStringLiteral("123")), QStringLiteral("00000000001236"));
}

namespace {

using Headless = agreement::Watching<bctest::HookHost>;

struct TableRun {
    agreement::Foretold check;
    std::vector<agreement::RunRecord> records;
    BatchRun::Summary summary;
    QString out;
};

// The check and a headless run of one source with one design.
void checkAndRun(QTemporaryDir& dir, const LabelSettings& design, const SourceChoice& source, bool switchLong,
                 agreement::Tally& tally)
{
    BatchCheckOptions options;
    options.longEan13 = switchLong ? BatchCheckOptions::LongEan13::SwitchToCode128 : BatchCheckOptions::LongEan13::Cut;
    // Pictures of the run's size: the room for the symbol is judged too.
    options.width = design.edt_w.toInt();
    options.height = design.edt_h.toInt();
    const agreement::Foretold check = agreement::foretell(design, source, options);

    static int runs = 0;
    const QString out = dir.filePath(QStringLiteral("out%1").arg(++runs));
    QDir().mkpath(out);
    BatchRunSetup setup;
    setup.widthText = design.edt_w;
    setup.heightText = design.edt_h;
    setup.source = source;
    Headless host(design, setup);
    host.chosenFolder = out;
    host.longEan13 = switchLong ? HeadlessBatchHost::LongEan13::SwitchToCode128 : HeadlessBatchHost::LongEan13::Cut;
    BatchRunState state;
    state.save_files = true;
    Composer composer;
    LabelOutput output(composer, state, QStringLiteral(BARCODE_PROGRAM_DIR));
    const BatchRun::Summary summary = BatchRun(host, output, state).run();
    const agreement::Tally t = agreement::compare(check, host.records, summary, out,
                                                  picTypeExtension(design.cb_pic_type), 6);
    tally.records += t.records;
    tally.decoded += t.decoded;
}

QString randomStartCode(std::mt19937& rng)
{
    QString digits;
    const int n = 3 + int(rng() % 11);
    for (int i = 0; i < n; ++i)
        digits += QChar(u'0' + int(rng() % 10));
    switch (rng() % 3) {
    case 0: return digits;
    case 1: return QStringLiteral("AB-") + digits.right(5);
    default: return QStringLiteral("00") + digits;
    }
}

} // namespace

// Thousands of records, every code type, every kind of source: for each
// record the check's foretelling (code type, what the library gets, symbol
// or none, the code carried, the words, whether a picture is saved) is what
// the run did. The table is seeded, so a failure comes back.
TEST(BatchCheckAgreement, ASeededRandomTableAgreesRecordByRecord)
{
    constexpr unsigned kSeed = 20261214;
    SCOPED_TRACE("seed " + std::to_string(kSeed));
    std::mt19937 rng(kSeed);
    QTemporaryDir dir;
    agreement::Tally tally;
    for (const SymbologyEntry& e : symbologyTable()) {
        SCOPED_TRACE(e.listText);
        const LabelSettings design = designFor(e.index);
        const QStringList rows = agreement::randomTable(rng, 60);
        const QString stem = QStringLiteral("t%1").arg(e.index);

        SourceChoice named;
        named.textPath = agreement::writeText(dir.filePath(stem + QStringLiteral(".txt")), rows);
        checkAndRun(dir, design, named, false, tally);

        SourceChoice digits;
        digits.textPath = agreement::writeText(dir.filePath(stem + QStringLiteral("d.txt")),
                                               agreement::randomDigitTable(rng, 40));
        checkAndRun(dir, design, digits, false, tally);

        SourceChoice numbered = named;
        numbered.nameFromData = false;
        checkAndRun(dir, design, numbered, false, tally);

        SourceChoice book;
        book.workbookPath = agreement::writeWorkbook(dir.filePath(stem + QStringLiteral(".xlsx")), rows, rng);
        checkAndRun(dir, design, book, e.index == kEan13, tally);

        SourceChoice sequence;
        sequence.autoadd = true;
        sequence.startCode = randomStartCode(rng);
        sequence.quantity = QStringLiteral("12");
        checkAndRun(dir, design, sequence, false, tally);

        for (const char* xls : {BATCH_FIXTURE_DIR "/check_problems.xls", WORKBOOK_FIXTURE_DIR "/records.xls"}) {
            SourceChoice old;
            old.workbookPath = QString::fromUtf8(xls);
            checkAndRun(dir, design, old, false, tally);
        }
    }
    EXPECT_GE(tally.records, 3000);
    EXPECT_GE(tally.decoded, 19);
    std::printf("records compared: %d, pictures decoded: %d\n", tally.records, tally.decoded);
}

// Vector pictures come from the zint program, which writes nothing for data
// it refuses: such a record is a problem, not a picture, and the progress
// does not count it.
TEST(BatchCheckAgreement, VectorPicturesZintRefusesAreNotCountedAsDone)
{
    std::mt19937 rng(7);
    QTemporaryDir dir;
    agreement::Tally tally;
    for (int codeIndex : {kItf14, kEan13, kCodabar, kUpcE}) {
        LabelSettings design = designFor(codeIndex);
        design.cb_pic_type = 5;   // SVG
        ASSERT_EQ(picTypeExtension(design.cb_pic_type), QStringLiteral(".svg"));
        SourceChoice source;
        source.textPath = agreement::writeText(dir.filePath(QStringLiteral("v%1.txt").arg(codeIndex)),
                                               agreement::randomTable(rng, 12));
        checkAndRun(dir, design, source, false, tally);
    }
    EXPECT_EQ(tally.records, 48);
}

// A number of 16 digits or more lost its last digits before the file was
// saved (the spreadsheet keeps 15 significant ones): the check and the run
// both name its record and the cell, neither makes its label, and the other
// records go on. Fifteen digits stay whole.
TEST(BatchCheckAgreement, NumbersOfSixteenDigitsAreNamedAndMakeNoLabel)
{
    const auto said = [](const char* cell, int digits) {
        return QStringLiteral("单元格 %1 是 %2 位的数字，表格只保留前 15 位有效数字，这个数可能已经变了："
                              "请把这一列设为文本格式后重新输入")
            .arg(QString::fromUtf8(cell))
            .arg(digits);
    };
    // Record (1-based) and what is said of it: data, a "0" format, title, name.
    const std::vector<std::pair<int, QString>> expected = {
        {2, said("A3", 16)}, {4, said("A5", 17)}, {5, said("C6", 16)}, {6, said("B7", 16)}};
    for (const char* path : {BATCH_GENERATED_FIXTURE_DIR "/check_long_numbers.xlsx",
                             BATCH_FIXTURE_DIR "/check_long_numbers.xls"}) {
        SCOPED_TRACE(path);
        SourceChoice source;
        source.workbookPath = QString::fromUtf8(path);
        const BatchCheckResult check = checkBatch(designFor(kCode128), source);
        ASSERT_EQ(check.end, BatchCheckResult::End::Checked) << check.message.toStdString();
        std::vector<std::pair<int, QString>> checked;
        for (const BatchCheckProblem& p : check.problems) {
            EXPECT_EQ(p.kind, Kind::SourceCell) << p.text.toStdString();
            checked.emplace_back(p.record, p.text);
        }
        EXPECT_EQ(checked, expected);
        EXPECT_EQ(checkSummary(check), QStringLiteral("检查了 7 条记录，发现 4 个问题"));

        RealRun run(designFor(kCode128), source);
        ASSERT_EQ(run.summary.end, BatchRun::End::Completed) << run.summary.message.toStdString();
        EXPECT_EQ(run.files(), (QStringList{"last.png", "n15.png", "ok.png"}));
        EXPECT_EQ(run.decoded(QStringLiteral("n15")), QStringLiteral("123456789012345"));
        std::vector<std::pair<int, QString>> ran;
        for (const BatchRun::Problem& p : run.summary.problems)
            ran.emplace_back(p.record + 1, p.reason);
        EXPECT_EQ(ran, expected);
        // The field never held what those records carry.
        EXPECT_EQ(run.host->record, 2);
    }
}
