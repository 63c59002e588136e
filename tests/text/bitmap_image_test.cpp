// DrawBitmap and its writer: placement, the cuts at the window, zoom, colour and mode, and
// what happens to images the window and origin put off the screen.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "frame/image.h"
#include "support/driver_fixture.h"
#include "support/noise.h"
#include "text/bitmap_test_support.h"

namespace sigma400 {
namespace {

using test::Host;
using test::ImagePixels;
using test::PaintNoise;
using test::PixelSet;
using test::SetPen;

const std::vector<uint8_t> kArrow = {0x81, 0xC3, 0xE7, 0xFF, 0x18, 0x3C, 0x7E, 0xA5};  // 2 x 4

TEST(DrawBitmap, UntransformedImageIsDrawnStraightFromHostMemory) {
    for (int x : {96, 101, 0, 632 - 8}) {
        Host h;
        h.Open();
        // lastColumn and lastRow are ignored without a transform; the ScratchBuffer is not
        // touched.
        test::FillScratch(h, 0xAA);
        SetPen(h, static_cast<int16_t>(x), 40);
        h.d().DrawBitmap(h.Place(kArrow), 4, 2, 0, 0, 3000, 3000, 0);
        EXPECT_EQ(h.Lit(), ImagePixels(kArrow, 4, 2, x, 40)) << "x " << x;
        for (uint32_t i = 0; i < 16384; ++i) ASSERT_EQ(test::ScratchByte(h, i), 0xAA) << i;
    }
}

TEST(DrawBitmap, ColourPlanesAndModes) {
    Host h;
    h.Open();
    const FarPtr bits = h.Place({0xF0});
    h.d().SetColour(2);
    h.d().DrawBitmap(bits, 1, 1, 10, 10, 0, 0, 0);
    h.d().SetColour(5);
    h.d().DrawBitmap(bits, 1, 1, 2, 0, 0, 0, 0);  // pixels 12 to 15 over 12 and 13 in 2
    EXPECT_EQ(h.PixelAt(11, 10), 2);
    EXPECT_EQ(h.PixelAt(12, 10), 7);
    EXPECT_EQ(h.PixelAt(15, 10), 5);
    EXPECT_EQ(h.PixelAt(16, 10), 0);
    // Colour 7 is plane 3 alone; colour 0 writes no plane.
    h.d().SetColour(7);
    h.d().DrawBitmap(bits, 1, 1, 0, 2, 0, 0, 0);
    EXPECT_EQ(h.PixelAt(12, 12), 8);
    h.d().SetColour(0);
    const auto before = h.Planes();
    h.d().DrawBitmap(bits, 1, 1, 0, 2, 0, 0, 0);
    EXPECT_EQ(h.Planes(), before);
}

TEST(DrawBitmap, XorTwiceRestoresTheScreen) {
    for (int x : {200, 203}) {
        Host h;
        h.Open();
        PaintNoise(h, 7);
        const auto before = h.Planes();
        h.d().SetXorMode();
        h.d().SetColour(11);
        const FarPtr bits = h.Place(kArrow);
        SetPen(h, static_cast<int16_t>(x), 100);
        h.d().DrawBitmap(bits, 4, 2, 0, 0, 0, 0, 0);
        EXPECT_NE(h.Planes(), before);
        h.d().DrawBitmap(bits, 4, 2, 0, 0, 0, 0, 0);
        EXPECT_EQ(h.Planes(), before) << "x " << x;
    }
}

struct PenCase {
    const char* name;
    int16_t startX, startY, dx, dy;
    uint8_t transform;
};

TEST(DrawBitmap, PenEndsAtTheImageCornerWhateverIsDrawn) {
    const PenCase cases[] = {
        {"inside", 100, 100, 5, -7, 0},
        {"right of the window", 600, 10, 100, 0, 0},
        {"below the window", 10, 390, 0, 50, 0},
        {"left of the window", 10, 10, -200, 0, 0},
        {"refused transform code", 100, 100, 1, 1, 9},
        {"16-bit wrap", 32000, -32000, 1000, -1000, 0},
    };
    for (const PenCase& c : cases) {
        Host h;
        h.Open();
        h.d().SetWindow(0, 0, 300, 300);
        SetPen(h, c.startX, c.startY);
        h.d().DrawBitmap(h.Place(kArrow), 4, 2, c.dx, c.dy, 7, 3, c.transform);
        EXPECT_EQ(h.s().penX, static_cast<int16_t>(c.startX + c.dx)) << c.name;
        EXPECT_EQ(h.s().penY, static_cast<int16_t>(c.startY + c.dy)) << c.name;
    }
}

TEST(DrawBitmap, ImagesOutsideTheWindowDrawNothing) {
    Host h;
    h.Open();
    h.d().SetWindow(100, 100, 200, 200);
    h.d().SetOrigin(100, 100);
    const FarPtr bits = h.Place(kArrow);  // 16 x 4 pixels
    for (auto [x, y] : {std::pair{201, 150}, {150, 201}, {100 - 17, 150}, {150, 100 - 5}}) {
        SetPen(h, static_cast<int16_t>(x), static_cast<int16_t>(y));
        h.d().DrawBitmap(bits, 4, 2, 0, 0, 0, 0, 0);
    }
    EXPECT_TRUE(h.Lit().empty());
}

// A left edge 1 world unit outside the window loses its whole first byte; the second byte
// stays where it would have been, also when that is not on a byte boundary of the screen.
TEST(DrawBitmap, LeftCutLosesAWholeByte) {
    for (int originX : {8, 13}) {
        Host h;
        h.Open();
        h.d().SetWindow(8, 0, 639, 399);
        h.d().SetOrigin(static_cast<int16_t>(originX), 0);
        SetPen(h, 7, 20);
        h.d().DrawBitmap(h.Place(kArrow), 4, 2, 0, 0, 0, 0, 0);
        PixelSet want;
        for (const auto& [x, y] : ImagePixels(kArrow, 4, 2, originX - 1, 20)) {
            if (x >= originX - 1 + 8) want.insert({x, y});
        }
        EXPECT_EQ(h.Lit(), want) << "origin " << originX;
    }
}

TEST(DrawBitmap, RightCutLosesEveryByteReachingPastTheWindow) {
    Host h;
    h.Open();
    h.d().SetWindow(0, 0, 120, 399);
    SetPen(h, 100, 20);  // bytes at 100..107, 108..115, 116..123: the last is cut
    const std::vector<uint8_t> bits = {0xFF, 0xFF, 0xFF};
    h.d().DrawBitmap(h.Place(bits), 1, 3, 0, 0, 0, 0, 0);
    EXPECT_EQ(h.Lit(), ImagePixels({0xFF, 0xFF, 0x00}, 1, 3, 100, 20));
}

TEST(DrawBitmap, RowsAreCutAtTheBottomAndTop) {
    Host h;
    h.Open();
    h.d().SetWindow(0, 50, 639, 99);
    h.d().SetOrigin(0, 50);
    const FarPtr bits = h.Place({0x80, 0x40, 0x20, 0x10, 0x08, 0x04});
    // Reaching 1 row below the window: the last row is lost.
    SetPen(h, 0, 95);
    h.d().DrawBitmap(bits, 6, 1, 0, 0, 0, 0, 0);
    PixelSet want = ImagePixels({0x80, 0x40, 0x20, 0x10, 0x08, 0}, 6, 1, 0, 95);
    // Starting 3 rows above: the first three are lost and the fourth lies on the top row.
    SetPen(h, 16, 47);
    h.d().DrawBitmap(bits, 6, 1, 0, 0, 0, 0, 0);
    want.merge(ImagePixels({0x10, 0x08, 0x04}, 3, 1, 16, 50));
    EXPECT_EQ(h.Lit(), want);
}

TEST(DrawBitmap, ImagePixelsStayScreenPixelsAtZoom2) {
    Host h;
    h.Open();
    h.d().SetWindow(0, 0, 1279, 799);
    h.d().SetZoom(2);
    const FarPtr bits = h.Place({0xFF, 0xFF});
    SetPen(h, 100, 100);
    h.d().DrawBitmap(bits, 1, 2, 0, 0, 0, 0, 0);  // 16 pixels, 32 world units
    h.d().DrawBitmap(bits, 1, 2, 32, 0, 0, 0, 0);
    PixelSet want;
    for (int x = 50; x < 82; ++x) want.insert({x, 50});
    EXPECT_EQ(h.Lit(), want);

    // The cuts count world units in pixels of zoom x zoom units, rounded up: an image 1 unit
    // above the window loses its first row, one reaching 12 units past the right edge its
    // last byte. The first row drawn lies one below the mapped corner (0 div 2 = 0) plus
    // the row cut.
    Host g;
    g.Open();
    g.d().SetWindow(0, 10, 119, 799);
    g.d().SetZoom(2);
    SetPen(g, 100, 9);
    g.d().DrawBitmap(g.Place({0xFF, 0xFF, 0x81, 0x81}), 2, 2, 0, 0, 0, 0, 0);
    EXPECT_EQ(g.Lit(), ImagePixels({0x81}, 1, 1, 50, 1));
}

TEST(DrawBitmap, ZeroZoomDrawsThroughTheTableWithoutDividing) {
    Host h;
    h.Open();
    h.d().SetWindow(10, 10, 600, 300);
    h.d().SetZoom(0);  // the fresh table maps every offset to itself
    ASSERT_EQ(h.s().zoom, 0);
    SetPen(h, 20, 30);
    h.d().DrawBitmap(h.Place(kArrow), 4, 2, 0, 0, 0, 0, 0);
    EXPECT_EQ(h.Lit(), ImagePixels(kArrow, 4, 2, 10, 20));
    // The world extent is 0, so an image that starts left of the window is outside it.
    Host g;
    g.Open();
    g.d().SetWindow(10, 10, 600, 300);
    g.d().SetZoom(0);
    SetPen(g, 5, 30);
    g.d().DrawBitmap(g.Place(kArrow), 4, 2, 0, 0, 0, 0, 0);
    EXPECT_TRUE(g.Lit().empty());
}

struct OffScreenCase {
    const char* name;
    int16_t originX, originY;
    int16_t windowXMax;  // the window starts at (0, 0); windowYMax is 1000
    int rows, bytesPerRow;
    int16_t x, y;
    int keptBytes;  // leading bytes of each row left after the cuts at the window
};

// Window and origin that put an image partly or wholly off the screen: what is on the
// screen is drawn, everything else is discarded and no row spills into another.
TEST(DrawBitmap, PixelsOffTheScreenAreDiscarded) {
    const OffScreenCase cases[] = {
        {"bottom right corner, aligned", 632, 396, 1000, 8, 3, 0, 0, 3},
        {"bottom right corner, unaligned", 636, 398, 1000, 8, 3, 0, 0, 3},
        {"left and above", -4, -3, 1000, 8, 3, 0, 0, 3},
        {"left, unaligned by 5", -21, 0, 1000, 8, 3, 0, 0, 3},
        {"wider than the screen", 0, 100, 2000, 2, 100, 0, 0, 100},
        {"wider, unaligned", 3, 100, 2000, 2, 100, 0, 0, 100},
        {"far right", 30000, 100, 1000, 2, 2, 0, 0, 2},
        {"far below", 0, 30000, 1000, 2, 2, 0, 0, 2},
        {"far left", -30000, 0, 32000, 4, 2, 30000, 0, 2},
        {"far left and cut at the right", -31995, 0, 32000, 2, 40, 31990, 0, 1},
    };
    for (const OffScreenCase& c : cases) {
        Host h;
        h.Open();
        h.d().SetWindow(0, 0, c.windowXMax, 1000);
        h.d().SetOrigin(c.originX, c.originY);
        std::vector<uint8_t> bytes(static_cast<size_t>(c.rows * c.bytesPerRow));
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(0x5A ^ (i * 37));
        SetPen(h, c.x, c.y);
        h.d().DrawBitmap(h.Place(bytes), static_cast<uint16_t>(c.rows),
                         static_cast<uint16_t>(c.bytesPerRow), 0, 0, 0, 0, 0);
        for (int r = 0; r < c.rows; ++r) {
            for (int b = c.keptBytes; b < c.bytesPerRow; ++b) bytes[r * c.bytesPerRow + b] = 0;
        }
        EXPECT_EQ(h.Lit(),
                  ImagePixels(bytes, c.rows, c.bytesPerRow, c.originX + c.x, c.originY + c.y))
            << c.name;
    }
}

// Row offsets wrap within the image's segment as on the 8086: a row that runs past offset
// FFFFh continues at offset 0 of the same segment, which stays in host memory.
TEST(DrawBitmap, ImageOffsetsWrapWithinTheSegment) {
    Host h;
    h.Open();
    const DosResult block = h.m().dos.Allocate(0x1001);  // 64 KB and a paragraph
    ASSERT_TRUE(block.ok);
    const uint16_t segment = block.segment;
    h.m().memory.WriteByte(FarPtr{segment, 0xFFFF}, 0xF0);
    h.m().memory.WriteByte(FarPtr{segment, 0x0000}, 0x0F);
    h.m().memory.WriteLinear(LinearAddress(FarPtr{segment, 0xFFFF}) + 1, 0xFF);  // not read
    SetPen(h, 40, 40);
    h.d().DrawBitmap(FarPtr{segment, 0xFFFF}, 2, 1, 0, 0, 0, 0, 0);
    EXPECT_EQ(h.Lit(), ImagePixels({0xF0, 0x0F}, 2, 1, 40, 40));
}

// The slot reads the low byte of the transform word.
TEST(DrawBitmap, SlotReadsTheLowByteOfTheTransform) {
    Host h;
    h.Open();
    const FarPtr bits = h.Place({0x80, 0x00});  // 1 x 2: top pixel
    const uint16_t words[] = {bits.segment, bits.offset, 2, 1, 10, 10, 0, 1, 0x0106};
    SlotResult r;
    ASSERT_TRUE(h.d().FarCall(FarPtr{h.imageSegment, SlotCodeOffset(32)}, words, 9, &r));
    EXPECT_EQ(h.Lit(), test::Pixels({{10, 11}}));  // mirrored top-bottom
}

}  // namespace
}  // namespace sigma400
