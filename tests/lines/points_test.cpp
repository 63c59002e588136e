// Grid dots, point lists and single relative points, with their guards.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "lines_fixture.h"

namespace sigma400::test {
namespace {

// The step is in screen pixels and the counts include the first dot: Lattice(0, 0, 10, 11, 6) ends
// at (100, 50).
PixelSet Lattice(int x0, int y0, int step, int columns, int rows) {
    PixelSet out;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) out.insert({x0 + c * step, y0 + r * step});
    return out;
}

struct GridCase {
    const char* name;
    View view;
    bool xorMode;
    std::function<void(Driver&)> draw;
    PixelSet expected;
};

// Dots are counted in window units as (extent - offset) / spacing + 1, but placed by the truncated
// step spacing / zoom. The 100 by 50 box at spacing 10 has 11 by 6 dots; offsets 3 and 4 leave 97
// and 46 units, so 10 by 5. At zoom 3 the 300 units still give 31 dots, but with a step of 3 they
// end at pixel 90.
TEST(DrawGrid, PlacesDotsByTheScreenStep) {
    const View box{0, 0, 100, 50};
    // With spacing 2 at zoom 5 the step is 0 and the dots fall on one pixel, so in Xor the parity
    // of their number decides: 3 x 3 = 9 lights it, 3 x 2 = 6 leaves it dark. The offset 65,530 is
    // there because 100 - 65,530 wraps to 106 in 16 bits, which would pass for a valid extent.
    const GridCase cases[] = {
        {"both window edges carry dots", box, false, [](Driver& d) { d.DrawGrid(10); },
         Lattice(0, 0, 10, 11, 6)},
        {"offsets move the first dot", box, false, [](Driver& d) { d.DrawGridOffset(10, 3, 4); },
         Lattice(3, 4, 10, 10, 5)},
        {"an offset beyond the window draws nothing",
         box,
         false,
         [](Driver& d) { d.DrawGridOffset(10, 101, 0); },
         {}},
        {"zoom 3 truncates the step", View{0, 0, 300, 300, 0, 0, 3}, false,
         [](Driver& d) { d.DrawGrid(10); }, Lattice(0, 0, 3, 31, 31)},
        {"origin and window corner", View{-50, 20, 50, 60, 200, 100, 1}, false,
         [](Driver& d) { d.DrawGrid(25); }, Lattice(200, 100, 25, 5, 2)},
        {"step 0 in Xor: 9 dots on one pixel toggle it", View{0, 0, 4, 4, 7, 8, 5}, true,
         [](Driver& d) { d.DrawGrid(2); }, Pixels({{7, 8}})},
        {"step 0 in Xor: 6 dots leave it",
         View{0, 0, 4, 2, 7, 8, 5},
         true,
         [](Driver& d) { d.DrawGrid(2); },
         {}},
        {"step 0 in Or draws the pixel", View{0, 0, 4, 2, 7, 8, 5}, false,
         [](Driver& d) { d.DrawGrid(2); }, Pixels({{7, 8}})},
        {"a window wider than 32,767 units has no grid",
         View{-20000, 0, 20000, 50},
         false,
         [](Driver& d) { d.DrawGrid(10); },
         {}},
        // Guards.
        {"spacing 0 draws nothing", box, false, [](Driver& d) { d.DrawGrid(0); }, {}},
        {"an offset of 32,768 or more does not wrap into a grid",
         box,
         false,
         [](Driver& d) { d.DrawGridOffset(10, 65530, 0); },
         {}},
        {"a vertical offset of 40,000",
         box,
         false,
         [](Driver& d) { d.DrawGridOffset(10, 0, 40000); },
         {}},
    };
    for (const GridCase& c : cases) {
        Host h;
        Apply(h, c.view);
        if (c.xorMode) h.d().SetXorMode();
        // The pen is set directly to a known place, because a grid must neither start from it nor
        // move it.
        h.s().penX = 11;
        h.s().penY = 12;
        c.draw(h.d());
        EXPECT_EQ(h.Lit(), c.expected) << c.name;
        EXPECT_EQ(h.s().penX, 11) << c.name;
        EXPECT_EQ(h.s().penY, 12) << c.name;
    }
}

// The dots a grid draws, plotted one by one as a host would see them.
PixelSet PlainGrid(const View& v, uint16_t spacing, bool xorMode) {
    Host h;
    Apply(h, v);
    if (xorMode) h.d().SetXorMode();
    // The counts are plain ints taken from the window, so nothing wraps here. Spacing and zoom
    // must not be 0. Dots off the screen are left to PlotPixel to discard.
    const int columns = (v.xMax - v.xMin) / spacing + 1, rows = (v.yMax - v.yMin) / spacing + 1;
    const int step = spacing / v.zoom;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            h.d().PlotPixel(v.originX + c * step, v.originY + r * step);
    return h.Lit();
}

// Guard: grids far larger than the screen, or mapped partly off it, are drawn with work
// bounded by the screen and give the same pixels as plotting every dot.
TEST(DrawGrid, HugeAndOffScreenGridsKeepEveryPixel) {
    // These windows start at (0, 0), and the parity computed below relies on it, since it takes
    // xMax and yMax as the extents.
    const struct {
        View view;
        uint16_t spacing;
        bool xorMode;
    } cases[] = {
        {View{0, 0, 32767, 32767}, 1, false},              // a billion dots, a screen's worth drawn
        {View{0, 0, 32767, 32767}, 3, true},               // every third pixel
        {View{0, 0, 32767, 32767, -1000, -700}, 7, true},  // starting far above and left
        {View{0, 0, 3000, 3000, 600, 390}, 5, false},      // starting near the bottom right
        {View{0, 0, 32767, 32767, 0, 0, 16}, 15, true},    // step 0: 2,185^2 dots on one pixel
        {View{0, 0, 32767, 32766, 0, 0, 16}, 15, true},
        {View{0, 0, 32767, 32767, 0, 0, 16}, 1, true},  // 32,768^2 dots, an even count
    };
    for (const auto& c : cases) {
        Host h;
        Apply(h, c.view);
        if (c.xorMode) h.d().SetXorMode();
        h.d().DrawGrid(c.spacing);
        const int step = c.spacing / c.view.zoom;
        if (step == 0) {
            // Valid for Xor only, which the step 0 cases here use: an odd number of toggles leaves
            // the pixel lit. Spacing 15 gives 2,185 x 2,185 dots, odd, so one pixel; spacing 1
            // gives 32,768 x 32,768, even, so none. A step 0 case in Or would need 1 instead.
            const uint64_t dots =
                uint64_t(c.view.xMax / c.spacing + 1) * (c.view.yMax / c.spacing + 1);
            EXPECT_EQ(h.Lit().size(), dots % 2) << c.spacing;
        } else {
            // Plotting the whole grid would take up to a billion dots, so the reference uses a
            // smaller window that still reaches past the right and bottom of the screen. From
            // -1000 with step 7 its 235 columns end at 638, and the next dot would be at 645. That
            // reach holds at zoom 1; a larger zoom with a step above 0 would need a wider window.
            EXPECT_EQ(h.Lit(), PlainGrid(View{0, 0, 639 + 1000, 399 + 1000, c.view.originX,
                                              c.view.originY, c.view.zoom},
                                         c.spacing, c.xorMode))
                << c.spacing;
        }
    }
}

// Random grids within the host's limits against the dots plotted one by one from the
// 16-bit counts, step and first dot, rows top down and columns left to right.
TEST(DrawGrid, AgreesWithEveryDotPlotted) {
    // The fixed seed gives the same rounds on each run, so the round number printed on a failure
    // is enough to find the case again.
    std::mt19937 rng(3105);
    auto pick = [&](int lo, int hi) { return lo + static_cast<int>(rng() % (hi - lo + 1)); };
    for (int round = 0; round < 300; ++round) {
        const uint16_t zoom = static_cast<uint16_t>(pick(1, 6));
        const int16_t xMin = static_cast<int16_t>(pick(-3000, 3000));
        const int16_t yMin = static_cast<int16_t>(pick(-3000, 3000));
        const int16_t originX = static_cast<int16_t>(pick(0, 639));
        const int16_t originY = static_cast<int16_t>(pick(0, 399));
        // The extents are limited so that the mapped window ends on the screen: originX + (639 -
        // originX) * zoom / zoom is at most 639, and rows likewise stop at 399.
        const View v{xMin,
                     yMin,
                     static_cast<int16_t>(xMin + pick(0, (639 - originX) * zoom)),
                     static_cast<int16_t>(yMin + pick(0, (399 - originY) * zoom)),
                     originX,
                     originY,
                     zoom};
        const uint16_t spacing = static_cast<uint16_t>(pick(1, 40));
        // Offsets may exceed the spacing, and in a narrow window also its extent, so rounds with
        // an empty grid can occur.
        const uint16_t offsetX = static_cast<uint16_t>(pick(0, spacing + 2));
        const uint16_t offsetY = static_cast<uint16_t>(pick(0, spacing + 2));
        const bool xorMode = round % 2 == 1;
        Host grid, dots;
        Apply(grid, v);
        Apply(dots, v);
        if (xorMode) {
            grid.d().SetXorMode();
            dots.d().SetXorMode();
        }
        grid.d().DrawGridOffset(spacing, offsetX, offsetY);
        // What is left of the window after the offset. A width of 1 with an offset of 3 gives -2,
        // and then no dot is expected.
        const int16_t w = static_cast<int16_t>(v.xMax - v.xMin - offsetX);
        const int16_t h = static_cast<int16_t>(v.yMax - v.yMin - offsetY);
        if (w >= 0 && h >= 0) {
            // A width of 50 with offset 5 and spacing 20 leaves 45 units, so 45 / 20 + 1 = 3
            // columns. At zoom 3 the step is 6 and the first dot is 1 pixel from the origin, so
            // they stand at 1, 7 and 13. Dividing each position by itself would give 1, 8 and 15
            // instead.
            const uint16_t columns = static_cast<uint16_t>(uint16_t(w) / spacing + 1);
            const uint16_t rows = static_cast<uint16_t>(uint16_t(h) / spacing + 1);
            const uint16_t step = static_cast<uint16_t>(spacing / zoom);
            const uint16_t x0 = static_cast<uint16_t>(offsetX / zoom + originX);
            const uint16_t y0 = static_cast<uint16_t>(offsetY / zoom + originY);
            for (unsigned r = 0; r < rows; ++r)
                for (unsigned c = 0; c < columns; ++c)
                    dots.d().PlotPixel(static_cast<uint16_t>(x0 + c * step),
                                       static_cast<uint16_t>(y0 + r * step));
        }
        ASSERT_EQ(grid.Planes(), dots.Planes())
            << "round " << round << " spacing " << spacing << " zoom " << zoom;
    }
}

// Guard: a zoom of 0 divides the grid as 1.
TEST(DrawGrid, ZoomZeroStepsAsZoomOne) {
    Host h;
    Apply(h, View{0, 0, 100, 50});
    // Replaces the zoom of 1 that Apply has set; the expected dots are those of the same box at
    // zoom 1.
    h.d().SetZoom(0);
    h.d().DrawGrid(10);
    EXPECT_EQ(h.Lit(), Lattice(0, 0, 10, 11, 6));
}

TEST(PlotRelativePoint, TheWindowBoundsBelongToIt) {
    Host h;
    Apply(h, View{0, 0, 100, 100, 10, 20, 1});
    // The offsets below are all taken from (100, 50), since the pen does not move. (-100, 50)
    // reaches the window corner (0, 100) and lands on (10, 120) with the origin added. The other
    // three leave the window by one unit, at x = 101, x = -1 and y = -1.
    h.d().MoveTo(100, 50);
    h.d().PlotRelativePoint(0, 0);
    h.d().PlotRelativePoint(1, 0);
    h.d().PlotRelativePoint(-100, 50);
    h.d().PlotRelativePoint(-101, 0);
    h.d().PlotRelativePoint(0, -51);
    EXPECT_EQ(h.Lit(), Pixels({{110, 70}, {10, 120}}));
    EXPECT_EQ(h.s().penX, 100);
    EXPECT_EQ(h.s().penY, 50);

    Host z;
    Apply(z, View{0, 0, 1000, 700, 3, 4, 4});
    z.d().MoveTo(400, 200);
    // The point (403, 203) divided by 4 truncates to (100, 50), and the origin (3, 4) moves it to
    // (103, 54).
    z.d().PlotRelativePoint(3, 3);
    EXPECT_EQ(z.Lit(), Pixels({{103, 54}}));

    // A mapped point off the screen is discarded.
    Host off;
    Apply(off, View{0, 0, 1000, 1000, 600, 300, 1});
    off.d().MoveTo(100, 50);
    // Inside the window, but 100 + 600 = 700 is past the last column, 639. The next point maps to
    // 20 + 600 = 620 and is kept.
    off.d().PlotRelativePoint(0, 0);
    off.d().PlotRelativePoint(-80, 0);
    EXPECT_EQ(off.Lit(), Pixels({{620, 350}}));
}

// The first pair of the list is the base and is included in count. The count is given apart from
// the list so that it can be 0, negative, or differ from the number of pairs stored.
struct PointsCase {
    const char* name;
    int16_t count;
    std::vector<std::pair<int, int>> list;
    PixelSet expected;
};

TEST(PlotPoints, PlotsTheBaseAndItsOffsets) {
    // Offsets are added to the base, not to the point before: (5, 0) and (0, 5) from (10, 10) give
    // (15, 10) and (10, 15). A point outside the window is skipped without ending the list, and a
    // base at (-5, 10) is not drawn but still puts the offset (5, 0) at (0, 10).
    const PointsCase cases[] = {
        {"offsets from the base",
         3,
         {{10, 10}, {5, 0}, {0, 5}},
         Pixels({{10, 10}, {15, 10}, {10, 15}})},
        {"a pair (0, 0) ends the list",
         5,
         {{10, 10}, {1, 1}, {0, 0}, {2, 2}, {3, 3}},
         Pixels({{10, 10}, {11, 11}})},
        {"a count of 0 plots the base", 0, {{10, 10}, {1, 1}}, Pixels({{10, 10}})},
        {"a negative count plots the base", -3, {{10, 10}, {1, 1}}, Pixels({{10, 10}})},
        {"points outside are skipped",
         5,
         {{10, 10}, {1, 1}, {200, 0}, {-11, 0}, {2, 2}},
         Pixels({{10, 10}, {11, 11}, {12, 12}})},
        {"a base outside still anchors the offsets",
         3,
         {{-5, 10}, {5, 0}, {15, 1}},
         Pixels({{0, 10}, {10, 11}})},
        {"no pair beyond count is read",
         2,
         {{10, 10}, {1, 1}, {2, 2}},
         Pixels({{10, 10}, {11, 11}})},
    };
    for (const PointsCase& c : cases) {
        Host h;
        Apply(h, View{});
        // The base is a window position of its own, so the pen at (7, 8) must neither shift the
        // points nor follow them.
        h.d().MoveTo(7, 8);
        std::vector<uint8_t> bytes;
        for (auto [x, y] : c.list) {
            // Each coordinate is stored as a 16-bit word, low byte first, and a negative one in
            // two's complement: -11 becomes F5 FF.
            for (int v : {x, y}) {
                bytes.push_back(static_cast<uint8_t>(v));
                bytes.push_back(static_cast<uint8_t>(static_cast<unsigned>(v) >> 8));
            }
        }
        h.d().PlotPoints(c.count, h.Place(bytes));
        EXPECT_EQ(h.Lit(), c.expected) << c.name;
        EXPECT_EQ(h.s().penX, 7) << c.name;
        EXPECT_EQ(h.s().penY, 8) << c.name;
    }
}

// Guard: the list is read within its segment and holds at most the 16,384 pairs a segment
// has room for; a larger count does not read the same bytes again.
TEST(PlotPoints, CountIsBoundedBySegment) {
    Host h;
    Apply(h, View{0, 0, 639, 399});
    // Xor makes a second reading of the same pairs visible; in Or it could redraw lit pixels
    // unnoticed.
    h.d().SetXorMode();
    const uint16_t segment = 0x7000;     // a free 64 KB of conventional memory
    const FarPtr list{segment, 0x8000};  // the list wraps to offset 0 half way
    HostMemory& mem = h.m().memory;
    // Pair k takes four bytes, so 16,384 pairs fill the 65,536 bytes of the segment exactly. Pair
    // 8,192 is 32,768 bytes past 0x8000, which wraps to offset 0.
    auto put = [&](int k, int16_t x, int16_t y) {
        mem.WriteWord(Advance(list, static_cast<uint16_t>(4 * k)), static_cast<uint16_t>(x));
        mem.WriteWord(Advance(list, static_cast<uint16_t>(4 * k + 2)), static_cast<uint16_t>(y));
    };
    put(0, 10, 10);
    // The filler is (1, 0) because a pair (0, 0) would end the list early. Two of the 16,383
    // offsets are replaced below, which leaves an odd number of toggles, so (11, 10) ends up lit.
    for (int k = 1; k < 16384; ++k) put(k, 1, 0);
    put(1, 2, 0);
    put(8192, 5, 5);  // the pair that lies at offset 0 of the segment
    // (11, 10) is toggled 16,381 times, (12, 10) and (15, 15) once.
    h.d().PlotPoints(32767, list);
    // Reading on past 16,384 pairs would toggle (10, 10) + (10, 10) = (20, 20) as well.
    EXPECT_EQ(h.Lit(), Pixels({{10, 10}, {11, 10}, {12, 10}, {15, 15}}));
    // Confirms that the list did wrap: the word at offset 0 is the x of pair 8,192.
    EXPECT_EQ(mem.ReadWord(FarPtr{segment, 0}), 5);
}

}  // namespace
}  // namespace sigma400::test
