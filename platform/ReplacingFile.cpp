#include "ReplacingFile.h"

#include "SystemErrorText.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bc {

namespace {

thread_local std::function<bool()> t_commitGate;

constexpr char kMarker[] = ".~";
constexpr char kSuffix[] = ".tmp";
// The largest pid Linux hands out (PID_MAX_LIMIT on 64-bit machines).
constexpr long kLargestPid = 4194304;

bool isBase36(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z');
}

// ".<target>.~<pid>.<random>.tmp": the target's name and the writer's pid,
// or false for any other name.
bool parseTemporaryName(const QByteArray& name, QByteArray* target, long* pid)
{
    if (name.size() < 2 || name[0] != '.' || !name.endsWith(kSuffix))
        return false;
    const QByteArray rest = name.chopped(int(sizeof kSuffix) - 1);
    const qsizetype marker = rest.lastIndexOf(kMarker);
    if (marker < 2)
        return false;
    qsizetype at = marker + 2;
    const qsizetype pidStart = at;
    while (at < rest.size() && isBase36(rest[at]))
        ++at;
    if (at == pidStart || at - pidStart > 5 || at >= rest.size() || rest[at] != '.')
        return false;
    bool ok = false;
    *pid = rest.mid(pidStart, at - pidStart).toLong(&ok, 36);
    if (!ok || *pid <= 0 || *pid > kLargestPid)
        return false;
    const qsizetype randomStart = ++at;
    while (at < rest.size() && isBase36(rest[at]))
        ++at;
    if (at != rest.size() || at == randomStart || at - randomStart > 7)
        return false;
    *target = rest.mid(1, marker - 1);
    return true;
}

// When the process `pid` started, in seconds since the epoch; -1 when it
// cannot be told.
long long processStartTime(long pid)
{
    static const long long bootTime = [] {
        long long seconds = -1;
        if (FILE* f = std::fopen("/proc/stat", "re")) {
            char line[256];
            while (std::fgets(line, sizeof line, f)) {
                if (std::sscanf(line, "btime %lld", &seconds) == 1)
                    break;
            }
            std::fclose(f);
        }
        return seconds;
    }();
    static const long ticks = ::sysconf(_SC_CLK_TCK);
    if (bootTime < 0 || ticks <= 0)
        return -1;
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%ld/stat", pid);
    QFile stat(QString::fromLatin1(path));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // The command's name may hold spaces and parentheses: fields are
    // counted from the last ')'. Start time is field 22, the 20th after it.
    const qsizetype close = text.lastIndexOf(')');
    if (close < 0)
        return -1;
    const QList<QByteArray> fields = text.mid(close + 2).split(' ');
    if (fields.size() < 20)
        return -1;
    bool ok = false;
    const unsigned long long started = fields.at(19).toULongLong(&ok);
    return ok ? bootTime + (long long)(started / (unsigned long long)ticks) : -1;
}

// The writer of a file last written at `writtenAt` is gone: no process has
// its pid, or the one that has it started after the file was written (the
// pid was reused).
bool writerGone(long pid, time_t writtenAt)
{
    if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
        return true;
    const long long started = processStartTime(pid);
    // Start times are whole seconds (the boot time is): one second of slack.
    return started >= 0 && started > (long long)writtenAt + 1;
}

int removeLeftoversOf(const QByteArray& folder, const QByteArray* onlyTarget)
{
    DIR* dir = ::opendir(folder.isEmpty() ? "." : folder.constData());
    if (!dir)
        return 0;
    const int dirFd = ::dirfd(dir);
    const uid_t user = ::geteuid();
    int removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        QByteArray target;
        long pid = 0;
        if (!parseTemporaryName(name, &target, &pid))
            continue;
        // A long target's name is cut in its temporary file's name, which
        // is then as long as a name can be.
        if (onlyTarget && target != *onlyTarget && !(name.size() == NAME_MAX && onlyTarget->startsWith(target)))
            continue;
        const int fd = ::openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st {};
        // A live writer holds its file locked while it writes it (the lock
        // goes with the writer, however it ended); the pid covers the
        // moments before the lock and between the close and the rename.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == user
            && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && writerGone(pid, st.st_mtim.tv_sec)
            && ::unlinkat(dirFd, entry->d_name, 0) == 0)
            ++removed;
        ::close(fd);
    }
    ::closedir(dir);
    return removed;
}

} // namespace

