#include "FileCopy.h"

#include "ReplacingFile.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace bc {

namespace {
// The target is the source itself (not a link to it: a link under the
// target's name is replaced like any other file).
bool sameFile(const QString& source, const QString& target)
{
    struct stat a {}, b {};
    return ::stat(QFile::encodeName(source).constData(), &a) == 0
           && ::lstat(QFile::encodeName(target).constData(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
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
    ReplacingFile::removeLeftovers(target);
    // Like writing the target, this refuses a target that may not be written.
    ReplacingFile out(target);
    out.setSyncBeforeCommit(true);
    if (!out.open())
        return fail(out.errorString());
    char buffer[64 * 1024];
    for (;;) {
        const qint64 n = in.read(buffer, sizeof buffer);
        if (n < 0)
            return fail(in.errorString());
        if (n == 0)
            break;
        if (!out.write(buffer, size_t(n)))
            return fail(out.errorString());
    }
    if (!out.commit())
        return fail(out.errorString());
    return true;
}

} // namespace bc
