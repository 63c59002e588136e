// The frame buffer's constant tables: row starts, pixel masks and the colour maps.
#pragma once

#include <cstdint>

#include "platform/seam_types.h"

namespace sigma400 {

struct RowOffsets {
    uint16_t row[CardFacts::kHeight];
};

// Row y begins at (y mod 4) x 8192 + (y div 4) x 80: four interleaved banks of 8 KB.
constexpr RowOffsets MakeRowOffsets() {
    RowOffsets t{};
    for (int y = 0; y < CardFacts::kHeight; ++y) {
        t.row[y] = static_cast<uint16_t>((y % CardFacts::kBanks) * CardFacts::kBankBytes +
                                         (y / CardFacts::kBanks) * CardFacts::kRowBytes);
    }
    return t;
}

inline constexpr RowOffsets kRowOffsetTable = MakeRowOffsets();

// Entry k selects pixel k of a byte; bit 7 is the leftmost pixel.
inline constexpr uint8_t kBitMaskTable[8] = {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01};
// Entry k selects pixels k to 7.
inline constexpr uint8_t kLeftMaskTable[8] = {0xFF, 0x7F, 0x3F, 0x1F, 0x0F, 0x07, 0x03, 0x01};
// Entry k selects pixels 0 to k.
inline constexpr uint8_t kRightMaskTable[8] = {0x80, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC, 0xFE, 0xFF};

// The defining properties: pixel q of entry k is set exactly when q = k, q >= k, q <= k.
constexpr bool PixelMasksHold() {
    for (int k = 0; k < 8; ++k) {
        for (int q = 0; q < 8; ++q) {
            const unsigned bit = 0x80u >> q;
            if (((kBitMaskTable[k] & bit) != 0) != (q == k)) return false;
            if (((kLeftMaskTable[k] & bit) != 0) != (q >= k)) return false;
            if (((kRightMaskTable[k] & bit) != 0) != (q <= k)) return false;
        }
    }
    return true;
}
static_assert(PixelMasksHold());

// Logical colour to plane mask: the identity with 7 and 8 exchanged.
inline constexpr uint8_t kHardwareColourMap[16] = {0, 1, 2,  3,  4,  5,  6,  8,
                                                   7, 9, 10, 11, 12, 13, 14, 15};
// The screen's palette reads the map backwards, from a pixel's plane mask to the logical
// colour it shows (host/palette.h), through the map itself: that holds because exchanging 7
// and 8 twice is no exchange.
constexpr bool HardwareColourMapIsItsOwnInverse() {
    for (int c = 0; c < 16; ++c) {
        if (kHardwareColourMap[kHardwareColourMap[c]] != c) return false;
    }
    return true;
}
static_assert(HardwareColourMapIsItsOwnInverse());

inline constexpr uint8_t kDefaultColourMap[16] = {0, 1, 2,  3,  4,  5,  6,  7,
                                                  8, 9, 10, 11, 12, 13, 14, 15};

}  // namespace sigma400
