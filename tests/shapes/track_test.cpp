// Filled tracks in their three directions and three styles, read back from the card.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "frame/image.h"
#include "lines/lines_fixture.h"
#include "shape_test_util.h"
#include "shapes/geometry.h"

namespace sigma400 {
namespace {

using test::Pixels;
using test::PixelSet;

TEST(DrawTrack, GeneralDirectionRows) {
    test::Host h;
    h.Open();
    h.d().DrawTrack(100, 100, 106, 103, 5, 1);
    const std::map<int, std::pair<int, int>> expected = {
        {98, {101, 102}}, {99, {101, 104}},  {100, {100, 106}}, {101, {100, 107}},
        {102, {99, 107}}, {103, {101, 106}}, {104, {103, 106}}, {105, {105, 105}}};
    const test::RowRuns runs = test::RunsOf(h.Lit());
    EXPECT_TRUE(runs.contiguous);
    EXPECT_EQ(runs.runs, expected);
    EXPECT_EQ(h.s().penX, 106);
    EXPECT_EQ(h.s().penY, 103);
}

TEST(DrawTrack, EvenWidthsDrawAsTheNextOdd) {
    const struct {
        int16_t x1, y1, x2, y2;
        uint16_t even;
    } cases[] = {{0, 50, 100, 50, 4},  {50, 0, 50, 100, 6},     {10, 10, 90, 90, 4},
                 {90, 10, 10, 90, 40}, {100, 100, 160, 130, 4}, {100, 100, 130, 250, 0}};
    for (const auto& c : cases) {
        for (uint8_t style : {0, 1, 2}) {
            test::Host even, odd;
            even.Open();
            odd.Open();
            even.d().DrawTrack(c.x1, c.y1, c.x2, c.y2, c.even, style);
            odd.d().DrawTrack(c.x1, c.y1, c.x2, c.y2, uint16_t(c.even + 1), style);
            EXPECT_TRUE(even.Planes() == odd.Planes()) << c.x2 << "," << c.y2 << " w" << c.even;
        }
    }
}

TEST(DrawTrack, AxisParallelBodiesAreRectangles) {
    const struct {
        int16_t x1, y1, x2, y2;
        uint16_t width;
        PixelSet lit;
    } cases[] = {
        // Reaching above the window: cut by the rectangle fill.
        {0, 0, 10, 0, 5, test::Rect(0, 0, 10, 2)},
        {10, 0, 0, 0, 5, test::Rect(0, 0, 10, 2)},
        {40, 90, 40, 60, 3, test::Rect(39, 60, 41, 90)},
        // Zero length takes the horizontal case: a column.
        {50, 50, 50, 50, 5, test::Rect(50, 48, 50, 52)},
    };
    for (const auto& c : cases) {
        test::Host h;
        h.Open();
        h.d().DrawTrack(c.x1, c.y1, c.x2, c.y2, c.width, 1);
        EXPECT_EQ(h.Lit(), c.lit) << c.x1 << "," << c.y1;
    }
}

TEST(DrawTrack, ZeroLengthRoundTrackInXorLeavesTheColumn) {
    test::Host h;
    h.Open();
    h.d().SetXorMode();
    h.d().DrawTrack(50, 50, 50, 50, 5, 2);
    EXPECT_EQ(h.Lit(), test::Rect(50, 48, 50, 52));

    test::Host o;
    o.Open();
    o.d().DrawTrack(50, 50, 50, 50, 5, 2);
    test::Host circle;
    circle.Open();
    circle.d().DrawOval(50, 50, 2, 2, 1);
    EXPECT_EQ(o.Lit(), circle.Lit());  // the column lies inside the circle
}

TEST(DrawTrack, RoundedEndsOnlyForStyleTwoAndHalfWidthTwo) {
    const struct {
        uint16_t width;
        uint16_t style;  // a whole word, as the host pushes it
        bool ends;
    } cases[] = {{1, 2, false}, {3, 2, false},      {5, 2, true},  {5, 0x0302, true},
                 {5, 1, false}, {5, 0x0201, false}, {41, 2, true}, {41, 3, false}};
    for (const auto& c : cases) {
        for (auto [x2, y2] : {std::pair{200, 100}, {100, 200}, {200, 200}, {200, 150}}) {
            test::Host h, body;
            h.Open();
            body.Open();
            const uint16_t words[6] = {100, 100, uint16_t(x2), uint16_t(y2), c.width, c.style};
            SlotResult r;
            ASSERT_TRUE(h.d().FarCall(FarPtr{h.imageSegment, SlotCodeOffset(41)}, words, 6, &r));
            body.d().DrawTrack(100, 100, int16_t(x2), int16_t(y2), c.width, 1);
            if (c.ends) {
                body.d().DrawOval(int16_t(x2), int16_t(y2), c.width / 2, c.width / 2, 1);
                body.d().DrawOval(100, 100, c.width / 2, c.width / 2, 1);
            }
            EXPECT_TRUE(h.Planes() == body.Planes())
                << "w" << c.width << " style " << c.style << " to " << x2 << "," << y2;
        }
    }
}

TEST(DrawTrack, OutlineIsFourLinesWithoutEnds) {
    test::Host h, lines;
    h.Open();
    lines.Open();
    h.d().DrawTrack(100, 100, 106, 103, 5, 0);
    lines.d().Line(101, 98, 99, 102);
    lines.d().Line(101, 98, 107, 101);
    lines.d().Line(105, 105, 99, 102);
    lines.d().Line(105, 105, 107, 101);
    EXPECT_TRUE(h.Planes() == lines.Planes());
    EXPECT_EQ(h.s().penX, 106);
    EXPECT_EQ(h.s().penY, 103);
}

TEST(DrawTrack, DiagonalOfWidthOneInXorIsOneLine) {
    for (auto [x2, y2] : {std::pair{150, 150}, {50, 150}, {150, 50}, {50, 50}}) {
        test::Host h, line;
        h.Open();
        line.Open();
        h.d().SetXorMode();
        h.d().DrawTrack(100, 100, int16_t(x2), int16_t(y2), 1, 1);
        line.d().Line(100, 100, int16_t(x2), int16_t(y2));
        EXPECT_TRUE(h.Planes() == line.Planes()) << x2 << "," << y2;
    }
}

// Filled bodies have no holes: every row of the picture is one run.
TEST(DrawTrack, FilledBodiesAreSolid) {
    const struct {
        int16_t x2, y2;
        uint16_t width;
    } cases[] = {{250, 250, 5}, {50, 250, 5},  {250, 50, 5},   {300, 220, 41}, {130, 290, 41},
                 {290, 130, 5}, {110, 300, 9}, {250, 250, 41}, {50, 250, 41}};
    for (const auto& c : cases) {
        test::Host h;
        h.Open();
        const uint16_t width = c.width;
        h.d().DrawTrack(150, 150, c.x2, c.y2, width, 1);
        const test::RowRuns runs = test::RunsOf(h.Lit());
        EXPECT_TRUE(runs.contiguous) << c.x2 << "," << c.y2 << " w" << width;
        EXPECT_FALSE(runs.runs.empty());
    }
}

TEST(DrawTrack, SpanFillRunsOnToTheScreenEdgeButTheOutlineStopsAtTheWindow) {
    for (uint8_t style : {0, 1}) {
        test::Host h;
        h.Open();
        h.d().SetWindow(0, 0, 300, 399);
        h.d().DrawTrack(280, 100, 330, 120, 9, style);
        int beyond = 0;
        for (auto [x, y] : h.Lit()) beyond += x > 300;
        if (style == 0) {
            EXPECT_EQ(beyond, 0);
        } else {
            EXPECT_GT(beyond, 0);
        }
    }
    test::Host edge;
    edge.Open();
    edge.d().DrawTrack(600, 100, 700, 140, 9, 1);
    const test::RowRuns runs = test::RunsOf(edge.Lit());
    EXPECT_EQ(runs.runs.at(120).second, 639);
}

TEST(DrawTrack, PenEndsAtTheSecondPointWhateverIsDrawn) {
    const struct {
        int16_t x1, y1, x2, y2;
        uint16_t width;
        uint8_t style;
    } cases[] = {
        {10, 10, 50, 20, 5, 2},      // general, drawn
        {400, 10, 500, 20, 5, 2},    // general, beyond the window's right edge
        {10, 310, 50, 350, 5, 2},    // 45 degrees, below it
        {10, 10, 90, 10, 5, 0},      // horizontal outline
        {-50, -50, -10, -60, 9, 1},  // rejected
        {10, 10, 50, 20, 32768, 2},  // width beyond the host's range
        {10, 10, 50, 20, 65535, 1},
    };
    for (const auto& c : cases) {
        test::Host h;
        h.Open();
        h.d().SetWindow(0, 0, 300, 300);
        h.d().DrawTrack(c.x1, c.y1, c.x2, c.y2, c.width, c.style);
        EXPECT_EQ(h.s().penX, c.x2);
        EXPECT_EQ(h.s().penY, c.y2);
    }
    test::Host r;
    r.Open();
    r.d().MoveTo(20, 30);
    r.d().DrawTrackRel(15, -5, 5, 2);
    EXPECT_EQ(r.s().penX, 35);
    EXPECT_EQ(r.s().penY, 25);
    test::Host a;
    a.Open();
    a.d().DrawTrack(20, 30, 35, 25, 5, 2);
    EXPECT_TRUE(r.Planes() == a.Planes());
}

TEST(DrawTrack, RejectedSlantedTracksDrawNoEnds) {
    // At zoom 2 the last list row is still world row 399; a slanted track wholly below it is
    // rejected up front, although its rounded ends would land on the screen.
    for (auto [x2, y2] : {std::pair{140, 420}, {120, 430}}) {
        test::Host h;
        h.Open();
        h.d().SetWindow(0, 0, 1279, 799);
        h.d().SetZoom(2);
        h.d().DrawTrack(100, 410, int16_t(x2), int16_t(y2), 9, 2);
        EXPECT_TRUE(h.Lit().empty()) << x2 << "," << y2;
        EXPECT_EQ(h.s().penX, x2);
        h.d().DrawOval(100, 410, 4, 4, 1);  // the end alone does reach the screen
        EXPECT_FALSE(h.Lit().empty());
    }
}

// A window 32,768 rows tall with the origin 4,000 rows above the screen: world row 4,000
// lands on screen row 0. The view reaches world row 4,399, beyond the SpanList's 4,096 rows.
// Tracks there that draw through Line (the outline, the 45-degree fill and the rounded ends)
// come out as in a window that starts at row 4,000; the general span fill keeps its cap and
// fills no row beyond the list's last.
TEST(DrawTrack, TallViewDrawsWhatGoesThroughLine) {
    const struct {
        int16_t x2, y2;
        uint8_t style;
        bool bodyFilled;  // in the tall view
    } cases[] = {
        {200, 4300, 0, true},                         // the outline
        {200, 4300, 1, true},                         // the 45-degree fill
        {200, 4300, 2, true},  {300, 4200, 0, true},  // general direction: the outline
        {300, 4200, 1, false},                        // the span fill: rows beyond the list's cap
    };
    for (const auto& c : cases) {
        test::Host tall, near;
        tall.Open();
        near.Open();
        tall.d().SetWindow(0, 0, 639, 32767);
        tall.d().SetOrigin(0, -4000);
        near.d().SetWindow(0, 4000, 639, 4399);
        near.d().SetOrigin(0, 0);
        tall.d().DrawTrack(0, 4100, c.x2, c.y2, 9, c.style);
        near.d().DrawTrack(0, 4100, c.x2, c.y2, 9, c.style);
        const std::string what = std::to_string(c.x2) + " style " + std::to_string(c.style);
        EXPECT_FALSE(near.Lit().empty()) << what;
        if (c.bodyFilled) {
            EXPECT_TRUE(tall.Planes() == near.Planes()) << what;
        } else {
            EXPECT_TRUE(tall.Lit().empty()) << what;
        }
        EXPECT_EQ(tall.s().penY, c.y2);
    }
}

TEST(DrawTrack, WidthsAndEndsBeyondTheHostRangeStaySafe) {
    test::Host h;
    h.Open();
    h.d().DrawTrack(10, 10, 50, 20, 32768, 1);
    h.d().DrawTrack(10, 10, 50, 50, 65535, 2);
    EXPECT_TRUE(h.Lit().empty());
    // Width 0 is width 1.
    test::Host zero, one;
    zero.Open();
    one.Open();
    zero.d().DrawTrack(10, 10, 50, 20, 0, 1);
    one.d().DrawTrack(10, 10, 50, 20, 1, 1);
    EXPECT_TRUE(zero.Planes() == one.Planes());
    // End points whose differences wrap, and the widest track the host can name.
    test::Host far;
    far.Open();
    far.d().SetWindow(-32768, -32768, 32767, 32767);
    far.d().SetOrigin(0, 0);
    far.d().DrawTrack(-32768, -32768, 32767, 32767, 32767, 2);
    far.d().DrawTrack(-32768, 0, 32767, 1, 41, 1);
    far.d().DrawTrack(-30000, -20000, 30000, 25000, 32767, 1);
    far.d().DrawTrack(-32768, -32768, 32767, -32768, 32767, 2);
    EXPECT_EQ(far.s().penX, 32767);
    EXPECT_EQ(far.s().penY, -32768);
}

// The span fill's edges are the walks RasterLine makes between the corners: each row of a
// slanted body runs from the leftmost to the rightmost point the four reference walks visit
// on it. The corners come from the driver's own TrackLength and TrackOffset, so the case
// holds the edge walk and the fill, not the corner arithmetic.
TEST(DrawTrack, SpanFillRowsRunBetweenTheReferenceWalksOfTheEdges) {
    std::mt19937 rng(41);
    const auto in = [&rng](int lo, int hi) {
        return std::uniform_int_distribution<int>(lo, hi)(rng);
    };
    for (int i = 0; i < 200; ++i) {
        const int16_t x1 = static_cast<int16_t>(in(60, 579)),
                      y1 = static_cast<int16_t>(in(60, 339));
        const int16_t x2 = static_cast<int16_t>(in(60, 579)),
                      y2 = static_cast<int16_t>(in(60, 339));
        const int dx = x2 - x1, dy = y2 - y1;
        if (dx == 0 || dy == 0 || std::abs(dx) == std::abs(dy)) continue;
        const uint16_t w = static_cast<uint16_t>(in(0, 40) | 1);
        const uint16_t ax = static_cast<uint16_t>(std::abs(dx)),
                       ay = static_cast<uint16_t>(std::abs(dy));
        const uint16_t n = Driver::TrackLength(ax < ay ? ax : ay, ax < ay ? ay : ax);
        const shapes::Point o = shapes::TrackOffset(dx, dy, w, n);
        const int c[4][2] = {
            {x1 + o.x, y1 + o.y}, {x1 - o.x, y1 - o.y}, {x2 + o.x, y2 + o.y}, {x2 - o.x, y2 - o.y}};

        test::Host edges;
        edges.Open();
        for (auto [a, b] : {std::pair{0, 2}, {0, 1}, {1, 3}, {2, 3}})
            test::ReferenceLine(edges, c[a][0], c[a][1], c[b][0], c[b][1]);
        PixelSet expected;
        for (const auto& [y, run] : test::RunsOf(edges.Lit()).runs)
            for (int x = run.first; x <= run.second; ++x) expected.insert({x, y});

        test::Host h;
        h.Open();
        h.d().DrawTrack(x1, y1, x2, y2, w, 1);
        ASSERT_EQ(h.Lit(), expected) << x1 << "," << y1 << " to " << x2 << "," << y2 << " w " << w;
    }
}

}  // namespace
}  // namespace sigma400
