// The crosshair cursor: two inverted one-pixel bars that a second inversion removes.
#include <gtest/gtest.h>

#include <cstdint>

#include "support/driver_fixture.h"
#include "support/noise.h"

namespace sigma400 {
namespace {

using test::Host;
using test::PaintNoise;
using test::PixelSet;

// The pixels a crosshair of arm `s` at screen (cx, cy) inverts, at zoom 1 in a window that
// covers [x0, x1] x [y0, y1] of the screen; the centre is inverted twice and left out.
PixelSet Bars(int cx, int cy, int s, int x0 = 0, int y0 = 0, int x1 = 639, int y1 = 399) {
    PixelSet out;
    for (int d = -s; d <= s; ++d) {
        if (d == 0) continue;
        if (cx >= x0 && cx <= x1 && cy + d >= y0 && cy + d <= y1) out.insert({cx, cy + d});
        if (cy >= y0 && cy <= y1 && cx + d >= x0 && cx + d <= x1) out.insert({cx + d, cy});
    }
    return out;
}

void Crosshair(Host& h, int16_t size) {
    h.Open();
    h.d().SetCursorStyle(1, size);
}

TEST(Crosshair, BarsInvertAroundACentreThatKeepsItsColour) {
    Host h;
    Crosshair(h, 10);
    h.d().PlaceCursor(1, 100, 50);
    EXPECT_EQ(h.Lit(), Bars(100, 50, 10));
    EXPECT_EQ(h.PixelAt(100, 40), 15);
    EXPECT_EQ(h.PixelAt(100, 50), 0);
    EXPECT_EQ(h.s().cursorShown, 1);
    EXPECT_EQ(h.s().cursorX, 100);
    EXPECT_EQ(h.s().cursorY, 50);
}

TEST(Crosshair, HidingAndMovingRestoreTheScreen) {
    Host h;
    Crosshair(h, 7);
    PaintNoise(h, 31);
    const auto before = h.Planes();
    h.d().PlaceCursor(1, 200, 100);
    EXPECT_NE(h.Planes(), before);
    Host under;
    PaintNoise(under, 31);
    EXPECT_EQ(h.PixelAt(200, 100), under.PixelAt(200, 100));
    EXPECT_EQ(h.PixelAt(200, 95), 15 - under.PixelAt(200, 95));
    EXPECT_EQ(h.PixelAt(207, 100), 15 - under.PixelAt(207, 100));
    EXPECT_EQ(h.PixelAt(208, 100), under.PixelAt(208, 100));
    h.d().PlaceCursor(1, 203, 104);  // the first is removed before the second is drawn
    h.d().PlaceCursor(0, 0, 0);
    EXPECT_EQ(h.Planes(), before);
    EXPECT_EQ(h.s().cursorShown, 0);
    // Hiding keeps the position of the crosshair last drawn.
    EXPECT_EQ(h.s().cursorX, 203);
    EXPECT_EQ(h.s().cursorY, 104);
}

TEST(Crosshair, SecondPlaceLeavesOnlyTheSecond) {
    Host h;
    Crosshair(h, 5);
    h.d().PlaceCursor(1, 50, 50);
    h.d().PlaceCursor(1, 52, 51);
    EXPECT_EQ(h.Lit(), Bars(52, 51, 5));
}

TEST(Crosshair, BarsAreClippedToTheWindow) {
    Host h;
    Crosshair(h, 10);
    h.d().SetWindow(95, 45, 300, 300);
    h.d().SetOrigin(95, 45);
    h.d().PlaceCursor(1, 100, 50);
    EXPECT_EQ(h.Lit(), Bars(100, 50, 10, 95, 45, 300, 300));
}

TEST(Crosshair, BarsStayOnePixelWideAtZoom) {
    Host h;
    Crosshair(h, 8);
    h.d().SetWindow(0, 0, 1279, 799);
    h.d().SetZoom(2);
    h.d().PlaceCursor(1, 200, 100);  // the screen centre (100, 50), arms of 4 pixels
    EXPECT_EQ(h.Lit(), Bars(100, 50, 4));
}

TEST(Crosshair, SizeZeroOrNegativeDrawsNothing) {
    for (int16_t size : {0, -3}) {
        Host h;
        Crosshair(h, size);
        PaintNoise(h, 2);
        const auto before = h.Planes();
        h.d().PlaceCursor(1, 100, 100);
        EXPECT_EQ(h.s().cursorShown, 1) << size;
        EXPECT_EQ(h.Planes(), before) << size;
        h.d().PlaceCursor(0, 0, 0);
        EXPECT_EQ(h.s().cursorShown, 0) << size;
        EXPECT_EQ(h.Planes(), before) << size;
    }
}

// SetCursorStyle hides a shown crosshair by inverting it again, and the new style starts
// hidden: a sprite is drawn only by the next PlaceCursor.
TEST(Crosshair, SetCursorStyleRemovesAShownCrosshair) {
    Host h;
    Crosshair(h, 6);
    h.d().PlaceCursor(1, 320, 200);
    h.d().SetCursorStyle(0, 6);
    EXPECT_TRUE(h.Lit().empty());
    EXPECT_EQ(h.s().cursorShown, 0);
    h.d().PlaceCursor(1, 320, 200);
    EXPECT_EQ(h.PixelAt(320, 200), 15);  // the arrow's tip
}

// A view slot between showing and hiding changes where the crosshair's world point lies on
// the screen; hiding still removes exactly the pixels showing inverted, and the next cross
// is drawn under the new view.
struct ViewChange {
    const char* name;
    void (*change)(Driver&);
};

TEST(Crosshair, HidingAfterAViewChangeRemovesTheCrossThatIsShown) {
    const ViewChange changes[] = {
        {"SetOrigin", [](Driver& d) { d.SetOrigin(37, 21); }},
        {"SetWindow", [](Driver& d) { d.SetWindow(-50, -30, 589, 369); }},
        {"SetWindow that cuts the arms", [](Driver& d) { d.SetWindow(98, 48, 104, 52); }},
        {"SetZoom", [](Driver& d) { d.SetZoom(3); }},
        {"all three",
         [](Driver& d) {
             d.SetWindow(20, 10, 659, 409);
             d.SetOrigin(5, 3);
             d.SetZoom(2);
         }},
    };
    for (const ViewChange& c : changes) {
        SCOPED_TRACE(c.name);
        Host h;
        Crosshair(h, 9);
        PaintNoise(h, 7);
        const auto before = h.Planes();
        h.d().PlaceCursor(1, 100, 50);
        c.change(h.d());
        h.d().PlaceCursor(0, 0, 0);
        EXPECT_EQ(h.Planes(), before);
        // Shown again under the new view, then moved and hidden: the screen is as before.
        h.d().PlaceCursor(1, 100, 50);
        h.d().PlaceCursor(1, 120, 60);
        h.d().PlaceCursor(0, 0, 0);
        EXPECT_EQ(h.Planes(), before);
    }
}

// The cross drawn under one view and a second one under another: the second PlaceCursor
// removes the first where it was, and only the second is left.
TEST(Crosshair, PlacingAfterAViewChangeLeavesOnlyTheNewCross) {
    Host h;
    Crosshair(h, 5);
    h.d().PlaceCursor(1, 50, 50);
    h.d().SetOrigin(100, 100);
    h.d().PlaceCursor(1, 50, 50);  // screen (150, 150)
    EXPECT_EQ(h.Lit(), Bars(150, 150, 5));
}

// A position near the 16-bit limits wraps its arms: a bar whose ends cross over is empty.
TEST(Crosshair, ArmsWrapAsSixteenBitWorldValues) {
    Host h;
    Crosshair(h, 100);
    h.d().SetWindow(32600, 32600, 32767, 32767);
    h.d().SetOrigin(0, 0);
    h.d().PlaceCursor(1, 32700, 32700);  // y + 100 and x + 100 wrap below y - 100, x - 100
    EXPECT_TRUE(h.Lit().empty());
    EXPECT_EQ(h.s().cursorShown, 1);
}

}  // namespace
}  // namespace sigma400
