#include "BatchCheck.h"

#include "CheckDigits.h"
#include "CodeType.h"
#include "CopiesCell.h"
#include "EncoderInput.h"
#include "PictureNames.h"
#include "RecordWords.h"
#include "SymbologyTable.h"
#include "TextUtil.h"
#include "Validation.h"
#include "ZintTexts.h"

#include <QHash>

namespace bc {

namespace {

constexpr char kCarried[] = "；标签上将是 ";
constexpr char kLongAsk[] = "超过13位：制作时会询问是否切换成 CODE-128，选“否”只保留前13位 ";
constexpr char kLongCut[] = "超过13位：制作时只保留前13位 ";
constexpr char kLongSwitch[] = "超过13位：从这一条起改用 CODE-128 制作，之后的记录也都按 CODE-128 制作";
constexpr char kFallback[] =
    "EAN-13 只能是12或13位数字：这一条会改用 CODE-128 制作，之后的记录也都按 CODE-128 制作";
constexpr char kBadName[] = "图片名含有文件名不能用的字符 ";
constexpr char kBadNameEnd[] = "，制作到这一条时会停止";
constexpr char kRepeatedStart[] = "图片名与第 ";
constexpr char kRepeatedEnd[] = " 条相同，会覆盖那一条的图片";
constexpr char kCopiesZero[] = "份数为 0：打印或拼 A4 版时这一行不出标签";
constexpr char kCopiesStart[] = "份数 “";
constexpr char kCopiesNotNumber[] = "” 不是整数，按 1 份制作";
constexpr char kCopiesFraction[] = "” 带小数，按 1 份制作";
constexpr char kCopiesRange[] = "” 不在 0 到 2147483647 之间，按 1 份制作";

// How often the progress callback hears from the check.
constexpr int kProgressEvery = 512;

QString copiesText(CopiesCellProblem p, const QString& cell)
{
    const QString shown = trimControl(cell);
    switch (p) {
    case CopiesCellProblem::None: return {};
    case CopiesCellProblem::Zero: return u(kCopiesZero);
    case CopiesCellProblem::NotANumber: return u(kCopiesStart) + shown + u(kCopiesNotNumber);
    case CopiesCellProblem::Fraction: return u(kCopiesStart) + shown + u(kCopiesFraction);
    case CopiesCellProblem::OutOfRange: return u(kCopiesStart) + shown + u(kCopiesRange);
    }
    return {};
}

// Judges one record after another, remembering the names seen so far.
class Judge {
public:
    Judge(const LabelSettings& design, const BatchCheckOptions& options, int codeIndex, SourceTraits traits,
          std::vector<BatchCheckProblem>& out)
        : design_(design), options_(options), codeIndex_(codeIndex), traits_(traits), out_(out), layout_(design)
    {
        composer_.setTarget(options.target);
    }

    void record(int j, const BatchRecord& record)
    {
        using K = BatchCheckProblem::Kind;
        current_ = {};
        current_.record = j + 1;
        current_.row = traits_.rowOf(j);
        if (!record.problem.isEmpty()) {
            judgeUntrusted(record);
            return;
        }

        // The data as the data field holds it once placed.
        QString placed = record.data;
        QString longText;
        if (checkDataLength(codeIndex_, placed).askSwitchToCode128) {
            if (options_.longEan13 == BatchCheckOptions::LongEan13::SwitchToCode128) {
                // As the run's answer does, for this record and all after it.
                codeIndex_ = kEan13SwitchIndex;
                longText = u(kLongSwitch);
            } else {
                placed = cutToEan13Length(placed);
                longText = u(options_.longEan13 == BatchCheckOptions::LongEan13::Ask ? kLongAsk : kLongCut)
                           + trimControl(placed);
            }
        }
        // The data as the source holds it, which the user will look for;
        // what the label carries is judged.
        current_.data = trimControl(record.data);
        current_.name = pictureName(record, placed);
        if (!longText.isEmpty())
            add(K::LongEan13, longText);

        seen_ = {};
        seen_.record = current_.record;
        seen_.name = current_.name;
        judgeData(trimControl(placed));
        // The title the run places with the record, else the design's.
        if (record.title)
            title_ = *record.title;
        judgeRoom();
        judgeName(record, placed);
        // zint writes vector pictures, and writes none for data it refuses.
        if (!seen_.symbol && isVectorPicType(design_.cb_pic_type))
            seen_.picture = false;
        if (options_.eachRecord)
            options_.eachRecord(seen_);
        if (traits_.carriesCopies) {
            const CopiesCellProblem p = copiesFromCell(record.copiesCell).problem;
            if (p != CopiesCellProblem::None)
                add(K::CopiesCell, copiesText(p, record.copiesCell));
        }
    }

private:
    // The run skips the record before placing its data: it changes neither
    // the code type nor the names seen, and nothing else about it matters.
    void judgeUntrusted(const BatchRecord& record)
    {
        current_.data = trimControl(record.data);
        current_.name = pictureName(record, record.data);
        add(BatchCheckProblem::Kind::SourceCell, record.problem);
        seen_ = {};
        seen_.record = current_.record;
        seen_.name = current_.name;
        seen_.data = current_.data;
        seen_.symbol = false;
        seen_.picture = false;
        if (options_.eachRecord)
            options_.eachRecord(seen_);
    }

