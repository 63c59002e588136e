// The clipped lines against a step-by-step outcode clipper kept in 16-bit words, with a
// 32-bit product and a truncating division, on random windows, zooms and lines whose
// coordinate differences fit in 16 bits.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <utility>

#include "lines_fixture.h"

namespace sigma400::test {
namespace {

// Keeps the low 16 bits as a signed value, so sums and differences wrap as 16-bit words do: 40,000
// becomes -25,536.
int16_t W16(int v) {
    return static_cast<int16_t>(v);
}

struct Window {
    int16_t xMin, yMin, xMax, yMax;
};

// Each axis sets at most one bit: 8 past yMax, 4 before yMin, 2 past xMax, 1 before xMin. A point
// on a bound gives 0 and so counts as inside.
int Code(const Window& w, int16_t x, int16_t y) {
    int c = y > w.yMax ? 8 : y < w.yMin ? 4 : 0;
    if (x > w.xMax) {
        c |= 2;
    } else if (x < w.xMin) {
        c |= 1;
    }
    return c;
}

// a + (b - a) x (edge - p) / (q - p), the differences 16-bit, the product 32-bit.
int16_t Cross(int16_t a, int16_t b, int16_t p, int16_t q, int16_t edge) {
    // p and q must differ, or the divisor is 0. The quotient truncates toward zero: a 7, b 0, p
    // -1, q 1 and edge 0 give -7 x 1 / 2 = -3, hence 4, where rounding down would give 3.
    const int32_t num = int32_t{W16(b - a)} * int32_t{W16(edge - p)};
    return W16(a + W16(num / W16(q - p)));
}

// The general path, start clipped first; false when nothing is drawn.
bool Clip(const Window& w, int16_t& x0, int16_t& y0, int16_t& x1, int16_t& y1) {
    int c1 = Code(w, x1, y1);
    for (;;) {
        int c0 = Code(w, x0, y0);
        // A shared bit puts both ends beyond one edge. Past this test the end is not beyond the
        // edge that cuts the start, so Cross gets unequal p and q.
        if (c0 & c1) return false;
        if (c0 == 0 && c1 == 0) return true;
        // The cuts below work on the start alone, so an inside start trades places with the end.
        // The exchange is not undone: the caller may get the ends reversed.
        if (c0 == 0) {
            std::swap(x0, x1);
            std::swap(y0, y1);
            c0 = c1;
            c1 = 0;
        }
        if (c0 & 8) {
            x0 = Cross(x0, x1, y0, y1, w.yMax);
            y0 = w.yMax;
        } else if (c0 & 4) {
            x0 = Cross(x0, x1, y0, y1, w.yMin);
            y0 = w.yMin;
        } else if (c0 & 2) {
            y0 = Cross(y0, y1, x0, x1, w.xMax);
            x0 = w.xMax;
        } else {
            y0 = Cross(y0, y1, x0, x1, w.xMin);
            x0 = w.xMin;
        }
    }
}

TEST(ClipToWindow, AgreesWithTheSixteenBitClipper) {
    std::mt19937 rng(3101);
    auto pick = [&](int lo, int hi) { return lo + static_cast<int>(rng() % (hi - lo + 1)); };
    for (int round = 0; round < 150; ++round) {
        const uint16_t zoom = static_cast<uint16_t>(pick(1, 4));
        const int16_t xMin = W16(pick(-4000, 4000)), yMin = W16(pick(-4000, 4000));
        const Window w{xMin, yMin, W16(xMin + pick(0, 639 * zoom)),
                       W16(yMin + pick(0, 399 * zoom))};
        const View view{w.xMin, w.yMin, w.xMax, w.yMax, 0, 0, zoom};
        Host solid, dashed, ref, refDashed;
        for (Host* h : {&solid, &dashed, &ref, &refDashed}) Apply(*h, view);
        for (int i = 0; i < 30; ++i) {
            auto coord = [&](int16_t lo, int16_t hi) {
                // The widest window spans 639 x 4 = 2,556 units, so two coordinates differ by at
                // most 7 x 2,556 + 40 = 17,932, which fits in 16 bits.
                return W16(pick(lo - 3 * (hi - lo) - 20, hi + 3 * (hi - lo) + 20));
            };
            int16_t x0 = coord(w.xMin, w.xMax), y0 = coord(w.yMin, w.yMax);
            int16_t x1 = coord(w.xMin, w.xMax), y1 = coord(w.yMin, w.yMax);
            if (i % 5 == 0) x1 = x0;
            if (i % 5 == 1) y1 = y0;
            solid.d().Line(x0, y0, x1, y1);
            dashed.d().PatternLine(x0, y0, x1, y1);
            // The pen is compared before Clip overwrites the coordinates: it must stand at the end
            // as given, not at the clipped one.
            ASSERT_EQ(solid.s().penX, x1);
            ASSERT_EQ(solid.s().penY, y1);
            ASSERT_EQ(dashed.s().penX, x1);
            ASSERT_EQ(dashed.s().penY, y1);
            if (!Clip(w, x0, y0, x1, y1)) continue;
            const int sx0 = ref.d().MapX(x0), sy0 = ref.d().MapY(y0);
            const int sx1 = ref.d().MapX(x1), sy1 = ref.d().MapY(y1);
            ReferenceLine(ref.d(), sx0, sy0, sx1, sy1);
            if (sx0 == sx1 && sy0 == sy1) {
                refDashed.d().PlotPixel(sx0, sy0);
            } else {
                refDashed.d().RasterPatternLine(sx0, sy0, sx1, sy1);
            }
        }
        ASSERT_EQ(solid.Planes(), ref.Planes()) << "round " << round;
        ASSERT_EQ(dashed.Planes(), refDashed.Planes()) << "round " << round;
    }
}

}  // namespace
}  // namespace sigma400::test
