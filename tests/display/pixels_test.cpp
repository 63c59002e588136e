// Pixel addressing, row steps, span cutting and the single-pixel writer.
#include <gtest/gtest.h>

#include <vector>

#include "support/driver_fixture.h"

namespace sigma400 {
namespace {

using test::Host;

TEST(Tables, RowOffsetsInterleaveFourBanks) {
    for (int y = 0; y < 400; ++y) {
        ASSERT_EQ(kRowOffsetTable.row[y], (y % 4) * 8192 + (y / 4) * 80) << y;
    }
    EXPECT_EQ(kRowOffsetTable.row[1], 0x2000);
    EXPECT_EQ(kRowOffsetTable.row[4], 0x50);
    EXPECT_EQ(kRowOffsetTable.row[399], 0x7EF0);
}

TEST(Tables, MasksSelectThePixelsTheyName) {
    for (int k = 0; k < 8; ++k) {
        uint8_t left = 0, right = 0;
        for (int j = 0; j < 8; ++j) {
            // The left mask keeps pixel k and all to its right, the right mask pixel k and all to
            // its left. For k = 3 they are 0x1F and 0xF0.
            if (j >= k) left |= kBitMaskTable[j];
            if (j <= k) right |= kBitMaskTable[j];
        }
        EXPECT_EQ(kBitMaskTable[k], 0x80 >> k);
        EXPECT_EQ(kLeftMaskTable[k], left);
        EXPECT_EQ(kRightMaskTable[k], right);
    }
}

TEST(PixelAddress, ByteOffsetOfAPixel) {
    EXPECT_EQ(Driver::PixelAddress(0, 0), 0);
    EXPECT_EQ(Driver::PixelAddress(639, 399), 0x7EF0 + 79);
    // Eight pixels share a byte, so x = 8 is byte 1 of row 1, while x = 7 below is still byte 0 of
    // its row.
    EXPECT_EQ(Driver::PixelAddress(8, 1), 0x2001);
    EXPECT_EQ(Driver::PixelAddress(7, 4), 0x50);
}

TEST(RowStep, DownAndUpWalkEveryRow) {
    // Row 3 lies in the last bank, so the step down to row 4 goes back to the first bank, one line
    // further on.
    EXPECT_EQ(Driver::RowStepDown(0x6000), 0x0050);
    EXPECT_EQ(Driver::RowStepDown(0x0000), 0x2000);
    EXPECT_EQ(Driver::RowStepUp(0x0050), 0x6000);
    for (int y = 0; y < 399; ++y) {
        // The first, a middle and the last byte column show that a step keeps the column, also at
        // the ends of a line.
        for (int x : {0, 37, 79}) {
            const uint16_t here = static_cast<uint16_t>(kRowOffsetTable.row[y] + x);
            const uint16_t below = static_cast<uint16_t>(kRowOffsetTable.row[y + 1] + x);
            ASSERT_EQ(Driver::RowStepDown(here), below) << y;
            ASSERT_EQ(Driver::RowStepUp(below), here) << y;
        }
    }
    // From the last row the step lands in the invisible tail of the first bank.
    EXPECT_EQ(Driver::RowStepDown(0x7EF0), 8000);
}

struct SpanCase {
    int x1, x2;
    std::vector<std::pair<int, int>> pairs;  // (byte, mask)
};

TEST(SplitSpan, CutsRunsIntoBytesAndMasks) {
    std::vector<std::pair<int, int>> full;
    for (int b = 0; b < 80; ++b) full.push_back({b, 0xFF});
    // In 3 to 8, pixels 3 to 7 fill the low five bits of byte 0 (0x1F) and pixel 8 is the top bit
    // of byte 1 (0x80). When both ends share a byte, as in 3 to 5, one pair carries both cuts:
    // 0x1F and 0xFC leave 0x1C.
    const SpanCase cases[] = {
        {3, 5, {{0, 0x1C}}},  {3, 8, {{0, 0x1F}, {1, 0x80}}},
        {8, 15, {{1, 0xFF}}}, {0, 0, {{0, 0x80}}},
        {7, 7, {{0, 0x01}}},  {1, 23, {{0, 0x7F}, {1, 0xFF}, {2, 0xFF}}},
        {0, 639, full},
    };
    for (const SpanCase& c : cases) {
        // A full row of 640 pixels needs 80 pairs, the most a run can take. Only the first n are
        // filled in, so nothing beyond them may be read.
        SpanPair pairs[80];
        const int n = Driver::SplitSpan(c.x1, c.x2, pairs);
        std::vector<std::pair<int, int>> got;
        for (int i = 0; i < n; ++i) got.push_back({pairs[i].byte, pairs[i].mask});
        EXPECT_EQ(got, c.pairs) << c.x1 << ".." << c.x2;
    }
}

// Every run covers its pixels exactly once and nothing else, in ascending bytes, with whole
// bytes between the ends and a last pair that is never empty.
TEST(SplitSpan, CoversEachPixelOnceForEveryRun) {
    for (int x1 = 0; x1 < 640; ++x1) {
        // Short runs are tried at each length, longer ones in steps of 13. As 13 is odd,
        // successive ends still fall on different bits of a byte.
        for (int x2 = x1; x2 < 640; x2 += (x2 - x1 < 24 ? 1 : 13)) {
            SpanPair pairs[80];
            const int n = Driver::SplitSpan(x1, x2, pairs);
            ASSERT_GE(n, 1);
            ASSERT_LE(n, 80);
            // A run that ends on the last pixel of a byte, such as 8 to 15, must not add an empty
            // pair for the next byte.
            ASSERT_NE(pairs[n - 1].mask, 0);
            uint8_t row[80] = {};
            for (int i = 0; i < n; ++i) {
                if (i > 0) {
                    ASSERT_EQ(pairs[i].byte, pairs[i - 1].byte + 1);
                }
                if (i > 0 && i < n - 1) {
                    ASSERT_EQ(pairs[i].mask, 0xFF);
                }
                // Overlap is checked before the OR, which would hide a pixel covered twice.
                ASSERT_EQ(row[pairs[i].byte] & pairs[i].mask, 0);
                row[pairs[i].byte] |= pairs[i].mask;
            }
            for (int x = 0; x < 640; ++x) {
                const bool set = row[x / 8] & kBitMaskTable[x % 8];
                ASSERT_EQ(set, x >= x1 && x <= x2) << x1 << ".." << x2 << " at " << x;
            }
        }
    }
}

TEST(PlotPixel, CombinesUnderTheModeInTheColoursPlanes) {
    Host h;
    h.Open();
    h.d().SetColour(2);
    h.d().PlotPixel(100, 50);
    h.d().SetColour(1);
    h.d().PlotPixel(100, 50);
    // Or mode adds planes: 2 | 1 = 3. Xor with 6 then gives 5, and the same plot again returns to
    // 3.
    EXPECT_EQ(h.PixelAt(100, 50), 3);
    h.d().SetXorMode();
    h.d().SetColour(6);
    h.d().PlotPixel(100, 50);
    EXPECT_EQ(h.PixelAt(100, 50), 5);
    h.d().PlotPixel(100, 50);
    EXPECT_EQ(h.PixelAt(100, 50), 3);
    EXPECT_EQ(h.Lit(), test::Pixels({{100, 50}}));
}

TEST(PlotPixel, PlaneMaskZeroSelectsNoPlaneAndChangesNothing) {
    Host h;
    h.Open();
    h.d().SetColour(5);
    h.d().PlotPixel(3, 3);
    // Plane 1 is selected by hand so that the check below can tell whether a plot with an empty
    // mask touched the plane selection at all. One plot goes to a lit pixel, the other to its
    // neighbour.
    h.m().Out(h.s().planeSelectPort, 1);
    const std::vector<uint8_t> before = h.Planes();
    h.d().SetColour(0);
    EXPECT_EQ(h.s().hardwareColour, 0);
    h.d().PlotPixel(3, 3);
    h.d().PlotPixel(4, 3);
    EXPECT_EQ(h.m().card.SelectedPlane(), 1);
    EXPECT_EQ(h.Planes(), before);
}

TEST(PlotPixel, PixelsOffTheScreenAreDiscarded) {
    Host h;
    h.Open();
    const std::vector<uint8_t> before = h.Planes();
    // Each edge is missed by one pixel. Without the check, x = 640 in row 0 would be byte 80,
    // which is the start of row 4.
    for (auto [x, y] : {std::pair{-1, 0}, {640, 0}, {0, -1}, {0, 400}, {-100000, 100000}})
        h.d().PlotPixel(x, y);
    EXPECT_EQ(h.Planes(), before);
    // The bottom right pixel is still accepted, which fixes the limits at 639 and 399 inclusive.
    h.d().PlotPixel(639, 399);
    EXPECT_EQ(h.Lit(), test::Pixels({{639, 399}}));
    EXPECT_EQ(h.PixelAt(639, 399), 15);
}

}  // namespace
}  // namespace sigma400
