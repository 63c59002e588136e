// The x86 engine's host code: the few 16-bit instructions that push a call's argument words
// and far-call the driver, assembled at compile time from the offsets of the words they read,
// so that the bytes and the layout cannot drift apart. It runs at kX86HostSegment:0000 with
// CS = DS = SS = that segment:
//
//          mov  cx, [count]          ; the number of argument words
//          mov  si, args             ; the words, first pushed first
//   next:  jcxz call
//          lodsw
//          push ax
//          dec  cx
//          jmp  next
//   call:  mov  si, [keptSi]         ; the host's SI for the call (the loop used SI)
//          std                       ; the direction flag set, as S4RUN calls: the driver
//                                    ; must clear it itself, and does not return it set
//          call far [target]         ; offset, then segment
//   halt:  hlt                       ; the engine stops the CPU here
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "host/memory/upper_memory.h"

namespace sigma400::host {

struct X86HostCode {
    // The words the code reads, after the code itself, within kX86HostCodeBytes.
    static constexpr uint16_t kTargetOffset = 0x0020;  // far pointer: offset, segment
    static constexpr uint16_t kKeptSiOffset = 0x0024;
    static constexpr uint16_t kCountOffset = 0x0026;
    static constexpr uint16_t kArgsOffset = 0x0028;
    static constexpr size_t kMaxArgs = 16;

    std::array<uint8_t, kTargetOffset> bytes{};
    uint16_t size = 0;
    uint16_t haltOffset = 0;
};

namespace detail {

class HostCodeWriter {
  public:
    constexpr explicit HostCodeWriter(X86HostCode& code) : c_(code) {}
    constexpr uint16_t Here() const { return c_.size; }
    constexpr void Byte(int b) { c_.bytes[c_.size++] = static_cast<uint8_t>(b); }
    constexpr void Word(uint16_t w) {
        Byte(w & 0xFF);
        Byte(w >> 8);
    }
    // A short jump's displacement, from the end of its two bytes to `target`.
    constexpr void Short(int opcode, uint16_t target) {
        Byte(opcode);
        Byte(static_cast<uint8_t>(target - (Here() + 1)));
    }

  private:
    X86HostCode& c_;
};

}  // namespace detail

constexpr X86HostCode AssembleX86HostCode() {
    X86HostCode code;
    detail::HostCodeWriter w(code);
    constexpr int kModRmDisp16 = 0x06;  // mod 00, r/m 110: a 16-bit displacement only
    constexpr int kCx = 1 << 3, kSi = 6 << 3, kFarCall = 3 << 3;
    w.Byte(0x8B);  // mov cx, [count]
    w.Byte(kModRmDisp16 | kCx);
    w.Word(X86HostCode::kCountOffset);
    w.Byte(0xBE);  // mov si, args
    w.Word(X86HostCode::kArgsOffset);
    const uint16_t next = w.Here();
    constexpr uint16_t kLoopBytes = 2 + 1 + 1 + 1 + 2;        // jcxz, lodsw, push, dec, jmp
    w.Short(0xE3, static_cast<uint16_t>(next + kLoopBytes));  // jcxz call
    w.Byte(0xAD);                                             // lodsw
    w.Byte(0x50);                                             // push ax
    w.Byte(0x49);                                             // dec cx
    w.Short(0xEB, next);                                      // jmp next
    w.Byte(0x8B);                                             // mov si, [keptSi]
    w.Byte(kModRmDisp16 | kSi);
    w.Word(X86HostCode::kKeptSiOffset);
    w.Byte(0xFD);  // std
    w.Byte(0xFF);  // call far [target]
    w.Byte(kModRmDisp16 | kFarCall);
    w.Word(X86HostCode::kTargetOffset);
    code.haltOffset = w.Here();
    w.Byte(0xF4);  // hlt
    return code;
}

inline constexpr X86HostCode kX86HostProgram = AssembleX86HostCode();

static_assert(kX86HostProgram.size <= X86HostCode::kTargetOffset,
              "the host code runs into its words");
static_assert(X86HostCode::kArgsOffset + 2 * X86HostCode::kMaxArgs <= kX86HostCodeBytes,
              "the argument words run past the host's code area");

}  // namespace sigma400::host
