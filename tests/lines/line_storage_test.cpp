// LineStorage's capacity against the walks that fill it. The capacities are derived from the
// screen's size (lines/line_storage.h); here the solid walk is run over the lines that come
// nearest them, and must keep within them.
#include <gtest/gtest.h>

#include "lines/line_internals.h"
#include "support/driver_fixture.h"

namespace sigma400::test {
namespace {

// The most writes a line's walk stores: every x-major line that spans all 400 rows (the most
// rows, one write a row at least; their runs are short, so they are walked a pixel at a time),
// and the x-major lines with the longest runs' rows (as many rows as lines walked by runs can
// span), from every start within the first 64 pixels (where a run's words and bytes begin
// repeats every 64), and every y-major line from the top row to the bottom one.
TEST(LineStorage, TheSolidWalkKeepsWithinItsStorage) {
    Host h;
    h.Open(16);
    h.d().SetColour(1);
    constexpr int kBottom = Driver::kMaxY;
    int mostSteps = 0;  // an x-major line's byte writes, a pixel at a time
    for (int a = kBottom; a <= Driver::kMaxX; ++a) {
        ASSERT_TRUE(ShortRuns(a, kBottom));
        for (int x0 = 0; x0 < 64 && x0 + a <= Driver::kMaxX; ++x0) {
            const int n = RasterSolidWalk(h.d(), x0, 0, x0 + a, kBottom);
            if (n > mostSteps) mostSteps = n;
        }
    }
    int mostRuns = 0;  // an x-major line's runs
    for (int a = 4; a <= Driver::kMaxX; ++a) {
        const int b = (a - 1) / 3;
        ASSERT_FALSE(ShortRuns(a, b));
        for (int x0 = 0; x0 < 64 && x0 + a <= Driver::kMaxX; ++x0) {
            const int n = RasterSolidWalk(h.d(), x0, 0, x0 + a, b);
            if (n > mostRuns) mostRuns = n;
        }
    }
    int mostColumn = 0;  // a y-major line's writes
    for (int b = 0; b < kBottom; ++b) {
        const int n = RasterSolidWalk(h.d(), 0, 0, b, kBottom);
        if (n > mostColumn) mostColumn = n;
    }
    // A write for every row and every byte boundary crossed, no more than kRunBytes.
    EXPECT_GT(mostSteps, LineStorage::kColumnWrites);
    EXPECT_LE(mostSteps, LineStorage::kRunBytes);
    EXPECT_LE(mostSteps, LineStorage::kByteWrites);
    EXPECT_LE(mostRuns, kWidePlaneOps ? LineStorage::kRunWords : LineStorage::kByteWrites);
    // One write a row, as many as the store for a y-major line holds.
    EXPECT_EQ(mostColumn, LineStorage::kColumnWrites);
    EXPECT_LE(mostColumn, LineStorage::kByteWrites);
}

}  // namespace
}  // namespace sigma400::test
