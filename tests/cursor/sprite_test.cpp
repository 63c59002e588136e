// The arrow sprite: where it is drawn, what it writes, and that its removal puts back
// exactly the bytes it covered.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "cursor/cursor_sprite.h"
#include "support/driver_fixture.h"
#include "support/noise.h"

namespace sigma400 {
namespace {

using test::Host;
using test::PaintNoise;

TEST(CursorSprite, NoRowSetsAPixelInBothMaskAndImage) {
    for (int i = 0; i < CursorSpriteRows::kRows; ++i) {
        EXPECT_EQ(kCursorSprite.mask[i] & kCursorSprite.image[i], 0) << i;
    }
    // The hot spot is the arrow's tip: colour 15 at the top-left pixel of row 0.
    EXPECT_EQ(kCursorSprite.mask[0] & 0x80, 0);
    EXPECT_EQ(kCursorSprite.image[0] & 0x80, 0x80);
}

// What the screen should show at (x, y) with the sprite's top-left pixel at (sx, sy), drawn
// over `under` with `rows` rows.
int Expected(const Host& under, int sx, int sy, int rows, int x, int y) {
    const int c = x - sx;
    const int r = y - sy;
    if (c < 0 || c > 7 || r < 0 || r >= rows) return under.PixelAt(x, y);
    const uint8_t bit = static_cast<uint8_t>(0x80 >> c);
    if (kCursorSprite.mask[r] & bit) return under.PixelAt(x, y);
    return (kCursorSprite.image[r] & bit) ? 15 : 0;
}

// Draws the sprite at world (x, y) on a noisy screen and compares every pixel near it with
// the arrow over the same noise.
void ExpectSpriteAt(Host& h, int16_t x, int16_t y, int sx, int sy, int rows) {
    Host under;
    PaintNoise(under, 99);
    PaintNoise(h, 99);
    h.d().PlaceCursor(1, x, y);
    EXPECT_EQ(h.s().cursorShown, 1);
    for (int py = sy - 2; py < sy + 17; ++py) {
        for (int px = sx - 9; px < sx + 17; ++px) {
            if (px < 0 || px > 639 || py < 0 || py > 399) continue;
            ASSERT_EQ(h.PixelAt(px, py), Expected(under, sx, sy, rows, px, py))
                << "sprite at " << sx << "," << sy << " pixel " << px << "," << py;
        }
    }
}

// A refused position: the cursor stays hidden and the screen unchanged.
void ExpectNotDrawn(Host& h, int16_t x, int16_t y, const char* name) {
    PaintNoise(h, 5);
    const auto before = h.Planes();
    h.d().PlaceCursor(1, x, y);
    EXPECT_EQ(h.s().cursorShown, 0) << name;
    EXPECT_EQ(h.Planes(), before) << name;
}

TEST(CursorSprite, ArrowOverTheScreenAtAlignedAndUnalignedColumns) {
    for (int sx : {0, 96, 101, 107, 632}) {
        Host h;
        h.Open();
        ExpectSpriteAt(h, static_cast<int16_t>(sx), 50, sx, 50, 15);
    }
}

// The sprite ignores colour and mode: AND with the mask, OR the image, on all four planes.
TEST(CursorSprite, IgnoresColourAndMode) {
    Host h;
    h.Open();
    h.d().SetXorMode();
    h.d().SetColour(0);
    ExpectSpriteAt(h, 203, 77, 203, 77, 15);
}

struct PlaceCase {
    const char* name;
    int16_t x, y;
    bool drawn;
    int rows;
};

TEST(CursorSprite, PositionsAtTheScreensEdges) {
    const PlaceCase cases[] = {
        {"x 632: the last column is 639", 632, 10, true, 15},
        {"x 633 would reach 640", 633, 10, false, 0},
        {"y 398: one row", 10, 398, true, 1},
        {"y 390: nine rows", 10, 390, true, 9},
        {"y 384: all fifteen rows reach 398", 10, 384, true, 15},
        {"y 399: row 399 is never touched", 10, 399, false, 0},
    };
    for (const PlaceCase& c : cases) {
        Host h;
        h.Open();
        if (c.drawn) {
            ExpectSpriteAt(h, c.x, c.y, c.x, c.y, c.rows);
            EXPECT_EQ(h.d().cursorStorage.saveArea.rows, c.rows) << c.name;
            // Row 399 keeps its noise.
            Host under;
            PaintNoise(under, 99);
            for (int x = 0; x < 640; ++x) ASSERT_EQ(h.PixelAt(x, 399), under.PixelAt(x, 399));
        } else {
            ExpectNotDrawn(h, c.x, c.y, c.name);
        }
    }
}

TEST(CursorSprite, HeldToTheWindowOnlyLeftAndAbove) {
    struct Case {
        int16_t x, y;
        bool drawn;
    };
    // Window (100, 100) to (300, 300) on the screen from (100, 100).
    const Case cases[] = {
        {99, 150, false}, {150, 99, false}, {100, 100, true}, {350, 150, true}, {150, 380, true}};
    for (const Case& c : cases) {
        Host h;
        h.Open();
        h.d().SetWindow(100, 100, 300, 300);
        h.d().SetOrigin(100, 100);
        PaintNoise(h, 3);
        const auto before = h.Planes();
        h.d().PlaceCursor(1, c.x, c.y);
        EXPECT_EQ(h.s().cursorShown, c.drawn ? 1 : 0) << c.x << "," << c.y;
        EXPECT_EQ(h.Planes() != before, c.drawn) << c.x << "," << c.y;
    }
}

// The position maps through the zoom; the origin may put it off the screen (negative, or
// past the edges), and offsets beyond the ZoomTable map off the screen too: such a sprite
// is left undrawn.
TEST(CursorSprite, PositionsThatMapOffTheScreenAreNotDrawn) {
    struct Case {
        const char* name;
        int16_t originX, originY;
        uint16_t zoom;
        int16_t x, y;
        bool drawn;
        int sx, sy;
    };
    const Case cases[] = {
        {"zoom 2", 0, 0, 2, 200, 101, true, 100, 50},
        {"zoom 4, large offset", 0, 0, 4, 2000, 1000, true, 500, 250},
        {"negative origin, left of column 0", -8, 0, 1, 4, 10, false, 0, 0},
        {"negative origin, above row 0", 0, -5, 1, 10, 3, false, 0, 0},
        {"negative origin, on the screen", -8, -5, 1, 18, 15, true, 10, 10},
        {"origin far right", 32000, 0, 1, 10, 10, false, 0, 0},
        {"origin far below", 0, 32000, 1, 10, 10, false, 0, 0},
        {"offset past the table's entries", 0, 0, 16, 32000, 10, false, 0, 0},
    };
    for (const Case& c : cases) {
        Host h;
        h.Open(16);
        h.d().SetWindow(0, 0, 32767, 32767);
        h.d().SetOrigin(c.originX, c.originY);
        h.d().SetZoom(c.zoom);
        ASSERT_EQ(h.s().zoom, c.zoom);
        if (c.drawn) {
            ExpectSpriteAt(h, c.x, c.y, c.sx, c.sy, 15);
        } else {
            ExpectNotDrawn(h, c.x, c.y, c.name);
        }
    }
}

// Shown at an unaligned column the sprite covers two bytes per row and plane; those are
// the only bytes it changes, and hiding it puts them back exactly.
TEST(CursorSprite, UnalignedSpriteRestoresExactlyItsTwoBytesPerRow) {
    Host h;
    h.Open();
    PaintNoise(h, 21);
    const auto before = h.Planes();
    h.d().PlaceCursor(1, 101, 60);  // byte columns 12 and 13
    const auto shown = h.Planes();
    const auto& area = h.d().cursorStorage.saveArea;
    EXPECT_EQ(area.bytesPerRow, 2);
    EXPECT_EQ(area.rows, 15);
    EXPECT_EQ(area.offset, Driver::PixelAddress(101, 60));
    for (size_t i = 0; i < shown.size(); ++i) {
        if (shown[i] == before[i]) continue;
        const uint16_t offset = static_cast<uint16_t>(i % Card::kPlaneBytes);
        bool covered = false;
        for (int y = 60; y < 75; ++y) {
            const uint16_t row = Driver::PixelAddress(0, y);
            covered |= offset == row + 12 || offset == row + 13;
        }
        ASSERT_TRUE(covered) << "byte " << i << " changed";
    }
    // The saved bytes: plane 3 first, then 2, 1 and 0, rows from the top, two per row.
    for (int k = 0; k < 4; ++k) {
        const int p = 3 - k;
        for (int r = 0; r < 15; ++r) {
            for (int b = 0; b < 2; ++b) {
                const size_t at =
                    size_t(p) * Card::kPlaneBytes + Driver::PixelAddress(0, 60 + r) + 12 + b;
                ASSERT_EQ(area.bytes[(k * 15 + r) * 2 + b], before[at]) << p << " " << r;
            }
        }
    }
    h.d().PlaceCursor(0, 0, 0);
    EXPECT_EQ(h.s().cursorShown, 0);
    EXPECT_EQ(h.Planes(), before);
}

// Removal puts the saved bytes back where they were taken, whatever the view is by then,
// and overwrites whatever was drawn over the sprite meanwhile.
TEST(CursorSprite, RemovalIgnoresTheViewAndOverwritesDrawing) {
    Host h;
    h.Open();
    PaintNoise(h, 8);
    const auto before = h.Planes();
    h.d().PlaceCursor(1, 40, 40);
    h.d().SetWindow(100, 100, 200, 200);
    h.d().SetOrigin(300, 300);
    h.m().card.Plane(2)[Driver::PixelAddress(40, 45)] ^= 0xFF;
    h.d().PlaceCursor(0, 0, 0);
    EXPECT_EQ(h.Planes(), before);
}

TEST(CursorSprite, SecondPlaceRemovesTheFirst) {
    Host h;
    h.Open();
    PaintNoise(h, 13);
    h.d().PlaceCursor(1, 100, 100);
    h.d().PlaceCursor(1, 105, 103);  // overlapping the first
    Host once;
    once.Open();
    PaintNoise(once, 13);
    once.d().PlaceCursor(1, 105, 103);
    EXPECT_EQ(h.Planes(), once.Planes());
    // And a refused position after a shown sprite leaves the screen clean.
    h.d().PlaceCursor(1, 633, 0);
    EXPECT_EQ(h.s().cursorShown, 0);
    Host clean;
    PaintNoise(clean, 13);
    EXPECT_EQ(h.Planes(), clean.Planes());
}

// SetCursorStyle hides the cursor in the style that drew it: the sprite's bytes go back,
// no crosshair is inverted, and the cursor stays hidden.
TEST(CursorSprite, SetCursorStyleRemovesAShownSprite) {
    Host h;
    h.Open();
    PaintNoise(h, 17);
    const auto before = h.Planes();
    h.d().PlaceCursor(1, 300, 200);
    h.d().SetCursorStyle(1, 20);
    EXPECT_EQ(h.Planes(), before);
    EXPECT_EQ(h.s().cursorShown, 0);
    EXPECT_EQ(h.s().cursorStyle, 1);
    EXPECT_EQ(h.s().cursorSize, 20);
    // The sprite never writes the crosshair's position.
    EXPECT_EQ(h.s().cursorX, 0);
    EXPECT_EQ(h.s().cursorY, 0);
}

// The record is only written by the sprite; its counts are still held to the save area,
// and its offset to the window, when it is put back.
TEST(CursorSprite, DamagedRecordStaysInTheFrameBuffer) {
    Host h;
    h.Open();
    h.d().PlaceCursor(1, 0, 0);
    auto& area = h.d().cursorStorage.saveArea;
    area.rows = 200;
    area.bytesPerRow = 9;
    area.offset = 0x7FFF;
    h.d().PlaceCursor(0, 0, 0);  // must not write outside the planes
    EXPECT_EQ(h.s().cursorShown, 0);
}

}  // namespace
}  // namespace sigma400
