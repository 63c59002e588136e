#include "host/files/output_file.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <random>

#include "host/files/temp_file_hooks.h"

namespace sigma400::host {

namespace {

std::string Folder(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string Leaf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// `path` with every symbolic link in its last part followed, also to a file that does not
// exist; "" with errno set for a loop.
std::string FollowLinks(std::string path) {
    for (int depth = 0; depth < 40; ++depth) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        std::string link(PATH_MAX, '\0');
        const ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
        if (n < 0) return path;
        link.resize(static_cast<size_t>(n));
        path = !link.empty() && link.front() == '/' ? link : Folder(path) + "/" + link;
    }
    errno = ELOOP;
    return {};
}

// The descriptor that /dev/stdout, /dev/stderr, /dev/fd/N or /proc/self/fd/N names, or -1:
// such a name may stand for a pipe or a socket, which has no name to open again.
int NamedDescriptor(const std::string& path) {
    if (path == "/dev/stdin") return 0;
    if (path == "/dev/stdout") return 1;
    if (path == "/dev/stderr") return 2;
    for (const char* prefix : {"/dev/fd/", "/proc/self/fd/"}) {
        const size_t n = std::strlen(prefix);
        if (path.compare(0, n, prefix) != 0 || path.size() == n || path.size() > n + 6) continue;
        int fd = 0;
        for (size_t i = n; i < path.size(); ++i) {
            if (path[i] < '0' || path[i] > '9') return -1;
            fd = fd * 10 + (path[i] - '0');
        }
        return fd;
    }
    return -1;
}

int WriteAll(int fd, const std::vector<uint8_t>& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return put < 0 ? errno : EIO;
        done += static_cast<size_t>(put);
    }
    return 0;
}

// A stream: the bytes as they come, to a pipe, a terminal or a device.
std::string WriteStream(int fd, const std::vector<uint8_t>& bytes) {
    const int err = WriteAll(fd, bytes);
    return err ? std::strerror(err) : std::string();
}

// Six letters and digits, for a temporary name that no one can guess.
std::string RandomPart() {
    static std::random_device device;
    static std::mt19937_64 random(device());
    constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string out;
    for (int i = 0; i < 6; ++i) out += kLetters[random() % (sizeof kLetters - 1)];
    return out;
}

// Why the folder refuses a new file, in the words a user needs.
std::string FolderRefusal(int err, const std::string& folder) {
    if (err == EACCES || err == EROFS || err == EPERM)
        return std::string(std::strerror(err)) + ": its folder '" + folder +
               "' does not let a new file be made there, and the file is only ever replaced "
               "whole, through a new file beside it";
    return std::strerror(err);
}

}  // namespace

std::string OutputIdentity(const std::string& path) {
    struct stat st {};
    const int fd = NamedDescriptor(path);
    const std::string target = fd >= 0 ? path : FollowLinks(path);
    if (target.empty()) return {};
    if (fd >= 0 ? ::fstat(fd, &st) == 0 : ::stat(target.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) return {};
        return "inode " + std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
    }
    if (fd >= 0) return {};
    char* folder = ::realpath(Folder(target).c_str(), nullptr);
    if (!folder) return "path " + target;
    std::string full = std::string(folder) + "/" + Leaf(target);
    std::free(folder);
    return "path " + full;
}

bool NamesStandardOutput(const std::string& path) {
    if (path == "-" || NamedDescriptor(path) == 1) return true;
    struct stat out {
    }, named{};
    // A device such as /dev/null may be named for an output and be standard output too,
    // without one being written into the other.
    return ::fstat(1, &out) == 0 && !S_ISCHR(out.st_mode) && ::stat(path.c_str(), &named) == 0 &&
           out.st_dev == named.st_dev && out.st_ino == named.st_ino;
}

std::string WriteFileWhole(const std::string& path, const std::vector<uint8_t>& bytes) {
    const int named = NamedDescriptor(path);
    if (named >= 0) {
        struct stat st {};
        if (::fstat(named, &st) != 0) return std::strerror(errno);
        return WriteStream(named, bytes);
    }
    const std::string target = FollowLinks(path);
    if (target.empty()) return std::strerror(errno);
    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode)) return std::strerror(EISDIR);
    if (exists && !S_ISREG(old.st_mode)) {
        // A pipe, a terminal or a device: there is no file there to replace whole.
        const int fd = ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) return std::strerror(errno);
        std::string why = WriteStream(fd, bytes);
        if (::close(fd) != 0 && why.empty()) why = std::strerror(errno);
        return why;
    }

    const std::string folder = Folder(target);
    // Unnamed first: until it is linked into the folder, nothing of it can be left.
    bool unnamed = true;
    int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    std::string temporary;
    std::unique_ptr<HeldTempFile> held;
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        // A file system without unnamed files: a new name of its own, made exclusively (never
        // through a link someone left there) and held before it exists, so that a signal
        // finds it.
        unnamed = false;
        for (int tries = 0; tries < 100; ++tries) {
            temporary = folder + "/.sigma400-" + RandomPart();
            held = std::make_unique<HeldTempFile>(temporary);
            fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        0666);
            if (fd >= 0 || errno != EEXIST) break;
            held.reset();
        }
        if (fd < 0) {
            const int why = errno;
            held.reset();
            temporary.clear();
            errno = why;
        }
    }
    if (fd < 0) return FolderRefusal(errno, folder);

    int err = 0;
    if (exists) {
        // The replacement keeps the old file's permissions and, where the user may, its
        // owner and group (else just the group, else the user's own).
        if (::fchown(fd, old.st_uid, old.st_gid) != 0)
            ::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
        if (::fchmod(fd, old.st_mode & 07777) != 0) err = errno;
    }
    if (err == 0) err = WriteAll(fd, bytes);
    if (err == 0 && unnamed) {
        // A name for the moment of the rename, made exclusively: linkat never replaces.
        // It is held before it is linked, so that a signal finds the name whenever it exists.
        const std::string self = "/proc/self/fd/" + std::to_string(fd);
        for (int tries = 0; tries < 100; ++tries) {
            temporary = folder + "/.sigma400-" + RandomPart();
            held = std::make_unique<HeldTempFile>(temporary);
            if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temporary.c_str(), AT_SYMLINK_FOLLOW) ==
                0)
                break;
            err = errno;
            held.reset();
            temporary.clear();
            if (err != EEXIST) break;
        }
        if (!temporary.empty()) err = 0;
    }
    if (::close(fd) != 0 && err == 0) err = errno;
    if (err == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) err = errno;
    if (err != 0) {
        if (!temporary.empty()) ::unlink(temporary.c_str());
        return unnamed && temporary.empty() ? FolderRefusal(err, folder) : std::strerror(err);
    }
    return {};
}

}  // namespace sigma400::host
