// Bresenham's walk, shared by the solid lines that no shortcut takes and by the patterned
// rasterizer: along the major axis from the end with the smaller major coordinate, so the
// pixels do not depend on which end is given first.
#include <cstdint>
#include <limits>
#include <utility>

#include "display/plane_writer.h"
#include "display/tables.h"
#include "frame/driver.h"
#include "lines/line_internals.h"
#include "lines/line_tables.h"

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
void WalkPlane(PlaneWindow w, int x0, int y0, int x1, int y1) {
    [[maybe_unused]] unsigned step = 0;
    auto put = [&](int x, int y) {
        uint8_t mask = kBitMaskTable[x & 7];
        if constexpr (kPatterned) {
            mask = static_cast<uint8_t>(mask & kLinePattern[step]);
            step = (step + 1) & 3;
            if (mask == 0) return;
        }
        if constexpr (kChecked) {
            if (!Driver::OnScreen(x, y)) return;
        }
        Op::Apply(w + kRowOffsetTable.row[y] + (x >> 3), mask);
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
    const bool onScreen = Driver::OnScreen(x0, y0) && Driver::OnScreen(x1, y1);
    // Every pixel lies within the box of the two ends: a box wholly beside the screen has
    // none on it.
    if ((x0 < 0 && x1 < 0) || (x0 > Driver::kMaxX && x1 > Driver::kMaxX) || (y0 < 0 && y1 < 0) ||
        (y0 > Driver::kMaxY && y1 > Driver::kMaxY))
        return;
    ForEachColourPlane(d, [&](PlaneWindow w, auto op) {
        using Op = decltype(op);
        if (onScreen) {
            WalkPlane<kPatterned, false, Op>(w, x0, y0, x1, y1);
        } else {
            WalkPlane<kPatterned, true, Op>(w, x0, y0, x1, y1);
        }
    });
}

// The run of pixels u0..u1 - 1 on row v: made into the plane window w with Op and stored
// from out on for the other planes; each function returns the end of what it stored.
// Everything comes and goes as arguments, not through references, so that the compiler
// keeps it in registers across the stores.
//
// The run goes as words of eight bytes, each eight bytes of the row that begin at a multiple
// of eight, with the run's pixels set in its mask and nothing else; a run that crosses into
// the next word goes on there. A row holds ten such words, so no word reaches beyond its
// row, and combining the zero bits of a mask changes no pixel.
struct RowRun {
    template <class Op, class Write>
    static Write* Add(Write* out, PlaneWindow w, int u0, int u1, int v) {
        const unsigned row = kRowOffsetTable.row[v];
        unsigned word = static_cast<unsigned>(u0) & ~63u;  // the word's first pixel
        const unsigned end = static_cast<unsigned>(u1) - word;
        uint64_t mask = kRunWordMasks.from[static_cast<unsigned>(u0) & 63];
        if (__builtin_expect(end > 64, 0)) return Long<Op>(out, w, mask, row, word, end);
        return Put<Op>(out, w, mask ^ kRunWordMasks.from[end], row + word / 8);
    }
    // A run that reaches past the word: whole words until the rest fits.
    template <class Op, class Write>
    [[gnu::noinline]] static Write* Long(Write* out, PlaneWindow w, uint64_t mask, unsigned row,
                                         unsigned word, unsigned end) {
        for (; end > 64; end -= 64, word += 64, mask = kRunWordMasks.from[0]) {
            out = Put<Op>(out, w, mask, row + word / 8);
        }
        return Put<Op>(out, w, mask ^ kRunWordMasks.from[end], row + word / 8);
    }
    template <class Op, class Write>
    static Write* Put(Write* out, PlaneWindow w, uint64_t mask, unsigned offset) {
        __builtin_memcpy(out->maskBytes, &mask, sizeof mask);
        out->offset = static_cast<uint16_t>(offset);
        Op::ApplyWord(w + offset, mask);
        return out + 1;
    }
};
// The rows of an x-major line from (u0, v0), major length a > 0, minor length b <= a,
// minor step kStep, as RowRun makes and stores them.
template <int kStep, class Op, class Write>
Write* WalkRuns(Write* out, PlaneWindow w, int u0, int v0, int a, int b) {
    if (b == 0) return RowRun::Add<Op>(out, w, u0, u0 + a + 1, v0);
    // 2A div 2B is A div B, and A div 2B is half of it, rounded down: one division.
    const int twoB = 2 * b;
    const int quotient = a / b;
    const int remainderStep = 2 * (a - quotient * b);
    int start = u0;
    int next = u0 + quotient / 2 + 1;
    int remainder = a - (quotient / 2) * twoB;
    const int vLast = v0 + kStep * b;
    for (int v = v0; v != vLast; v += kStep) {
        out = RowRun::Add<Op>(out, w, start, next, v);
        start = next;
        next += quotient;
        remainder += remainderStep;
        if (remainder >= twoB) {
            remainder -= twoB;
            ++next;
        }
    }
    return RowRun::Add<Op>(out, w, start, u0 + a + 1, vLast);
}

// The two walks of a line from (u0, v0) along its major axis, major length a > 0, minor
// length b <= a, the minor coordinate moving by kStep: each makes the line's writes into
// the plane window w with Op, stores them from out on for the other planes and returns
// their end.
//
// An x-major line is walked a row at a time, by the runs described at RasterSolidWalk.
struct RowWalk {
    template <int kStep, class Op, class Write>
    static Write* Walk(Write* out, PlaneWindow w, int u0, int v0, int a, int b) {
        return WalkRuns<kStep, Op>(out, w, u0, v0, a, b);
    }
};
// A y-major line has each pixel on a row of its own, one byte write each, so it is walked a
// pixel at a time with the error term itself, without the run walk's division and per-run
// set-up. The minor step is taken when the term is strictly positive.
struct ColumnWalk {
    template <int kStep, class Op, class Write>
    static Write* Walk(Write* out, PlaneWindow w, int u0, int v0, int a, int b) {
        const uint16_t* const rows = &kRowOffsetTable.row[u0];
        const int straight = 2 * b;
        const int diagonal = 2 * b - 2 * a;
        int d = 2 * b - a;
        int x = v0;
        for (int k = 0; k <= a; ++k) {
            const auto offset = static_cast<uint16_t>(rows[k] + (static_cast<unsigned>(x) >> 3));
            const uint8_t mask = kBitMaskTable[x & 7];
            *out++ = {offset, mask};
            Op::Apply(w + offset, mask);
            const bool minor = d > 0;
            x += minor ? kStep : 0;
            d += minor ? diagonal : straight;
        }
        return out;
    }
};

// Every write from `writes` to `end` into one plane: the odd ones first, then four to a
// round, so that a short line takes no loop test per write.
template <class Op, class Write>
void ApplyWrites(PlaneWindow w, const Write* writes, const Write* end) {
    const auto apply = [w](const Write& x) {
        if constexpr (requires { x.maskBytes; }) {
            uint64_t mask;
            __builtin_memcpy(&mask, x.maskBytes, sizeof mask);
            Op::ApplyWord(w + x.offset, mask);
        } else {
            Op::Apply(w + x.offset, x.mask);
        }
    };
    const Write* p = writes;
    switch ((end - p) & 3) {
        case 3:
            apply(*p++);
            [[fallthrough]];
        case 2:
            apply(*p++);
            [[fallthrough]];
        case 1:
            apply(*p++);
            [[fallthrough]];
        default:
            break;
    }
    for (; p != end; p += 4) {
        apply(p[0]);
        apply(p[1]);
        apply(p[2]);
        apply(p[3]);
    }
}

// Walks the line into the first plane that the colour selects, storing its writes from
// `writes` on, then makes the stored writes in every further plane; `forward` tells whether
// the minor coordinate grows along the walk.
template <class Walker, class Write>
void WriteLine(Driver& d, Write* writes, bool forward, int u0, int v0, int a, int b) {
    const Write* end = writes;
    ForEachColourPlane(
        d,
        [&](PlaneWindow w, auto op) {
            using Op = decltype(op);
            end = forward ? Walker::template Walk<1, Op>(writes, w, u0, v0, a, b)
                          : Walker::template Walk<-1, Op>(writes, w, u0, v0, a, b);
        },
        [&](PlaneWindow w, auto op) { ApplyWrites<decltype(op)>(w, writes, end); });
}

}  // namespace

