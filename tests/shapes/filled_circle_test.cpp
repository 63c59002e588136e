// Filled circles against the plain drawing they stand for: one Line per row of the disc, the
// disc found point by point from its definition rather than by the driver's midpoint walk.
// Both are run from the same view and picture, and the planes and the whole driver state must
// come out the same.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/driver_fixture.h"
#include "support/noise.h"

namespace sigma400 {
namespace {

// Whether the point at offsets (a, b) from the centre, 0 <= a, b, lies in the filled disc of
// radius r: a^2 + b^2 - max(a, b) < r^2. This is the disc the midpoint walk fills, stated
// point by point: the walk steps south-east exactly where the midpoint between its two
// candidates lies outside the circle, which puts the boundary at a^2 + b^2 - max(a, b) = r^2.
bool InDisc(int64_t a, int64_t b, int64_t r) {
    return a * a + b * b - (a > b ? a : b) < r * r;
}

// DrawOval(centreX, centreY, radius, radius, 1) as it is defined: each row of the disc one
// Line across it, the centre row twice (its pair of rows is the row above and the row below
// at offset 0). Rows and half widths are scaled by the zoom, which Line divides out again.
// The half widths are found by trying candidates from the widest down, row by row outward;
// the pen is left by the last row pair the walk draws, the one at the disc's diagonal.
void LinePerRowCircle(Driver& d, int16_t centreX, int16_t centreY, uint16_t radius) {
    DriverState& s = d.State();
    s.penX = centreX;
    s.penY = centreY;
    if (radius > 32767 || radius == 0) return;
    if (int32_t{centreX} - radius > s.windowXMax || int32_t{centreX} + radius < s.windowXMin ||
        int32_t{centreY} - radius > s.windowYMax || int32_t{centreY} + radius < s.windowYMin) {
        return;
    }
    const int64_t r = radius;
    std::vector<int64_t> half(static_cast<size_t>(r) + 1);
    int64_t a = r;
    for (int64_t b = 0; b <= r; ++b) {
        while (!InDisc(a, b, r)) --a;  // (0, r) is always in the disc
        half[static_cast<size_t>(b)] = a;
    }
    const auto scaled = [&s](int64_t v) {
        return s.zoom == 1 ? static_cast<uint16_t>(v) : static_cast<uint16_t>(v * s.zoom);
    };
    const auto row = [&](int64_t b, int sign) {
        const uint16_t w = scaled(half[static_cast<size_t>(b)]), y = scaled(b);
        const auto rowY = static_cast<int16_t>(sign > 0 ? centreY + y : centreY - y);
        d.Line(static_cast<int16_t>(centreX - w), rowY, static_cast<int16_t>(centreX + w), rowY);
    };
    for (int64_t b = 0; b <= r; ++b) {
        row(b, 1);
        row(b, -1);
    }
    // The last pair: the diagonal row p (the outermost whose half width reaches p) when its
    // half width is p, otherwise the next row out.
    int64_t p = 0;
    while (p + 1 <= r && half[static_cast<size_t>(p + 1)] >= p + 1) ++p;
    const int64_t last = half[static_cast<size_t>(p)] == p ? p : p + 1;
    s.penX = static_cast<int16_t>(centreX + scaled(half[static_cast<size_t>(last)]));
    s.penY = static_cast<int16_t>(centreY - scaled(last));
}

// A small repeatable generator: the same seed gives the same cases on every run. The low eight
// bits are dropped because they repeat with short periods in a generator of this kind.
struct Random {
    uint32_t state;
    uint32_t Next() {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
    // Both ends are included, and hi must not be below lo.
    int Between(int lo, int hi) { return lo + static_cast<int>(Next() % uint32_t(hi - lo + 1)); }
};

struct View {
    int16_t xMin, yMin, xMax, yMax;
    int16_t originX, originY;
    uint16_t zoom;
    bool scribbledTable;  // the ZoomTable overwritten with arbitrary words
    uint8_t colour;
    bool xorMode;
};

struct Circle {
    int16_t x, y;
    uint16_t radius;
};

// Draws the circle both ways over the same noise and compares.
class Differential {
  public:
    Differential() {
        for (test::Host& h : hosts_) h.Open(16);
    }

