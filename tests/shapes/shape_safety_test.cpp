// Seeded random calls with any argument words under any view: the shapes end, keep to the
// ScratchBuffer in host memory, and leave the pen where each slot says.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "support/driver_fixture.h"

namespace sigma400 {
namespace {

// Fuzzes the driver's track, oval and arc band calls with a fixed-seed generator, so a failing
// round can be run again. Each round builds a new host, sets a random view and copies host memory
// with the scratch area blanked. It then makes twelve random calls, checking the pen after those
// whose end position is known, and compares a second copy with the first. A call that never
// returns shows up only as a hung test.
struct Random {
    uint32_t state;
    uint32_t Next() {
        state = state * 1664525u + 1013904223u;
        // The low bits of a generator modulo 2^32 repeat after very few steps, and callers reduce
        // the result with small moduli, so the lowest eight are dropped.
        return state >> 8;
    }
    // Mostly near the screen, sometimes anywhere in the 16-bit range.
    int16_t Coordinate() {
        return Next() % 4 == 0 ? static_cast<int16_t>(Next())
                               : static_cast<int16_t>(int(Next() % 900) - 130);
    }
    uint16_t Size() {
        // One draw in eight is any 16-bit word, one is 0 to 2 for the degenerate sizes, and the
        // rest are 0 to 199.
        const uint32_t k = Next() % 8;
        if (k == 0) return static_cast<uint16_t>(Next());
        if (k == 1) return static_cast<uint16_t>(Next() % 3);
        return static_cast<uint16_t>(Next() % 200);
    }
};

std::vector<uint8_t> OutsideScratch(test::Host& h) {
    const uint8_t* m = h.m().memory.Data();
    std::vector<uint8_t> out(m, m + HostMemory::kSize);
    // Without a buffer nothing is blanked, so a write anywhere in host memory counts as a
    // difference.
    if (h.d().HasScratch()) {
        const uint32_t first = LinearAddress(h.s().scratchFirstHalf);
        for (uint32_t i = 0; i < 16384; ++i) out[first + i] = 0;
    }
    return out;
}

TEST(ShapeSafety, RandomCallsUnderRandomViews) {
    Random rnd{20261220};
    for (int round = 0; round < 60; ++round) {
        test::Host h;
        if (round % 5 != 4) h.Open(16);  // every fifth round without any buffer
        // The four edges are drawn independently, so reversed windows occur too.
        h.d().SetWindow(rnd.Coordinate(), rnd.Coordinate(), rnd.Coordinate(), rnd.Coordinate());
        if (round % 3 == 0) h.d().SetWindow(0, 0, 639, 399);
        h.d().SetOrigin(static_cast<int16_t>(int(rnd.Next() % 800) - 100),
                        static_cast<int16_t>(int(rnd.Next() % 600) - 100));
        // Rounds 1, 5, 9 and so on are all odd, so zoom is always combined with XOR mode.
        if (round % 4 == 1) h.d().SetZoom(static_cast<uint16_t>(1 + rnd.Next() % 16));
        if (round % 2) h.d().SetXorMode();
        const auto before = OutsideScratch(h);
        for (int call = 0; call < 12; ++call) {
            const int16_t a = rnd.Coordinate(), b = rnd.Coordinate();
            const int16_t c = rnd.Coordinate(), d = rnd.Coordinate();
            const uint16_t size = rnd.Size(), other = rnd.Size();
            const auto style = static_cast<uint8_t>(rnd.Next() % 4);
            switch (rnd.Next() % 4) {
                case 0:
                    h.d().DrawTrack(a, b, c, d, size, style);
                    ASSERT_EQ(h.s().penX, c);
                    ASSERT_EQ(h.s().penY, d);
                    break;
                case 1:
                    h.d().DrawOval(a, b, size, rnd.Next() % 2 ? size : other, 0);
                    ASSERT_EQ(h.s().penX, a);
                    ASSERT_EQ(h.s().penY, b);
                    break;
                case 2:
                    h.d().DrawOval(a, b, size, rnd.Next() % 2 ? size : other, style);
                    break;
                default: {
                    // Without a buffer the arc band must leave the pen where it was; with one, its
                    // position is not checked.
                    const int16_t penX = h.s().penX, penY = h.s().penY;
                    h.d().DrawArcBand(a, b, c, d, rnd.Coordinate(), rnd.Coordinate(),
                                      static_cast<int16_t>(size), static_cast<int16_t>(other));
                    if (!h.d().HasScratch()) {
                        ASSERT_EQ(h.s().penX, penX);
                        ASSERT_EQ(h.s().penY, penY);
                    }
                    break;
                }
            }
        }
        ASSERT_TRUE(before == OutsideScratch(h)) << "round " << round;
    }
}

}  // namespace
}  // namespace sigma400
