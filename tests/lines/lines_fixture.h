// Shared pieces of the line tests: views, drawing cases with their expected pixels and
// pen, and the reference line's pixels to compare the rasterizers with.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <utility>

#include "support/driver_fixture.h"

namespace sigma400::test {

struct View {
    int16_t xMin = 0, yMin = 0, xMax = 100, yMax = 100;
    int16_t originX = 0, originY = 0;
    uint16_t zoom = 1;
};

inline void Apply(Host& h, const View& v) {
    h.Open(16);
    h.d().SetWindow(v.xMin, v.yMin, v.xMax, v.yMax);
    h.d().SetOrigin(v.originX, v.originY);
    h.d().SetZoom(v.zoom);
}

// A drawing on a fresh screen with the pixels and the pen it must leave.
struct DrawCase {
    const char* name;
    View view;
    std::function<void(Driver&)> draw;
    PixelSet expected;
    int16_t penX, penY;
};

inline void Check(const DrawCase& c) {
    Host h;
    Apply(h, c.view);
    c.draw(h.d());
    EXPECT_EQ(h.Lit(), c.expected) << c.name;
    EXPECT_EQ(h.s().penX, c.penX) << c.name;
    EXPECT_EQ(h.s().penY, c.penY) << c.name;
}

// A filled block drawn with spans in the current colour, as a background to draw over.
inline void FillBlock(Host& h, int x0, int y0, int x1, int y1) {
    for (int y = y0; y <= y1; ++y) h.d().RasterLine(x0, y, x1, y);
}

// The pixels of the line between two screen points, from the definition of the rasterized
// line rather than by a walk: the major axis is x when |dx| >= |dy|, and every major
// coordinate from the end with the smaller one (the start) to the other carries one pixel,
// whose minor coordinate is the one nearest the exact line, a half rounding back toward the
// start's. Dashed: pixels 0 and 1 of every four counted from the start are kept, whether on
// the screen or not. Pixels off the screen are left out.
inline PixelSet ReferenceLinePixels(int x0, int y0, int x1, int y1, bool dashed = false) {
    const bool xMajor = std::abs(x1 - x0) >= std::abs(y1 - y0);
    int64_t u0 = xMajor ? x0 : y0, v0 = xMajor ? y0 : x0;
    int64_t u1 = xMajor ? x1 : y1, v1 = xMajor ? y1 : x1;
    if (u0 > u1) std::swap(u0, u1), std::swap(v0, v1);
    const int64_t a = u1 - u0, b = v1 > v0 ? v1 - v0 : v0 - v1, sign = v1 >= v0 ? 1 : -1;
    PixelSet out;
    for (int64_t i = 0; i <= a; ++i) {
        if (dashed && i % 4 >= 2) continue;
        // The exact offset is b * i / a: its whole part, one more when the rest passes a half.
        const int64_t offset = a == 0 ? 0 : b * i / a + (2 * (b * i % a) > a ? 1 : 0);
        const int64_t u = u0 + i, v = v0 + sign * offset;
        const int64_t x = xMajor ? u : v, y = xMajor ? v : u;
        if (x >= 0 && x < 640 && y >= 0 && y < 400) out.insert({int(x), int(y)});
    }
    return out;
}

// Combines pixels into the card's planes as the host's colour and drawing mode ask, writing
// the planes directly at the card's layout (row y in bank y mod 4 at (y div 4) x 80, bit 7
// the leftmost pixel of a byte), not through any writer of the driver.
inline void PaintPixels(Host& h, const PixelSet& pixels) {
    const uint8_t planes = h.s().hardwareColour;
    const bool invert = h.s().drawMode == DrawMode::Xor;
    for (const auto& [x, y] : pixels) {
        const unsigned offset = (y % 4) * 0x2000u + (y / 4) * 80u + x / 8u;
        const auto bit = static_cast<uint8_t>(0x80u >> (x % 8));
        for (int p = 0; p < 4; ++p) {
            if (!(planes & (1 << p))) continue;
            uint8_t& byte = h.m().card.Plane(p)[offset];
            byte = invert ? static_cast<uint8_t>(byte ^ bit) : static_cast<uint8_t>(byte | bit);
        }
    }
}

// The reference line drawn into the host's planes, in its colour and mode.
inline void ReferenceLine(Host& h, int x0, int y0, int x1, int y1, bool dashed = false) {
    PaintPixels(h, ReferenceLinePixels(x0, y0, x1, y1, dashed));
}

}  // namespace sigma400::test
