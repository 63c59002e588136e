// The line subsystem's constant tables: the masks of row runs, the dash pattern and the
// wide-line offsets.
#pragma once

#include <bit>
#include <cstdint>

namespace sigma400 {

// Dash masks by pattern step: two pixels drawn, two left alone.
inline constexpr uint8_t kLinePattern[4] = {0xFF, 0xFF, 0x00, 0x00};

// Entry k: pixels k to 63 of eight consecutive bytes (bit 7 of the first byte is pixel 0),
// as the 64-bit word that the bytes make when read in memory order; entry 64 has none. The
// pixels k to j - 1 are entry k XOR entry j.
struct RunWordMasks {
    uint64_t from[65];
};
constexpr RunWordMasks MakeRunWordMasks() {
    RunWordMasks t{};
    for (int k = 0; k < 64; ++k) {
        uint64_t word = 0;
        for (int pixel = k; pixel < 64; ++pixel) {
            const int byte = std::endian::native == std::endian::little ? pixel / 8 : 7 - pixel / 8;
            word |= uint64_t{0x80u >> (pixel % 8)} << (8 * byte);
        }
        t.from[k] = word;
    }
    return t;
}
inline constexpr RunWordMasks kRunWordMasks = MakeRunWordMasks();

// The defining property, read back as the bytes lie in memory: pixel q of entry k (bit
// 7 - q mod 8 of byte q div 8) is set exactly when q >= k.
constexpr bool RunWordMasksHold() {
    for (int k = 0; k <= 64; ++k) {
        for (int q = 0; q < 64; ++q) {
            const int shift =
                std::endian::native == std::endian::little ? 8 * (q / 8) : 8 * (7 - q / 8);
            const bool set = ((kRunWordMasks.from[k] >> shift) >> (7 - q % 8)) & 1;
            if (set != (q >= k)) return false;
        }
    }
    return true;
}
static_assert(RunWordMasksHold());

// One group of a wide line's side strokes: start and end offsets (x, y) of stroke 1, then
// of stroke 2, in world units.
struct WideOffsets {
    int16_t s1x, s1y, e1x, e1y, s2x, s2y, e2x, e2y;
};

// Groups 0 to 3 are for zoom 1 (shallow, steep, 45 degrees with opposite signs, 45 degrees
// with the same sign); groups 4 to 7 hold the same offsets doubled for zoom 2, so that every
// side stroke lies one screen pixel from the centre stroke.
inline constexpr WideOffsets kWideLineOffsets[8] = {
    {0, -1, 0, -1, 0, 1, 0, 1}, {-1, 0, -1, 0, 1, 0, 1, 0}, {-1, 0, 0, -1, 0, 1, 1, 0},
    {0, -1, 1, 0, -1, 0, 0, 1}, {0, -2, 0, -2, 0, 2, 0, 2}, {-2, 0, -2, 0, 2, 0, 2, 0},
    {-2, 0, 0, -2, 0, 2, 2, 0}, {0, -2, 2, 0, -2, 0, 0, 2},
};

}  // namespace sigma400
