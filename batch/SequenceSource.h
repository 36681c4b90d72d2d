#pragma once
// The auto-increment sequence: a start code whose trailing digits (at most
// seven of them) count up, for a given quantity. The count never carries into
// the prefix: A9999999 is followed by A10000000.

#include "BatchSource.h"

namespace bc {

// Prefixes "0" until `text` is `width` characters long; a longer text is
// returned unchanged.
QString padLeftZeros(const QString& text, int width);

// The integer conversion of batch texts: decimal, leading blanks skipped; an
// empty text, a blank after or between digits, or any other character fails.
bool convertBatchInteger(const QString& text, qint64* out);

// How many trailing characters of `startCode` count (0 to 7).
int sequenceTailWidth(const QString& startCode);

class SequenceSource : public BatchSource {
public:
    SequenceSource(QString startCode, QString quantity);

    Kind kind() const override { return Kind::Sequence; }
    SourceTraits traits() const override
    {
        SourceTraits t;
        t.progressBeforeFolder = true;
        t.failsPlainly = true;
        return t;
    }
    SourceStart start() override;
    bool record(int j, BatchRecord* out, QString* error) override;
    QString filledInQuantity() const override { return quantityFilledIn_ ? quantity_ : QString(); }

    // The quantity after an empty field became "10".
    const QString& quantityText() const { return quantity_; }

private:
    QString start_;
    QString quantity_;
    int tailWidth_ = 0;
    bool converted_ = false;
    bool quantityFilledIn_ = false;
    qint64 base_ = 0;
};

} // namespace bc