void ReplacingFile::setThreadCommitGate(std::function<bool()> gate)
{
    t_commitGate = std::move(gate);
}

ReplacingFile::ReplacingFile(const QString& path) : path_(path) {}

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
    if (target_.isEmpty() || target_.endsWith('/'))
        return fail(target_.isEmpty() ? ENOENT : EISDIR);
    // lstat: a link under the target's name is what the rename replaces;
    // what it points to is never looked at, let alone written.
    struct stat st {};
    const bool exists = ::lstat(target_.constData(), &st) == 0;
    const bool regular = exists && S_ISREG(st.st_mode);
    if (exists && S_ISDIR(st.st_mode))
        return fail(EISDIR);
    if (regular && ::access(target_.constData(), W_OK) != 0)
        return fail(errno);

    const int slash = target_.lastIndexOf('/');
    const QByteArray folder = target_.left(slash + 1);
    const QByteArray name = target_.mid(slash + 1);
    const QByteArray owner = kMarker + QByteArray::number(qint64(::getpid()), 36) + '.';
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Hidden, named after the file it becomes and the process writing
        // it, so that the next run to this target can tell a killed run's
        // leftover from a file still being written.
        const QByteArray tail = owner + QByteArray::number(QRandomGenerator::global()->generate(), 36) + kSuffix;
        temp_ = folder + '.' + name.left(NAME_MAX - 1 - tail.size()) + tail;
        // 0666 under the umask, as a file written directly would be.
        fd_ = ::open(temp_.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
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
    // Held until the file is closed, or its writer dies: removeLeftovers
    // leaves a locked file alone.
    ::flock(fd_, LOCK_EX | LOCK_NB);
    // A replaced file keeps its permissions; a new one (or one replacing a
    // link) gets the usual ones.
    if (regular)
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
    if (sync_ && ::fsync(fd_) != 0) {
        const int err = errno;
        ::close(fd_);
        fd_ = -1;
        return fail(err);
    }
    const int closed = ::close(fd_);
    fd_ = -1;
    if (closed != 0)
        return fail(errno);
    if (t_commitGate && !t_commitGate())
        return fail(ECANCELED);
    // rename() replaces a link under the target's name with the file itself.
    if (::rename(temp_.constData(), target_.constData()) != 0)
        return fail(errno);
    temp_.clear();
    return true;
}

namespace {

bool replaceWhole(const QString& path, const char* bytes, size_t length, QString* error, bool sync)
{
    ReplacingFile file(path);
    file.setSyncBeforeCommit(sync);
    if (file.open() && file.write(bytes, length) && file.commit())
        return true;
    if (error)
        *error = file.errorString();
    return false;
}

} // namespace

bool ReplacingFile::replaceWith(const QString& path, const char* bytes, size_t length, QString* error)
{
    return replaceWhole(path, bytes, length, error, false);
}

bool ReplacingFile::replaceSettingsFile(const QString& path, const char* bytes, size_t length, QString* error)
{
    removeLeftovers(path);
    return replaceWhole(path, bytes, length, error, true);
}

int ReplacingFile::removeLeftovers(const QString& target)
{
    const QByteArray path = QFile::encodeName(target);
    const int slash = path.lastIndexOf('/');
    const QByteArray name = path.mid(slash + 1);
    if (name.isEmpty())
        return 0;
    return removeLeftoversOf(path.left(slash + 1), &name);
}

int ReplacingFile::removeLeftoversIn(const QString& folder)
{
    return removeLeftoversOf(QFile::encodeName(folder), nullptr);
}

} // namespace bc
