/*
 * Writes print.dll's fixed marker line through ReplacingFile, turning a failure into the Chinese
 * message with the native path and the reason.
 */
#include "PrintMarkerFile.h"

#include "ReplacingFile.h"

#include <QDir>

namespace bc {

bool writePrintMarkerFile(const QString& path, QString* error)
{
    const QByteArray line(kPrintMarkerText);
    QString why;
    const bool written = ReplacingFile::replaceSettingsFile(path, line.constData(), size_t(line.size()), &why);
    if (!written && error)
        *error = QString::fromUtf8(kPrintMarkerError).arg(QDir::toNativeSeparators(path), why);
    return written;
}

} // namespace bc
