// The host's real-mode address space: 1 MiB of bytes reached through far pointers. The bytes
// are the object's own (zeroed), or a buffer of kSize bytes that the embedder owns, such as
// an emulator's RAM, which must outlive the object. Once the card's window is shown
// (ShowWindow), the addresses of B800:0000-7FFF reach the card's selected plane, as on a real
// machine, and the bytes under the window stay as they were.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/far_ptr.h"
#include "platform/seam_types.h"

namespace sigma400 {

// A far call's argument words as the dispatcher hands them to a slot: CallWord(w, k) is the
// k-th word the host pushed, and here they lie in that order.
using CallWords = const uint16_t*;
template <int k>
inline uint16_t CallWord(CallWords w) {
    return w[k];
}

class HostMemory {
  public:
    static constexpr uint32_t kSize = 1u << 20;

    HostMemory() : own_(new uint8_t[kSize]()), bytes_(own_.get()) {}
    explicit HostMemory(uint8_t* external)
        : own_(external ? nullptr : new uint8_t[kSize]()),
          bytes_(external ? external : own_.get()) {}
    HostMemory(const HostMemory&) = delete;
    HostMemory& operator=(const HostMemory&) = delete;

    uint8_t ReadByte(FarPtr p) const { return ReadLinear(LinearAddress(p)); }
    void WriteByte(FarPtr p, uint8_t v) { WriteLinear(LinearAddress(p), v); }

    // Little-endian words; each byte wraps on its own, so a word at offset FFFFh takes its
    // high byte from offset 0 of the same segment, as on the 8086.
    uint16_t ReadWord(FarPtr p) const {
        return static_cast<uint16_t>(ReadByte(p) | (ReadByte(Advance(p, 1)) << 8));
    }
    void WriteWord(FarPtr p, uint16_t v) {
        WriteByte(p, static_cast<uint8_t>(v));
        WriteByte(Advance(p, 1), static_cast<uint8_t>(v >> 8));
    }

    uint8_t ReadLinear(uint32_t a) const {
        a &= kSize - 1;
        if (a - kWindowBase < kWindowBytes && window_ != nullptr) [[unlikely]]
            return window_(windowContext_)[a - kWindowBase];
        return bytes_[a];
    }
    void WriteLinear(uint32_t a, uint8_t v) {
        a &= kSize - 1;
        if (watch_ != nullptr) [[unlikely]]
            watch_(watchContext_, a);
        if (a - kWindowBase < kWindowBytes && window_ != nullptr) [[unlikely]] {
            window_(windowContext_)[a - kWindowBase] = v;
            return;
        }
        bytes_[a] = v;
    }

    // n bytes from `from` into memory from p on, and n bytes from p on into `to`; n is at most
    // a whole segment, 65,536. The offset wraps within the segment as a real-mode string
    // move's does, and each byte written is observed as WriteByte's is.
    void WriteBytes(FarPtr p, const uint8_t* from, HostByteCount n) {
        if (n == 0) return;  // an empty source may be no pointer at all
        if (watch_ == nullptr && Contiguous(p, n)) {
            __builtin_memcpy(bytes_ + LinearAddress(p), from, n);
            return;
        }
        for (uint32_t i = 0; i < n; ++i) WriteByte(Advance(p, static_cast<uint16_t>(i)), from[i]);
    }
    void ReadBytes(FarPtr p, uint8_t* to, HostByteCount n) const {
        if (n == 0) return;
        if (Contiguous(p, n)) {
            __builtin_memcpy(to, bytes_ + LinearAddress(p), n);
            return;
        }
        for (uint32_t i = 0; i < n; ++i) to[i] = ReadByte(Advance(p, static_cast<uint16_t>(i)));
    }
    void FillBytes(FarPtr p, uint8_t v, HostByteCount n) {
        if (watch_ == nullptr && Contiguous(p, n)) {
            __builtin_memset(bytes_ + LinearAddress(p), v, n);
            return;
        }
        for (uint32_t i = 0; i < n; ++i) WriteByte(Advance(p, static_cast<uint16_t>(i)), v);
    }

    // An observer of every write made through this class, for fuzz targets and tests that
    // check where writes land: called with the linear address before the byte is stored.
    // Off (nullptr) by default. Writes through Data() are not observed; the driver
    // makes none.
    using WriteWatch = void (*)(void* context, uint32_t address);
    void SetWriteWatch(WriteWatch watch, void* context) {
        watch_ = watch;
        watchContext_ = context;
    }

    // The card's window at B800:0000: `view(context)` gives the plane the processor sees there
    // now. Without it (nullptr, the default) those addresses are plain memory.
    static constexpr uint32_t kWindowBase = uint32_t{CardFacts::kWindowSegment} << 4;
    static constexpr uint32_t kWindowBytes = CardFacts::kPlaneBytes;
    using WindowView = uint8_t* (*)(void* context);
    void ShowWindow(WindowView view, void* context) {
        window_ = view;
        windowContext_ = context;
    }

    // The bytes of host memory, those under the card's window included.
    const uint8_t* Data() const { return bytes_; }
    uint8_t* Data() { return bytes_; }

  private:
    // True when n bytes from p wrap neither within the segment nor at the end of memory, and
    // meet no byte of a shown window.
    bool Contiguous(FarPtr p, uint32_t n) const {
        const uint32_t a = LinearAddress(p);
        return uint32_t{p.offset} + n <= 0x10000u && a + n <= kSize &&
               (window_ == nullptr || a + n <= kWindowBase || a >= kWindowBase + kWindowBytes);
    }

    std::unique_ptr<uint8_t[]> own_;
    uint8_t* bytes_;
    WriteWatch watch_ = nullptr;
    void* watchContext_ = nullptr;
    WindowView window_ = nullptr;
    void* windowContext_ = nullptr;
};

}  // namespace sigma400
