// The arrow sprite: one mask byte and one image byte per row, bit 7 the leftmost pixel, the
// hot spot at the top-left pixel of row 0. Where a mask bit is 1 the screen shows through;
// where it is 0 the pixel takes the image bit on all four planes (1: colour 15, 0: colour 0).
#pragma once

#include <cstdint>

namespace sigma400 {

struct CursorSpriteRows {
    static constexpr int kRows = 15;
    uint8_t mask[kRows];
    uint8_t image[kRows];
};

// An arrow pointing up and to the left, filled with colour 15 and outlined in colour 0.
inline constexpr CursorSpriteRows kCursorSprite = {
    {0x3F, 0x1F, 0x0F, 0x07, 0x03, 0x01, 0x00, 0x00, 0x03, 0x03, 0x61, 0xE1, 0xF0, 0xF0, 0xF0},
    {0x80, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC, 0xFE, 0xF0, 0xD8, 0x98, 0x0C, 0x0C, 0x06, 0x06, 0x00},
};

}  // namespace sigma400
