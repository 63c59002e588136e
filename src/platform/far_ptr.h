// A real-mode far pointer and the address arithmetic of the 8086.
#pragma once

#include <cstdint>

namespace sigma400 {

// segment:offset, as a host pushes it (segment first) and as DOS hands it out.
struct FarPtr {
    uint16_t segment = 0;
    uint16_t offset = 0;

    friend constexpr bool operator==(FarPtr, FarPtr) = default;
};

// The linear address of a far pointer; the address space wraps at 1 MiB as on a machine
// whose address line 20 is masked.
constexpr uint32_t LinearAddress(FarPtr p) {
    return ((uint32_t{p.segment} << 4) + p.offset) & 0xFFFFFu;
}

// The far pointer `bytes` further on within the same segment (the offset wraps at 64 KB,
// as real-mode string instructions do).
constexpr FarPtr Advance(FarPtr p, uint16_t bytes) {
    return FarPtr{p.segment, static_cast<uint16_t>(p.offset + bytes)};
}

}  // namespace sigma400