    void add(BatchCheckProblem::Kind kind, const QString& text, int earlier = 0)
    {
        BatchCheckProblem p = current_;
        p.kind = kind;
        p.text = text;
        p.earlierRecord = earlier;
        out_.push_back(std::move(p));
    }

    // The data as the composer will encode it, with the code type the run
    // has come to by this record.
    void judgeData(const QString& data)
    {
        using K = BatchCheckProblem::Kind;
        const EncoderInput input = encoderInput(design_, symbologyAt(codeIndex_).symbology, data);
        const EncodeVerdict verdict = encodeOnly(input, data);
        seen_.symbology = input.symbology;
        seen_.data = data;
        seen_.bytes = input.bytes;
        seen_.symbol = !verdict.refused;
        seen_.carried = verdict.carried;
        if (input.emptyData)
            add(K::EmptyData, emptyDataText());
        const QString rule = dataRuleMessage(codeIndex_, data);
        if (!rule.isEmpty()) {
            if (verdict.carried.fit == DataFit::CheckDigitReplaced)
                add(K::CheckDigitReplaced, rule + u(kCarried) + verdict.carried.code);
            else
                add(K::BreaksRule, rule);
        }
        const QString fit = dataFitText(verdict.carried);
        if (!fit.isEmpty())
            add(K::DataCutOrPadded, fit);
        if (input.fellBackToCode128) {
            add(K::FallsBackToCode128, u(kFallback));
            // The composer's fallback holds for the rest of the run.
            codeIndex_ = kCode128;
        }
        // Empty data has said that it gives no barcode.
        if (verdict.refused && !input.emptyData)
            add(K::EncoderRefused, zint_text::libraryRefused(verdict.message));
    }

    void judgeName(const BatchRecord& record, const QString& placed)
    {
        using K = BatchCheckProblem::Kind;
        const QString& name = current_.name;
        if (!pictureNameAccepted(record, placed)) {
            seen_.picture = false;
            seen_.stops = true;
            add(K::RefusedName, u(kBadName) + refusedNameCharacters(
                                    record.naming == BatchRecord::Naming::FromPlacedData ? placed : name)
                                    + u(kBadNameEnd));
        }
        // The run leaves this picture out and goes on; a name it has no
        // file under replaces no other.
        if (const PictureNameFault fault = pictureNameFault(name, design_.cb_pic_type)) {
            seen_.picture = false;
            add(fault.kind == PictureNameFault::Kind::Empty ? K::EmptyName : K::NameTooLong, fault.text);
            return;
        }
        if (record.naming == BatchRecord::Naming::RecordNumber)
            return;
        auto seen = lastWithName_.find(name);
        if (seen != lastWithName_.end()) {
            add(K::RepeatedName, u(kRepeatedStart) + QString::number(*seen) + u(kRepeatedEnd), *seen);
            *seen = current_.record;
        } else {
            lastWithName_.insert(name, current_.record);
        }
    }

