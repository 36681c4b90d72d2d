#pragma once
// The batch check against a real run of the same records: a seeded random
// table of records for every code type, the sources to put them in, a host
// wrapper that notes what the run did with each record, and the comparison,
// record by record. The headless host's test and the window's use it alike.
// Tests that include it link xlsxwriter and ZXing.

#include "BatchCheck.h"
#include "BatchHost.h"
#include "BatchRun.h"
#include "BatchTexts.h"
#include "CheckDigits.h"
#include "Decoders.h"
#include "FileBytes.h"
#include "LabelOutput.h"
#include "PictureNames.h"
#include "RecordWords.h"
#include "SymbologyTable.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QStringList>

#include <gtest/gtest.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <random>
#include <vector>

namespace agreement {

// What the run did with one record.
struct RunRecord {
    bool placed = false;
    bool flagged = false;      // the data field's rules were broken (the error line)
    bool labelled = false;     // the label was composed
    int symbology = 0;
    bool symbolRefused = false;
    // No room for a symbol that scans: the composer's words for it.
    QString roomMessage;
    QString bytes;
    bc::CarriedCode carried;
};

// A batch host that notes, per record, what the run did. `Host` is the
// headless host or the window's.
template <class Host>
class Watching : public Host {
public:
    using Host::Host;
    std::vector<RunRecord> records;

