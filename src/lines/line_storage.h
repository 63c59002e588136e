// The line subsystem's working storage, held by the Driver.
#pragma once

#include <cstdint>

#include "platform/seam_types.h"

namespace sigma400 {

// The pixels of one byte that a walked line sets.
struct ByteWrite {
    uint16_t offset;
    uint8_t mask;
};
// The pixels of the eight bytes from `offset` on that a walked x-major line sets, the mask
// in memory order, kept as bytes so that an entry takes 10 bytes instead of 16.
struct WordWrite {
    uint8_t maskBytes[8];
    uint16_t offset;
};

// What a solid line with both ends on the screen is walked into while its first plane is
// written, for the further planes to replay.
//
// A y-major line sets one pixel a row: at most kHeight byte writes.
//
// An x-major line is walked as runs, one a row, at most kHeight of them, lying side by side
// along x: each run begins in the byte (or the word) where the one before it ends, or in the
// next. With 64-bit words (the wide plane operations), a run takes one word and one more for
// each multiple of 64 pixels it crosses; the screen holds kWidth / 64 - 1 such multiples
// inside it, each crossed by one run at most, so a line takes at most kHeight + 9 words. A
// byte at a time (the narrow ones), a run takes one byte and one more for each multiple of 8
// it crosses, kRowBytes - 1 of them: at most kHeight + 79 byte writes. An x-major line with
// short runs is walked a pixel at a time, into byte writes in either form, as many as a
// byte-wise run walk's; y-major lines share the same list.
struct LineStorage {
    static constexpr int kColumnWrites = CardFacts::kHeight;
    static constexpr int kRunWords = CardFacts::kHeight + CardFacts::kWidth / 64 - 1;
    static constexpr int kRunBytes = CardFacts::kHeight + CardFacts::kRowBytes - 1;
    static constexpr int kByteWrites = kRunBytes > kColumnWrites ? kRunBytes : kColumnWrites;
    ByteWrite byteWrites[kByteWrites] = {};
#if !defined(SIGMA400_NARROW_PLANE_OPS)
    WordWrite wordWrites[kRunWords] = {};
#endif
};

}  // namespace sigma400
