// The real-mode side of the card: its window is segment B800h, reached through FS (clang's
// address space 257), and a plane is selected by an OUT to the plane-select port (see
// platform/machine.h).
#pragma once

#include <cstdint>

#include "platform/realmode/string_run.h"
#include "platform/seam_types.h"

// A pointer into the window cannot be handed to memset or memcpy, which reach DS: the plane
// operations must take their byte-at-a-time forms (display/plane_ops.h).
#if !defined(SIGMA400_NARROW_PLANE_OPS)
#error "the real-mode card needs SIGMA400_NARROW_PLANE_OPS"
#endif

namespace sigma400 {

// A pointer into the window at B800h: an offset that the processor adds to FS.
using CardWindow = uint8_t __attribute__((address_space(257)))*;

// Runs of window bytes by the string instructions, which the compiler cannot aim at FS: a
// write takes ES = B800h for its one instruction (the compiled code keeps ES = DS), a read
// takes FS as its source segment.
inline void FillWindow(CardWindow p, uint8_t v, int n) {
    auto to = reinterpret_cast<uintptr_t>(p);
    auto count = static_cast<uint32_t>(n);
    asm volatile(SIGMA400_WITH_ES_AT_WINDOW(SIGMA400_STRING_RUN("stosl", "stosb"))
                 : "+D"(to), "+c"(count)
                 : "a"(v * 0x01010101u)
                 : "edx", "cc", "memory");
}
inline void CopyFromWindow(uint8_t* to, CardWindow from, int n) {
    auto source = reinterpret_cast<uintptr_t>(from);
    auto count = static_cast<uint32_t>(n);
    asm volatile(
        SIGMA400_STRING_RUN("movsl %%fs:(%%si), %%es:(%%di)", "movsb %%fs:(%%si), %%es:(%%di)")
        : "+D"(to), "+S"(source), "+c"(count)
        :
        : "edx", "cc", "memory");
}
inline void CopyToWindow(CardWindow to, const uint8_t* from, int n) {
    auto target = reinterpret_cast<uintptr_t>(to);
    auto count = static_cast<uint32_t>(n);
    asm volatile(SIGMA400_WITH_ES_AT_WINDOW(SIGMA400_STRING_RUN("movsl", "movsb"))
                 : "+D"(target), "+S"(from), "+c"(count)
                 :
                 : "edx", "cc", "memory");
}

// n window bytes inverted: four at a time, a 32-bit read and write through FS (the 386 takes
// them at any offset), then the rest one at a time.
inline void InvertWindow(CardWindow p, int n) {
    typedef uint32_t __attribute__((aligned(1))) Dword;
    using WindowDword = Dword __attribute__((address_space(257)))*;
    for (; n >= 4; n -= 4, p += 4) {
        const auto q = reinterpret_cast<WindowDword>(p);
        *q = ~*q;
    }
    for (; n > 0; --n, ++p) *p = static_cast<uint8_t>(~*p);
}

class Card : public CardFacts {
  public:
    // The 32 KB window as the processor sees it now: the selected plane. The common entry
    // (image/entry.asm) loads FS with the window's segment for the whole call.
    CardWindow Window() { return reinterpret_cast<CardWindow>(uintptr_t{0}); }
};

}  // namespace sigma400
