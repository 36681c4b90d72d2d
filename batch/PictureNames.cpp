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

} // namespace bc
