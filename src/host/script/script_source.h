// Where a script's bytes come from, and how they are cut into lines. A run reads its script
// twice, once to check it and once to run it, and keeps neither its calls nor its text: a
// file is read again from the start, anything that cannot be read twice (standard input, a
// pipe) is copied to an unnamed temporary file as it is checked, and text in memory is
// simply read again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sigma400::host {

class ByteSource {
  public:
    virtual ~ByteSource() = default;
    // Up to `n` bytes into `to`: the count, 0 at the end, or -1 with `why` on a failure.
    virtual ptrdiff_t Read(char* to, size_t n, std::string* why) = 0;
    // Back to the first byte, for the second pass; false with `why` on a failure.
    virtual bool Rewind(std::string* why) = 0;
    // The size in bytes when it is known before the end (a file), else 0.
    virtual uint64_t Size() const { return 0; }
};

// Text in memory, which the caller keeps alive.
std::unique_ptr<ByteSource> MemorySource(std::string_view text);

// A script named by path. A regular file is read again for the second pass; anything else
// (a named pipe, /dev/stdin) is spooled like standard input. Nothing on failure, with `why`.
std::unique_ptr<ByteSource> OpenScriptFile(const std::string& path, uint64_t spoolLimit,
                                           std::string* why);

// Standard input as file descriptor `fd`: read again when it is a regular file, else spooled.
std::unique_ptr<ByteSource> DescriptorSource(int fd, uint64_t spoolLimit, std::string* why);

// Any stream, spooled.
std::unique_ptr<ByteSource> StreamSource(std::istream& in, uint64_t spoolLimit, std::string* why);

// What a spooled source copies at most; more is refused, after reading one byte beyond.
inline constexpr uint64_t kMaxSpooledBytes = uint64_t{16} << 30;
// Lines longer than this are refused; the reader keeps no more of a line than this.
inline constexpr size_t kMaxLineBytes = size_t{4} << 20;
// Line numbers are kept as int.
inline constexpr int64_t kMaxLines = 0x7FFFFFFF;

// One line of a script, without its line end.
struct ScriptLine {
    std::string_view text;
    int number = 0;
    bool truncated = false;  // longer than kMaxLineBytes: `text` holds its first bytes
    int binaryColumn = 0;    // not 0: the column of a byte that no text script holds
};

// Cuts a source into lines. A line ends in LF, CR LF or a lone CR; a UTF-8 byte-order mark at
// the very start is skipped. Memory stays at a buffer and the longest line kept.
class LineReader {
  public:
    explicit LineReader(ByteSource& source);
    // The next line; false at the end, or on a read failure (`Failure()` is then set).
    bool Next(ScriptLine* line);
    const std::string& Failure() const { return failure_; }
    // Bytes consumed so far, for progress.
    uint64_t Consumed() const { return consumed_; }

  private:
    bool Fill();

    ByteSource& source_;
    std::vector<char> buffer_;
    size_t begin_ = 0;  // first byte not yet handed out
    size_t end_ = 0;    // one past the last byte read
    bool atEnd_ = false;
    bool started_ = false;
    bool skipLf_ = false;   // the previous line ended in CR: an LF first is its second half
    bool discard_ = false;  // the rest of a line too long to keep comes first
    int64_t number_ = 0;
    uint64_t consumed_ = 0;
    std::string failure_;
};

// Whether a byte is one that text never holds (the controls other than tab, LF, VT, FF, CR).
inline bool IsBinaryByte(unsigned char c) {
    return c < 0x20 && (c < 0x09 || c > 0x0D);
}

}  // namespace sigma400::host