    void Check(const View& v, const Circle& c, const std::string& name) {
        for (test::Host& h : hosts_) {
            // The seed depends only on the radius, so both hosts start from the same picture.
            test::PaintNoise(h, 0x5EED + c.radius);
            h.d().SetWindow(0, 0, 639, 399);
            h.d().SetZoom(v.zoom);
            if (v.scribbledTable) Scribble(h, v.zoom);
            h.d().SetWindow(v.xMin, v.yMin, v.xMax, v.yMax);
            h.d().SetOrigin(v.originX, v.originY);
            h.d().SetColour(v.colour);
            if (v.xorMode) {
                h.d().SetXorMode();
            } else {
                h.d().SetNormalMode();
            }
            // A known start for the pen lets the state comparison show a missing move to the
            // centre.
            h.d().MoveTo(-5, 7);
        }
        hosts_[0].d().DrawOval(c.x, c.y, c.radius, c.radius, 1);
        LinePerRowCircle(hosts_[1].d(), c.x, c.y, c.radius);
        // Two hosts that both failed to take the zoom would still agree, so the zoom is checked on
        // its own first.
        ASSERT_EQ(hosts_[0].s().zoom, v.zoom) << name;
        EXPECT_TRUE(hosts_[0].s() == hosts_[1].s()) << name;
        EXPECT_TRUE(hosts_[0].Planes() == hosts_[1].Planes()) << name;
        EXPECT_TRUE(hosts_[0].m().card.GuardIntact()) << name;
    }

  private:
    // Arbitrary table words, the same in both hosts, so that mapped ends may come out in
    // either order and anywhere.
    static void Scribble(test::Host& h, uint16_t seed) {
        const uint32_t base = LinearAddress(FarPtr{h.s().zoomTableSegment, 0});
        Random rnd{seed};
        for (uint32_t i = 0; i < 2 * h.d().ZoomTableCapacity(); ++i) {
            // Odd bytes are limited to 0 to 2. Read low byte first, the words run from 0 to 767,
            // some of them past the last column, 639.
            const uint32_t w = rnd.Next();
            h.m().memory.WriteLinear(base + i, static_cast<uint8_t>(i % 2 ? w % 3 : w));
        }
    }

