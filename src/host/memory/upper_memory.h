// The host's use of upper memory: the linear addresses above conventional memory that the
// runner and the x86 engine claim, in one map. Nothing of the driver's lies there: its image,
// tables and buffers are in conventional memory, which DOS hands out, and the card's window
// is the card's. The static_asserts keep the regions apart from each other, from conventional
// memory and from the window.
#pragma once

#include <cstdint>

#include "platform/card.h"
#include "platform/far_ptr.h"
#include "platform/host_memory.h"

namespace sigma400::host {

// A range of linear addresses, [begin, begin + bytes).
struct MemoryRegion {
    uint32_t begin;
    uint32_t bytes;
    constexpr uint32_t End() const { return begin + bytes; }
    constexpr bool Holds(uint32_t address) const { return address - begin < bytes; }
};

constexpr bool Overlap(MemoryRegion a, MemoryRegion b) {
    return a.begin < b.End() && b.begin < a.End();
}

constexpr MemoryRegion SegmentRegion(uint16_t segment, uint16_t offset, uint32_t bytes) {
    return MemoryRegion{(uint32_t{segment} << 4) + offset, bytes};
}

// What DOS hands out, and the card's window at B800:0000.
inline constexpr MemoryRegion kConventionalMemory{0, 0xA0000};
inline constexpr MemoryRegion kCardWindow =
    SegmentRegion(Card::kWindowSegment, 0, Card::kPlaneBytes);

// A call's data literals: the whole segment at C000h, which nothing else uses, so that a call
// that reads past its data (or before it: offsets wrap within the segment) meets the call's
// own bytes and zeros, whatever the engine and whatever the image's size.
inline constexpr uint16_t kCallDataSegment = 0xC000;
inline constexpr uint32_t kCallDataBytes = 0x10000;
inline constexpr MemoryRegion kCallDataRegion = SegmentRegion(kCallDataSegment, 0, kCallDataBytes);

// The x86 engine's host code with the words it reads, and its stack, in segment D000h. The
// stack lies in another 4 KB page than the code: the emulator retranslates the code of a page
// that is written to, which every push would otherwise cause. The engine keeps what the
// embedder's memory holds there and puts it back after every call.
inline constexpr uint16_t kX86HostSegment = 0xD000;
inline constexpr uint16_t kX86HostCodeBytes = 0x0080;
inline constexpr uint16_t kX86HostStackTop = 0x2000;  // SP before the pushes
inline constexpr uint16_t kX86HostStackBytes = 0x0400;
inline constexpr MemoryRegion kX86HostCode = SegmentRegion(kX86HostSegment, 0, kX86HostCodeBytes);
inline constexpr MemoryRegion kX86HostStack =
    SegmentRegion(kX86HostSegment, kX86HostStackTop - kX86HostStackBytes, kX86HostStackBytes);

inline constexpr MemoryRegion kUpperMemoryMap[] = {kCallDataRegion, kX86HostCode, kX86HostStack};

constexpr bool UpperMemoryMapHolds() {
    for (const MemoryRegion& r : kUpperMemoryMap) {
        if (r.End() > HostMemory::kSize || Overlap(r, kConventionalMemory) ||
            Overlap(r, kCardWindow))
            return false;
        for (const MemoryRegion& s : kUpperMemoryMap)
            if (&r != &s && Overlap(r, s)) return false;
    }
    return true;
}
static_assert(UpperMemoryMapHolds(), "the regions of upper memory overlap");
static_assert(kX86HostCode.End() / 4096 != kX86HostStack.begin / 4096,
              "the x86 host's stack shares a page with its code");

}  // namespace sigma400::host
