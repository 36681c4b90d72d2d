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

class BatchSource {
public:
    enum class Kind { Sequence, Workbook, TextLines };

    virtual ~BatchSource() = default;
    virtual Kind kind() const = 0;

    virtual SourceStart start() = 0;
    // Record `j`; false with the failure's description when it cannot be
    // produced (a start code whose tail does not count, a file gone bad).
    virtual bool record(int j, BatchRecord* out, QString* error) = 0;
    // Lets go of whatever start() took; safe to call more than once.
    virtual void release() {}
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

// The workbook or text source for a file, by its suffix (.xls and .xlsx are
// workbooks, anything else is text). Used where a front door names the file
// directly.
std::unique_ptr<BatchSource> openBatchSource(const QString& path, const QString& titlePath = {},
                                             bool nameFromData = true);

} // namespace bc
