/*
 * Generates sequence records. start() settles the quantity and how many trailing characters of the
 * start code count. record() converts that tail once, then builds record j as the prefix plus the
 * tail value plus j, zero-padded to the tail's width. start() must precede record(), since it sets
 * tailWidth_ and resets converted_.
 */
#include "SequenceSource.h"

#include "BatchTexts.h"
#include "TextUtil.h"

#include <limits>

namespace bc {

QString padLeftZeros(const QString& text, int width)
{
    if (text.size() >= width)
        return text;
    // For example padLeftZeros("7", 3) gives "007".
    return QString(width - text.size(), QLatin1Char('0')) + text;
}

bool convertBatchInteger(const QString& text, qint64* out)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char(' '))
        ++i;
    // An empty or all-blank text fails here, before any digit is read.
    if (i == text.size())
        return false;
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        // Beyond this no batch quantity or counter makes sense; refusing
        // keeps the arithmetic from overflowing.
        if (value > 100'000'000'000'000LL)
            return false;
        value = value * 10 + (c.unicode() - '0');
    }
    *out = value;
    return true;
}

int sequenceTailWidth(const QString& startCode)
{
    int k = 0;
    // Widens the tail one character at a time and stops at the first suffix isDigitText rejects or
    // that runs past the start code.
    for (int c = 1; c <= 7; ++c) {
        if (c > startCode.size() || !isDigitText(startCode.right(c)))
            break;
        k = c;
    }
    return k;
}

SequenceSource::SequenceSource(QString startCode, QString quantity)
    : start_(std::move(startCode)), quantity_(std::move(quantity))
{
}

SourceStart SequenceSource::start()
{
    if (quantity_.isEmpty()) {
        // The flag lets filledInQuantity() report the value that was filled in.
        quantity_ = QStringLiteral("10");
        quantityFilledIn_ = true;
    }
    qint64 n = 0;
    // A sign is not a digit, so negatives are refused; counts above int range are refused too.
    if (!convertBatchInteger(quantity_, &n) || n > std::numeric_limits<int>::max())
        return SourceStart::refused(SourceStart::MessageKind::Plain,
                                    QString::fromUtf8(batch_text::kGenericFailure));
    tailWidth_ = sequenceTailWidth(start_);
    converted_ = false;
    return SourceStart::ready(int(n));
}

bool SequenceSource::record(int j, BatchRecord* out, QString* error)
{
    // The tail is converted when the first record is asked for, after the
    // run has settled its folder: a start code without a counting tail is
    // reported there.
    if (!converted_) {
        // With tail width 0 the right part is empty, and the conversion refuses empty text.
        if (!convertBatchInteger(start_.right(tailWidth_), &base_)) {
            if (error)
                *error = QString::fromUtf8(batch_text::kGenericFailure);
            return false;
        }
        converted_ = true;
    }
    // With tail width 3 and start "AB009", base_ is 9 and record 2 is "AB" + "011"; base 999 and
    // record 1 give "AB1000", the longer number kept whole.
    const QString code = start_.left(start_.size() - tailWidth_)
                         + padLeftZeros(QString::number(base_ + j), tailWidth_);
    out->data = code;
    out->title.reset();
    out->copies = 1;
    out->naming = BatchRecord::Naming::Given;
    out->name = code;
    return true;
}

} // namespace bc