// x-major when |x1 - x0| >= |y1 - y0| (so horizontal lines, diagonals and single points
// are walked from the left end), y-major otherwise. A solid line with both ends on the
// screen goes to RasterSolidWalk instead.
void RasterWalk(Driver& d, int x0, int y0, int x1, int y1, WalkStyle style) {
    if (style == WalkStyle::Patterned) {
        WalkAllPlanes<true>(d, x0, y0, x1, y1);
    } else {
        WalkAllPlanes<false>(d, x0, y0, x1, y1);
    }
}

// The walk's pixels do not depend on the plane, so they are found once, while they are
// written into the first plane, as word writes in lineWords_ (an x-major line) or byte
// writes in lineWrites_ (a y-major one); each further plane then takes the writes in turn.
//
// An x-major line is found a run at a time rather than a pixel at a time: the pixels of a
// run share a row. Along the major axis, with A = |dx| > 0 and B = |dy|, the k-th pixel
// from the start has taken ceil((2Bk - A) / 2A) minor steps: that is what the error term
// 2B - A + 2Bk - 2A m, tested for being strictly positive, counts. So the run of pixels that
// have taken m >= 1 minor steps starts at k = floor((2Am - A) / 2B) + 1, and the starts
// follow from one division per line: each start lies 2A div 2B pixels beyond the one
// before, one more when the remainder reaches 2B. A line with B = 0 is one run. The pixels
// are exactly those of the walk.
void RasterSolidWalk(Driver& d, int x0, int y0, int x1, int y1) {
    const int a = x1 > x0 ? x1 - x0 : x0 - x1;
    const int b = y1 > y0 ? y1 - y0 : y0 - y1;
    if (a >= b) {
        if (x0 > x1) {
            std::swap(x0, x1);
            std::swap(y0, y1);
        }
        WriteLine<RowWalk>(d, d.lineStorage.wordWrites, y0 <= y1, x0, y0, a, b);
    } else {
        if (y0 > y1) {
            std::swap(x0, x1);
            std::swap(y0, y1);
        }
        WriteLine<ColumnWalk>(d, d.lineStorage.byteWrites, x0 <= x1, y0, x0, b, a);
    }
}

// Dashes of two pixels with gaps of two, restarted at every call: no span, column or
// diagonal shortcut, the pixels are those of the walk.
void Driver::RasterPatternLine(int x0, int y0, int x1, int y1) {
    RasterWalk(*this, x0, y0, x1, y1, WalkStyle::Patterned);
}

}  // namespace sigma400
