// Bresenham's walk, written once: the checked solid and patterned line walks and the track
// fill's edges all take their points from it.
//
// The solid walk of a line with both ends on the screen (lines/walk.cpp, RasterSolidWalk) is
// the one deliberate exception, for speed: it takes its axis and start from LineWalk::Of,
// but finds an x-major line's points a row's run at a time from one division, and walks a
// y-major line with the byte and mask following the pixel instead of being looked up for
// each. The tests hold both to this walk's points.
#pragma once

#include <cstdint>

namespace sigma400 {

// The walk along a major axis u, with v the minor axis, from (u0, v0) over the major length
// a >= 0 and the minor length b (0 <= b <= a), the minor coordinate moving by t (+1 or -1) on
// a minor step: put(u, v) receives the points of steps k0..k1 (0 <= k0, k1 <= a) in order.
// The error term starts at 2b - a and the minor step is taken when it is strictly positive.
//
// A walk that begins at a later step k0 jumps there at once: before step k the error term
// stays within (2b - 2a, 2b] and equals 2b(k + 1) - a - 2am after m minor steps, so m is the
// one integer that puts it there, the ceiling of (2bk - a) / 2a. The jump is computed wide;
// the terms of the steps are ints, wide enough for points far off the screen.
template <class Put>
inline void BresenhamWalk(int u0, int v0, int a, int b, int t, int k0, int k1, Put&& put) {
    int d = 2 * b - a;
    int v = v0;
    if (k0 > 0) {
        const int64_t num = 2 * int64_t{b} * k0 - a;
        const int64_t m = num > 0 ? (num + 2 * int64_t{a} - 1) / (2 * int64_t{a}) : 0;
        v = static_cast<int>(v0 + t * m);
        d = static_cast<int>(2 * int64_t{b} * (k0 + 1) - a - 2 * int64_t{a} * m);
    }
    const int straight = 2 * b;
    const int diagonal = 2 * b - 2 * a;
    for (int k = k0; k <= k1; ++k) {
        put(u0 + k, v);
        const bool minor = d > 0;
        v += minor ? t : 0;
        d += minor ? diagonal : straight;
    }
}

// The orientation of a line's walk: along x when |x1 - x0| >= |y1 - y0| (so horizontal
// lines, 45-degree diagonals and single points are walked from the left end), along y
// otherwise, always from the end with the smaller major coordinate, so the points do not
// depend on which end is given first.
struct LineWalk {
    bool xMajor;
    int u0, v0;  // the start on the major and the minor axis
    int a, b;    // major and minor length
    int t;       // the minor step

    static LineWalk Of(int x0, int y0, int x1, int y1) { return Inline(x0, y0, x1, y1); }
    // The same, always compiled into the caller: for the solid walk, where a short line's
    // set-up weighs.
    [[gnu::always_inline]] static LineWalk Inline(int x0, int y0, int x1, int y1) {
        const int dx = x1 > x0 ? x1 - x0 : x0 - x1;
        const int dy = y1 > y0 ? y1 - y0 : y0 - y1;
        if (dx >= dy) {
            const bool forward = x0 <= x1;
            return {true,
                    forward ? x0 : x1,
                    forward ? y0 : y1,
                    dx,
                    dy,
                    (forward ? y1 >= y0 : y0 >= y1) ? 1 : -1};
        }
        const bool forward = y0 <= y1;
        return {false,
                forward ? y0 : y1,
                forward ? x0 : x1,
                dy,
                dx,
                (forward ? x1 >= x0 : x0 >= x1) ? 1 : -1};
    }
};

// Every point of the walk from (x0, y0) to (x1, y1), as put(x, y).
template <class Put>
inline void ForEachLinePoint(int x0, int y0, int x1, int y1, Put&& put) {
    const LineWalk w = LineWalk::Of(x0, y0, x1, y1);
    if (w.xMajor) {
        BresenhamWalk(w.u0, w.v0, w.a, w.b, w.t, 0, w.a, put);
    } else {
        BresenhamWalk(w.u0, w.v0, w.a, w.b, w.t, 0, w.a, [&put](int y, int x) { put(x, y); });
    }
}

}  // namespace sigma400
