// The colours the screen shows: the conventional 16-colour RGBI colours by logical colour
// number, and the colour the card displays for each 4-bit pixel value (plane mask). The PNG
// writer and the library's RGBA screen both read them here.
#pragma once

#include <cstdint>

#include "display/tables.h"

namespace sigma400::host {

struct Rgb {
    uint8_t r, g, b;
};

// Intensity adds a third to every channel, and colour 6 shows as brown rather than dark
// yellow.
inline constexpr Rgb kRgbiColours[16] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

// Pixel value v (bit p from plane p) is displayed as the logical colour that the colour path
// maps to it.
constexpr Rgb DisplayedColour(int v) {
    return kRgbiColours[kHardwareColourMap[v & 15]];
}

}  // namespace sigma400::host
