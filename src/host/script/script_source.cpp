#include "host/script/script_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "host/files/temp_file_hooks.h"

namespace sigma400::host {

namespace {

constexpr size_t kChunkBytes = size_t{256} << 10;

class Memory final : public ByteSource {
  public:
    explicit Memory(std::string_view text) : text_(text) {}
    ptrdiff_t Read(char* to, size_t n, std::string*) override {
        const size_t count = std::min(n, text_.size() - at_);
        std::memcpy(to, text_.data() + at_, count);
        at_ += count;
        return static_cast<ptrdiff_t>(count);
    }
    bool Rewind(std::string*) override {
        at_ = 0;
        return true;
    }
    uint64_t Size() const override { return text_.size(); }

  private:
    std::string_view text_;
    size_t at_ = 0;
};

ptrdiff_t ReadDescriptor(int fd, char* to, size_t n, std::string* why) {
    for (;;) {
        const ssize_t got = ::read(fd, to, n);
        if (got >= 0) return got;
        if (errno == EINTR) continue;
        *why = std::strerror(errno);
        return -1;
    }
}

// A regular file: read to the end, then again from where it started.
class Seekable final : public ByteSource {
  public:
    Seekable(int fd, bool owned, off_t start, uint64_t size)
        : fd_(fd), owned_(owned), start_(start), size_(size) {}
    ~Seekable() override {
        if (owned_) ::close(fd_);
    }
    ptrdiff_t Read(char* to, size_t n, std::string* why) override {
        return ReadDescriptor(fd_, to, n, why);
    }
    bool Rewind(std::string* why) override {
        if (::lseek(fd_, start_, SEEK_SET) == start_) return true;
        *why = std::strerror(errno);
        return false;
    }
    uint64_t Size() const override { return size_; }

  private:
    int fd_;
    bool owned_;
    off_t start_;
    uint64_t size_;
};

// Anything else: the first pass copies what it reads into an unnamed temporary file (removed
// from its folder as soon as it is made, so that nothing is left behind however the run
// ends), the second reads the copy.
class Spooled final : public ByteSource {
  public:
    using Reader = std::function<ptrdiff_t(char*, size_t, std::string*)>;
    Spooled(Reader reader, std::function<void()> close, uint64_t limit, int spool)
        : reader_(std::move(reader)), close_(std::move(close)), limit_(limit), spool_(spool) {}
    ~Spooled() override {
        ::close(spool_);
        if (close_) close_();
    }
    ptrdiff_t Read(char* to, size_t n, std::string* why) override {
        if (replay_) return ReadDescriptor(spool_, to, n, why);
        // At most one byte beyond the limit, to know that there is more.
        const uint64_t room = limit_ + 1 - copied_;
        const ptrdiff_t got = reader_(to, static_cast<size_t>(std::min<uint64_t>(n, room)), why);
        if (got <= 0) return got;
        copied_ += static_cast<uint64_t>(got);
        if (copied_ > limit_) {
            *why = "it is larger than the limit of " + std::to_string(limit_) +
                   " bytes for a script that is not a regular file";
            return -1;
        }
        for (ptrdiff_t done = 0; done < got;) {
            const ssize_t put = ::write(spool_, to + done, static_cast<size_t>(got - done));
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0) {
                *why = std::string("cannot keep a copy of it in the temporary folder: ") +
                       std::strerror(put < 0 ? errno : ENOSPC);
                return -1;
            }
            done += put;
        }
        return got;
    }
    bool Rewind(std::string* why) override {
        replay_ = true;
        if (::lseek(spool_, 0, SEEK_SET) == 0) return true;
        *why = std::strerror(errno);
        return false;
    }

  private:
    Reader reader_;
    std::function<void()> close_;
    uint64_t limit_;
    int spool_;
    uint64_t copied_ = 0;
    bool replay_ = false;
};

// An unnamed temporary file, or -1 with `why`.
int MakeSpool(std::string* why) {
    const char* folder = std::getenv("TMPDIR");
    std::string name = std::string(folder && *folder ? folder : "/tmp") + "/sigma400-spool-XXXXXX";
    const int fd = CurrentTempFileHooks().MakeUnnamed(name.data());
    if (fd < 0) *why = std::string("cannot make a temporary copy: ") + std::strerror(errno);
    return fd;
}

std::unique_ptr<ByteSource> FromDescriptor(int fd, bool owned, uint64_t limit, std::string* why) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        *why = std::strerror(errno);
        if (owned) ::close(fd);
        return nullptr;
    }
    if (S_ISDIR(st.st_mode)) {
        *why = std::strerror(EISDIR);
        if (owned) ::close(fd);
        return nullptr;
    }
    if (S_ISREG(st.st_mode)) {
        const off_t start = ::lseek(fd, 0, SEEK_CUR);
        if (start >= 0) {
            const uint64_t size =
                st.st_size > start ? static_cast<uint64_t>(st.st_size - start) : 0;
            return std::make_unique<Seekable>(fd, owned, start, size);
        }
    }
    const int spool = MakeSpool(why);
    if (spool < 0) {
        if (owned) ::close(fd);
        return nullptr;
    }
    return std::make_unique<Spooled>(
        [fd](char* to, size_t n, std::string* w) { return ReadDescriptor(fd, to, n, w); },
        owned ? std::function<void()>([fd] { ::close(fd); }) : std::function<void()>(), limit,
        spool);
}

}  // namespace

