// The pen, the clipped solid lines and their guards.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <utility>

#include "lines_fixture.h"

namespace sigma400::test {
namespace {

// The pixels one RasterLine call draws on a fresh screen.
PixelSet Raster(int x0, int y0, int x1, int y1) {
    Host h;
    h.Open();
    h.d().RasterLine(x0, y0, x1, y1);
    return h.Lit();
}

TEST(LineRel, ClipsMapsAndMovesThePen) {
    const View unit{};  // window (0, 0) to (100, 100)
    const DrawCase cases[] = {
        {"both ends outside: start clipped first, then the exchanged end", unit,
         [](Driver& d) {
             d.MoveTo(-50, 50);
             d.LineRel(200, 20);
         },
         Raster(100, 65, 0, 55), 150, 70},
        {"the clip quotient truncates toward zero (7 - 3, not 7 - 4)", unit,
         [](Driver& d) {
             d.MoveTo(-1, 7);
             d.LineRel(2, -7);
         },
         Raster(0, 4, 1, 0), 1, 0},
        {"a small negative quotient truncates to 0", unit,
         [](Driver& d) {
             d.MoveTo(-6, 3);
             d.LineRel(31, -3);
         },
         Raster(0, 3, 25, 0), 25, 0},
        {"zero length inside plots the pen's pixel", unit,
         [](Driver& d) {
             d.MoveTo(5, 5);
             d.LineRel(0, 0);
         },
         Pixels({{5, 5}}), 5, 5},
        {"zero length outside draws nothing",
         unit,
         [](Driver& d) {
             d.MoveTo(105, 5);
             d.LineRel(0, 0);
         },
         {},
         105,
         5},
        {"the window's edges belong to it", unit, [](Driver& d) { d.Line(100, -5, 100, 120); },
         Raster(100, 0, 100, 100), 100, 120},
        {"a column beside the window draws nothing",
         unit,
         [](Driver& d) { d.Line(101, -5, 101, 120); },
         {},
         101,
         120},
        {"a span given right to left", unit, [](Driver& d) { d.Line(90, 7, 10, 7); },
         Raster(10, 7, 90, 7), 10, 7},
        {"a span cut at both sides", unit, [](Driver& d) { d.Line(-90, 7, 190, 7); },
         Raster(0, 7, 100, 7), 190, 7},
        {"a span above the window", unit, [](Driver& d) { d.Line(-90, -1, 190, -1); }, {}, 190, -1},
        {"a column given bottom up", unit, [](Driver& d) { d.Line(3, 90, 3, 10); },
         Raster(3, 10, 3, 90), 3, 10},
        {"outcodes 1 and 4: the clipped start is still above, nothing drawn",
         unit,
         [](Driver& d) {
             d.MoveTo(-10, 5);
             d.LineRel(15, -15);
         },
         {},
         5,
         -10},
        {"both ends inside go as they are", unit, [](Driver& d) { d.Line(90, 10, 10, 40); },
         Raster(90, 10, 10, 40), 10, 40},
        {"zoom 2: both ends on one pixel plot it", View{0, 0, 1000, 700, 0, 0, 2},
         [](Driver& d) { d.Line(0, 0, 1, 0); }, Pixels({{0, 0}}), 1, 0},
        {"zoom 2 with window corner and origin", View{10, 20, 1000, 700, 5, 6, 2},
         [](Driver& d) { d.Line(13, 21, 13, 29); }, Raster(6, 6, 6, 10), 13, 29},
        {"the mapped ends of a general line are not reordered", View{0, 0, 1000, 700, 0, 0, 2},
         [](Driver& d) { d.Line(40, 0, 0, 30); }, Raster(20, 0, 0, 15), 0, 30},
    };
    for (const DrawCase& c : cases) Check(c);
}

TEST(Pen, MoveToAndMoveRelWrapAndDrawNothing) {
    Host h;
    h.Open();
    h.d().MoveTo(32000, -32000);
    h.d().MoveRel(1000, -1000);
    EXPECT_EQ(h.s().penX, -32536);
    EXPECT_EQ(h.s().penY, 32536);
    // Line takes the pen to its end even when the differences wrap.
    h.d().Line(-30000, 5, 30000, 6);
    EXPECT_EQ(h.s().penX, 30000);
    EXPECT_EQ(h.s().penY, 6);
    Host m;
    m.Open();
    m.d().MoveTo(5, 5);
    m.d().MoveRel(7, 7);
    EXPECT_TRUE(m.Lit().empty());
}

TEST(LineRel, XorTwiceRestoresTheScreen) {
    Host h;
    Apply(h, View{});
    FillBlock(h, 20, 20, 60, 60);
    const auto before = h.Planes();
    h.d().SetXorMode();
    h.d().SetColour(6);
    for (int pass = 0; pass < 2; ++pass) {
        h.d().Line(-50, 50, 150, 70);
        h.d().Line(5, 5, 95, 95);
        h.d().Line(5, 95, 5, 5);
        h.d().LineRel(0, 0);
    }
    EXPECT_EQ(h.Planes(), before);
}

// Guard: coordinates whose differences leave the 16-bit range are clipped with exact
// differences, so the visible piece is the true one instead of a wrapped one.
TEST(LineRel, DifferencesBeyondSixteenBitsClipOnTheTrueLine) {
    Host h;
    Apply(h, View{});
    // Crosses x = 0 at y 30; the end, clipped from its side, truncates 60 - 29.9 to 31.
    h.d().Line(-30000, 0, 30000, 60);
    EXPECT_EQ(h.Lit(), Raster(100, 31, 0, 30));
    EXPECT_EQ(h.s().penX, 30000);

    Host v;
    Apply(v, View{});
    v.d().Line(0, -30000, 60, 30000);
    EXPECT_EQ(v.Lit(), Raster(31, 100, 30, 0));

    // The widest window: offsets from its corner reach 65,535 and map beyond the screen.
    Host e;
    Apply(e, View{-32768, -32768, 32767, 32767});
    e.d().Line(-32768, -32768, 32767, 32767);
    EXPECT_EQ(e.Lit(), Raster(0, 0, 399, 399));
}

// Guard: a mapped window that runs off the screen: the pixels on the screen are exactly
// those the unclipped rasterizer would draw, the rest are discarded.
TEST(LineRel, MappedWindowOffTheScreenKeepsTheOnScreenPixels) {
    Host h;
    Apply(h, View{0, 0, 2000, 2000, -300, -200, 1});
    h.d().Line(0, 0, 1999, 1500);
    h.d().Line(1000, 0, 1000, 1900);
    h.d().Line(0, 250, 1900, 250);
    h.d().Line(0, 0, 1000, 1000);
    Host ref;
    ref.Open();
    auto add = [&](int x0, int y0, int x1, int y1) { ReferenceLine(ref, x0, y0, x1, y1); };
    add(-300, -200, 1699, 1300);
    add(700, -200, 700, 1700);
    add(-300, 50, 1600, 50);
    add(-300, -200, 700, 800);
    EXPECT_EQ(h.Lit(), ref.Lit());
}

}  // namespace
}  // namespace sigma400::test
