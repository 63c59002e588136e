// ClearRect, FillRect and InvertRect: the world front end, the screen cut and the bodies.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "support/driver_fixture.h"

namespace sigma400 {
namespace {

using test::Host;
using test::PixelSet;

// Every pixel of the screen rectangle (x1, y1)..(x2, y2).
PixelSet Box(int x1, int y1, int x2, int y2) {
    PixelSet out;
    for (int y = y1; y <= y2; ++y) {
        for (int x = x1; x <= x2; ++x) out.insert({x, y});
    }
    return out;
}

// The bytes past the visible rows of each bank (8,000 to 8,191), in every plane.
std::vector<uint8_t> Tails(Host& h) {
    std::vector<uint8_t> out;
    for (int p = 0; p < 4; ++p) {
        for (int bank = 0; bank < 4; ++bank) {
            for (int i = 8000; i < 8192; ++i) out.push_back(h.m().card.Plane(p)[bank * 8192 + i]);
        }
    }
    return out;
}
void MarkTails(Host& h) {
    for (int p = 0; p < 4; ++p) {
        for (int bank = 0; bank < 4; ++bank) {
            for (int i = 8000; i < 8192; ++i) h.m().card.Plane(p)[bank * 8192 + i] = 0x5A;
        }
    }
}

TEST(FillRect, CutToTheWindow) {
    Host h;
    h.Open();
    h.d().SetWindow(10, 20, 30, 40);
    h.d().SetOrigin(100, 50);
    h.d().FillRect(0, 0, 1000, 1000);
    EXPECT_EQ(h.Lit(), Box(100, 50, 120, 70));
}

TEST(FillRect, NothingOutsideTheWindowOrWithReversedCorners) {
    Host h;
    h.Open();
    h.d().SetWindow(10, 20, 30, 40);
    const int16_t rects[][4] = {
        {31, 20, 40, 40}, {0, 20, 9, 40},   {10, 41, 30, 50}, {10, 0, 30, 19},  // outside
        {20, 25, 19, 30}, {20, 25, 21, 24},                                     // reversed
    };
    for (const auto& r : rects) {
        h.d().FillRect(r[0], r[1], r[2], r[3]);
        h.d().InvertRect(r[0], r[1], r[2], r[3]);
    }
    EXPECT_TRUE(h.Lit().empty());
}

TEST(FillRect, OneColumnAndOneRow) {
    Host h;
    h.Open();
    h.d().SetColour(3);
    h.d().FillRect(13, 5, 13, 200);
    h.d().FillRect(2, 300, 620, 300);
    h.d().FillRect(639, 0, 639, 399);
    PixelSet expected = Box(13, 5, 13, 200);
    for (const auto& p : Box(2, 300, 620, 300)) expected.insert(p);
    for (const auto& p : Box(639, 0, 639, 399)) expected.insert(p);
    EXPECT_EQ(h.Lit(), expected);
    EXPECT_EQ(h.PixelAt(13, 100), 3);
}

TEST(FillRect, ZoomFourMapsThroughTheTable) {
    Host h;
    h.Open(16);
    h.d().SetWindow(0, 0, 100, 100);
    h.d().SetZoom(4);
    h.d().FillRect(0, 0, 7, 7);
    EXPECT_EQ(h.Lit(), Box(0, 0, 1, 1));
}

TEST(FillRect, CombinesWithTheScreenUnderTheMode) {
    Host h;
    h.Open();
    h.d().SetColour(2);
    h.d().FillRect(0, 0, 99, 9);
    h.d().SetColour(1);
    h.d().FillRect(0, 0, 99, 9);
    EXPECT_EQ(h.PixelAt(50, 5), 3);
    h.d().SetColour(0);  // no plane is selected, in any mode
    for (auto mode : {&Driver::SetNormalMode, &Driver::SetXorMode}) {
        (h.d().*mode)();
        h.d().SetColour(0);
        h.d().FillRect(0, 0, 99, 9);
    }
    EXPECT_EQ(h.PixelAt(50, 5), 3);
    h.d().SetXorMode();
    h.d().SetColour(6);
    h.d().FillRect(0, 0, 99, 9);
    EXPECT_EQ(h.PixelAt(50, 5), 5);
    EXPECT_EQ(h.Lit(), Box(0, 0, 99, 9));
}

TEST(ClearAndInvert, IgnoreColourAndMode) {
    Host h;
    h.Open();
    h.d().SetColour(5);
    h.d().FillRect(0, 0, 63, 63);
    const std::vector<uint8_t> filled = h.Planes();
    h.d().SetXorMode();
    h.d().SetColour(1);
    h.d().InvertRect(3, 3, 40, 40);
    EXPECT_EQ(h.PixelAt(3, 3), 10);
    EXPECT_EQ(h.PixelAt(50, 50), 5);
    EXPECT_EQ(h.PixelAt(45, 45), 5);
    EXPECT_EQ(h.PixelAt(100, 10), 0);
    h.d().InvertRect(3, 3, 40, 40);
    EXPECT_EQ(h.Planes(), filled);
    h.d().SetColour(0);
    h.d().ClearRect(10, 10, 20, 20);
    EXPECT_EQ(h.PixelAt(15, 15), 0);
    EXPECT_EQ(h.PixelAt(9, 15), 5);
    PixelSet expected = Box(0, 0, 63, 63);
    for (const auto& p : Box(10, 10, 20, 20)) expected.erase(p);
    EXPECT_EQ(h.Lit(), expected);
}

// A mapped rectangle that leaves the screen is cut to it, one wholly off the screen draws
// nothing, and no byte past the visible rows of a bank is touched.
TEST(RectGuard, MappedRectanglesAreCutToTheScreen) {
    Host h;
    h.Open();
    MarkTails(h);
    const std::vector<uint8_t> tails = Tails(h);
    h.d().SetWindow(-1000, -1000, 2000, 2000);
    h.d().SetOrigin(-100, -50);
    h.d().FillRect(-1000, -1000, 2000, 2000);
    h.d().InvertRect(-1000, -1000, 2000, 2000);
    h.d().FillRect(-1000, -1000, 2000, 2000);
    EXPECT_EQ(Tails(h), tails);
    EXPECT_EQ(h.Lit().size(), 640u * 400u);
    h.d().ClearRect(-1000, -1000, 2000, 2000);
    EXPECT_TRUE(h.Lit().empty());
    h.d().SetOrigin(0, 0);
    h.d().FillRect(-1000, 500, 2000, 2000);  // rows 1,500 and on: below the screen
    h.d().SetOrigin(600, 390);
    h.d().FillRect(-1000, -1000, -900, -900);
    EXPECT_EQ(h.Lit(), Box(600, 390, 639, 399));
    h.d().SetOrigin(-32768, 0);
    h.d().FillRect(-1000, -1000, 2000, 2000);  // x maps to -32768..-29768
    EXPECT_EQ(h.Lit(), Box(600, 390, 639, 399));
    EXPECT_EQ(Tails(h), tails);
}

// Window offsets are unsigned: a window wider than 32,767 units keeps its far side there.
TEST(RectGuard, WideWindowOffsetsStayPositive) {
    Host h;
    h.Open(0);
    h.d().SetWindow(-30000, 0, 30000, 399);
    h.d().SetZoom(100);
    h.d().FillRect(20000, 0, 20100, 0);  // offsets 50,000 and 50,100, past the table's block
    EXPECT_EQ(h.Lit(), Box(500, 0, 501, 0));
}

// A table with older values behind the ones of the current divisor can map the left edge
// past the right one; such a rectangle draws nothing.
TEST(RectGuard, ReversedAfterMappingDrawsNothing) {
    Host h;
    h.Open(51);
    h.d().SetWindow(0, 0, 30000, 30000);
    h.d().SetZoom(51);
    h.d().SetZoom(2);  // entries from 1,280 on still hold i div 51
    EXPECT_EQ(h.d().ZoomLookup(1279), 639);
    EXPECT_EQ(h.d().ZoomLookup(1280), 25);
    h.d().FillRect(1279, 0, 1280, 10);
    EXPECT_TRUE(h.Lit().empty());
}

// A rectangle as wide as the screen is written one bank run at a time; the same rows drawn
// as two halves take the row path, and both must give the same planes.
TEST(RectFullWidth, BankRunsMatchTheRowPath) {
    const int bands[][2] = {{0, 0}, {1, 2}, {3, 8}, {5, 398}, {0, 399}, {397, 399}, {6, 6}};
    for (const auto& b : bands) {
        Host whole, halves;
        for (Host* h : {&whole, &halves}) {
            h->Open();
            std::mt19937 rng(99);
            for (int p = 0; p < 4; ++p) {
                for (uint32_t i = 0; i < Card::kPlaneBytes; ++i)
                    h->m().card.Plane(p)[i] = static_cast<uint8_t>(rng());
            }
            h->d().SetXorMode();
            h->d().SetColour(11);
        }
        const int16_t t = int16_t(b[0]), u = int16_t(b[1]);
        whole.d().FillRect(0, t, 639, u);
        whole.d().InvertRect(0, u, 639, 399);
        whole.d().ClearRect(0, 0, 639, t);
        for (int16_t x : {0, 320}) {
            halves.d().FillRect(x, t, int16_t(x + 319), u);
            halves.d().InvertRect(x, u, int16_t(x + 319), 399);
            halves.d().ClearRect(x, 0, int16_t(x + 319), t);
        }
        EXPECT_EQ(whole.Planes(), halves.Planes()) << b[0] << ".." << b[1];
    }
}

// The rectangle writers against a plain per-pixel reference, on seeded random views,
// rectangles, colours and modes that stay within the host's limits.
TEST(RectDifferential, MatchesAPerPixelReference) {
    Host h;
    h.Open(16);
    std::mt19937 rng(1234);
    auto below = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    std::vector<int> ref(640 * 400);
    for (int y = 0; y < 400; ++y) {
        for (int x = 0; x < 640; ++x) {
            const int c = below(16);
            ref[y * 640 + x] = c;
            for (int p = 0; p < 4; ++p) {
                if (c & (1 << p))
                    h.m().card.Plane(p)[Driver::PixelAddress(x, y)] |= kBitMaskTable[x & 7];
            }
        }
    }
    const uint16_t zooms[] = {1, 1, 2, 3, 4, 7, 16};
    for (int round = 0; round < 400; ++round) {
        const int zoom = zooms[below(7)];
        const int ox = below(300), oy = below(200);
        const int xMin = below(2001) - 1000, yMin = below(2001) - 1000;
        const int xMax = xMin + below(zoom * (639 - ox) + 1);
        const int yMax = yMin + below(zoom * (399 - oy) + 1);
        h.d().SetZoom(static_cast<uint16_t>(zoom));
        h.d().SetWindow(int16_t(xMin), int16_t(yMin), int16_t(xMax), int16_t(yMax));
        h.d().SetOrigin(int16_t(ox), int16_t(oy));
        const int x1 = xMin - 20 * zoom + below((xMax - xMin) + 40 * zoom + 1);
        const int y1 = yMin - 20 * zoom + below((yMax - yMin) + 40 * zoom + 1);
        const int x2 = x1 + below(120 * zoom) - 4 * zoom;
        const int y2 = y1 + below(60 * zoom) - 4 * zoom;
        const int op = below(5);
        if (op >= 2) {
            const int mode = below(3);
            if (mode == 0) h.d().SetNormalMode();
            if (mode == 1) h.d().SetXorMode();
            if (mode == 2) h.d().SetHighlightMode();
            h.d().SetColour(static_cast<uint8_t>(below(16)));
        }
        if (op == 0) h.d().ClearRect(int16_t(x1), int16_t(y1), int16_t(x2), int16_t(y2));
        if (op == 1) h.d().InvertRect(int16_t(x1), int16_t(y1), int16_t(x2), int16_t(y2));
        if (op >= 2) h.d().FillRect(int16_t(x1), int16_t(y1), int16_t(x2), int16_t(y2));

        // The reference: clip in world units, map by division, touch each pixel.
        if (x1 > x2 || x1 > xMax || x2 < xMin || y1 > y2 || y1 > yMax || y2 < yMin) continue;
        const int left = (std::max(x1, xMin) - xMin) / zoom + ox;
        const int right = (std::min(x2, xMax) - xMin) / zoom + ox;
        const int top = (std::max(y1, yMin) - yMin) / zoom + oy;
        const int bottom = (std::min(y2, yMax) - yMin) / zoom + oy;
        const int c = h.s().hardwareColour & 15;
        for (int y = top; y <= bottom; ++y) {
            for (int x = left; x <= right; ++x) {
                int& d = ref[y * 640 + x];
                if (op == 0) d = 0;
                if (op == 1) d ^= 15;
                if (op >= 2) d = h.s().drawMode == DrawMode::Or ? d | c : d ^ c;
            }
        }
        if (round % 40 == 39) {
            for (int y = 0; y < 400; ++y) {
                for (int x = 0; x < 640; ++x) {
                    ASSERT_EQ(h.PixelAt(x, y), ref[y * 640 + x]) << "round " << round;
                }
            }
        }
    }
}

}  // namespace
}  // namespace sigma400
