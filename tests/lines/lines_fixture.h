// Shared pieces of the line tests: views, drawing cases with their expected pixels and
// pen, and a plain Bresenham to compare the rasterizers with.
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

// The plain Bresenham every rasterizer shortcut must agree with: one pixel at a time
// through PlotPixel, which discards pixels off the screen. Walks the major axis from its
// smaller end and takes the minor step when the error term is strictly positive. Dashed:
// two pixels on, two off, counted from the walk's first pixel whether on the screen or not,
// as RasterPatternLine draws them.
inline void ReferenceLine(Driver& d, int x0, int y0, int x1, int y1, bool dashed = false) {
    const bool xMajor = std::abs(x1 - x0) >= std::abs(y1 - y0);
    int u0 = xMajor ? x0 : y0, v0 = xMajor ? y0 : x0;
    int u1 = xMajor ? x1 : y1, v1 = xMajor ? y1 : x1;
    if (u0 > u1) std::swap(u0, u1), std::swap(v0, v1);
    const int a = u1 - u0, b = std::abs(v1 - v0), t = v0 <= v1 ? 1 : -1;
    int e = 2 * b - a, v = v0;
    for (int u = u0, step = 0; u <= u1; ++u, step = (step + 1) & 3) {
        if (!dashed || step < 2) xMajor ? d.PlotPixel(u, v) : d.PlotPixel(v, u);
        if (e > 0) {
            v += t;
            e += 2 * b - 2 * a;
        } else {
            e += 2 * b;
        }
    }
}

}  // namespace sigma400::test
