#pragma once
// Where the records of a batch come from. A run starts its source once (the
// record count, or a refusal), then asks for records 0 … n−1 in order, then
// releases it on every way out.

#include "BatchRecord.h"

#include <QString>
#include <memory>

namespace bc {

struct SourceStart {
    enum class Outcome {
        Ready,     // `count` records follow
        Refused,   // `message` is shown (kind below) and the run ends
        Silent,    // the run ends without a word (an empty text file)
    };
    Outcome outcome = Outcome::Ready;
    int count = 0;
    enum class MessageKind { Plain, Information, Error } kind = MessageKind::Information;
    QString message;

    static SourceStart ready(int count) { return {Outcome::Ready, count, MessageKind::Information, {}}; }
    static SourceStart refused(MessageKind kind, const QString& message)
    {
        return {Outcome::Refused, 0, kind, message};
    }
    static SourceStart silent() { return {Outcome::Silent, 0, MessageKind::Information, {}}; }
};

// How the run and the check treat the records of a source; fixed for each
// kind of source, so they ask these instead of asking which kind it is.
struct SourceTraits {
    // The progress text counts rows: "3 / 100 行".
    bool countsRows = false;
    // Records carry a copies cell: labels collected on strips or sheets are
    // repeated that often.
    bool carriesCopies = false;
    // The row or line of its file that record 0 comes from; 0 when records
    // come from no file.
    int firstRow = 0;
    // The progress shows the run's range before the folder is asked for.
    bool progressBeforeFolder = false;
    // Failures only say that something went wrong ("出错了" in a plain box,
    // the reason on a line of its own), and a refusal at the start fails the
    // run. Otherwise a failure shows its own description in an error box and
    // a refusal is shown the way the source asks.
    bool failsPlainly = false;

    // The row or line of record `j` (0-based); 0 when there is none.
    int rowOf(int j) const { return firstRow > 0 ? firstRow + j : 0; }
};

class BatchSource {
public:
    enum class Kind { Sequence, Workbook, TextLines };

    virtual ~BatchSource() = default;
    // Which source this is, for reports; rules go by traits().
    virtual Kind kind() const = 0;
    virtual SourceTraits traits() const = 0;

    virtual SourceStart start() = 0;
    // Record `j`; false with the failure's description when it cannot be
    // produced (a start code whose tail does not count, a file gone bad).
    virtual bool record(int j, BatchRecord* out, QString* error) = 0;
    // Lets go of whatever start() took; safe to call more than once.
    virtual void release() {}
    // The quantity start() counted with in place of an empty one, which the
    // host shows in its field; empty when nothing was filled in.
    virtual QString filledInQuantity() const { return {}; }
};

// What the batch group holds when a run starts: the source is chosen from it
// by precedence (sequence, then an existing workbook, then an existing text
// file).
struct SourceChoice {
    bool autoadd = false;
    QString startCode;       // untrimmed
    QString quantity;        // an empty text counts as "10"
    QString workbookPath;    // empty or a placeholder when none is chosen
    QString textPath;
    QString titlePath;
    bool nameFromData = true;   // cb_name_code
};

// The chosen source, or null when none is chosen (the run then says so).
std::unique_ptr<BatchSource> chooseBatchSource(const SourceChoice& choice);

// The workbook or text source for a file, by its suffix (.xlsx, .xls, .ods
// and .csv are workbooks, anything else is text). Used where a front door names the file
// directly.
std::unique_ptr<BatchSource> openBatchSource(const QString& path, const QString& titlePath = {},
                                             bool nameFromData = true);

} // namespace bc
