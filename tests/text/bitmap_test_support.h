// Helpers of the image tests: the pen, the ScratchBuffer's bytes, and the pixels an image
// should light.
#pragma once

#include <cstdint>
#include <vector>

#include "support/driver_fixture.h"

namespace sigma400::test {

// The pen, set directly: an image starts from it.
inline void SetPen(Host& h, int16_t x, int16_t y) {
    h.s().penX = x;
    h.s().penY = y;
}

inline void FillScratch(Host& h, uint8_t value) {
    const uint32_t base = LinearAddress(h.s().scratchFirstHalf);
    for (uint32_t i = 0; i < 16384; ++i) h.m().memory.WriteLinear(base + i, value);
}
inline uint8_t ScratchByte(Host& h, uint32_t i) {
    return h.m().memory.ReadLinear(LinearAddress(h.s().scratchFirstHalf) + i);
}

// The pixels an image of `rows` rows of `bytesPerRow` bytes lights with its top-left pixel
// at screen point (sx, sy), leaving out what is off the screen.
inline PixelSet ImagePixels(const std::vector<uint8_t>& bytes, int rows, int bytesPerRow, int sx,
                            int sy) {
    PixelSet out;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < 8 * bytesPerRow; ++c) {
            const int x = sx + c;
            const int y = sy + r;
            if (x < 0 || x > 639 || y < 0 || y > 399) continue;
            if (bytes[r * bytesPerRow + c / 8] & (0x80 >> (c % 8))) out.insert({x, y});
        }
    }
    return out;
}

}  // namespace sigma400::test
