/*
 * Decides a record's picture name and whether it can be used: a refused character stops the run,
 * while an empty or overlong name only leaves that picture out. Length is measured in the bytes of
 * the encoded file name, against a limit that leaves room for the temporary name written beside
 * it.
 */
#include "PictureNames.h"

#include "BatchTexts.h"
#include "ImageWriter.h"
#include "ReplacingFile.h"
#include "TextUtil.h"
#include "Validation.h"

#include <QFile>

#include <climits>

namespace bc {

QString pictureName(const BatchRecord& record, const QString& placed)
{
    return record.naming == BatchRecord::Naming::FromPlacedData ? trimControl(placed) : record.name;
}

bool pictureNameAccepted(const BatchRecord& record, const QString& placed)
{
    switch (record.naming) {
    case BatchRecord::Naming::RecordNumber:
        return true;
    case BatchRecord::Naming::FromPlacedData:
        // Checked as placed, before trimming, unlike the name pictureName() returns.
        return nameVerify(placed);
    case BatchRecord::Naming::Given:
        break;
    }
    return nameVerify(record.name);
}

QString refusedNameCharacters(const QString& name)
{
    QString found;
    for (QChar c : name) {
        // Each character is checked alone, and one already found is not added again: "a**b*"
        // yields "*" when '*' is refused.
        if (!found.contains(c) && !nameVerify(QString(c)))
            found += c;
    }
    return found;
}

QString badNameWarning(const QString& name)
{
    return QString::fromUtf8(batch_text::kBadNamePrefix) + name + QString::fromUtf8(batch_text::kBadNameSuffix)
           + QLatin1Char('\n') + QString::fromUtf8(batch_text::kBadNameLine2) + QLatin1Char('\n')
           + QString::fromUtf8(batch_text::kBadNameLine3);
}

int longestPictureFileName()
{
    // The temporary name ends in ".tmp".
    constexpr int kTemporarySuffix = 4;
    return NAME_MAX - ReplacingFile::kTemporaryNameExtra - kTemporarySuffix;
}

int pictureFileNameBytes(const QString& name, int picType)
{
    return int(QFile::encodeName(name + picTypeExtension(picType)).size());
}

PictureNameFault pictureNameFault(const QString& name, int picType)
{
    PictureNameFault fault;
    // Emptiness is judged after trimming control characters, so a name made only of such
    // characters counts as empty.
    if (trimControl(name).isEmpty()) {
        fault.kind = PictureNameFault::Kind::Empty;
        fault.text = QString::fromUtf8(batch_text::kEmptyName);
        return fault;
    }
    const int bytes = pictureFileNameBytes(name, picType);
    if (bytes > longestPictureFileName()) {
        fault.kind = PictureNameFault::Kind::TooLong;
        fault.text = QString::fromUtf8(batch_text::kNameTooLong).arg(bytes).arg(longestPictureFileName());
    }
    return fault;
}

} // namespace bc
