#pragma once
// What a run says about a record's data, in the words the batch check lists
// for it: the run notes them as it makes the label (from the composer's
// verdict), the check foretells them (from the same verdict, encoded without
// drawing), so the two say the same thing about the same record.

#include "EncoderInput.h"

#include <QString>

namespace bc {

// Data the label carries cut or padded, naming the code it carries; empty
// for data carried as given or with its check digit added or replaced (the
// validation's line names a replaced check digit).
QString dataFitText(const CarriedCode& carried);

// The words for a record without data.
QString emptyDataText();

// A record's problem as hosts without a window say it.
QString recordProblemText(int record, const QString& name, const QString& text);

} // namespace bc
