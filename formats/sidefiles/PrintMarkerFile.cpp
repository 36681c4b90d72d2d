#include "PrintMarkerFile.h"

#include <QFile>

namespace bc {

bool writePrintMarkerFile(const QString& path, QString* error)
{
    QFile marker(path);
    const QByteArray line(kPrintMarkerText);
    const bool written = marker.open(QIODevice::WriteOnly | QIODevice::Truncate) && marker.write(line) == line.size()
                         && marker.flush();
    if (!written && error)
        *error = QString::fromUtf8(kPrintMarkerError).arg(marker.fileName(), marker.errorString());
    return written;
}

} // namespace bc