    // Whether the label has room for a symbol that scans, asked of the
    // composer for data the encoder takes, as the run's label would be made.
    void judgeRoom()
    {
        if (options_.width <= 0 || options_.height <= 0 || !seen_.symbol || seen_.data.isEmpty())
            return;
        const ComposeResult r =
            composer_.judge(layout_, seen_.symbology, options_.width, options_.height, seen_.data, title_);
        if (!r.noRoom)
            return;
        seen_.symbol = false;
        seen_.room = false;
        add(BatchCheckProblem::Kind::NoRoom, r.roomMessage);
    }

    const LabelSettings& design_;
    const BatchCheckOptions& options_;
    int codeIndex_;   // EAN-13 turns into CODE-128 for the rest of the run
    const SourceTraits traits_;
    std::vector<BatchCheckProblem>& out_;
    BatchCheckProblem current_;
    CheckedRecord seen_;
    QHash<QString, int> lastWithName_;   // the latest record of each name
    // One composer for the whole check; the design as the run's label
    // settings hold it (the composer writes normalised fields back), and
    // the title the records have come to.
    Composer composer_;
    LabelSettings layout_;
    QString title_ = design_.edt_note;
};

struct Release {
    BatchSource& source;
    ~Release() { source.release(); }
};

} // namespace

BatchCheckResult checkBatchSource(BatchSource& source, const LabelSettings& design, const BatchCheckOptions& options)
{
    BatchCheckResult result;
    result.sourceKind = source.kind();

    // The code type the run applies at its start, with the data field as it is.
    const CodeTypeApplication applied = applyCodeType(design.cb_codetype, design.memo1);
    if (applied.selectedIndex != design.cb_codetype)
        result.codeTypeNotice = applied.message;

    Release release{source};
    const SourceStart started = source.start();
    if (started.outcome == SourceStart::Outcome::Refused) {
        result.end = BatchCheckResult::End::SourceRefused;
        result.message = started.message;
        return result;
    }
    if (started.outcome == SourceStart::Outcome::Silent || started.count == 0) {
        result.end = BatchCheckResult::End::NoRecords;
        result.message = u(check_text::kNoRecords);
        return result;
    }
    result.total = started.count;

    Judge judge(design, options, applied.selectedIndex, source.traits(), result.problems);
    for (int j = 0; j < result.total; ++j) {
        if (options.progress && j % kProgressEvery == 0 && !options.progress(j, result.total)) {
            result.end = BatchCheckResult::End::Stopped;
            return result;
        }
        BatchRecord record;
        QString error;
        if (!source.record(j, &record, &error)) {
            result.end = BatchCheckResult::End::SourceRefused;
            result.message = error;
            return result;
        }
        judge.record(j, record);
        result.checked = j + 1;
    }
    if (options.progress)
        options.progress(result.total, result.total);
    return result;
}

BatchCheckResult checkBatch(const LabelSettings& design, const SourceChoice& choice, const BatchCheckOptions& options)
{
    const std::unique_ptr<BatchSource> source = chooseBatchSource(choice);
    if (!source) {
        BatchCheckResult result;
        result.end = BatchCheckResult::End::NoSource;
        result.message = u(check_text::kNoSourceChosen);
        return result;
    }
    return checkBatchSource(*source, design, options);
}

QString problemPlace(const BatchCheckProblem& p)
{
    QString place = u("第 ") + QString::number(p.record) + u(" 条");
    if (p.row > 0)
        place += u("（第 ") + QString::number(p.row) + u(" 行）");
    return place;
}

QString problemLine(const BatchCheckProblem& p)
{
    return problemPlace(p) + u(" 数据“") + p.data + u("” 图片名“") + p.name + u("”：") + p.text;
}

QString checkSummary(const BatchCheckResult& result)
{
    const QString checked = u("检查了 ") + QString::number(result.checked) + u(" 条记录，");
    if (result.problems.empty())
        return checked + u(check_text::kNothingFound);
    return checked + u("发现 ") + QString::number(result.problems.size()) + u(" 个问题");
}

} // namespace bc
