// Dashed and wide lines through the shared clipper.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>

#include "lines/line_tables.h"
#include "lines_fixture.h"

namespace sigma400::test {
namespace {

PixelSet Row(int y, std::initializer_list<int> xs) {
    PixelSet out;
    for (int x : xs) out.insert({x, y});
    return out;
}

// Both corners are included, so Block(9, 10, 11, 20) is 3 columns by 11 rows, 33 pixels.
PixelSet Block(int x0, int y0, int x1, int y1) {
    PixelSet out;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) out.insert({x, y});
    return out;
}

TEST(PatternLine, DashesTheVisiblePiece) {
    const View unit{};
    // The dash runs two pixels on and two off from the left or top end of the visible piece,
    // whichever way the line was given, so both directions over columns 0 to 20 expect the same
    // pixels. The expected pen is the end as given, even where the window cut the line: the column
    // drawn from 120 up to -20 lights rows 0 to 100 but leaves the pen at -20.
    const DrawCase cases[] = {
        {"right to left is dashed from the left end", unit,
         [](Driver& d) { d.PatternLine(20, 5, 0, 5); },
         Row(5, {0, 1, 4, 5, 8, 9, 12, 13, 16, 17, 20}), 0, 5},
        {"left to right", unit, [](Driver& d) { d.PatternLine(0, 5, 20, 5); },
         Row(5, {0, 1, 4, 5, 8, 9, 12, 13, 16, 17, 20}), 20, 5},
        {"cut by the window, the dash starts at the edge", View{5, 0, 100, 100, 5, 0, 1},
         [](Driver& d) { d.PatternLine(20, 5, 0, 5); }, Row(5, {5, 6, 9, 10, 13, 14, 17, 18}), 0,
         5},
        {"steep lines are dashed from the top", unit, [](Driver& d) { d.PatternLine(3, 0, 0, 9); },
         Pixels({{3, 0}, {3, 1}, {2, 4}, {1, 5}, {0, 8}, {0, 9}}), 0, 9},
        {"zero length plots the point", unit, [](Driver& d) { d.PatternLine(7, 7, 7, 7); },
         Pixels({{7, 7}}), 7, 7},
        {"zero length outside", unit, [](Driver& d) { d.PatternLine(107, 7, 107, 7); }, {}, 107, 7},
        {"dashes stay two pixels at zoom 2", View{0, 0, 1000, 700, 0, 0, 2},
         [](Driver& d) { d.PatternLine(0, 0, 20, 0); }, Row(0, {0, 1, 4, 5, 8, 9}), 20, 0},
        {"both ends on one screen pixel at zoom 2", View{0, 0, 1000, 700, 0, 0, 2},
         [](Driver& d) { d.PatternLine(4, 4, 5, 5); }, Pixels({{2, 2}}), 5, 5},
        {"a column clipped at both ends", unit, [](Driver& d) { d.PatternLine(3, 120, 3, -20); },
         Pixels({{3, 0},  {3, 1},  {3, 4},  {3, 5},  {3, 8},  {3, 9},  {3, 12}, {3, 13}, {3, 16},
                 {3, 17}, {3, 20}, {3, 21}, {3, 24}, {3, 25}, {3, 28}, {3, 29}, {3, 32}, {3, 33},
                 {3, 36}, {3, 37}, {3, 40}, {3, 41}, {3, 44}, {3, 45}, {3, 48}, {3, 49}, {3, 52},
                 {3, 53}, {3, 56}, {3, 57}, {3, 60}, {3, 61}, {3, 64}, {3, 65}, {3, 68}, {3, 69},
                 {3, 72}, {3, 73}, {3, 76}, {3, 77}, {3, 80}, {3, 81}, {3, 84}, {3, 85}, {3, 88},
                 {3, 89}, {3, 92}, {3, 93}, {3, 96}, {3, 97}, {3, 100}}),
         3, -20},
        {"outside draws nothing and moves the pen",
         unit,
         [](Driver& d) {
             d.MoveTo(-10, 5);
             // The end is (5, -10). Cutting the start at x = 0 gives y = 5 - 10 = -5, which is
             // still above the window like the end, so nothing is drawn.
             d.PatternLineRel(15, -15);
         },
         {},
         5,
         -10},
    };
    for (const DrawCase& c : cases) Check(c);
}

// The patterned line clips exactly as the solid one: the dashes are a subset of it.
TEST(PatternLine, ClipsLikeLineRel) {
    // The fourth line is the first one reversed, which makes the clipper begin from the other end.
    // The last spans 60,000 units in x, more than a signed 16-bit difference can hold.
    const int16_t ends[][4] = {{-50, 50, 150, 70},
                               {-1, 7, 1, 0},
                               {-6, 3, 25, 0},
                               {150, 70, -50, 50},
                               {-30000, 0, 30000, 60}};
    for (const auto& e : ends) {
        Host solid, dashed;
        Apply(solid, View{});
        Apply(dashed, View{});
        solid.d().Line(e[0], e[1], e[2], e[3]);
        dashed.d().PatternLine(e[0], e[1], e[2], e[3]);
        const PixelSet s = solid.Lit(), d = dashed.Lit();
        for (const Pixel& p : d) EXPECT_TRUE(s.count(p)) << e[0] << "," << e[1];
        // An empty set would pass the subset check above, so a patterned line that drew nothing
        // has to be caught here.
        EXPECT_FALSE(d.empty());
    }
}

TEST(PatternLine, XorTogglesOnlyTheDashes) {
    Host h;
    Apply(h, View{});
    FillBlock(h, 0, 0, 30, 10);
    h.d().SetXorMode();
    // The block has colour 15 and the line is drawn in the same colour, so Xor turns the dash
    // pixels to 0 while column 2, in the first gap, keeps 15.
    h.d().PatternLine(0, 5, 20, 5);
    EXPECT_EQ(h.PixelAt(0, 5), 0);
    EXPECT_EQ(h.PixelAt(2, 5), 15);
    EXPECT_EQ(h.PixelAt(4, 5), 0);
    // The reversed line must hit the same pixels to restore the block. Dashes counted from x = 20
    // would toggle 20, 19, 16, 15 and so on, and leave holes.
    h.d().PatternLine(20, 5, 0, 5);
    EXPECT_EQ(h.Lit(), Block(0, 0, 30, 10));
}

TEST(WideLineOffsets, ZoomTwoGroupsDoubleZoomOne) {
    for (int g = 0; g < 4; ++g) {
        const WideOffsets& a = kWideLineOffsets[g];
        // Groups g and g + 4 hold the same offsets for zoom 1 and zoom 2. Twice the offset divided
        // by a zoom of 2 is the same distance on the screen, so the band stays three pixels wide
        // at both zooms.
        const WideOffsets& b = kWideLineOffsets[g + 4];
        EXPECT_EQ(b.s1x, 2 * a.s1x);
        EXPECT_EQ(b.s1y, 2 * a.s1y);
        EXPECT_EQ(b.e1x, 2 * a.e1x);
        EXPECT_EQ(b.e1y, 2 * a.e1y);
        EXPECT_EQ(b.s2x, 2 * a.s2x);
        EXPECT_EQ(b.s2y, 2 * a.s2y);
        EXPECT_EQ(b.e2x, 2 * a.e2x);
        EXPECT_EQ(b.e2y, 2 * a.e2y);
    }
}

TEST(WideLine, DrawsThreeStrokes) {
    const View screen{0, 0, 639, 399};
    const View big2{0, 0, 1000, 700, 0, 0, 2};
    const View big3{0, 0, 1000, 700, 0, 0, 3};
    // At zoom 2 the line at y = 20 maps to row 10 and still covers rows 9 to 11, while at zoom 3 a
    // single row is left. A stroke outside the window is dropped on its own: at x = 0 the one at
    // -1 disappears and columns 0 and 1 remain. The pen ends at the line's own end, not at that of
    // a side stroke.
    const DrawCase cases[] = {
        {"vertical", screen, [](Driver& d) { d.WideLine(10, 10, 10, 20); }, Block(9, 10, 11, 20),
         10, 20},
        {"horizontal", screen, [](Driver& d) { d.WideLine(10, 10, 20, 10); }, Block(10, 9, 20, 11),
         20, 10},
        {"horizontal at zoom 2", big2, [](Driver& d) { d.WideLine(20, 20, 40, 20); },
         Block(10, 9, 20, 11), 40, 20},
        {"thin at zoom 3", big3, [](Driver& d) { d.WideLine(30, 30, 60, 30); },
         Block(10, 10, 20, 10), 60, 30},
        {"a point is three points", screen,
         [](Driver& d) {
             d.MoveTo(50, 60);
             d.WideLineRel(0, 0);
         },
         Pixels({{49, 60}, {50, 60}, {51, 60}}), 50, 60},
        {"vertical against the window's left edge loses a stroke", screen,
         [](Driver& d) { d.WideLine(0, 10, 0, 12); }, Block(0, 10, 1, 12), 0, 12},
    };
    for (const DrawCase& c : cases) Check(c);
}

// Every row of a steep wide line, and every column of a shallow one, holds exactly three
// pixels centred on the thin line; the 45-degree band tapers to one pixel at its ends.
TEST(WideLine, BandsAreThreePixelsAcross) {
    // Two steep and two shallow lines, one of each given backwards. None is at 45 degrees, where
    // the rule used for the expected pixels does not hold.
    for (const auto& e : {std::array<int16_t, 4>{10, 10, 13, 30},
                          {10, 10, 40, 17},
                          {40, 30, 10, 37},
                          {13, 30, 10, 10}}) {
        Host wide, thin;
        Apply(wide, View{0, 0, 639, 399});
        Apply(thin, View{0, 0, 639, 399});
        wide.d().WideLine(e[0], e[1], e[2], e[3]);
        thin.d().Line(e[0], e[1], e[2], e[3]);
        const bool steep = std::abs(e[3] - e[1]) > std::abs(e[2] - e[0]);
        PixelSet expected;
        for (auto [x, y] : thin.Lit()) {
            // The thin line is widened across its minor axis: sideways when steep, up and down
            // when shallow.
            for (int k = -1; k <= 1; ++k)
                expected.insert(steep ? Pixel{x + k, y} : Pixel{x, y + k});
        }
        EXPECT_EQ(wide.Lit(), expected) << e[0] << "," << e[1] << " " << e[2] << "," << e[3];
    }
    Host h;
    Apply(h, View{0, 0, 639, 399});
    h.d().WideLine(10, 10, 20, 20);
    for (int y = 10; y <= 20; ++y) {
        int n = 0;
        for (int x = 0; x < 40; ++x) n += h.PixelAt(x, y) != 0;
        EXPECT_EQ(n, 3) << y;
    }
    // These two pixels lie one row outside the thin line's rows 10 to 20, so the outer strokes
    // must reach past its ends.
    EXPECT_NE(h.PixelAt(10, 9), 0);
    EXPECT_NE(h.PixelAt(20, 21), 0);
    EXPECT_EQ(h.s().penX, 20);
}

TEST(WideLine, XorTwiceRestores) {
    for (uint16_t zoom : {1, 2}) {
        Host h;
        Apply(h, View{0, 0, 1000, 700, 0, 0, zoom});
        FillBlock(h, 0, 0, 100, 100);
        const auto before = h.Planes();
        h.d().SetXorMode();
        // A horizontal, a vertical, a shallow and a steep line, both diagonals and a point. At
        // zoom 1 the first two run past the filled block, so set and blank pixels are both
        // toggled.
        const int16_t lines[][4] = {{20, 20, 200, 20}, {20, 20, 20, 150}, {30, 30, 90, 50},
                                    {30, 30, 50, 90},  {30, 30, 90, 90},  {90, 30, 30, 90},
                                    {60, 60, 60, 60}};
        for (const auto& l : lines) {
            // Drawing twice restores the screen even if the strokes overlap, so that check alone
            // would miss an overlap. One pass on a blank screen shows it: a pixel covered twice
            // goes dark in Xor and stays lit in Or. Fresh hosts keep the other lines out of the
            // comparison.
            Host single;
            Apply(single, View{0, 0, 1000, 700, 0, 0, zoom});
            single.d().SetXorMode();
            single.d().WideLine(l[0], l[1], l[2], l[3]);
            single.d().SetNormalMode();
            Host ored;
            Apply(ored, View{0, 0, 1000, 700, 0, 0, zoom});
            ored.d().WideLine(l[0], l[1], l[2], l[3]);
            // No pixel covered twice: Xor and Or drawing on a blank screen agree.
            EXPECT_EQ(single.Planes(), ored.Planes()) << l[0] << "," << l[1] << " zoom " << zoom;
            h.d().WideLine(l[0], l[1], l[2], l[3]);
            h.d().WideLine(l[0], l[1], l[2], l[3]);
        }
        EXPECT_EQ(h.Planes(), before);
    }
}

TEST(Reserved18, ChangesNothing) {
    Host h;
    Apply(h, View{});
    h.d().MoveTo(3, 4);
    h.d().Reserved18(1, 2, 3);
    h.d().Reserved18(0xFFFF, 0x8000, 0);
    EXPECT_TRUE(h.Lit().empty());
    EXPECT_EQ(h.s().penX, 3);
    EXPECT_EQ(h.s().penY, 4);
}

}  // namespace
}  // namespace sigma400::test
