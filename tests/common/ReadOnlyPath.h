#pragma once
// Makes a file or folder unwritable for this process while the object lives.
// Permission bits do not stop root, so root also sets the immutable flag.
// `active` is false when neither works here; a test then skips.

#include <QFile>
#include <QString>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace bctest {

class ReadOnlyPath {
public:
    explicit ReadOnlyPath(const QString& path) : path_(path)
    {
        original_ = QFile::permissions(path_);
        QFile::setPermissions(path_, original_ & ~(QFile::WriteOwner | QFile::WriteUser | QFile::WriteGroup
                                                    | QFile::WriteOther));
        if (!writable()) {
            active = true;
            return;
        }
        immutable_ = setImmutable(true);
        active = immutable_ && !writable();
    }
    ~ReadOnlyPath()
    {
        if (immutable_)
            setImmutable(false);
        QFile::setPermissions(path_, original_);
    }
    ReadOnlyPath(const ReadOnlyPath&) = delete;
    ReadOnlyPath& operator=(const ReadOnlyPath&) = delete;

    bool active = false;

private:
    bool writable() const { return ::access(QFile::encodeName(path_).constData(), W_OK) == 0; }
    bool setImmutable(bool on) const
    {
        const int fd = ::open(QFile::encodeName(path_).constData(), O_RDONLY);
        if (fd < 0)
            return false;
        int flags = 0;
        bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (ok) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return ok;
    }
    QString path_;
    QFile::Permissions original_;
    bool immutable_ = false;
};

} // namespace bctest
