// Found by fuzzing: a walk whose start lies far before the screen on its major axis (a
// filled track of width 32,767 under a distant origin) stepped through every pixel off the
// screen, close to a second for one call in a release build. The walk now jumps to the
// screen's edge; these cases hold the jump to the pixels, and the dash phase, of the plain
// step-by-step walk.
#include <gtest/gtest.h>

#include <random>
#include <utility>

#include "lines_fixture.h"

namespace sigma400::test {
namespace {

TEST(WalkRegression, AJumpOverTheOffScreenStartKeepsEveryPixelAndDash) {
    std::mt19937 rng(2026);
    auto far = [&]() { return -static_cast<int>(rng() % 100000) - 1; };
    auto near = [&](int span) { return static_cast<int>(rng() % (span + 200)) - 100; };
    for (int i = 0; i < 120; ++i) {
        // The start far before the screen on one axis, the end on or near the screen; the
        // other axis chosen so that the line crosses the screen now and then.
        int x0 = far(), y0 = near(399), x1 = near(639), y1 = near(399);
        if (i % 2) x0 = near(639), y0 = far();
        if (i % 3 == 0) std::swap(x0, x1), std::swap(y0, y1);
        if (i % 5 == 0) y0 = y1 + (x0 - x1) / (1 + static_cast<int>(rng() % 300));
        for (bool dashed : {false, true}) {
            Host fast, plain;
            fast.Open();
            plain.Open();
            if (dashed) {
                fast.d().RasterPatternLine(x0, y0, x1, y1);
                ReferenceLine(plain, x0, y0, x1, y1, true);
            } else {
                fast.d().RasterLine(x0, y0, x1, y1);
                ReferenceLine(plain, x0, y0, x1, y1);
            }
            ASSERT_EQ(fast.Planes(), plain.Planes())
                << (dashed ? "dashed " : "solid ") << x0 << "," << y0 << " " << x1 << "," << y1;
        }
    }
}

}  // namespace
}  // namespace sigma400::test