    QString placeData(const QString& data) override
    {
        records.emplace_back().placed = true;
        return Host::placeData(data);
    }
    bool validate(const QString& trimmedData) override
    {
        const bool failed = Host::validate(trimmedData);
        if (failed && !records.empty())
            records.back().flagged = true;
        return failed;
    }
    void reflect(const bc::LabelOutcome& outcome, const bc::LabelSettings& settings) override
    {
        if (!records.empty()) {
            RunRecord& r = records.back();
            r.labelled = true;
            r.symbology = outcome.composed.symbology;
            r.symbolRefused = outcome.composed.encodeFailed;
            r.roomMessage = outcome.composed.noRoom ? outcome.composed.roomMessage : QString();
            r.bytes = outcome.composed.vector.data;
            r.carried = outcome.composed.carried;
        }
        Host::reflect(outcome, settings);
    }
};

inline QString u8(const char* s) { return QString::fromUtf8(s); }

// Data a shop's table holds, and what trips each code type's rules: right
// and wrong check digits, lengths either side of each type's, blanks,
// letters, GS1 brackets, empty cells, repeats, and now and then a name
// longer than a file system takes.
inline QString randomData(std::mt19937& rng, const QStringList& earlier)
{
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    auto digits = [&](int n) {
        QString s;
        for (int i = 0; i < n; ++i)
            s += QChar(u'0' + pick(10));
        return s;
    };
    const int kind = pick(100);
    if (kind < 5)
        return {};
    if (kind < 30) {   // complete codes with their right check digit
        static const int widths[] = {11, 12, 13};
        const int n = widths[pick(3)];
        return bc::gs1CheckCreate(digits(n), n);
    }
    if (kind < 42)     // a digit short of complete, or a wrong last digit
        return digits(11 + pick(4));
    if (kind < 55)     // any length
        return digits(1 + pick(18));
    if (kind < 59) {   // a blank among the digits
        QString s = digits(12);
        s.insert(1 + pick(10), QLatin1Char(' '));
        return s;
    }
    if (kind < 64)
        return u8(" ") + digits(12 + pick(2)) + u8("  ");
    if (kind < 70) {   // CODABAR's start and end letters, or not
        static const char letters[] = "ABCDEX";
        return QChar(letters[pick(6)]) + digits(2 + pick(8)) + QChar(letters[pick(6)]);
    }
    if (kind < 75) {
        static const char* const ais[] = {"(01)", "(10)", "(999)", "01", "(21)"};
        return u8(ais[pick(5)]) + digits(1 + pick(14));
    }
    if (kind < 81) {
        static const char* const words[] = {"abc", "A-1.b", "$%+", "x y", "Q", "中文", "Ab12"};
        return u8(words[pick(7)]) + digits(pick(6));
    }
    if (kind < 83)
        return digits(240 + pick(30));   // a name too long for the file system
    if (!earlier.isEmpty() && kind < 93)
        return earlier.at(pick(int(earlier.size())));
    return digits(6 + pick(10));
}

inline QStringList randomTable(std::mt19937& rng, int n)
{
    QStringList rows;
    for (int i = 0; i < n; ++i)
        rows << randomData(rng, rows);
    return rows;
}

// Digits only, of the lengths the GS1 types take and a little over, with
// right and wrong check digits, now and then empty or with a blank: a table
// an EAN-13 run keeps making as EAN-13 (longer data is cut to 13).
inline QStringList randomDigitTable(std::mt19937& rng, int n)
{
    auto pick = [&](int k) { return int(rng() % unsigned(k)); };
    QStringList rows;
    for (int i = 0; i < n; ++i) {
        QString s;
        const int kind = pick(20);
        if (kind == 0) {
            rows << QString();
            continue;
        }
        const int len = kind < 8 ? 12 : kind < 16 ? 13 : 14 + pick(3);
        for (int d = 0; d < len; ++d)
            s += QChar(u'0' + pick(10));
        if (kind == 1)
            s.insert(3, QLatin1Char(' '));
        else if (kind < 5 && len == 13)
            s = bc::gs1CheckCreate(s, 12);
        rows << s;
    }
    return rows;
}

inline QString writeText(const QString& path, const QStringList& rows)
{
    QByteArray bytes;
    for (const QString& r : rows)
        bytes += r.toUtf8() + '\n';
    bctest::writeAll(path, bytes);
    return path;
}

// The template's layout: data, picture name, title. Names are the data, or
// now and then empty or too long; short digit texts go in as numbers.
inline QString writeWorkbook(const QString& path, const QStringList& rows, std::mt19937& rng)
{
    lxw_workbook* wb = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    worksheet_write_string(ws, 0, 0, "条码内容", nullptr);
    worksheet_write_string(ws, 0, 1, "图片名", nullptr);
    worksheet_write_string(ws, 0, 2, "标题", nullptr);
    for (int r = 0; r < int(rows.size()); ++r) {
        const lxw_row_t row = lxw_row_t(r + 1);
        const QByteArray data = rows[r].toUtf8();
        bool digitsOnly = !data.isEmpty() && data.size() <= 12 && data.at(0) != '0';
        for (char c : data)
            digitsOnly = digitsOnly && c >= '0' && c <= '9';
        if (digitsOnly && rng() % 2)
            worksheet_write_number(ws, row, 0, data.toDouble(), nullptr);
        else
            worksheet_write_string(ws, row, 0, data.constData(), nullptr);
        const int nameKind = int(rng() % 40);
        const QByteArray name = nameKind == 0 ? QByteArray()
                                : nameKind == 1 ? QByteArray(260, 'n')
                                                : QByteArray("n-") + data.left(40);
        worksheet_write_string(ws, row, 1, name.constData(), nullptr);
        worksheet_write_string(ws, row, 2, "T", nullptr);
    }
    // The last row's name: the column must not run out before the data does.
    EXPECT_EQ(workbook_close(wb), LXW_NO_ERROR);
    return path;
}

// The check of a source, with every record's foretelling.
struct Foretold {
    bc::BatchCheckResult result;
    std::vector<bc::CheckedRecord> records;
    std::map<int, std::vector<const bc::BatchCheckProblem*>> problems;   // by record, 0-based
};

inline Foretold foretell(const bc::LabelSettings& design, const bc::SourceChoice& source,
                         bc::BatchCheckOptions options)
{
    Foretold f;
    options.eachRecord = [&f](const bc::CheckedRecord& r) { f.records.push_back(r); };
    f.result = bc::checkBatch(design, source, options);
    for (const bc::BatchCheckProblem& p : f.result.problems)
        f.problems[p.record - 1].push_back(&p);
    return f;
}

// The words a record's problem has in both the check and the run.
inline bool sharedWords(const QString& text)
{
    static const QStringList starts = {
        bc::emptyDataText(), u8(bc::batch_text::kDataCut), u8(bc::batch_text::kDataPadded),
        u8(bc::batch_text::kEmptyName), u8(bc::batch_text::kNameTooLong).section(QLatin1Char('%'), 0, 0),
    };
    for (const QString& s : starts) {
        if (text.startsWith(s))
            return true;
    }
    return false;
}

// The GS1 check digit of `digits`, worked out here rather than with the
// program's own routine, so that a fault shared by the check and the run
// still shows.
inline int gs1CheckDigit(const QString& digits)
{
    int sum = 0;
    for (int i = 0; i < int(digits.size()); ++i)
        sum += digits.at(digits.size() - 1 - i).digitValue() * (i % 2 == 0 ? 3 : 1);
    return (10 - sum % 10) % 10;
}

inline bool allDigits(const QString& s)
{
    for (QChar c : s) {
        if (!c.isDigit() || c.unicode() > u'9')
            return false;
    }
    return !s.isEmpty();
}

struct Tally {
    int records = 0;
    int decoded = 0;
};

// Compares, record by record, what the check foretold with what the run
// did and left in `out`. Decodes up to `decodeBudget` pictures whose label
// carries a code other than its data.
inline Tally compare(const Foretold& check, const std::vector<RunRecord>& run, const bc::BatchRun::Summary& summary,
                     const QString& out, const QString& extension = QStringLiteral(".png"), int decodeBudget = 40)
{
    using K = bc::BatchCheckProblem::Kind;
    Tally tally;
    EXPECT_EQ(check.result.end, bc::BatchCheckResult::End::Checked);
    // The run stops at the first name the check says it stops at, and gets
    // no further than placing its data.
    size_t reached = check.records.size();
    for (size_t j = 0; j < check.records.size(); ++j) {
        if (check.records[j].stops) {
            reached = j;
            break;
        }
    }
    if (reached < check.records.size()) {
        EXPECT_EQ(summary.end, bc::BatchRun::End::BadName);
        EXPECT_EQ(summary.stoppedAt, int(reached));
        EXPECT_EQ(run.size(), reached + 1);
    } else {
        EXPECT_EQ(summary.end, bc::BatchRun::End::Completed) << summary.message.toStdString();
        EXPECT_EQ(check.records.size(), run.size());
    }
    // The run shows the first broken rule only; it is the check's first.
    int firstRuleChecked = -1;
    int firstRuleFlagged = -1;
    std::map<int, QStringList> runWords;
    std::map<int, int> runSwitches;
    for (const bc::BatchRun::Problem& p : summary.problems) {
        if (sharedWords(p.reason) || (size_t(p.record) < run.size() && p.reason == run[size_t(p.record)].roomMessage))
            runWords[p.record] << p.reason;
        if (p.reason == u8(bc::batch_text::kSwitchedToCode128))
            ++runSwitches[p.record];
    }
    QStringList expectedFiles;
    std::map<QString, int> lastWithName;
    int pictures = 0;
    for (size_t j = 0; j < std::min(reached, run.size()); ++j) {
        const bc::CheckedRecord& c = check.records[j];
        const RunRecord& r = run[j];
        SCOPED_TRACE("record " + std::to_string(j + 1) + " name \"" + c.name.left(40).toStdString() + "\"");
        ++tally.records;
        EXPECT_TRUE(r.labelled);
        if (!r.labelled)
            continue;
        EXPECT_EQ(c.symbology, r.symbology);
        EXPECT_EQ(QString::fromUtf8(c.bytes), r.bytes);
        EXPECT_EQ(c.symbol, !r.symbolRefused);
        EXPECT_EQ(c.carried.code, r.carried.code);
        EXPECT_EQ(c.carried.fit, r.carried.fit);
        // Without room, in the same words, and not counted as made.
        EXPECT_EQ(c.room, r.roomMessage.isEmpty());

        QStringList checkWords;
        bool ruleBroken = false;
        bool switched = false;
        const auto found = check.problems.find(int(j));
        if (found != check.problems.end()) {
            for (const bc::BatchCheckProblem* p : found->second) {
                if (sharedWords(p->text) || p->kind == K::NoRoom)
                    checkWords << p->text;
                ruleBroken = ruleBroken || p->kind == K::BreaksRule || p->kind == K::CheckDigitReplaced;
                switched = switched || p->kind == K::FallsBackToCode128
                           || (p->kind == K::LongEan13 && p->text.contains(u8("改用 CODE-128")));
            }
        }
        checkWords.sort();
        QStringList said = runWords[int(j)];
        said.sort();
        EXPECT_EQ(checkWords, said);
        // No data is never a symbol (some types would pad it into zeros),
        // and switches no code type.
        if (c.data.isEmpty()) {
            EXPECT_FALSE(c.symbol);
            if (j > 0)
                EXPECT_EQ(c.symbology, check.records[j - 1].symbology);
        }
        // EAN-13's own rule, and every carried GS1 code's check digit.
        if (c.symbology == 13 && c.data.size() == 13 && allDigits(c.data))
            EXPECT_EQ(ruleBroken, gs1CheckDigit(c.data.left(12)) != c.data.back().digitValue()) << c.data.toStdString();
        static const int gs1Types[] = {13, 34, 72, 89};
        if (!c.carried.code.isEmpty() && std::find(std::begin(gs1Types), std::end(gs1Types), c.symbology)
                                             != std::end(gs1Types))
            EXPECT_EQ(gs1CheckDigit(c.carried.code.chopped(1)), c.carried.code.back().digitValue())
                << c.carried.code.toStdString();
        if (ruleBroken && firstRuleChecked < 0)
            firstRuleChecked = int(j);
        if (r.flagged && firstRuleFlagged < 0)
            firstRuleFlagged = int(j);
        EXPECT_EQ(switched, runSwitches[int(j)] == 1);
        if (c.picture) {
            pictures += c.room ? 1 : 0;
            lastWithName[c.name] = int(j);
        }
    }
    EXPECT_EQ(firstRuleChecked, firstRuleFlagged);
    for (const auto& [name, j] : lastWithName)
        expectedFiles << name + extension;
    expectedFiles.sort();
    QStringList files = QDir(out).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    files.sort();
    EXPECT_EQ(files, expectedFiles);
    // Pictures on disk are what the progress counts.
    EXPECT_EQ(summary.done, pictures);

    // The pictures say what the check said they would carry.
    for (const auto& [name, j] : lastWithName) {
        const bc::CheckedRecord& c = check.records[size_t(j)];
        if (tally.decoded >= decodeBudget || extension != QStringLiteral(".png"))
            break;
        if (!c.symbol || c.carried.code.isEmpty() || c.carried.fit == bc::DataFit::AsGiven)
            continue;
        const bctest::Decoded d = bctest::zxingDecode(QImage(out + QLatin1Char('/') + name + QStringLiteral(".png")));
        EXPECT_TRUE(d.found) << name.toStdString();
        // A decoder reads an EAN-13 that begins with 0 as the UPC-A it is.
        auto unpadded = [](QString t) {
            while (t.startsWith(QLatin1Char('0')))
                t.remove(0, 1);
            return t;
        };
        EXPECT_TRUE(d.text.endsWith(c.carried.code) || unpadded(d.text).endsWith(unpadded(c.carried.code)))
            << name.toStdString() << ": " << d.text.toStdString() << " / " << c.carried.code.toStdString();
        ++tally.decoded;
    }
    return tally;
}

} // namespace agreement
