// The arc band, read back from the card: halves, widths, the pen and the list's limits.
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "shape_test_util.h"

namespace sigma400 {
namespace {

using test::PixelSet;

struct Band {
    int16_t cx, cy, sx, sy, ex, ey, radius, width;
};

void Draw(test::Host& h, const Band& b) {
    h.d().DrawArcBand(b.cx, b.cy, b.sx, b.sy, b.ex, b.ey, b.radius, b.width);
}

TEST(DrawArcBand, EvenWidthsDrawAsTheNextOdd) {
    for (auto [even, odd] : {std::pair<int16_t, int16_t>{4, 5}, {0, 1}, {-4, -3}, {10, 11}}) {
        test::Host a, b;
        a.Open();
        b.Open();
        Draw(a, {200, 200, 300, 150, 210, 300, 30, even});
        Draw(b, {200, 200, 300, 150, 210, 300, 30, odd});
        EXPECT_TRUE(a.Planes() == b.Planes()) << even;
    }
}

TEST(DrawArcBand, VerticalRaysChooseTheHalfByTheirOrder) {
    for (bool leftHalf : {false, true}) {
        test::Host h;
        h.Open();
        if (leftHalf) {
            Draw(h, {200, 200, 200, 260, 200, 140, 30, 5});  // start below the end
        } else {
            Draw(h, {200, 200, 200, 140, 200, 260, 30, 5});  // start above the end
        }
        const test::RowRuns runs = test::RunsOf(h.Lit());
        EXPECT_EQ(runs.runs.begin()->first, 166);
        EXPECT_EQ(runs.runs.rbegin()->first, 234);
        for (auto [x, y] : h.Lit()) {
            if (leftHalf) {
                ASSERT_LT(x, 200) << y;
            } else {
                ASSERT_GT(x, 200) << y;
            }
            const int dx = x - 200, dy = y - 200;
            ASSERT_LE(dx * dx + dy * dy, 35 * 35);
            ASSERT_GE(dx * dx + dy * dy, 29 * 29);
        }
        // The pen ends at the right end of the lowest row drawn.
        const auto last = runs.runs.rbegin();
        EXPECT_EQ(h.s().penY, last->first);
        EXPECT_EQ(h.s().penX, last->second.second);
    }
}

TEST(DrawArcBand, CallsThatDrawNothingLeaveThePen) {
    const Band cases[] = {
        {200, 200, 300, 200, 100, 210, 30, 5},  // rays in opposite halves
        {200, 200, 100, 200, 300, 210, 30, 5},
        {200, 200, 300, 200, 200, 300, 0, 5},         // radius 0
        {200, 200, 300, 200, 200, 300, -7, 5},        // negative radius
        {200, 200, 300, 200, 200, 300, 3, -9},        // outer radius below 0
        {200, 200, 300, 200, 200, 300, 30000, 5000},  // outer radius beyond 32767
        {-50, 200, 300, 200, 200, 300, 30, 5},        // the square misses the window
        {200, 500, 300, 500, 200, 600, 30, 5},
    };
    for (const Band& b : cases) {
        test::Host h;
        h.Open();
        h.d().MoveTo(7, 9);
        Draw(h, b);
        EXPECT_TRUE(h.Lit().empty()) << b.sx << " r" << b.radius << " w" << b.width;
        EXPECT_EQ(h.s().penX, 7);
        EXPECT_EQ(h.s().penY, 9);
    }
}

TEST(DrawArcBand, AStartPointOnTheCentreRunsAlongTheRow) {
    test::Host h;
    h.Open();
    Draw(h, {200, 200, 200, 200, 200, 300, 20, 1});  // a quarter from straight right downwards
    const test::RowRuns runs = test::RunsOf(h.Lit());
    EXPECT_EQ(runs.runs.begin()->first, 200);
    EXPECT_EQ(runs.runs.at(200), std::make_pair(220, 220));
    EXPECT_EQ(runs.runs.at(220), std::make_pair(201, 201));
}

// A start point on the centre has length 1 and row 0: its corners lie at (radius, 0) in the
// right half and (-radius, 0) in the left, the half chosen by the end point, or by the two
// y values when the end point lies on the vertical line through the centre too.
TEST(DrawArcBand, AStartPointOnTheCentreFollowsTheEndPoint) {
    const struct {
        int16_t endX, endY;
        int top, bottom;
        std::pair<int, int> atTop, atBottom;
    } cases[] = {
        {200, 300, 200, 220, {220, 220}, {201, 201}},  // straight below: right half
        {200, 100, 180, 200, {199, 199}, {180, 180}},  // straight above: 0 > -100, left half
        {300, 250, 200, 209, {220, 220}, {218, 218}},  // below right: the end corner (18, 9)
        // Up and to the left: |B| = 112, the end corner (-18, -9).
        {100, 150, 191, 200, {182, 182}, {180, 180}},
    };
    for (const auto& c : cases) {
        test::Host h;
        h.Open();
        Draw(h, {200, 200, 200, 200, c.endX, c.endY, 20, 1});
        const test::RowRuns runs = test::RunsOf(h.Lit());
        ASSERT_FALSE(runs.runs.empty()) << c.endX << "," << c.endY;
        EXPECT_EQ(runs.runs.begin()->first, c.top) << c.endX << "," << c.endY;
        EXPECT_EQ(runs.runs.rbegin()->first, c.bottom) << c.endX << "," << c.endY;
        EXPECT_EQ(runs.runs.at(c.top), c.atTop) << c.endX << "," << c.endY;
        EXPECT_EQ(runs.runs.at(c.bottom), c.atBottom) << c.endX << "," << c.endY;
        EXPECT_EQ(h.s().penX, c.atBottom.second);
        EXPECT_EQ(h.s().penY, c.bottom);
    }
}

TEST(DrawArcBand, RowsAreClippedByLineAndRowsBesideTheWindowAreSkipped) {
    test::Host h;
    h.Open();
    h.d().SetWindow(0, 0, 215, 399);
    h.d().MoveTo(7, 9);
    Draw(h, {200, 200, 200, 170, 200, 230, 20, 9});
    for (auto [x, y] : h.Lit()) ASSERT_LE(x, 215);
    // The lowest rows (x 201 to 209) lie in the window; the pen ends on the lowest one.
    EXPECT_EQ(h.s().penY, 228);

    test::Host s;
    s.Open();
    s.d().SetWindow(0, 0, 199, 399);
    s.d().MoveTo(7, 9);
    Draw(s, {200, 200, 200, 170, 200, 230, 20, 9});  // every row lies right of the window
    EXPECT_TRUE(s.Lit().empty());
    EXPECT_EQ(s.s().penX, 7);
    EXPECT_EQ(s.s().penY, 9);
}

TEST(DrawArcBand, RowsBelowTheLastListRowAreNotDrawnAtZoom) {
    test::Host h;
    h.Open();
    h.d().SetWindow(0, 0, 1279, 799);
    h.d().SetZoom(2);
    Draw(h, {600, 390, 600, 350, 600, 430, 20, 5});
    const test::RowRuns runs = test::RunsOf(h.Lit());
    ASSERT_FALSE(runs.runs.empty());
    EXPECT_EQ(runs.runs.rbegin()->first, 199);  // world row 399, the last list row
    EXPECT_EQ(h.s().penY, 399);
}

TEST(DrawArcBand, WithoutAScratchBufferDrawsNothing) {
    test::Host h;
    h.d().SetWindow(0, 0, 639, 399);
    h.d().MoveTo(7, 9);
    Draw(h, {200, 200, 200, 170, 200, 230, 20, 9});
    EXPECT_TRUE(h.Lit().empty());
    EXPECT_EQ(h.s().penX, 7);
}

TEST(DrawArcBand, RaysAndRadiiAtTheEndsOfTheRangeStaySafe) {
    test::Host h;
    h.Open();
    h.d().SetWindow(-32768, -32768, 32767, 32767);
    h.d().SetOrigin(0, 0);
    Draw(h, {-32768, 0, 32767, 32767, 32767, -32768, 100, 5});  // rays 65,535 units long
    Draw(h, {0, 0, 0, -32768, 0, 32767, 32767, 1});             // the largest outer radius
    Draw(h, {0, 0, 32767, 0, 0, 32767, 16000, 16767});
    // The centres map 32,768 pixels off the screen and no ring reaches it.
    EXPECT_TRUE(h.m().card.GuardIntact());
    EXPECT_TRUE(h.Lit().empty());

    // A ring of radius 20,000 whose top crosses the screen (the window's top row near it, so
    // that the list's rows reach it): every pixel it draws lies in the band's right half and
    // within the ring, and nothing lands outside the planes.
    test::Host big;
    big.Open();
    big.d().SetWindow(-32768, -1000, 32767, 32767);
    big.d().SetOrigin(-32448, -800);  // world (0, 20000) is screen (320, 20200)
    Draw(big, {0, 20000, 0, -10000, 1000, 32767, 20000, 101});
    EXPECT_TRUE(big.m().card.GuardIntact());
    const PixelSet lit = big.Lit();
    EXPECT_GT(lit.size(), 5000u);
    for (auto [x, y] : lit) {
        const int64_t dx = x - 320, dy = y - 20200;
        ASSERT_GE(x, 320) << x << "," << y;
        ASSERT_GE(dx * dx + dy * dy, int64_t{19998} * 19998) << x << "," << y;
        ASSERT_LE(dx * dx + dy * dy, int64_t{20102} * 20102) << x << "," << y;
    }

    // A ray far beyond the host's range keeps its direction: the same band as a short ray.
    test::Host far, near;
    far.Open();
    near.Open();
    Draw(far, {100, 200, 30100, 200, 100, -32768, 40, 5});
    Draw(near, {100, 200, 130, 200, 100, 100, 40, 5});
    EXPECT_TRUE(far.Planes() == near.Planes());
}

// Slanted bands small enough to pin every row: the run of each row from its top, relative to
// the centre. The radial edges bound the rows between the inner and the outer corner, so a
// change to how an edge is walked (its rounding, its divisor, or a missing walk) moves these
// ends.
TEST(DrawArcBand, SlantedBandsDrawTheseExactRows) {
    struct Run {
        int y, left, right;
    };
    const struct {
        Band band;
        std::vector<Run> rows;
        int16_t penX, penY;
    } cases[] = {
        {{100, 100, 130, 80, 125, 125, 8, 7},
         {{-8, 12, 12},
          {-7, 12, 12},
          {-6, 10, 13},
          {-5, 9, 13},
          {-4, 7, 13},
          {-3, 7, 14},
          {-2, 8, 14},
          {-1, 8, 14},
          {0, 8, 14},
          {1, 8, 14},
          {2, 8, 14},
          {3, 7, 14},
          {4, 7, 13},
          {5, 6, 13},
          {6, 5, 13},
          {7, 6, 12},
          {8, 7, 12},
          {9, 9, 11},
          {10, 10, 10}},
         110,
         110},
        {{300, 200, 260, 230, 250, 170, 6, 9},
         {{-7, -12, -12},
          {-6, -13, -10},
          {-5, -13, -8},
          {-4, -13, -6},
          {-3, -14, -5},
          {-2, -14, -6},
          {-1, -14, -6},
          {0, -14, -6},
          {1, -14, -6},
          {2, -14, -6},
          {3, -14, -5},
          {4, -13, -5},
          {5, -13, -5},
          {6, -13, -7},
          {7, -12, -8},
          {8, -12, -10}},
         290,
         208},
        {{500, 100, 530, 96, 520, 140, 10, 5},
         {{-2, 14, 14},
          {-1, 10, 14},
          {0, 10, 14},
          {1, 10, 14},
          {2, 10, 14},
          {3, 10, 14},
          {4, 9, 13},
          {5, 9, 13},
          {6, 8, 13},
          {7, 7, 12},
          {8, 6, 12},
          {9, 4, 11},
          {10, 5, 10},
          {11, 6, 9},
          {12, 7, 7}},
         507,
         112},
    };
    for (const auto& c : cases) {
        test::Host h;
        h.Open();
        Draw(h, c.band);
        const test::RowRuns runs = test::RunsOf(h.Lit());
        EXPECT_TRUE(runs.contiguous) << c.band.cx;
        std::vector<std::tuple<int, int, int>> got, want;
        for (const auto& [y, run] : runs.runs)
            got.emplace_back(y - c.band.cy, run.first - c.band.cx, run.second - c.band.cx);
        for (const Run& r : c.rows) want.emplace_back(r.y, r.left, r.right);
        EXPECT_EQ(got, want) << c.band.cx;
        EXPECT_EQ(h.s().penX, c.penX) << c.band.cx;
        EXPECT_EQ(h.s().penY, c.penY) << c.band.cx;
    }
}

}  // namespace
}  // namespace sigma400

namespace sigma400 {
namespace {

// Width 1: one point per row, where each circle row's one x lies (the rounded square root of
// r² - y²), so the quarter of radius 80 is 81 points, touching while the circle runs
// steeply and standing apart where it runs flat (the guide's picture of DrawArcBand).
TEST(DrawArcBand, WidthOneIsOnePointPerRow) {
    test::Host h;
    h.Open();
    Draw(h, {100, 100, 200, 100, 100, 200, 80, 1});
    test::PixelSet want;
    for (int y = 0; y <= 80; ++y) {
        int g = 1;  // the g with g(g - 1) <= n < g(g + 1)
        const int n = 6400 - y * y;
        while (!(g * (g - 1) <= n && n < g * (g + 1))) ++g;
        want.insert({100 + g, 100 + y});
    }
    EXPECT_EQ(h.Lit(), want);
}

}  // namespace
}  // namespace sigma400
