#include "BatchCheck.h"

#include "CheckDigits.h"
#include "CodeType.h"
#include "CopiesCell.h"
#include "EncoderInput.h"
#include "PictureNames.h"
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
constexpr char kEmptyRefused[] = "数据为空，这一条不会有条码";
constexpr char kEmpty[] = "数据为空";
constexpr char kBadName[] = "图片名含有文件名不能用的字符 ";
constexpr char kBadNameEnd[] = "，制作到这一条时会停止";
constexpr char kTooLongStart[] = "图片名太长（";
constexpr char kTooLongMiddle[] = " 字节），最多 ";
constexpr char kTooLongEnd[] = " 字节，这一条的图片无法保存";
constexpr char kEmptyName[] = "图片名为空";
constexpr char kRepeatedStart[] = "图片名与第 ";
constexpr char kRepeatedEnd[] = " 条相同，会覆盖那一条的图片";
constexpr char kCopiesZero[] = "份数为 0：打印或拼 A4 版时这一行不出标签";
constexpr char kCopiesStart[] = "份数 “";
constexpr char kCopiesNotNumber[] = "” 不是整数，按 1 份制作";
constexpr char kCopiesFraction[] = "” 带小数，按 1 份制作";
constexpr char kCopiesRange[] = "” 不在 0 到 2147483647 之间，按 1 份制作";

// How often the progress callback hears from the check.
constexpr int kProgressEvery = 512;

// The full code the label carries when the data holds a wrong check digit
// (the run encodes the digits before it and the library appends the right
// one); empty otherwise. Mirrors the check-digit rules of the validation.
QString carriedCode(int codeIndex, const QString& data)
{
    if (!isDigitText(data))
        return {};
    int n = 0;
    QString (*create)(const QString&) = nullptr;
    switch (codeIndex) {
    case kEan13: n = 12; create = ean13Create; break;
    case kDun14: case kEan14: case kItf14: case kScc14: n = 13; create = ean14Create; break;
    case kUpcA: n = 11; create = upcaCreate; break;
    case kIsbn: {
        const QString full = data.size() >= 13 ? ean13Create(data) : QString();
        return !full.isEmpty() && data.back() != full.back() ? full : QString();
    }
    default: return {};
    }
    if (data.size() <= n)
        return {};
    const QString full = create(data);
    return !full.isEmpty() && data.at(n) != full.back() ? full : QString();
}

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
        : design_(design), options_(options), codeIndex_(codeIndex), traits_(traits), out_(out)
    {
    }

    void record(int j, const BatchRecord& record)
    {
        using K = BatchCheckProblem::Kind;
        current_ = {};
        current_.record = j + 1;
        current_.row = traits_.rowOf(j);

        // The data as the data field holds it once placed.
        QString placed = record.data;
        int codeIndex = codeIndex_;
        QString longText;
        if (checkDataLength(codeIndex_, placed).askSwitchToCode128) {
            if (options_.longEan13 == BatchCheckOptions::LongEan13::SwitchToCode128) {
                codeIndex = kEan13SwitchIndex;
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

        judgeData(codeIndex, trimControl(placed));
        judgeName(record, placed);
        if (traits_.carriesCopies) {
            const CopiesCellProblem p = copiesFromCell(record.copiesCell).problem;
            if (p != CopiesCellProblem::None)
                add(K::CopiesCell, copiesText(p, record.copiesCell));
        }
    }

private:
    void add(BatchCheckProblem::Kind kind, const QString& text, int earlier = 0)
    {
        BatchCheckProblem p = current_;
        p.kind = kind;
        p.text = text;
        p.earlierRecord = earlier;
        out_.push_back(std::move(p));
    }

    void judgeData(int codeIndex, const QString& data)
    {
        using K = BatchCheckProblem::Kind;
        const EncoderInput input = encoderInput(design_, symbologyAt(codeIndex).symbology, data);
        const EncodeVerdict verdict = encodeOnly(input);
        if (data.isEmpty())
            add(K::EmptyData, u(verdict.refused ? kEmptyRefused : kEmpty));
        const QString rule = dataRuleMessage(codeIndex, data);
        if (!rule.isEmpty()) {
            const QString carried = carriedCode(codeIndex, data);
            if (carried.isEmpty())
                add(K::BreaksRule, rule);
            else
                add(K::CheckDigitReplaced, rule + u(kCarried) + carried);
        }
        if (input.fellBackToCode128)
            add(K::FallsBackToCode128, u(kFallback));
        // Empty data has said that it gives no barcode.
        if (verdict.refused && !data.isEmpty())
            add(K::EncoderRefused, zint_text::libraryRefused(verdict.message));
    }

    void judgeName(const BatchRecord& record, const QString& placed)
    {
        using K = BatchCheckProblem::Kind;
        const QString& name = current_.name;
        if (!pictureNameAccepted(record, placed))
            add(K::RefusedName, u(kBadName) + refusedNameCharacters(
                                    record.naming == BatchRecord::Naming::FromPlacedData ? placed : name)
                                    + u(kBadNameEnd));
        // A record without data already says so; its name is that emptiness.
        if (trimControl(name).isEmpty() && !trimControl(placed).isEmpty())
            add(K::EmptyName, u(kEmptyName));
        const int bytes = pictureFileNameBytes(name, design_.cb_pic_type);
        if (bytes > longestPictureFileName())
            add(K::NameTooLong, u(kTooLongStart) + QString::number(bytes) + u(kTooLongMiddle)
                                    + QString::number(longestPictureFileName()) + u(kTooLongEnd));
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

    const LabelSettings& design_;
    const BatchCheckOptions& options_;
    const int codeIndex_;
    const SourceTraits traits_;
    std::vector<BatchCheckProblem>& out_;
    BatchCheckProblem current_;
    QHash<QString, int> lastWithName_;   // the latest record of each name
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
