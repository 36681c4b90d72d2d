// Runs a program with one folder covered by a small tmpfs of its own, inside
// a private user and mount namespace: a write there meets a real "no space
// left on device" while the machine's own mounts stay untouched.
//
//   tmpfs_runner BYTES FOLDER SEED KEEP PROGRAM [ARGUMENTS...]
//
// BYTES   size of the tmpfs (whole pages)
// FOLDER  an existing folder the tmpfs is mounted over
// SEED    a folder whose plain files are copied into the tmpfs first, or "-"
// KEEP    a folder (made here) that receives a copy of every plain file left
//         in the tmpfs once PROGRAM has ended: the tmpfs itself goes with the
//         namespace
//
// PROGRAM is started with the argument vector as given, never through a
// shell. The exit status is PROGRAM's (128 + signal when it was killed);
// 125 means namespaces or tmpfs mounts are not available here, 126 that
// seeding or keeping the files failed.

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int kUnavailable = 125;
constexpr int kCopyFailed = 126;

bool writeText(const char* path, const std::string& text)
{
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    ::close(fd);
    return ok;
}

bool copyFile(const std::string& from, const std::string& to)
{
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0) {
        ::close(in);
        return false;
    }
    bool ok = true;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out, buffer + done, size_t(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0) {
                std::fprintf(stderr, "tmpfs_runner: %s: %s\n", to.c_str(), std::strerror(errno));
                ::close(in);
                ::close(out);
                return false;
            }
            done += w;
        }
    }
    ::close(in);
    return ::close(out) == 0 && ok;
}

// Copies the plain files of one folder (hidden ones included) to another.
bool copyFiles(const std::string& from, const std::string& to)
{
    DIR* dir = ::opendir(from.c_str());
    if (!dir)
        return false;
    bool ok = true;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat st {};
        const std::string source = from + '/' + name;
        if (::lstat(source.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        ok = copyFile(source, to + '/' + name) && ok;
    }
    ::closedir(dir);
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 6) {
        std::fprintf(stderr, "usage: tmpfs_runner BYTES FOLDER SEED KEEP PROGRAM [ARGUMENTS...]\n");
        return 2;
    }
    const std::string bytes = argv[1];
    const std::string folder = argv[2];
    const std::string seed = argv[3];
    const std::string keep = argv[4];

    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
        std::fprintf(stderr, "tmpfs_runner: unshare: %s\n", std::strerror(errno));
        return kUnavailable;
    }
    writeText("/proc/self/setgroups", "deny");
    if (!writeText("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1\n")
        || !writeText("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1\n")) {
        std::fprintf(stderr, "tmpfs_runner: cannot map the user: %s\n", std::strerror(errno));
        return kUnavailable;
    }
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
        || ::mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV,
                   ("size=" + bytes + ",mode=0755").c_str())
               != 0) {
        std::fprintf(stderr, "tmpfs_runner: mount: %s\n", std::strerror(errno));
        return kUnavailable;
    }
    if (seed != "-" && !copyFiles(seed, folder)) {
        std::fprintf(stderr, "tmpfs_runner: the seed files do not fit\n");
        return kCopyFailed;
    }

    const pid_t child = ::fork();
    if (child < 0)
        return kCopyFailed;
    if (child == 0) {
        ::execv(argv[5], argv + 5);
        std::fprintf(stderr, "tmpfs_runner: %s: %s\n", argv[5], std::strerror(errno));
        ::_exit(127);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }

    if (::mkdir(keep.c_str(), 0755) != 0 && errno != EEXIST)
        return kCopyFailed;
    if (!copyFiles(folder, keep))
        return kCopyFailed;
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}
