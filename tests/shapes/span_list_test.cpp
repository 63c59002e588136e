// The SpanList the arc band and the general track fill build at the start of the
// ScratchBuffer, read back from host memory; and its limits.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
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

// The list as the host finds it in the ScratchBuffer after the call, read byte by byte:
// 4-byte entries from offset 0, leftmost then rightmost, little-endian signed words; one entry
// per row from windowYMin to the last list row, the bytes after it untouched.
TEST(SpanList, StaysInTheScratchBufferInItsByteLayout) {
    const struct {
        const char* name;
        int16_t xMin, yMin, xMax, yMax;
        std::function<void(Driver&)> draw;
        int entries;
        int16_t startLeft, startRight;
        Runs reached;
    } cases[] = {
        // A band whose two rays coincide. Its radial edge runs from (9, -8) to (13, -10)
        // about the centre and rounds by truncation: x 11 stays on row -8 and x 13 lands on
        // row -9, short of the outer corner's row, which the outer arc reaches.
        {"band, one ray",
         10,
         50,
         600,
         300,
         [](Driver& d) { d.DrawArcBand(200, 200, 219, 183, 219, 183, 12, 5); },
         251,
         602,
         8,
         {{190, {213, 213}}, {191, {212, 213}}, {192, {209, 211}}}},
        // Rows above windowYMin are dropped as they are recorded.
        {"ring cut at the window's top",
         0,
         195,
         639,
         399,
         [](Driver& d) { d.DrawArcBand(200, 200, 200, 100, 200, 300, 10, 1); },
         205,
         641,
         -2,
         {{195, {209, 209}},
          {196, {209, 209}},
          {197, {210, 210}},
          {198, {210, 210}},
          {199, {210, 210}},
          {200, {210, 210}},
          {201, {210, 210}},
          {202, {210, 210}},
          {203, {210, 210}},
          {204, {209, 209}},
          {205, {209, 209}},
          {206, {208, 208}},
          {207, {207, 207}},
          {208, {206, 206}},
          {209, {204, 204}},
          {210, {201, 201}}}},
        {"general track",
         0,
         0,
         639,
         399,
         [](Driver& d) { d.DrawTrack(100, 100, 106, 103, 5, 1); },
         400,
         641,
         -2,
         {{98, {101, 102}},
          {99, {101, 104}},
          {100, {100, 106}},
          {101, {100, 107}},
          {102, {99, 107}},
          {103, {101, 106}},
          {104, {103, 106}},
          {105, {105, 105}}}},
    };
    for (const auto& c : cases) {
        test::Host h;
        h.Open();
        h.d().SetWindow(c.xMin, c.yMin, c.xMax, c.yMax);
        uint8_t* scratch = h.m().memory.Data() + LinearAddress(h.s().scratchFirstHalf);
        for (int i = 0; i < 16384; ++i) scratch[i] = 0xA5;
        c.draw(h.d());
        const auto word = [scratch](int at) {
            return static_cast<int16_t>(scratch[at] | scratch[at + 1] << 8);
        };
        for (int i = 0; i < c.entries; ++i) {
            const auto it = c.reached.find(c.yMin + i);
            const int16_t left = it == c.reached.end() ? c.startLeft : it->second.first;
            const int16_t right = it == c.reached.end() ? c.startRight : it->second.second;
            ASSERT_EQ(word(4 * i), left) << c.name << " row " << c.yMin + i;
            ASSERT_EQ(word(4 * i + 2), right) << c.name << " row " << c.yMin + i;
        }
        for (int i = 4 * c.entries; i < 16384; ++i)
            ASSERT_EQ(scratch[i], 0xA5) << c.name << " " << i;
    }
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

// A window reversed across: the arc band still records its points and hands every row whose
// run reaches over both window edges to Line, exactly as the same Line calls would draw.
TEST(SpanList, AWindowReversedAcrossStillTakesTheArcBandsRowsToLine) {
    test::Host h, g;
    for (test::Host* k : {&h, &g}) {
        k->Open();
        k->d().SetWindow(100, 0, 50, 399);
        k->d().MoveTo(7, 8);
    }
    h.d().DrawArcBand(40, 200, 40, 100, 40, 300, 40, 61);
    SpanList list(h.m().memory, h.s());
    ASSERT_EQ(list.Rows(), 400);
    int handed = 0;
    for (int32_t i = 0; i < list.Rows(); ++i) {
        int16_t l, r;
        if (!list.Row(i, &l, &r) || l > 50 || r < 100) continue;
        g.d().Line(l, static_cast<int16_t>(i), r, static_cast<int16_t>(i));
        ++handed;
    }
    EXPECT_GT(handed, 0);
    EXPECT_EQ(h.s().penX, g.s().penX);
    EXPECT_EQ(h.s().penY, g.s().penY);
    EXPECT_TRUE(h.Planes() == g.Planes());
}

// The track fill draws every run whose leftmost x is not right of its rightmost x; with a
// reversed window the starting values would read as runs, so untouched rows start empty.
TEST(SpanList, AWindowReversedAcrossDrawsOnlyTheTracksOwnRows) {
    test::Host h;
    h.Open();
    h.d().SetWindow(400, 0, 100, 399);
    h.d().SetOrigin(400, 0);  // screen x = world x for the track's rows
    h.d().DrawTrack(50, 100, 450, 150, 5, 1);
    const test::PixelSet lit = h.Lit();
    ASSERT_FALSE(lit.empty());
    for (const auto& [x, y] : lit) {
        EXPECT_GE(y, 90) << x;
        EXPECT_LE(y, 160) << x;
    }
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
