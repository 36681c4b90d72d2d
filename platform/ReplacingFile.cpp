#include "ReplacingFile.h"

#include "SystemErrorText.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bc {

namespace {
thread_local std::function<bool()> t_commitGate;
}

void ReplacingFile::setThreadCommitGate(std::function<bool()> gate)
{
    t_commitGate = std::move(gate);
}

ReplacingFile::ReplacingFile(const QString& path, const QByteArray& tempSuffix) : path_(path), suffix_(tempSuffix) {}

QString ReplacingFile::temporaryPath() const
{
    return QFile::decodeName(temp_);
}

ReplacingFile::~ReplacingFile()
{
    if (fd_ >= 0)
        ::close(fd_);
    if (!temp_.isEmpty())
        ::unlink(temp_.constData());
}

bool ReplacingFile::fail(int err)
{
    error_ = systemErrorText(err);
    return false;
}

bool ReplacingFile::open()
{
    target_ = QFile::encodeName(path_);
    if (target_.isEmpty())
        return fail(ENOENT);
    struct stat st {};
    bool exists = ::lstat(target_.constData(), &st) == 0;
    if (exists && S_ISLNK(st.st_mode)) {
        // Writing through a link replaces the file it points to, as writing
        // the target directly would; a dangling link is replaced itself.
        char resolved[PATH_MAX];
        if (::realpath(target_.constData(), resolved)) {
            target_ = resolved;
            exists = ::stat(target_.constData(), &st) == 0;
        } else {
            exists = false;
        }
    }
    if (exists && S_ISDIR(st.st_mode))
        return fail(EISDIR);
    if (exists && ::access(target_.constData(), W_OK) != 0)
        return fail(errno);

    const int slash = target_.lastIndexOf('/');
    const QByteArray folder = target_.left(slash + 1);
    const QByteArray name = target_.mid(slash + 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Hidden, and named after the file it becomes, should one outlive a crash.
        temp_ = folder + '.' + name + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 36) + suffix_;
        fd_ = ::open(temp_.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ >= 0)
            break;
        if (errno != EEXIST) {
            const int err = errno;
            temp_.clear();
            return fail(err);
        }
    }
    if (fd_ < 0) {
        temp_.clear();
        return fail(EEXIST);
    }
    // A replaced file keeps its permissions; a new one gets the usual ones.
    if (exists)
        ::fchmod(fd_, st.st_mode & 07777);
    return true;
}

bool ReplacingFile::write(const void* data, size_t length)
{
    if (fd_ < 0)
        return fail(EBADF);
    const char* p = static_cast<const char*>(data);
    while (length > 0) {
        const ssize_t n = ::write(fd_, p, length);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail(errno);
        }
        p += n;
        length -= size_t(n);
    }
    return true;
}

bool ReplacingFile::commit()
{
    if (fd_ < 0)
        return fail(EBADF);
    const int closed = ::close(fd_);
    fd_ = -1;
    if (closed != 0)
        return fail(errno);
    if (t_commitGate && !t_commitGate())
        return fail(ECANCELED);
    if (::rename(temp_.constData(), target_.constData()) != 0)
        return fail(errno);
    temp_.clear();
    return true;
}

} // namespace bc
