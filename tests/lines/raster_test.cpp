// The screen rasterizers: exact pixels, the shortcuts against a plain Bresenham, and the
// handling of ends off the screen.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <utility>

#include "lines_fixture.h"

namespace sigma400::test {
namespace {

// What one call of either rasterizer draws on a fresh screen.
PixelSet Drawn(bool patterned, int x0, int y0, int x1, int y1) {
    Host h;
    h.Open();
    if (patterned) {
        h.d().RasterPatternLine(x0, y0, x1, y1);
    } else {
        h.d().RasterLine(x0, y0, x1, y1);
    }
    return h.Lit();
}

struct RasterCase {
    int x0, y0, x1, y1;
    PixelSet expected;
};

TEST(RasterLine, DrawsTheWalkOfEachShape) {
    const RasterCase cases[] = {
        {0, 0, 4, 1, Pixels({{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}})},
        {4, 1, 0, 0, Pixels({{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}})},
        {0, 1, 4, 0, Pixels({{0, 1}, {1, 1}, {2, 1}, {3, 0}, {4, 0}})},
        {10, 10, 5, 15, Pixels({{10, 10}, {9, 11}, {8, 12}, {7, 13}, {6, 14}, {5, 15}})},
        {5, 15, 10, 10, Pixels({{10, 10}, {9, 11}, {8, 12}, {7, 13}, {6, 14}, {5, 15}})},
        {3, 7, 5, 7, Pixels({{3, 7}, {4, 7}, {5, 7}})},
        {9, 9, 9, 9, Pixels({{9, 9}})},
        {2, 3, 2, 6, Pixels({{2, 3}, {2, 4}, {2, 5}, {2, 6}})},
        // Spans and columns given the other way round draw the same pixels.
        {5, 7, 3, 7, Pixels({{3, 7}, {4, 7}, {5, 7}})},
        {2, 6, 2, 3, Pixels({{2, 3}, {2, 4}, {2, 5}, {2, 6}})},
        {0, 0, 1, 3, Pixels({{0, 0}, {0, 1}, {1, 2}, {1, 3}})},
    };
    for (const RasterCase& c : cases) {
        EXPECT_EQ(Drawn(false, c.x0, c.y0, c.x1, c.y1), c.expected)
            << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1;
    }
}

TEST(RasterLine, SpanWritesWholeBytes) {
    Host h;
    h.Open();
    h.d().SetColour(1);
    h.d().RasterLine(3, 7, 5, 7);
    EXPECT_EQ(h.m().card.Plane(0)[Driver::PixelAddress(0, 7)], 0x1C);
    h.d().RasterLine(3, 9, 20, 9);
    EXPECT_EQ(h.Lit().size(), 3u + 18u);
    const uint8_t* plane = h.m().card.Plane(0);
    const uint16_t row = Driver::PixelAddress(0, 9);
    EXPECT_EQ(plane[row], 0x1F);
    EXPECT_EQ(plane[row + 1], 0xFF);
    EXPECT_EQ(plane[row + 2], 0xF8);
}

TEST(RasterLine, FollowsThePlaneMaskAndTheMode) {
    Host h;
    h.Open();
    h.d().SetColour(2);
    h.d().RasterLine(0, 0, 100, 37);
    h.d().RasterLine(0, 50, 100, 50);
    h.d().SetColour(1);
    h.d().RasterLine(0, 0, 100, 37);
    h.d().RasterLine(0, 50, 100, 50);
    EXPECT_EQ(h.PixelAt(100, 37), 3);
    EXPECT_EQ(h.PixelAt(50, 50), 3);
    h.d().SetColour(7);  // plane mask 8
    h.d().RasterLine(7, 100, 7, 120);
    EXPECT_EQ(h.PixelAt(7, 110), 8);

    h.d().SetXorMode();
    const auto before = h.Planes();
    h.d().SetColour(13);
    for (int pass = 0; pass < 2; ++pass) {
        h.d().RasterLine(0, 0, 100, 37);
        h.d().RasterLine(3, 50, 300, 50);
        h.d().RasterLine(7, 90, 7, 130);
        h.d().RasterLine(20, 20, 120, 120);
        h.d().RasterLine(9, 9, 9, 9);
    }
    EXPECT_EQ(h.Planes(), before);

    Host none;
    none.Open();
    none.s().hardwareColour = 0;
    none.d().RasterLine(0, 0, 639, 0);
    none.d().RasterLine(0, 0, 0, 399);
    none.d().RasterLine(0, 0, 300, 100);
    none.d().RasterPatternLine(0, 0, 300, 100);
    none.d().RasterPatternLine(5, 0, 5, 300);
    EXPECT_TRUE(none.Lit().empty());
}

// Random lines of every shape, in both modes and random colours, on the screen and with
// ends far off it, drawn over each other: the pictures must agree byte for byte.
TEST(RasterLine, ShortcutsAgreeWithPlainBresenham) {
    std::mt19937 rng(400);
    for (int round = 0; round < 40; ++round) {
        Host fast, plain;
        fast.Open();
        plain.Open();
        const bool xorMode = round % 2 == 1;
        const bool offScreen = round % 4 >= 2;
        if (xorMode) {
            fast.d().SetXorMode();
            plain.d().SetXorMode();
        }
        auto coord = [&](int max) {
            return offScreen ? static_cast<int>(rng() % (3 * max)) - max
                             : static_cast<int>(rng() % (max + 1));
        };
        for (int i = 0; i < 60; ++i) {
            const uint8_t colour = static_cast<uint8_t>(rng() % 16);
            fast.d().SetColour(colour);
            plain.d().SetColour(colour);
            int x0 = coord(639), y0 = coord(399), x1 = coord(639), y1 = coord(399);
            switch (rng() % 6) {
                case 0:
                    y1 = y0;
                    break;  // span
                case 1:
                    x1 = x0;
                    break;  // column
                case 2:
                    y1 = y0 + (rng() % 2 ? 1 : -1) * std::abs(x1 - x0);
                    break;  // 45 degrees
                case 3:
                    x1 = x0 + static_cast<int>(rng() % 17) - 8;
                    break;  // short and steep
                case 4:
                    y1 = y0 + static_cast<int>(rng() % 9) - 4;
                    break;  // long and shallow: rows of many bytes
                default:
                    break;
            }
            // Spans and columns reach the rasterizer ordered, as the clipper sends them.
            if (y0 == y1 && x0 > x1) std::swap(x0, x1);
            if (x0 == x1 && y0 > y1) std::swap(y0, y1);
            fast.d().RasterLine(x0, y0, x1, y1);
            ReferenceLine(plain, x0, y0, x1, y1);
            ASSERT_EQ(fast.Planes(), plain.Planes())
                << "round " << round << " line " << x0 << "," << y0 << " " << x1 << "," << y1;
        }
    }
}

// The rows of an x-major line are written as words of eight bytes: rows starting at every
// pixel of a word, ending within it, at its end and beyond it, drawn over each other in
// Xor mode so that a row written twice, or a word written beyond its row, would show.
TEST(RasterLine, RowsAtEveryPhaseOfAWord) {
    Host fast, plain;
    fast.Open();
    plain.Open();
    fast.d().SetXorMode();
    plain.d().SetXorMode();
    int y = 0;
    for (int start = 0; start < 64; start += 3) {
        for (int length : {2, 7, 8, 9, 57, 63, 64, 65, 120, 129}) {
            for (int rows : {1, 2}) {
                const int x0 = 3 * 64 + start;
                const int x1 = x0 + rows * length - 1;
                const int y0 = y % 390;
                fast.d().RasterLine(x0, y0, x1, y0 + rows);
                ReferenceLine(plain, x0, y0, x1, y0 + rows);
                fast.d().RasterLine(639 - x0, y0, 639 - x1, y0 + rows);
                ReferenceLine(plain, 639 - x0, y0, 639 - x1, y0 + rows);
                y += 7;
            }
        }
    }
    // The last row's word reaches the end of the screen's last row.
    fast.d().RasterLine(560, 398, 639, 399);
    ReferenceLine(plain, 560, 398, 639, 399);
    EXPECT_EQ(fast.Planes(), plain.Planes());
    EXPECT_TRUE(fast.m().card.GuardIntact());
}

// Columns and diagonals step one address per bank: every start bit, every start bank,
// both directions and every short length, drawn over each other in Xor mode.
TEST(RasterLine, ColumnsAndDiagonalsAtEveryPhase) {
    Host fast, plain;
    fast.Open();
    plain.Open();
    fast.d().SetXorMode();
    plain.d().SetXorMode();
    for (int bit = 0; bit < 8; ++bit)
        for (int bank = 0; bank < 4; ++bank)
            for (int length = 1; length <= 13; ++length)
                for (int dir = -1; dir <= 1; ++dir) {
                    const int x0 = 40 + 16 * length + bit, y0 = 100 * (dir + 1) + 4 * bit + bank;
                    const int x1 = x0 + dir * length, y1 = y0 + length;
                    fast.d().RasterLine(x0, y0, x1, y1);
                    ReferenceLine(plain, x0, y0, x1, y1);
                }
    EXPECT_EQ(fast.Planes(), plain.Planes());
}

// x-major lines on either side of ShortRuns, walked a pixel at a time or by runs: every start
// bit, both directions, minor steps at and across byte boundaries, drawn over each other in
// Xor mode so that a byte written twice or a step missed would show.
TEST(RasterLine, StepAndRunWalksEitherSideOfTheirChoice) {
    Host fast, plain;
    fast.Open();
    plain.Open();
    fast.d().SetXorMode();
    plain.d().SetXorMode();
    int y = 2;
    for (int a = 1; a <= 40; ++a)
        for (int b : {a / 3 - 1, a / 3, a / 3 + 1, a / 2, a - 1, a})
            for (int bit = 0; bit < 8; ++bit)
                for (int dir : {-1, 1}) {
                    if (b < 1 || b > a) continue;
                    const int x0 = 200 + bit, y0 = dir > 0 ? y % 300 : 399 - y % 300;
                    fast.d().RasterLine(x0, y0, x0 + a, y0 + dir * b);
                    ReferenceLine(plain, x0, y0, x0 + a, y0 + dir * b);
                    y += 3;
                }
    EXPECT_EQ(fast.Planes(), plain.Planes());
}

// Ends at the extremes of the wide mapping stay bounded and write nothing off the screen.
TEST(RasterLine, EndsFarOffTheScreenAreDiscarded) {
    Host h;
    h.Open();
    h.d().RasterLine(-32768, -32768, 98302, 98302);
    h.d().RasterLine(-32768, 5, 98302, 5);
    h.d().RasterLine(5, -32768, 5, 98302);
    h.d().RasterLine(-32768, 10, 98302, 20);
    h.d().RasterLine(700, 0, 900, 300);
    h.d().RasterLine(0, 500, 100, 400);
    Host ref;
    ref.Open();
    ReferenceLine(ref, -32768, -32768, 98302, 98302);
    ReferenceLine(ref, -32768, 5, 98302, 5);
    ReferenceLine(ref, 5, -32768, 5, 98302);
    ReferenceLine(ref, -32768, 10, 98302, 20);
    EXPECT_EQ(h.Planes(), ref.Planes());
}

struct PatternCase {
    int x0, y0, x1, y1;
    PixelSet expected;
};

TEST(RasterPatternLine, DashesCountFromTheLeftOrTopEnd) {
    const PixelSet column = Pixels({{7, 20}, {7, 21}, {7, 24}, {7, 25}});
    const PatternCase cases[] = {
        {10, 5, 14, 5, Pixels({{10, 5}, {11, 5}, {14, 5}})},
        {14, 5, 10, 5, Pixels({{10, 5}, {11, 5}, {14, 5}})},
        {7, 20, 7, 27, column},
        {7, 27, 7, 20, column},
        {0, 0, 2, 9, Pixels({{0, 0}, {0, 1}, {1, 4}, {1, 5}, {2, 8}, {2, 9}})},
        {0, 5, 5, 0, Pixels({{0, 5}, {1, 4}, {4, 1}, {5, 0}})},
        {5, 0, 0, 5, Pixels({{0, 5}, {1, 4}, {4, 1}, {5, 0}})},
        {3, 3, 3, 3, Pixels({{3, 3}})},
    };
    for (const PatternCase& c : cases) {
        EXPECT_EQ(Drawn(true, c.x0, c.y0, c.x1, c.y1), c.expected)
            << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1;
    }
}

// The dashes keep the solid line's pixels and only leave some out, on the screen and off.
TEST(RasterPatternLine, IsTheSolidWalkWithGaps) {
    std::mt19937 rng(7);
    for (int i = 0; i < 200; ++i) {
        const int x0 = static_cast<int>(rng() % 900) - 130,
                  y0 = static_cast<int>(rng() % 600) - 100;
        const int x1 = static_cast<int>(rng() % 900) - 130,
                  y1 = static_cast<int>(rng() % 600) - 100;
        Host dashed, solid;
        dashed.Open();
        solid.Open();
        dashed.d().RasterPatternLine(x0, y0, x1, y1);
        ReferenceLine(solid, x0, y0, x1, y1);
        const PixelSet d = dashed.Lit(), s = solid.Lit();
        for (const Pixel& p : d) ASSERT_TRUE(s.count(p)) << i;
        if (x0 >= 0 && x0 < 640 && x1 >= 0 && x1 < 640 && y0 >= 0 && y0 < 400 && y1 >= 0 &&
            y1 < 400) {
            const size_t n = s.size();
            EXPECT_EQ(d.size(), n / 4 * 2 + std::min<size_t>(n % 4, 2)) << i;
        }
    }
}

}  // namespace
}  // namespace sigma400::test
