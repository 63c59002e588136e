// The real-mode side of the card: its window is segment B800h, reached through FS (clang's
// address space 257), and a plane is selected by an OUT to the plane-select port (see
// platform/machine.h).
#pragma once

#include <cstdint>

#include "platform/seam_types.h"

namespace sigma400 {

// A pointer into the window at B800h: an offset that the processor adds to FS.
using CardWindow = uint8_t __attribute__((address_space(257)))*;

class Card : public CardFacts {
  public:
    // The 32 KB window as the processor sees it now: the selected plane.
    CardWindow Window() {
        asm volatile("movw %w0, %%fs" : : "r"(kWindowSegment) : "memory");
        return reinterpret_cast<CardWindow>(uintptr_t{0});
    }
};

}  // namespace sigma400
