// The arc band, read back from the card: halves, widths, the pen and the list's limits.
#include <gtest/gtest.h>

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
    SUCCEED();

    // A ray far beyond the host's range keeps its direction: the same band as a short ray.
    test::Host far, near;
    far.Open();
    near.Open();
    Draw(far, {100, 200, 30100, 200, 100, -32768, 40, 5});
    Draw(near, {100, 200, 130, 200, 100, 100, 40, 5});
    EXPECT_TRUE(far.Planes() == near.Planes());
}

}  // namespace
}  // namespace sigma400
