/*
 * Builds the texts a batch run reports about a record, filling the batch_text templates.
 */
#include "RecordWords.h"

#include "BatchTexts.h"

namespace bc {

QString dataFitText(const CarriedCode& carried)
{
    switch (carried.fit) {
    case DataFit::Cut: return QString::fromUtf8(batch_text::kDataCut) + carried.code;
    case DataFit::Padded: return QString::fromUtf8(batch_text::kDataPadded) + carried.code;
    case DataFit::AsGiven:
    case DataFit::CheckDigitAdded:
    case DataFit::CheckDigitReplaced:
        break;
    }
    return {};
}

QString emptyDataText() { return QString::fromUtf8(batch_text::kEmptyData); }

QString recordProblemText(int record, const QString& name, const QString& text)
{
    // The record number fills the lowest-numbered placeholder, then name and text fill the next
    // two.
    return QString::fromUtf8(batch_text::kRecordProblem).arg(record).arg(name, text);
}

} // namespace bc
