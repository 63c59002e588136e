// Bresenham's walk, shared by the solid lines that no shortcut takes and by the patterned
// rasterizer: along the major axis from the end with the smaller major coordinate, so the
// pixels do not depend on which end is given first.
#include <cstdint>
#include <limits>
#include <utility>

#include "display/tables.h"
#include "frame/driver.h"
#include "lines/line_tables.h"
#include "lines/plane_writer.h"

namespace sigma400 {
namespace {

// The walk along the major axis u, with v the minor axis: from the end with the smaller
// u, the error term taking the minor step only when it is strictly positive. It begins at
// `first` on the major axis when the line starts before it, and stops after the end, or
// after `last` when that comes first: pixels outside first..last are off the screen. The
// error term is kept in int, wide enough for lines whose ends lie far off the screen; on the
// screen its values are those of the 16-bit term. skip(k) hears how many pixels the walk
// passed over at its start; put(x, y) receives each pixel, with u = x for an x-major walk
// and u = y otherwise.
template <bool kXMajor, class Put, class Skip>
void Walk(int u0, int v0, int u1, int v1, int first, int last, Put& put, Skip& skip) {
    if (u0 > u1) {
        std::swap(u0, u1);
        std::swap(v0, v1);
    }
    const int a = u1 - u0;
    const int b = v1 > v0 ? v1 - v0 : v0 - v1;
    const int t = v0 <= v1 ? 1 : -1;
    const int straight = 2 * b;
    const int diagonal = 2 * b - 2 * a;
    const int end = u1 < last ? u1 : last;
    int d = 2 * b - a;
    int v = v0;
    int u = u0;
    if (u0 < first) {
        // Jump to step k of the walk at once. The error term before step k stays within
        // (2b - 2a, 2b], and equals 2b(k + 1) - a - 2am after m minor steps, so m is the
        // one integer that puts it there: the ceiling of (2bk - a) / 2a.
        if (first > end) return;
        const int64_t k = int64_t{first} - u0;
        const int64_t num = 2 * int64_t{b} * k - a;
        const int64_t m = num > 0 ? (num + 2 * int64_t{a} - 1) / (2 * int64_t{a}) : 0;
        v = static_cast<int>(v0 + t * m);
        d = static_cast<int>(2 * int64_t{b} * (k + 1) - a - 2 * int64_t{a} * m);
        u = first;
        skip(k);
    }
    for (;; ++u) {
        if constexpr (kXMajor) {
            put(u, v);
        } else {
            put(v, u);
        }
        if (u >= end) return;
        if (d > 0) {
            v += t;
            d += diagonal;
        } else {
            d += straight;
        }
    }
}

// One plane's pixels of the walk. A patterned walk masks each pixel with the dash step,
// which starts at 0 at the walk's first pixel and advances on every pixel, drawn or not,
// on the screen or not. The checked walk discards pixels off the screen.
template <bool kPatterned, bool kChecked, class Op>
void WalkPlane(uint8_t* w, int x0, int y0, int x1, int y1) {
    [[maybe_unused]] unsigned step = 0;
    auto put = [&](int x, int y) {
        uint8_t mask = kBitMaskTable[x & 7];
        if constexpr (kPatterned) {
            mask = static_cast<uint8_t>(mask & kLinePattern[step]);
            step = (step + 1) & 3;
            if (mask == 0) return;
        }
        if constexpr (kChecked) {
            if (!OnScreen(x, y)) return;
        }
        Op::Apply(w[kRowOffsetTable.row[y] + (x >> 3)], mask);
    };
    // The dash step of the first pixel the walk visits after passing over k.
    auto skip = [&](int64_t k) {
        if constexpr (kPatterned) step = static_cast<unsigned>(k & 3);
    };
    const int a = x1 > x0 ? x1 - x0 : x0 - x1;
    const int b = y1 > y0 ? y1 - y0 : y0 - y1;
    // The checked walk keeps to the screen's extent on its major axis; the unchecked one,
    // both ends on the screen, walks from end to end.
    constexpr int kNoLimit = std::numeric_limits<int>::min();
    if (a >= b) {
        const int last = kChecked ? Driver::kMaxX : (x0 > x1 ? x0 : x1);
        Walk<true>(x0, y0, x1, y1, kChecked ? 0 : kNoLimit, last, put, skip);
    } else {
        const int last = kChecked ? Driver::kMaxY : (y0 > y1 ? y0 : y1);
        Walk<false>(y0, x0, y1, x1, kChecked ? 0 : kNoLimit, last, put, skip);
    }
}

template <bool kPatterned>
void WalkAllPlanes(Driver& d, int x0, int y0, int x1, int y1) {
    // Both ends on the screen keep every pixel on it: the fast walk; otherwise the checked.
    const bool onScreen = OnScreen(x0, y0) && OnScreen(x1, y1);
    // Every pixel lies within the box of the two ends: a box wholly beside the screen has
    // none on it.
    if ((x0 < 0 && x1 < 0) || (x0 > Driver::kMaxX && x1 > Driver::kMaxX) || (y0 < 0 && y1 < 0) ||
        (y0 > Driver::kMaxY && y1 > Driver::kMaxY))
        return;
    ForEachPlane(d, [&](uint8_t* w, auto op) {
        using Op = decltype(op);
        if (onScreen) {
            WalkPlane<kPatterned, false, Op>(w, x0, y0, x1, y1);
        } else {
            WalkPlane<kPatterned, true, Op>(w, x0, y0, x1, y1);
        }
    });
}

}  // namespace

// x-major when |x1 - x0| >= |y1 - y0| (so horizontal lines, diagonals and single points
// are walked from the left end), y-major otherwise.
void Driver::RasterWalk(int x0, int y0, int x1, int y1, bool patterned) {
    if (patterned) {
        WalkAllPlanes<true>(*this, x0, y0, x1, y1);
    } else {
        WalkAllPlanes<false>(*this, x0, y0, x1, y1);
    }
}

// Dashes of two pixels with gaps of two, restarted at every call: no span, column or
// diagonal shortcut, the pixels are those of the walk.
void Driver::RasterPatternLine(int x0, int y0, int x1, int y1) {
    RasterWalk(x0, y0, x1, y1, true);
}

}  // namespace sigma400
