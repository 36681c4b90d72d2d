#include "FileCopy.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace bc {

namespace {
bool sameFile(const QString& a, const QString& b)
{
    const QString canonicalA = QFileInfo(a).canonicalFilePath();
    return !canonicalA.isEmpty() && canonicalA == QFileInfo(b).canonicalFilePath();
}
} // namespace

bool copyFileOver(const QString& source, const QString& target, QString* error)
{
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    QFile in(source);
    if (!QFileInfo(source).isFile() || !in.open(QIODevice::ReadOnly))
        return fail(in.errorString().isEmpty() ? QStringLiteral("source missing") : in.errorString());
    if (sameFile(source, target))
        return true;
    // QSaveFile also refuses a target that may not be written.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return fail(out.errorString());
    char buffer[64 * 1024];
    for (;;) {
        const qint64 n = in.read(buffer, sizeof buffer);
        if (n < 0) {
            out.cancelWriting();
            return fail(in.errorString());
        }
        if (n == 0)
            break;
        if (out.write(buffer, n) != n) {
            out.cancelWriting();
            return fail(out.errorString());
        }
    }
    if (!out.commit())
        return fail(out.errorString());
    return true;
}

} // namespace bc
