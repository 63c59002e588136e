// Pure arithmetic of the shapes: the arc band's half and corners, the track's corner offset.
// Everything here is integer arithmetic on values the callers have already widened.
#pragma once

#include <cstdint>

namespace sigma400::shapes {

struct Point {
    int32_t x;
    int32_t y;
};

// The half of the circle an arc band lies in, chosen from the x components of its two rays.
enum class ArcHalf : uint8_t { None, Right, Left };

constexpr ArcHalf ChooseArcHalf(int32_t ax, int32_t ay, int32_t bx, int32_t by) {
    if (ax > 0) return bx >= 0 ? ArcHalf::Right : ArcHalf::None;
    if (ax < 0) return bx <= 0 ? ArcHalf::Left : ArcHalf::None;
    if (bx > 0) return ArcHalf::Right;
    if (bx < 0) return ArcHalf::Left;
    // Both rays on the vertical line: a start below the end runs clockwise through the left.
    return ay > by ? ArcHalf::Left : ArcHalf::Right;
}

// The offset across a rounding edge walk after k steps along its longer axis, for a walk
// that rises by delta over d steps (d at least 1): half of d is always added before the
// division, which truncates toward zero, so a falling edge rounds differently from a rising
// one (k = 1, delta = -3, d = 4 gives 0, not -1).
constexpr int32_t RoundingEdgeOffset(int32_t k, int32_t delta, int32_t d) {
    return static_cast<int32_t>((int64_t{k} * delta + d / 2) / d);
}

// Squares of ray components must stay below this for RoundedSquareRoot.
inline constexpr uint32_t kSquareRootLimit = 32767u * 32768u;

// Brings a ray within RoundedSquareRoot's range by halving both components (toward zero)
// until its squared length fits; only the ray's direction matters to the band. Rays of the
// host's range (less than 32,767 units long) are left as they are.
constexpr Point ShortenRay(Point v) {
    for (int k = 0; k < 32; ++k) {
        const uint32_t ux = static_cast<uint32_t>(v.x < 0 ? -v.x : v.x);
        const uint32_t uy = static_cast<uint32_t>(v.y < 0 ? -v.y : v.y);
        if (ux <= 32767 && uy <= 32767 && ux * ux + uy * uy < kSquareRootLimit) break;
        v.x /= 2;
        v.y /= 2;
    }
    return v;
}

constexpr uint32_t SquaredLength(Point v) {
    const uint32_t ux = static_cast<uint32_t>(v.x < 0 ? -v.x : v.x);
    const uint32_t uy = static_cast<uint32_t>(v.y < 0 ? -v.y : v.y);
    return ux * ux + uy * uy;
}

// p / n rounded to the nearest integer, halves going up; n is at least 1.
constexpr uint32_t RoundedQuotient(uint32_t p, uint32_t n) {
    const uint32_t q = p / n;
    return 2u * (p % n) >= n ? q + 1 : q;
}

// The row of the corner where the ray v (of rounded length `length`, at least 1 and at least
// |v.y|) meets the circle of radius rho: |v.y| x rho / length rounded, halves going up, with
// the sign of v.y. Its magnitude never exceeds rho.
constexpr int32_t CornerRow(Point v, uint16_t length, int32_t rho) {
    const uint32_t uy = static_cast<uint32_t>(v.y < 0 ? -v.y : v.y);
    const uint32_t m = (2u * uy * static_cast<uint32_t>(rho) / length + 1u) / 2u;
    const int32_t y = static_cast<int32_t>(m > static_cast<uint32_t>(rho) ? rho : m);
    return v.y < 0 ? -y : y;
}

// The offset from a track's end point to a corner for a direction that is neither along an
// axis (dx and dy both non-zero): across the segment along (dy, -dx), about w / 2 long.
// `length` is TrackLength of the two components, at least 1.
constexpr Point TrackOffset(int32_t dx, int32_t dy, uint32_t w, uint32_t length) {
    const uint32_t ax = static_cast<uint32_t>(dx < 0 ? -dx : dx);
    const uint32_t ay = static_cast<uint32_t>(dy < 0 ? -dy : dy);
    if (ax == ay) {
        // 45 degrees: w / sqrt(2), rounded, then halved.
        const int32_t o = static_cast<int32_t>((w * 7071u + 5000u) / 10000u) >> 1;
        return Point{dy > 0 ? o : -o, dx < 0 ? o : -o};
    }
    const int32_t ox = static_cast<int32_t>(RoundedQuotient(w * ay, length) / 2u);
    const int32_t oy = static_cast<int32_t>(RoundedQuotient(w * ax, length) / 2u);
    return Point{dy > 0 ? ox : -ox, dx > 0 ? -oy : oy};
}

// The second-order midpoint circle algorithm. The state is kept wide: for radii above 16,383
// the decision value and the south-east increment would leave 16 bits.
struct Midpoint {
    int32_t x, y, e, incE, incSE;

    constexpr explicit Midpoint(int32_t r) : x(0), y(r), e(1 - r), incE(1), incSE(1 - 2 * r) {}

    // One step east or south-east; reports whether it went south-east.
    constexpr bool Advance() {
        incE += 2;
        const bool southEast = e >= 0;
        if (southEast) {
            incSE += 4;
            e += incSE;
            --y;
        } else {
            incSE += 2;
            e += incE;
        }
        ++x;
        return southEast;
    }
};

}  // namespace sigma400::shapes
