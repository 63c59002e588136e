// StrokeFont: the vector font of stroke text.
//
// A glyph is a list of 16-bit stroke words ended by a word of 0. Bits 0-7 hold dx (signed
// 8-bit), bits 8-14 dy (signed 7-bit, bit 14 the sign), bit 15 is set for a drawn stroke and
// clear for a pen move. Offsets are font units relative to the pen, x to the right and y
// downwards, so a glyph that goes up has negative dy. The glyph origin is the left end of the
// baseline; every printable glyph leaves the pen 8 units to the right of it on the baseline.
#pragma once

#include <cstdint>

namespace sigma400 {

struct StrokeFont {
    const uint16_t* main[128];      // glyph codes 0 to 127
    const uint16_t* alternate[32];  // codes 0 to 31 after a marker call
};

extern const StrokeFont kStrokeFont;

namespace stroke_words {

// A drawn stroke and a pen move of (dx, dy) font units. A move of (0, 0) would read as the end
// word, so no glyph stores one.
constexpr uint16_t D(int dx, int dy) {
    return static_cast<uint16_t>(0x8000 | ((dy & 0x7F) << 8) | (dx & 0xFF));
}
constexpr uint16_t M(int dx, int dy) {
    return static_cast<uint16_t>(((dy & 0x7F) << 8) | (dx & 0xFF));
}

constexpr int Dx(uint16_t word) {
    return static_cast<int8_t>(word & 0xFF);
}
constexpr int Dy(uint16_t word) {
    const int dy = (word >> 8) & 0x7F;
    return (dy & 0x40) ? dy - 0x80 : dy;
}
constexpr bool Draws(uint16_t word) {
    return (word & 0x8000) != 0;
}

static_assert(D(4, -7) == 0xF904 && D(0, -6) == 0xFA00 && M(0, -3) == 0x7D00 && M(8, 0) == 0x0008);
static_assert(Dx(0xF904) == 4 && Dy(0xF904) == -7 && Draws(0xF904) && !Draws(0x7D00));
static_assert(Dx(D(-128, 63)) == -128 && Dy(D(-128, 63)) == 63 && Dy(M(127, -64)) == -64);

}  // namespace stroke_words
}  // namespace sigma400
