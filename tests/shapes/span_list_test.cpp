// The SpanList the arc band and the general track fill build at the start of the
// ScratchBuffer, read back from host memory; and its limits.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "shapes/span_list.h"
#include "support/driver_fixture.h"

namespace sigma400 {
namespace {

using Runs = std::map<int, std::pair<int, int>>;  // world row -> (leftmost, rightmost)

// The rows of the list that some point reached.
Runs ReachedRows(test::Host& h) {
    SpanList list(h.m().memory, h.s());
    Runs out;
    for (int32_t i = 0; i < list.Rows(); ++i) {
        int16_t l, r;
        if (list.Row(i, &l, &r)) out[list.FirstRow() + i] = {l, r};
    }
    return out;
}

std::vector<uint8_t> MemoryOutside(test::Host& h, uint32_t first, uint32_t count) {
    const uint8_t* m = h.m().memory.Data();
    std::vector<uint8_t> out(m, m + HostMemory::kSize);
    for (uint32_t i = 0; i < count; ++i) out[first + i] = 0;
    return out;
}

TEST(SpanList, GeneralTrackRows) {
    test::Host h;
    h.Open();
    h.d().DrawTrack(100, 100, 106, 103, 5, 1);
    const Runs expected = {{98, {101, 102}},  {99, {101, 104}}, {100, {100, 106}},
                           {101, {100, 107}}, {102, {99, 107}}, {103, {101, 106}},
                           {104, {103, 106}}, {105, {105, 105}}};
    EXPECT_EQ(ReachedRows(h), expected);
}

TEST(SpanList, RightAndLeftHalfRingOfWidthOne) {
    for (bool left : {false, true}) {
        test::Host h;
        h.Open();
        // Start above and end below the centre: the right half; the other order: the left.
        if (left) {
            h.d().DrawArcBand(200, 200, 200, 300, 200, 100, 10, 1);
        } else {
            h.d().DrawArcBand(200, 200, 200, 100, 200, 300, 10, 1);
        }
        Runs expected;
        for (int y = -10; y <= 10; ++y) {
            const int x = Driver::RoundedSquareRoot(uint32_t(100 - y * y));
            const int at = left ? 200 - x : 200 + x;
            expected[200 + y] = {at, at};
        }
        EXPECT_EQ(ReachedRows(h), expected) << (left ? "left" : "right");
        // The top and bottom rows sit one unit beside the centre: the root of 0 is 1.
        EXPECT_EQ(expected[190].first, left ? 199 : 201);
    }
}

TEST(SpanList, QuarterBandRadialEdgesCloseTheRows) {
    test::Host h;
    h.Open();
    // From straight right to straight below: radii 20 to 24.
    h.d().DrawArcBand(300, 200, 400, 200, 300, 300, 20, 5);
    const Runs rows = ReachedRows(h);
    ASSERT_EQ(rows.begin()->first, 200);
    ASSERT_EQ(rows.rbegin()->first, 224);
    EXPECT_EQ(rows.at(200), std::make_pair(320, 324));  // the start edge along the row
    EXPECT_EQ(rows.at(224), std::make_pair(301, 301));  // the bottom of the outer circle
    for (int y = 200; y <= 220; ++y) {
        const int dy = y - 200;
        EXPECT_EQ(rows.at(y).first, 300 + Driver::RoundedSquareRoot(uint32_t(400 - dy * dy)));
        EXPECT_EQ(rows.at(y).second, 300 + Driver::RoundedSquareRoot(uint32_t(576 - dy * dy)));
    }
}

TEST(SpanList, RowCountFollowsTheWindowAndTheScreen) {
    const struct {
        int16_t yMin, yMax, originY;
        int32_t rows;
    } cases[] = {
        {0, 399, 0, 400},
        {0, 1000, 0, 400},
        {0, 1000, 300, 100},
        {50, 60, 0, 11},
        {0, 100, 399, 1},
        {0, 100, 400, 0},         // origin below the screen
        {100, 50, 0, 0},          // windowYMax < windowYMin
        {0, 32767, -1000, 1400},  // origin above the screen
        {0, 32767, -5000, 4096},
        {-32768, 32767, -32768, 4096},  // capped at the buffer
        {32000, 32767, -1000, 768},     // capped at the world's end
    };
    for (const auto& c : cases) {
        test::Host h;
        h.Open();
        h.d().SetWindow(0, c.yMin, 639, c.yMax);
        h.d().SetOrigin(0, c.originY);
        SpanList list(h.m().memory, h.s());
        EXPECT_EQ(list.Rows(), c.rows) << c.yMin << ".." << c.yMax << " origin " << c.originY;
        EXPECT_LE(list.Rows() * 4, 16384);
    }
}

TEST(SpanList, AnEmptyWindowAcrossHasNoRows) {
    test::Host h;
    h.Open();
    h.d().SetWindow(100, 0, 50, 399);
    EXPECT_EQ(SpanList(h.m().memory, h.s()).Rows(), 0);
}

TEST(SpanList, NeverWritesBeyondTheScratchBuffer) {
    test::Host h;
    h.Open();
    h.d().SetWindow(-32768, -32768, 32767, 32767);
    h.d().SetOrigin(0, -32768);
    const uint32_t scratch = LinearAddress(h.s().scratchFirstHalf);
    const auto before = MemoryOutside(h, scratch, 16384);
    h.d().DrawTrack(-30000, -32000, 30000, -20000, 41, 1);
    h.d().DrawArcBand(0, -30000, 100, -30000, -100, -30000, 2000, 41);
    h.d().DrawArcBand(0, -30000, 0, -32768, 0, -20000, 20000, 41);
    EXPECT_TRUE(before == MemoryOutside(h, scratch, 16384));
    // The whole buffer was used: the last entry's leftmost x is a start value or a point.
    SpanList list(h.m().memory, h.s());
    EXPECT_EQ(list.Rows(), 4096);
}

TEST(SpanList, WithoutAScratchBufferNothingIsWritten) {
    test::Host h;  // not opened: no ScratchBuffer, the scratch pointers have segment 0
    h.d().SetWindow(0, 0, 639, 399);
    ASSERT_FALSE(h.d().HasScratch());
    const auto before = MemoryOutside(h, 0, 0);
    h.d().DrawTrack(100, 100, 106, 103, 5, 1);
    h.d().DrawArcBand(200, 200, 200, 100, 200, 300, 10, 5);
    EXPECT_TRUE(before == MemoryOutside(h, 0, 0));
    EXPECT_EQ(h.s().penX, 106);
    EXPECT_EQ(h.s().penY, 103);
}

TEST(SpanList, StartValuesDoNotWrapAtTheWorldsEdges) {
    test::Host h;
    h.Open();
    h.d().SetWindow(-32768, 0, 32767, 399);
    SpanList list(h.m().memory, h.s());
    ASSERT_TRUE(list.Begin());
    int16_t l, r;
    EXPECT_FALSE(list.Row(0, &l, &r));  // untouched: leftmost > rightmost
    list.Record(40000, 5);              // held at the 16-bit range
    list.Record(-40000, 5);
    ASSERT_TRUE(list.Row(5, &l, &r));
    EXPECT_EQ(l, -32768);
    EXPECT_EQ(r, 32767);
    list.Record(0, -1);   // above the list
    list.Record(0, 400);  // below it
    EXPECT_FALSE(list.Row(0, &l, &r));
    EXPECT_FALSE(list.Row(399, &l, &r));
}

}  // namespace
}  // namespace sigma400
