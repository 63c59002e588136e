// SaveRegion, RestoreRegion and SnapshotRows: the ScratchBuffer layouts and the guards.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "support/driver_fixture.h"

namespace sigma400 {
namespace {

using test::Host;

// Random bytes in every plane, the invisible bank tails included.
void Scramble(Host& h, uint32_t seed) {
    std::mt19937 rng(seed);
    for (int p = 0; p < 4; ++p) {
        for (uint32_t i = 0; i < Card::kPlaneBytes; ++i)
            h.m().card.Plane(p)[i] = static_cast<uint8_t>(rng());
    }
}
uint8_t* Scratch(Host& h) {
    return h.m().memory.Data() + LinearAddress(FarPtr{h.s().scratchFirstHalf.segment, 0});
}
void FillScratch(Host& h, uint8_t v) {
    for (int i = 0; i < 16384; ++i) Scratch(h)[i] = v;
}
// The 16 bytes after the buffer: its neighbour's control block and beyond.
std::vector<uint8_t> AfterScratch(Host& h) {
    return std::vector<uint8_t>(Scratch(h) + 16384, Scratch(h) + 16384 + 16);
}

TEST(SaveRegion, WidensToWholeBytesAndKeepsThePlanesInOrder) {
    Host h;
    h.Open();
    Scramble(h, 1);
    h.d().SaveRegion(3, 0, 10, 0);
    EXPECT_EQ(h.s().regionSaved, 0xFF);
    EXPECT_EQ(h.s().savedRegionStart, (FarPtr{0xB800, 0}));
    EXPECT_EQ(h.s().savedRegionBytesPerRow, 2);
    EXPECT_EQ(h.s().savedRegionRows, 1);
    for (int p = 0; p < 4; ++p) {
        EXPECT_EQ(Scratch(h)[2 * p], h.m().card.Plane(p)[0]);
        EXPECT_EQ(Scratch(h)[2 * p + 1], h.m().card.Plane(p)[1]);
    }
}

TEST(SaveRegion, FullWidthBandFillsTheBufferRowByRowAndPlaneByPlane) {
    Host h;
    h.Open();
    Scramble(h, 2);
    FillScratch(h, 0xEE);
    h.d().SaveRegion(0, 7, 639, 57);  // 4 x 51 x 80 = 16,320 bytes
    EXPECT_EQ(h.s().savedRegionStart.offset, Driver::PixelAddress(0, 7));
    EXPECT_EQ(h.s().savedRegionRows, 51);
    EXPECT_EQ(h.s().savedRegionBytesPerRow, 80);
    for (int p = 0; p < 4; ++p) {
        for (int r = 0; r < 51; ++r) {
            for (int i = 0; i < 80; ++i) {
                ASSERT_EQ(Scratch(h)[(p * 51 + r) * 80 + i],
                          h.m().card.Plane(p)[kRowOffsetTable.row[7 + r] + i]);
            }
        }
    }
    EXPECT_EQ(Scratch(h)[16320], 0xEE);
}

TEST(RestoreRegion, GivesBackThePixelsOnceAfterAnyDrawing) {
    Host h;
    h.Open();
    Scramble(h, 3);
    const std::vector<uint8_t> before = h.Planes();
    h.d().SaveRegion(13, 100, 250, 130);
    h.d().SetXorMode();
    h.d().SetColour(9);
    h.d().FillRect(8, 100, 255, 130);  // the whole bytes the save took in
    h.d().InvertRect(20, 110, 200, 120);
    h.d().RestoreRegion();
    EXPECT_EQ(h.Planes(), before);
    EXPECT_EQ(h.s().regionSaved, 0);
    h.d().ClearRect(0, 0, 639, 399);
    h.d().RestoreRegion();  // a second call does nothing
    EXPECT_TRUE(h.Lit().empty());
}

TEST(RestoreRegion, WithoutASaveChangesNothing) {
    Host h;
    h.Open();
    Scramble(h, 4);
    const std::vector<uint8_t> before = h.Planes();
    h.d().RestoreRegion();
    EXPECT_EQ(h.Planes(), before);
}

TEST(RegionGuard, CornersBeyondTheScreenAreCut) {
    Host h;
    h.Open();
    Scramble(h, 5);
    h.d().SaveRegion(-5, -3, 700, 2);
    EXPECT_EQ(h.s().savedRegionStart.offset, 0);
    EXPECT_EQ(h.s().savedRegionBytesPerRow, 80);
    EXPECT_EQ(h.s().savedRegionRows, 3);
    const std::vector<uint8_t> saved(Scratch(h), Scratch(h) + 4 * 3 * 80);
    h.d().SaveRegion(0, 0, 639, 2);
    EXPECT_EQ(std::vector<uint8_t>(Scratch(h), Scratch(h) + 4 * 3 * 80), saved);
    h.d().SaveRegion(600, 390, 32767, 32767);
    EXPECT_EQ(h.s().savedRegionBytesPerRow, 5);
    EXPECT_EQ(h.s().savedRegionRows, 10);
}

// Reversed corners, a rectangle wholly off the screen and a missing buffer save nothing and
// drop the rectangle held before.
TEST(RegionGuard, NothingSensibleToSaveDropsTheHeldRectangle) {
    Host h;
    h.Open();
    Scramble(h, 6);
    const int16_t rects[][4] = {
        {10, 10, 9, 20}, {10, 10, 20, 9}, {640, 0, 700, 10}, {0, 400, 10, 500}, {-20, 0, -1, 5}};
    for (const auto& r : rects) {
        h.d().SaveRegion(0, 0, 7, 0);
        FillScratch(h, 0xEE);
        h.d().SaveRegion(r[0], r[1], r[2], r[3]);
        EXPECT_EQ(h.s().regionSaved, 0);
        EXPECT_EQ(Scratch(h)[0], 0xEE);
        const std::vector<uint8_t> before = h.Planes();
        h.d().RestoreRegion();
        EXPECT_EQ(h.Planes(), before);
    }
    h.d().SaveRegion(0, 0, 7, 0);
    h.d().ReleaseBuffers();
    h.d().RestoreRegion();  // the buffer is gone: the restore is spent, nothing is copied
    EXPECT_EQ(h.s().regionSaved, 0);
    h.d().SaveRegion(0, 0, 7, 0);
    EXPECT_EQ(h.s().regionSaved, 0);
}

// A rectangle larger than the buffer keeps the rows from the top that fit, and restores
// just those.
TEST(RegionGuard, OversizedRectangleKeepsTheRowsThatFit) {
    Host h;
    h.Open();
    Scramble(h, 7);
    const std::vector<uint8_t> after = AfterScratch(h);
    const uint16_t freeBefore = h.m().dos.LargestFree();
    h.d().SaveRegion(0, 0, 639, 399);
    EXPECT_EQ(h.s().savedRegionRows, 51);
    EXPECT_EQ(AfterScratch(h), after);
    EXPECT_EQ(h.m().dos.LargestFree(), freeBefore);
    h.d().SaveRegion(0, 0, 10, 399);  // 2 bytes a row: 2,048 rows would fit, 400 are there
    EXPECT_EQ(h.s().savedRegionRows, 400);
    h.d().SaveRegion(0, 0, 100, 399);  // 13 bytes a row: 315 rows fit
    EXPECT_EQ(h.s().savedRegionRows, 315);
    const std::vector<uint8_t> before = h.Planes();
    h.d().ClearRect(0, 0, 639, 399);
    h.d().RestoreRegion();
    const std::vector<uint8_t> got = h.Planes();
    for (int p = 0; p < 4; ++p) {
        for (int y = 0; y < 400; ++y) {
            for (int i = 0; i < 80; ++i) {
                const size_t at = p * Card::kPlaneBytes + kRowOffsetTable.row[y] + i;
                ASSERT_EQ(got[at], y < 315 && i < 13 ? before[at] : 0) << p << " " << y << " " << i;
            }
        }
    }
}

TEST(SnapshotRows, BandAtTheBottomStopsAtTheLastRow) {
    Host h;
    h.Open();
    Scramble(h, 8);
    FillScratch(h, 0xEE);
    h.d().SnapshotRows(390, 20, h.Out(4));
    EXPECT_EQ(h.m().memory.ReadWord(h.Out(4)), 0);
    EXPECT_EQ(h.m().memory.ReadWord(Advance(h.Out(4), 2)), h.s().scratchFirstHalf.segment);
    EXPECT_EQ(h.m().memory.ReadWord(Advance(h.Out(4), 4)), 80);
    for (int r = 0; r < 10; ++r) {
        for (int i = 0; i < 80; ++i) {
            uint8_t any = 0;
            for (int p = 0; p < 4; ++p)
                any |= h.m().card.Plane(p)[kRowOffsetTable.row[390 + r] + i];
            ASSERT_EQ(Scratch(h)[r * 80 + i], any);
        }
    }
    for (int i = 800; i < 1600; ++i) ASSERT_EQ(Scratch(h)[i], 0) << i;
    EXPECT_EQ(Scratch(h)[1600], 0xEE);
}

TEST(SnapshotRows, ABitIsSetWhereverAPixelIsNotColourZero) {
    Host h;
    h.Open();
    FillScratch(h, 0xEE);
    h.d().SnapshotRows(0, 204, h.Out(4));
    for (int i = 0; i < 16320; ++i) ASSERT_EQ(Scratch(h)[i], 0);
    EXPECT_EQ(Scratch(h)[16320], 0xEE);
    for (int c = 1; c < 16; ++c) {
        h.d().SetColour(static_cast<uint8_t>(c));
        h.d().PlotPixel(3 * c, 100 + c);
    }
    h.d().SnapshotRows(100, 20, h.Out(4));
    for (int r = 0; r < 20; ++r) {
        for (int x = 0; x < 640; ++x) {
            const bool set = Scratch(h)[r * 80 + x / 8] & kBitMaskTable[x % 8];
            ASSERT_EQ(set, r >= 1 && r <= 15 && x == 3 * r) << r << " " << x;
        }
    }
}

struct SnapshotGuardCase {
    uint16_t firstRow, rowCount;
    int cleared;  // bytes set to 0 or copied from the start of the buffer
    int copiedRows;
};

// Outside the host's limits nothing is cleared or copied past the buffer.
TEST(SnapshotGuard, NeverClearsOrCopiesBeyondTheBuffer) {
    const SnapshotGuardCase cases[] = {
        {400, 3, 240, 0},        // first row below the screen: cleared, nothing copied
        {65535, 1, 80, 0},       //
        {0, 0, 0, 0},            // no rows
        {0, 205, 16384, 204},    // 16,400 bytes asked: the clear stops at the end
        {100, 400, 16384, 204},  // rows 100 to 303 copied
        {0, 820, 64, 204},       // 80 x 820 modulo 65,536 is 64 bytes
    };
    for (const SnapshotGuardCase& c : cases) {
        Host h;
        h.Open();
        for (int y = 0; y < 400; ++y) {
            h.m().card.Plane(1)[kRowOffsetTable.row[y]] = 0x81;
        }
        FillScratch(h, 0xEE);
        const std::vector<uint8_t> after = AfterScratch(h);
        h.d().SnapshotRows(c.firstRow, c.rowCount, h.Out(4));
        EXPECT_EQ(h.m().memory.ReadWord(Advance(h.Out(4), 2)), h.s().scratchFirstHalf.segment);
        EXPECT_EQ(AfterScratch(h), after);
        for (int i = 0; i < 16384; ++i) {
            const int row = i / 80;
            uint8_t expected = i < c.cleared ? 0 : 0xEE;
            if (row < c.copiedRows) expected = i % 80 == 0 ? 0x81 : 0;
            ASSERT_EQ(Scratch(h)[i], expected) << c.firstRow << "/" << c.rowCount << " at " << i;
        }
    }
}

// The copies reach the buffer through host memory's far pointers, so a write watch sees every
// byte they write, and nothing outside the buffer and the descriptor.
TEST(RegionCopies, EveryWriteIntoTheBufferIsSeenByTheWriteWatch) {
    Host h;
    h.Open();
    Scramble(h, 9);
    struct Seen {
        uint32_t inBuffer = 0, elsewhere = 0, first = 0;
        static void Record(void* self, uint32_t a) {
            auto* s = static_cast<Seen*>(self);
            (a - s->first < 16384 ? s->inBuffer : s->elsewhere)++;
        }
    } seen;
    seen.first = LinearAddress(h.s().scratchFirstHalf);
    h.m().memory.SetWriteWatch(&Seen::Record, &seen);
    h.d().SaveRegion(3, 0, 10, 9);  // 2 bytes x 10 rows x 4 planes
    EXPECT_EQ(seen.inBuffer, 80u);
    seen.inBuffer = 0;
    h.d().SnapshotRows(0, 2, h.Out(4));  // cleared, then each row written once
    EXPECT_EQ(seen.inBuffer, 160u + 160u);
    EXPECT_EQ(seen.elsewhere, 6u);  // the descriptor
    h.m().memory.SetWriteWatch(nullptr, nullptr);
}

TEST(SnapshotGuard, WithoutABufferOnlyTheDescriptorIsWritten) {
    Host h;
    h.Open();
    h.d().ReleaseBuffers();
    h.m().memory.WriteWord(Advance(h.Out(4), 2), 0x1111);
    h.d().SnapshotRows(0, 10, h.Out(4));
    EXPECT_EQ(h.m().memory.ReadWord(h.Out(4)), 0);
    EXPECT_EQ(h.m().memory.ReadWord(Advance(h.Out(4), 2)), 0);
    EXPECT_EQ(h.m().memory.ReadWord(Advance(h.Out(4), 4)), 80);
    // Segment 0 is not written over: the interrupt vectors stay as they were.
    for (uint32_t a = 0; a < 800; ++a) ASSERT_EQ(h.m().memory.ReadLinear(a), 0);
}

}  // namespace
}  // namespace sigma400
