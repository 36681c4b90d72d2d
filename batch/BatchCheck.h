#pragma once
// The batch check: every record of a batch source judged against the
// current design before a label is made, with the rules the run itself
// applies (the data field's EAN-13 length question, the validation, the
// EAN-13 fallback, the encoder without drawing, the picture names, the
// copies cell). It writes nothing and starts no run.
//
// Each record is judged against the code type the run has come to by then:
// a record that switches the run to CODE-128 is named, and the records
// after it are judged as CODE-128, as the run makes them.

#include "BatchSource.h"
#include "Composer.h"
#include "EncoderInput.h"
#include "LabelSettings.h"

#include <QString>
#include <functional>
#include <vector>

namespace bc {

struct BatchCheckProblem {
    enum class Kind {
        BreaksRule,          // a rule of the code type (the error line's text)
        CheckDigitReplaced,  // a wrong check digit: the label carries the right one
        LongEan13,           // EAN-13 data longer than 13 characters: the run asks or cuts
        FallsBackToCode128,  // EAN-13 cannot carry it; the run goes on as CODE-128
        EncoderRefused,      // the barcode library refuses the data
        EmptyData,           // no data: the label has no symbol
        RefusedName,         // a character file names cannot take: the run stops here
        NameTooLong,         // longer than the file system takes: no picture, the run goes on
        EmptyName,           // no picture, the run goes on
        RepeatedName,        // an earlier record has this name: its picture would be replaced
        CopiesCell,          // not a whole number in range (1 copy is made), or 0
        DataCutOrPadded,     // the label carries the data cut or padded: the code it carries is named
        NoRoom,              // the label has no room for a symbol that scans: the size that would do is named
        SourceCell,          // a cell of the record cannot be trusted (its source says why): no label
    };
    Kind kind = Kind::BreaksRule;
    int record = 0;          // 1-based, in the source's order
    int row = 0;             // workbook row or text line; 0 for a sequence
    QString data;            // the record's data as the source holds it, trimmed
    QString name;            // the picture name
    QString text;            // what is wrong, in the window's words
    int earlierRecord = 0;   // RepeatedName: the record whose picture would be replaced
};

// What the check foretells of one record's label, whether or not anything
// is wrong with it.
struct CheckedRecord {
    int record = 0;          // 1-based, in the source's order
    int symbology = 0;       // libzint number the label is made with
    QString data;            // the data as placed and trimmed: what the label is made from
    QByteArray bytes;        // what the library is given
    bool symbol = true;      // false: the label has no symbol (no data, refused, or no room)
    // false: the label has no room for a symbol that scans; its picture is
    // written without one and the record is not counted as made.
    bool room = true;
    CarriedCode carried;     // for the types that make a check digit
    QString name;            // the picture name
    bool picture = true;     // a picture is saved under `name`
    bool stops = false;      // the run stops at this record's name
};

struct BatchCheckOptions {
    // Data longer than 13 characters while EAN-13 is the code type: the
    // window's run asks (No keeps 13 characters); barcode-cli answers ahead.
    enum class LongEan13 { Ask, Cut, SwitchToCode128 };
    LongEan13 longEan13 = LongEan13::Ask;
    // Called every few hundred records with the count checked so far and
    // the total; returning false stops the check there.
    std::function<bool(int done, int total)> progress;
    // Hears of every record judged.
    std::function<void(const CheckedRecord&)> eachRecord;
    // Where the labels go and their size in pixels, as the run makes them:
    // every record whose data is sound is then judged as the composer
    // would make it, and one without room for a symbol that scans is
    // named (NoRoom). No size: the room is not judged.
    LabelTarget target = LabelTarget::picture();
    int width = 0;
    int height = 0;
};

struct BatchCheckResult {
    enum class End {
        Checked,        // every record was judged
        NoSource,       // nothing is chosen
        SourceRefused,  // the source cannot be read (`message`); nothing or part was judged
        NoRecords,      // the source holds no records
        Stopped,        // the progress callback stopped it
    };
    End end = End::Checked;
    BatchSource::Kind sourceKind = BatchSource::Kind::Sequence;
    int total = 0;             // records the source announced
    int checked = 0;           // records judged
    QString message;           // why the source could not be read
    // The run switches the code type to CODE-128 when it starts (EAN-13 with
    // non-digit text in the data field): the run's own message.
    QString codeTypeNotice;
    std::vector<BatchCheckProblem> problems;   // in record order
};

// Checks the source the batch group has chosen (the run's precedence).
BatchCheckResult checkBatch(const LabelSettings& design, const SourceChoice& choice,
                            const BatchCheckOptions& options = {});
// Checks a source that has not been started.
BatchCheckResult checkBatchSource(BatchSource& source, const LabelSettings& design,
                                  const BatchCheckOptions& options = {});

// "第 2 条（第 3 行）" and the like: where a problem is, for one-line reports.
QString problemPlace(const BatchCheckProblem& problem);
// One line per problem: place, data, picture name, what is wrong.
QString problemLine(const BatchCheckProblem& problem);
// "检查了 N 条记录，发现 M 个问题" or "检查了 N 条记录，没有发现问题".
QString checkSummary(const BatchCheckResult& result);

namespace check_text {
inline constexpr char kNothingFound[] = "没有发现问题";
inline constexpr char kNoSourceChosen[] = "无法检查，请先选择 Excel 或 Txt 文件，或勾选“数字自动递增”。";
inline constexpr char kNoRecords[] = "数据文件里没有记录。";
} // namespace check_text

} // namespace bc
