// The clipped lines against a reading of the clipping rule of its own: the start is moved
// onto the window's edges until it lies inside, then the end, each move finding its crossing
// by a search over the candidates in wide integers rather than by the clipper's 16-bit
// division; the surviving ends are mapped by their definition and the line's pixels come from
// the reference line. Random windows, zooms and lines whose coordinate differences fit in
// 16 bits.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "lines_fixture.h"

namespace sigma400::test {
namespace {

// Keeps the low 16 bits as a signed value, so sums and differences wrap as 16-bit words do: 40,000
// becomes -25,536.
int16_t W16(int v) {
    return static_cast<int16_t>(v);
}

struct Window {
    int64_t xMin, yMin, xMax, yMax;
};

struct Point {
    int64_t x, y;
};

// The sides of the window a point lies beyond: below (8) or above (4), right (2) or left (1).
int Beyond(const Window& w, Point p) {
    return (p.y > w.yMax ? 8 : p.y < w.yMin ? 4 : 0) | (p.x > w.xMax ? 2 : p.x < w.xMin ? 1 : 0);
}

// On the segment from p toward q, where `along` (p's coordinate across the edge) reaches
// `edge`: the other coordinate moved from p's toward q's by the whole amount nearest the
// exact crossing that does not pass it (the exact amount cut toward zero). The amount lies
// between 0 and the whole difference, since q is not beyond the edge; it is found by
// bisection, never by dividing.
int64_t Crossing(int64_t pOther, int64_t qOther, int64_t pAlong, int64_t qAlong, int64_t edge) {
    const int64_t span = qOther - pOther, num = span * (edge - pAlong), den = qAlong - pAlong;
    const int64_t absNum = num < 0 ? -num : num, absDen = den < 0 ? -den : den;
    int64_t lo = 0, hi = span < 0 ? -span : span;  // the largest m with m * |den| <= |num|
    while (lo < hi) {
        const int64_t mid = (lo + hi + 1) / 2;
        if (mid * absDen <= absNum) {
            lo = mid;
        } else {
            hi = mid - 1;
        }
    }
    return (num < 0) != (den < 0) ? pOther - lo : pOther + lo;
}

// p moved onto the first of its sides in the order below, above, right, left.
Point OntoEdge(const Window& w, Point p, Point q) {
    const int sides = Beyond(w, p);
    if (sides & 12) {
        const int64_t edge = sides & 8 ? w.yMax : w.yMin;
        return {Crossing(p.x, q.x, p.y, q.y, edge), edge};
    }
    const int64_t edge = sides & 2 ? w.xMax : w.xMin;
    return {edge, Crossing(p.y, q.y, p.x, q.x, edge)};
}

// The start moves first, toward the end as it is; once the start is inside, the end moves
// toward the moved start. A line is dropped as soon as both ends lie beyond one side.
bool Clip(const Window& w, Point& start, Point& end) {
    while (Beyond(w, start) != 0) {
        if (Beyond(w, start) & Beyond(w, end)) return false;
        start = OntoEdge(w, start, end);
    }
    while (Beyond(w, end) != 0) end = OntoEdge(w, end, start);
    return true;
}

TEST(ClipToWindow, AgreesWithTheClippingRuleReadByItself) {
    std::mt19937 rng(3101);
    auto pick = [&](int lo, int hi) { return lo + static_cast<int>(rng() % (hi - lo + 1)); };
    for (int round = 0; round < 150; ++round) {
        const uint16_t zoom = static_cast<uint16_t>(pick(1, 4));
        const int16_t xMin = W16(pick(-4000, 4000)), yMin = W16(pick(-4000, 4000));
        const int16_t xMax = W16(xMin + pick(0, 639 * zoom)),
                      yMax = W16(yMin + pick(0, 399 * zoom));
        const Window w{xMin, yMin, xMax, yMax};
        const View view{xMin, yMin, xMax, yMax, 0, 0, zoom};
        Host solid, dashed, ref, refDashed;
        for (Host* h : {&solid, &dashed, &ref, &refDashed}) Apply(*h, view);
        for (int i = 0; i < 30; ++i) {
            auto coord = [&](int16_t lo, int16_t hi) {
                return W16(pick(lo - 3 * (hi - lo) - 20, hi + 3 * (hi - lo) + 20));
            };
            const int16_t x0 = coord(xMin, xMax), y0 = coord(yMin, yMax);
            int16_t x1 = coord(xMin, xMax), y1 = coord(yMin, yMax);
            if (i % 5 == 0) x1 = x0;
            if (i % 5 == 1) y1 = y0;
            solid.d().Line(x0, y0, x1, y1);
            dashed.d().PatternLine(x0, y0, x1, y1);
            ASSERT_EQ(solid.s().penX, x1);
            ASSERT_EQ(solid.s().penY, y1);
            ASSERT_EQ(dashed.s().penX, x1);
            ASSERT_EQ(dashed.s().penY, y1);
            Point start{x0, y0}, end{x1, y1};
            if (!Clip(w, start, end)) continue;
            // Screen = (world - window corner) div zoom, the origin being (0, 0).
            const auto sx = [&](int64_t x) { return static_cast<int>((x - xMin) / zoom); };
            const auto sy = [&](int64_t y) { return static_cast<int>((y - yMin) / zoom); };
            ReferenceLine(ref, sx(start.x), sy(start.y), sx(end.x), sy(end.y));
            ReferenceLine(refDashed, sx(start.x), sy(start.y), sx(end.x), sy(end.y), true);
        }
        ASSERT_EQ(solid.Planes(), ref.Planes()) << "round " << round;
        ASSERT_EQ(dashed.Planes(), refDashed.Planes()) << "round " << round;
    }
}

}  // namespace
}  // namespace sigma400::test
