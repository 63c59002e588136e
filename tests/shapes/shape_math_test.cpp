// The shapes' own arithmetic: the two square roots, the arc band's half and corner rows, the
// track's corner offset.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "frame/driver.h"
#include "shapes/geometry.h"

namespace sigma400 {
namespace {

using shapes::ArcHalf;
using shapes::Point;

// The defining property: g >= 1 with g(g - 1) <= N < g(g + 1).
bool IsRoundedRoot(uint32_t n, uint32_t g) {
    return g >= 1 && uint64_t{g} * (g - 1) <= n && n < uint64_t{g} * (g + 1);
}

TEST(RoundedSquareRoot, Examples) {
    const struct {
        uint32_t n;
        uint16_t root;
    } cases[] = {{0, 1},
                 {1, 1},
                 {2, 2},
                 {5, 2},
                 {6, 3},
                 {25, 5},
                 {16383, 128},
                 {65535, 256},
                 {65536, 256},
                 {1073676289, 32767},
                 {1073709055, 32767}};
    for (const auto& c : cases) EXPECT_EQ(Driver::RoundedSquareRoot(c.n), c.root) << c.n;
}

TEST(RoundedSquareRoot, MeetsItsDefinitionOverTheHostRange) {
    for (uint32_t n = 0; n < (1u << 21); ++n) {
        ASSERT_TRUE(IsRoundedRoot(n, Driver::RoundedSquareRoot(n))) << n;
    }
    uint32_t state = 12345;
    for (int i = 0; i < 200000; ++i) {
        state = state * 1664525u + 1013904223u;
        const uint32_t n = state % shapes::kSquareRootLimit;
        ASSERT_TRUE(IsRoundedRoot(n, Driver::RoundedSquareRoot(n))) << n;
    }
    // Around every power of two and every square near the top of the range.
    for (uint32_t g = 32000; g < 32768; ++g) {
        for (uint32_t n : {g * (g - 1), g * g, g * (g + 1) - 1}) {
            if (n < shapes::kSquareRootLimit) {
                ASSERT_TRUE(IsRoundedRoot(n, Driver::RoundedSquareRoot(n))) << n;
            }
        }
    }
}

TEST(RoundedSquareRoot, BeyondItsRangeHoldsAtTheLargestResult) {
    for (uint32_t n :
         {shapes::kSquareRootLimit, shapes::kSquareRootLimit + 1, 0x80000000u, 0xFFFFFFFFu}) {
        EXPECT_EQ(Driver::RoundedSquareRoot(n), 32767) << n;
    }
}

TEST(TrackLength, Examples) {
    const struct {
        uint16_t a, b, length;
    } cases[] = {{3, 4, 5}, {0, 5, 5}, {3, 6, 6}, {0, 0, 1}, {1, 1, 1}, {5, 12, 13}};
    for (const auto& c : cases) {
        EXPECT_EQ(Driver::TrackLength(c.a, c.b), c.length) << c.a << "," << c.b;
    }
}

TEST(TrackLength, StaysWithinOneOfTheTrueLength) {
    for (uint32_t b = 1; b < 400; b += 3) {
        for (uint32_t a = 0; a <= b; a += 2) {
            const double exact = std::sqrt(double(a * a + b * b));
            const uint16_t g = Driver::TrackLength(uint16_t(a), uint16_t(b));
            ASSERT_LE(std::fabs(g - exact), 1.0) << a << "," << b;
        }
    }
}

TEST(TrackLength, LongComponentsDoNotWrap) {
    // The sum of guess and quotient passes 65,535 here; it is taken wide.
    EXPECT_NEAR(Driver::TrackLength(20000, 30000), 36056, 1);
    EXPECT_EQ(Driver::TrackLength(65535, 65535), 65535);
}

TEST(ArcHalf, ChosenFromTheRaysXComponents) {
    const struct {
        int32_t ax, ay, bx, by;
        ArcHalf half;
    } cases[] = {
        {5, 0, 0, 5, ArcHalf::Right},      {5, 0, 3, -2, ArcHalf::Right},
        {5, 0, -1, 0, ArcHalf::None},      {-5, 0, 0, 3, ArcHalf::Left},
        {-5, 0, -2, 7, ArcHalf::Left},     {-5, 0, 1, 0, ArcHalf::None},
        {0, -3, 2, 0, ArcHalf::Right},     {0, -3, -2, 0, ArcHalf::Left},
        {0, -100, 0, 100, ArcHalf::Right},  // start above the end
        {0, 100, 0, -100, ArcHalf::Left},   // start below the end
        {0, 0, 0, 0, ArcHalf::Right},      {0, 4, 0, 4, ArcHalf::Right},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shapes::ChooseArcHalf(c.ax, c.ay, c.bx, c.by), c.half)
            << c.ax << "," << c.ay << " " << c.bx << "," << c.by;
    }
}

TEST(ArcCorner, RowIsTheRoundedScaledY) {
    EXPECT_EQ(shapes::CornerRow({3, 4}, 5, 10), 8);
    EXPECT_EQ(shapes::CornerRow({3, -4}, 5, 10), -8);
    EXPECT_EQ(shapes::CornerRow({0, -100}, 100, 10), -10);
    EXPECT_EQ(shapes::CornerRow({0, 0}, 1, 10), 0);  // a ray point on the centre
    // Half goes up: 1 x 5 / 2 = 2.5 becomes 3.
    EXPECT_EQ(shapes::CornerRow({1, 1}, 2, 5), 3);
    EXPECT_EQ(shapes::CornerRow({32767, 32767}, 46340, 32767), 23170);
}

TEST(ArcCorner, LongRaysAreShortenedKeepingTheirDirection) {
    const Point near = shapes::ShortenRay({300, -400});
    EXPECT_EQ(near.x, 300);
    EXPECT_EQ(near.y, -400);
    const Point far = shapes::ShortenRay({65535, -65535});
    EXPECT_LT(shapes::SquaredLength(far), shapes::kSquareRootLimit);
    EXPECT_EQ(far.x, -far.y);
    EXPECT_GT(far.x, 0);
}

// Half the divisor is always added and the quotient truncates toward zero, so a falling edge
// lags a rising one and need not reach its far end.
TEST(RoundingEdgeOffset, AddsHalfTheDivisorAndTruncates) {
    const struct {
        int32_t k, delta, d, offset;
    } cases[] = {
        {1, -3, 4, 0},                                   // (-3 + 2) / 4
        {2, -3, 4, -1}, {3, -3, 4, -1}, {4, -3, 4, -2},  // the far end, -3, is not reached
        {1, 3, 4, 1},   {2, 3, 4, 2},   {3, 3, 4, 2},
        {4, 3, 4, 3},   {0, -7, 1, 0},  {1, -7, 1, -7},  // d of 1: no rounding
        {3, -2, 4, -1},                                  // (-6 + 2) / 4
        {5, 5, 5, 5},   {1, 1, 2, 1},                    // a rising half goes up
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shapes::RoundingEdgeOffset(c.k, c.delta, c.d), c.offset)
            << c.k << " x " << c.delta << " / " << c.d;
    }
}

TEST(TrackOffset, PointsAcrossTheSegment) {
    const struct {
        int32_t dx, dy;
        uint32_t w, length;
        int32_t ox, oy;
    } cases[] = {
        {6, 3, 5, 6, 1, -2},    // the general example: TrackLength(3, 6) = 6
        {-6, -3, 5, 6, -1, 2},  // the other way round
        {10, 10, 5, 1, 2, -2},  // 45 degrees: 5 x 0.7071 rounds to 4, halved
        {-10, 10, 5, 1, 2, 2},  //
        {10, -10, 41, 1, -14, -14}, {4, 4, 1, 1, 0, 0},  // width 1 at 45 degrees: no offset
    };
    for (const auto& c : cases) {
        const Point o = shapes::TrackOffset(c.dx, c.dy, c.w, c.length);
        EXPECT_EQ(o.x, c.ox) << c.dx << "," << c.dy << " w" << c.w;
        EXPECT_EQ(o.y, c.oy) << c.dx << "," << c.dy << " w" << c.w;
    }
}

}  // namespace
}  // namespace sigma400
