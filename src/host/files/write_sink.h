// A write-only stream buffer spelled once: a subclass says how a run of bytes is taken, and
// the single-character and the many-character writes both come to that one place, so the two
// widths cannot disagree.
#pragma once

#include <cstddef>
#include <streambuf>

namespace sigma400::host {

class WriteSink : public std::streambuf {
  protected:
    // Takes `n` bytes from `s`; returns how many were taken (fewer is a failed write).
    virtual std::streamsize Put(const char* s, std::streamsize n) = 0;

    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        const char ch = traits_type::to_char_type(c);
        return Put(&ch, 1) == 1 ? c : traits_type::eof();
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override { return Put(s, n); }
};

}  // namespace sigma400::host