    test::Host hosts_[2];
};

std::string Describe(const View& v, const Circle& c) {
    return "circle (" + std::to_string(c.x) + ", " + std::to_string(c.y) + ") r " +
           std::to_string(c.radius) + ", window " + std::to_string(v.xMin) + " " +
           std::to_string(v.yMin) + " " + std::to_string(v.xMax) + " " + std::to_string(v.yMax) +
           ", origin " + std::to_string(v.originX) + " " + std::to_string(v.originY) + ", zoom " +
           std::to_string(v.zoom) + (v.scribbledTable ? " scribbled" : "") + ", colour " +
           std::to_string(v.colour) + (v.xorMode ? ", xor" : ", or");
}

const View kScreen{0, 0, 639, 399, 0, 0, 1, false, 15, false};

TEST(FilledCircle, EdgesOfTheScreenAndWindowAsLinePerRow) {
    // Discs that just fit the screen or the window, or just leave them, at radii around the
    // largest a single piece of a row holds.
    Differential diff;
    const View small{100, 50, 400, 300, 20, 10, 1, false, 9, false};
    for (const bool xorMode : {false, true}) {
        for (const int r : {1, 2, 7, 8, 59, 60, 61, 62, 63, 64, 120, 199, 200}) {
            for (const int slack : {-1, 0, 1}) {
                View v = kScreen;
                v.xorMode = xorMode;
                // With slack 0 the disc's outermost point lies on the edge; -1 pushes it one pixel
                // outside and 1 leaves one pixel free.
                const int lo = r + slack;
                const int16_t cs[][2] = {{int16_t(lo), 200},
                                         {int16_t(639 - lo), 200},
                                         {320, int16_t(lo)},
                                         {320, int16_t(399 - lo)},
                                         {int16_t(lo), int16_t(lo)}};
                for (const auto& p : cs) {
                    const Circle c{p[0], p[1], uint16_t(r)};
                    diff.Check(v, c, Describe(v, c));
                }
                View w = small;
                w.xorMode = xorMode;
                const Circle inWindow[] = {{int16_t(100 + lo), 175, uint16_t(r)},
                                           {int16_t(400 - lo), 175, uint16_t(r)},
                                           {250, int16_t(50 + lo), uint16_t(r)},
                                           {250, int16_t(300 - lo), uint16_t(r)}};
                for (const Circle& c : inWindow) diff.Check(w, c, Describe(w, c));
            }
        }
    }
}

TEST(FilledCircle, RandomViewsAndCirclesAsLinePerRow) {
    Differential diff;
    Random rnd{20261221};
    // Six in eight values fall around the screen, one in eight is any 16-bit value, and one in
    // eight lies within 300 of either end of the range.
    const auto coordinate = [&rnd]() -> int16_t {
        switch (rnd.Next() % 8) {
            case 0:
                return static_cast<int16_t>(rnd.Next());
            case 1:
                return static_cast<int16_t>(rnd.Next() % 2 ? 32767 - rnd.Between(0, 300)
                                                           : -32768 + rnd.Between(0, 300));
            default:
                return static_cast<int16_t>(rnd.Between(-250, 900));
        }
    };
    for (int i = 0; i < 600; ++i) {
        View v = kScreen;
        switch (rnd.Next() % 6) {
            case 0:  // a window inside the screen
                v.xMin = static_cast<int16_t>(rnd.Between(-50, 500));
                v.yMin = static_cast<int16_t>(rnd.Between(-50, 300));
                v.xMax = static_cast<int16_t>(v.xMin + rnd.Between(0, 400));
                v.yMax = static_cast<int16_t>(v.yMin + rnd.Between(0, 300));
                break;
            case 1:  // anywhere, reversed included
                v.xMin = coordinate();
                v.yMin = coordinate();
                v.xMax = coordinate();
                v.yMax = coordinate();
                break;
            case 2:  // the whole world
                v.xMin = v.yMin = -32768;
                v.xMax = v.yMax = 32767;
                break;
            default:
                break;
        }
        if (rnd.Next() % 2) {
            v.originX = static_cast<int16_t>(rnd.Between(-300, 500));
            v.originY = static_cast<int16_t>(rnd.Between(-300, 350));
        }
        if (rnd.Next() % 3 == 0) {
            v.zoom = static_cast<uint16_t>(rnd.Between(2, 16));
            v.scribbledTable = rnd.Next() % 4 == 0;
        }
        v.colour = static_cast<uint8_t>(rnd.Next() % 16);
        v.xorMode = rnd.Next() % 2;

        // Braces fix the order of the three draws from left to right, so the sequence does not
        // depend on the compiler.
        Circle c{coordinate(), coordinate(), static_cast<uint16_t>(rnd.Between(1, 200))};
        if (rnd.Next() % 4) {  // near the window, so that most circles draw something
            c.x = static_cast<int16_t>(v.xMin + rnd.Between(-100, 700));
            c.y = static_cast<int16_t>(v.yMin + rnd.Between(-100, 500));
        }
        // Fifteen of the 600 circles get a large radius in place of the one drawn above.
        if (i % 40 == 0) c.radius = static_cast<uint16_t>(rnd.Between(201, 32767));
        diff.Check(v, c, Describe(v, c));
    }
}

TEST(FilledCircle, HugeRadiiAsLinePerRow) {
    // Radii whose rows wrap around the 16-bit world, at zoom 1 and scaled by a zoom, and
    // radii of 32768 or more, which draw nothing.
    Differential diff;
    const View views[] = {kScreen,
                          {-32768, -32768, 32767, 32767, 300, 200, 1, false, 6, true},
                          {0, 0, 639, 399, 0, 0, 3, false, 15, true},
                          {-32768, -32768, 32767, 32767, 320, 200, 16, false, 15, false}};
    // At zoom 3 the radius 20000 scales to 60000, and 100 + 60000 wraps to -5436. The last two
    // radii must leave the noise untouched and still move the pen.
    const Circle circles[] = {{320, 200, 16384},
                              {32767, -32768, 32767},
                              {100, 100, 20000},
                              {320, 200, 32768},
                              {0, 0, 65535}};
    for (const View& v : views) {
        for (const Circle& c : circles) diff.Check(v, c, Describe(v, c));
    }
}

}  // namespace
}  // namespace sigma400
