/*
 * Collects output in a buffer and hands it to write() when the buffer is full, on a flush and at
 * destruction. The first error stays for good: after it nothing more is written and each later
 * drain fails. FinishStandardOutput has to run before the buffer is destroyed, because the
 * destructor's own drain reports its result to no one.
 */
#include "standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace sigma400::cli {

namespace {
constexpr size_t kBufferBytes = size_t{64} << 10;
}

DescriptorOutput::DescriptorOutput(int fd) : fd_(fd), buffer_(kBufferBytes) {
    setp(buffer_.data(), buffer_.data() + buffer_.size());
}

DescriptorOutput::~DescriptorOutput() {
    Drain();
}

bool DescriptorOutput::Drain() {
    const char* at = pbase();
    while (at < pptr()) {
        if (error_ != 0) break;
        const ssize_t put = ::write(fd_, at, static_cast<size_t>(pptr() - at));
        // A signal that arrives before any byte is written is no failure; a short write likewise
        // continues from where it stopped.
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            error_ = put < 0 ? errno : EIO;
            break;
        }
        at += put;
    }
    // The buffer is emptied even after a failure, so the unwritten rest is dropped and not tried
    // again.
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return error_ == 0;
}

DescriptorOutput::int_type DescriptorOutput::overflow(int_type c) {
    if (!Drain()) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

std::streamsize DescriptorOutput::xsputn(const char* s, std::streamsize n) {
    std::streamsize done = 0;
    while (done < n) {
        // A count below `n` tells the ostream that the write failed.
        if (pptr() == epptr() && !Drain()) return done;
        const std::streamsize room = epptr() - pptr();
        const std::streamsize take = std::min(room, n - done);
        std::memcpy(pptr(), s + done, static_cast<size_t>(take));
        pbump(static_cast<int>(take));
        done += take;
    }
    return done;
}

int DescriptorOutput::sync() {
    return Drain() ? 0 : -1;
}

void KeepStandardDescriptorsOpen() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // Read-only for standard output: a write to it then fails with EBADF, as on the
        // closed descriptor.
        const int opened = ::open("/dev/null", fd == 2 ? O_WRONLY : O_RDONLY);
        // open takes the lowest free number, and those below `fd` are normally filled by now, so
        // the result is usually `fd` itself.
        if (opened >= 0 && opened != fd) {
            ::dup2(opened, fd);
            ::close(opened);
        }
    }
}

int FinishStandardOutput(std::ostream& out, const DescriptorOutput& buffer, std::ostream& err,
                         int status) {
    out.flush();
    if (buffer.Error() == 0 && out) return status;
    err << "sigma400: cannot write standard output: "
        << std::strerror(buffer.Error() ? buffer.Error() : EIO) << '\n';
    return status == 0 ? 2 : status;
}

}  // namespace sigma400::cli
