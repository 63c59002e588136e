#include "host/files/read_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace sigma400::host {

std::optional<std::vector<uint8_t>> ReadFileBytes(const std::string& path, size_t limit,
                                                  std::string* why) {
    // Opened without waiting, so that a named pipe or a device cannot hold the run up, and
    // read only when it is a regular file: something else may never end, or be read once.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        *why = std::strerror(errno);
        return std::nullopt;
    }
    struct stat st {};
    const bool known = ::fstat(fd, &st) == 0;
    if (!known || !S_ISREG(st.st_mode)) {
        *why = known ? NotRegular(st.st_mode) : std::strerror(errno);
        ::close(fd);
        return std::nullopt;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // Chunk by chunk, so that a large limit costs nothing for a small file.
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    int err = 0;
    while (bytes.size() <= limit) {
        const size_t want = std::min(sizeof chunk, limit + 1 - bytes.size());
        const ssize_t got = ::read(fd, chunk, want);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) err = errno;
        if (got <= 0) break;
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    ::close(fd);
    if (err != 0) {
        *why = std::strerror(err);
        return std::nullopt;
    }
    return bytes;
}

std::string NotRegular(unsigned mode) {
    const char* what = S_ISDIR(mode)    ? "a folder"
                       : S_ISFIFO(mode) ? "a named pipe"
                       : S_ISSOCK(mode) ? "a socket"
                       : S_ISCHR(mode)  ? "a character device"
                       : S_ISBLK(mode)  ? "a block device"
                                        : "not a regular file";
    return std::string("it is ") + what + ", and only a regular file is read";
}

}  // namespace sigma400::host