std::unique_ptr<ByteSource> MemorySource(std::string_view text) {
    return std::make_unique<Memory>(text);
}

std::unique_ptr<ByteSource> OpenScriptFile(const std::string& path, uint64_t spoolLimit,
                                           std::string* why) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *why = std::strerror(errno);
        return nullptr;
    }
    return FromDescriptor(fd, true, spoolLimit, why);
}

std::unique_ptr<ByteSource> DescriptorSource(int fd, uint64_t spoolLimit, std::string* why) {
    return FromDescriptor(fd, false, spoolLimit, why);
}

std::unique_ptr<ByteSource> StreamSource(std::istream& in, uint64_t spoolLimit, std::string* why) {
    const int spool = MakeSpool(why);
    if (spool < 0) return nullptr;
    return std::make_unique<Spooled>(
        [&in](char* to, size_t n, std::string* w) -> ptrdiff_t {
            const std::streamsize got = in.rdbuf()->sgetn(to, static_cast<std::streamsize>(n));
            if (got < 0) {
                *w = "read error";
                return -1;
            }
            return static_cast<ptrdiff_t>(got);
        },
        nullptr, spoolLimit, spool);
}

LineReader::LineReader(ByteSource& source) : source_(source), buffer_(kChunkBytes) {}

bool LineReader::Fill() {
    if (atEnd_) return false;
    if (begin_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    if (buffer_.size() - end_ < kChunkBytes / 2)
        buffer_.resize(std::min(buffer_.size() * 2, kMaxLineBytes + kChunkBytes));
    const ptrdiff_t got = source_.Read(buffer_.data() + end_, buffer_.size() - end_, &failure_);
    if (got < 0) {
        if (failure_.empty()) failure_ = "read error";
        atEnd_ = true;
        return false;
    }
    if (got == 0) {
        atEnd_ = true;
        return false;
    }
    end_ += static_cast<size_t>(got);
    return true;
}

bool LineReader::Next(ScriptLine* line) {
    if (!failure_.empty()) return false;
    if (!started_) {
        started_ = true;
        while (end_ < 3 && Fill()) {
        }
        if (!failure_.empty()) return false;
        if (end_ >= 3 && std::memcmp(buffer_.data(), "\xEF\xBB\xBF", 3) == 0) {
            begin_ = 3;
            consumed_ = 3;
        }
    }
    size_t scan = 0;    // bytes after begin_ already searched for the line end
    size_t binary = 0;  // 1 + the offset after begin_ of the first binary byte
    for (;;) {
        if (skipLf_ && begin_ < end_) {
            skipLf_ = false;
            if (buffer_[begin_] == '\n') {
                ++begin_;
                ++consumed_;
            }
        }
        const char* data = buffer_.data() + begin_;
        const size_t have = end_ - begin_;
        size_t i = scan;
        bool found = false;
        while (i < have && !found) {
            constexpr uint64_t kOnes = 0x0101010101010101u;
            uint64_t word;
            if (i + 8 <= have) {
                // Eight bytes at once when none is a control, as text mostly has it.
                std::memcpy(&word, data + i, 8);
                if (((word - kOnes * 0x20) & ~word & (kOnes * 0x80)) == 0) {
                    i += 8;
                    continue;
                }
            }
            for (const size_t stop = std::min(have, i + 8); i < stop; ++i) {
                const auto c = static_cast<unsigned char>(data[i]);
                if (c < 0x20) {
                    if (c == '\n' || c == '\r') {
                        found = true;
                        break;
                    }
                    if (binary == 0 && IsBinaryByte(c)) binary = i + 1;
                }
            }
        }
        if (discard_) {
            // The rest of a line too long to keep, which was handed out already.
            begin_ += i;
            consumed_ += i;
            scan = 0;
            binary = 0;
            if (found) {
                discard_ = false;
                skipLf_ = buffer_[begin_] == '\r';
                ++begin_;
                ++consumed_;
            } else if (!Fill() && !failure_.empty()) {
                return false;
            } else if (atEnd_ && begin_ >= end_) {
                return false;
            }
            continue;
        }
        if (!found && i <= kMaxLineBytes && !atEnd_) {
            scan = i;
            if (!Fill() && !failure_.empty()) return false;
            continue;
        }
        if (!found && have == 0) return false;  // the end, after the last line end
        if (++number_ > kMaxLines) {
            failure_ = "it has more than " + std::to_string(kMaxLines) + " lines";
            return false;
        }
        line->number = static_cast<int>(number_);
        if (i > kMaxLineBytes) {
            line->text = std::string_view(data, kMaxLineBytes);
            line->truncated = true;
            line->binaryColumn = binary && binary <= kMaxLineBytes ? static_cast<int>(binary) : 0;
            begin_ += kMaxLineBytes;
            consumed_ += kMaxLineBytes;
            discard_ = true;
            return true;
        }
        line->text = std::string_view(data, i);
        line->truncated = false;
        line->binaryColumn = static_cast<int>(binary);
        size_t used = i;
        if (found) {
            ++used;
            if (data[i] == '\r') {
                if (i + 1 < have) {
                    if (data[i + 1] == '\n') ++used;
                } else {
                    skipLf_ = true;
                }
            }
        }
        begin_ += used;
        consumed_ += used;
        return true;
    }
}

}  // namespace sigma400::host
