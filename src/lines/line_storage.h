// The line subsystem's working storage, held by the Driver.
#pragma once

#include <cstdint>

namespace sigma400 {

// The pixels of one byte that a walked y-major line sets: at most 400, one a row.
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
// written, for the further planes to replay. A run of an x-major line takes one word, and
// one more for each multiple of 64 pixels it crosses; the runs of a line lie side by side
// along x, and the screen holds 9 such multiples inside it, so a line in at most 400 runs
// takes at most 409 words.
struct LineStorage {
    ByteWrite byteWrites[400];
    WordWrite wordWrites[409];
};

}  // namespace sigma400
