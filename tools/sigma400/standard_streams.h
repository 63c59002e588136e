// Standard output as the command writes it: straight to its descriptor through one buffer,
// with the first failure kept, so that a lost result line is an error and not silence.
#pragma once

#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

namespace sigma400::cli {

class DescriptorOutput final : public std::streambuf {
  public:
    explicit DescriptorOutput(int fd);
    ~DescriptorOutput() override;
    // The errno of the first failed write, or 0.
    int Error() const { return error_; }
    int Descriptor() const { return fd_; }

  protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    int sync() override;

  private:
    bool Drain();

    int fd_;
    std::vector<char> buffer_;
    int error_ = 0;
};

// A closed standard descriptor is reopened on /dev/null, so that no file the command opens
// takes its number; standard output so that every write to it fails, as it would have.
void KeepStandardDescriptorsOpen();

// Flushes `out`, the stream over `buffer`; a failure to write it is reported on `err`. The
// exit status: `status`, or 2 when it was 0 and standard output failed.
int FinishStandardOutput(std::ostream& out, const DescriptorOutput& buffer, std::ostream& err,
                         int status);

}  // namespace sigma400::cli
