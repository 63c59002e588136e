// The line walks behind RasterLine and RasterPatternLine: the checked solid and patterned
// walks and the y-major line walk take their pixels from Bresenham's walk (lines/bresenham.h);
// the x-major line walk finds the same pixels a row's run at a time.
#include <cstdint>
#include <utility>

#include "display/plane_writer.h"
#include "display/tables.h"
#include "frame/driver.h"
#include "lines/bresenham.h"
#include "lines/line_internals.h"
#include "lines/line_tables.h"

namespace sigma400 {
namespace {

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
    // The checked walk keeps to the screen's extent on its major axis, and its dash step
    // starts from the steps it passes over; the unchecked one, both ends on the screen, walks
    // from end to end.
    const LineWalk line = LineWalk::Of(x0, y0, x1, y1);
    int k0 = 0;
    int k1 = line.a;
    if constexpr (kChecked) {
        const int limit = line.xMajor ? Driver::kMaxX : Driver::kMaxY;
        if (line.u0 < 0) k0 = -line.u0;
        if (line.u0 + k1 > limit) k1 = limit - line.u0;
        if (k0 > k1) return;
        if constexpr (kPatterned) step = static_cast<unsigned>(k0 & 3);
    }
    if (line.xMajor) {
        BresenhamWalk(line.u0, line.v0, line.a, line.b, line.t, k0, k1, put);
    } else {
        BresenhamWalk(line.u0, line.v0, line.a, line.b, line.t, k0, k1,
                      [&put](int y, int x) { put(x, y); });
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
// With the wide plane operations the run goes as words of eight bytes, each eight bytes of
// the row that begin at a multiple of eight, with the run's pixels set in its mask and
// nothing else; a run that crosses into the next word goes on there. A row holds ten such
// words, so no word reaches beyond its row, and combining the zero bits of a mask changes no
// pixel. A byte at a time, the run goes as the bytes it touches: the first with the run's
// left end, the whole ones, the last with its right end.
struct RowRun {
    template <class Op>
    static WordWrite* Add(WordWrite* out, PlaneWindow w, int u0, int u1, int v) {
        const unsigned row = kRowOffsetTable.row[v];
        unsigned word = static_cast<unsigned>(u0) & ~63u;  // the word's first pixel
        const unsigned end = static_cast<unsigned>(u1) - word;
        uint64_t mask = kRunWordMasks.from[static_cast<unsigned>(u0) & 63];
        if (__builtin_expect(end > 64, 0)) return Long<Op>(out, w, mask, row, word, end);
        return Put<Op>(out, w, mask ^ kRunWordMasks.from[end], row + word / 8);
    }
    // A run that reaches past the word: whole words until the rest fits.
    template <class Op>
    [[gnu::noinline]] static WordWrite* Long(WordWrite* out, PlaneWindow w, uint64_t mask,
                                             unsigned row, unsigned word, unsigned end) {
        for (; end > 64; end -= 64, word += 64, mask = kRunWordMasks.from[0]) {
            out = Put<Op>(out, w, mask, row + word / 8);
        }
        return Put<Op>(out, w, mask ^ kRunWordMasks.from[end], row + word / 8);
    }
    template <class Op>
    static WordWrite* Put(WordWrite* out, PlaneWindow w, uint64_t mask, unsigned offset) {
        __builtin_memcpy(out->maskBytes, &mask, sizeof mask);
        out->offset = static_cast<uint16_t>(offset);
        Op::ApplyWord(w + offset, mask);
        return out + 1;
    }

    template <class Op>
    [[gnu::always_inline]] static ByteWrite* Add(ByteWrite* out, PlaneWindow w, int u0, int u1,
                                                 int v) {
        const uint16_t row = kRowOffsetTable.row[v];
        const auto first = static_cast<uint16_t>(u0);
        const auto last = static_cast<uint16_t>(u1 - 1);
        auto offset = static_cast<uint16_t>(row + (first >> 3));
        const auto end = static_cast<uint16_t>(row + (last >> 3));
        uint8_t mask = kLeftMaskTable[first & 7];
        for (; offset != end; ++offset, mask = 0xFF) {
            *out++ = {offset, mask};
            Op::Apply(w + offset, mask);
        }
        mask = static_cast<uint8_t>(mask & kRightMaskTable[last & 7]);
        *out++ = {offset, mask};
        Op::Apply(w + offset, mask);
        return out;
    }
};
// The rows of an x-major line from (u0, v0), major length a > 0, minor length b <= a,
// minor step `step` (+1 or -1), as RowRun makes and stores them. The step is an argument, not
// a template's: one function for both directions.
template <class Op, class Write>
SIGMA400_OUT_OF_LINE_WHEN_NARROW Write* WalkRuns(Write* out, PlaneWindow w, int u0, int v0, int a,
                                                 int b, int step) {
    if (b == 0) return RowRun::Add<Op>(out, w, u0, u0 + a + 1, v0);
    // 2A div 2B is A div B, and A div 2B is half of it, rounded down: one division.
    const int twoB = 2 * b;
    const int quotient = a / b;
    const int remainderStep = 2 * (a - quotient * b);
    int start = u0;
    int next = u0 + quotient / 2 + 1;
    int remainder = a - (quotient / 2) * twoB;
    const int vLast = v0 + step * b;
    for (int v = v0; v != vLast; v += step) {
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
        return WalkRuns<Op>(out, w, u0, v0, a, b, kStep);
    }
};
// A y-major line has each pixel on a row of its own, one byte write each, so it is walked a
// pixel at a time, without the run walk's division and per-run set-up. The steps are those
// of Bresenham's walk (lines/bresenham.h: the error term starts at 2b - a, and the minor
// step is taken when it is strictly positive), but the byte and the mask follow the pixel
// instead of being looked up for it: down a row by RowStepDown, across a pixel by a shift of the
// mask, into the next or previous byte when the mask leaves its own.
struct ColumnWalk {
    template <int kStep, class Op>
    SIGMA400_OUT_OF_LINE_WHEN_NARROW static ByteWrite* Walk(ByteWrite* out, PlaneWindow w, int u0,
                                                            int v0, int a, int b) {
        uint16_t offset = Driver::PixelAddress(v0, u0);
        uint8_t mask = kBitMaskTable[v0 & 7];
        const int straight = 2 * b;
        const int diagonal = 2 * b - 2 * a;
        int error = 2 * b - a;
        for (int n = a + 1; n != 0; --n) {
            *out++ = {offset, mask};
            Op::Apply(w + offset, mask);
            offset = Driver::RowStepDown(offset);
            if (error > 0) {
                error += diagonal;
                if constexpr (kStep > 0) {
                    mask = static_cast<uint8_t>(mask >> 1);
                    if (mask == 0) {
                        mask = 0x80;
                        ++offset;
                    }
                } else {
                    mask = static_cast<uint8_t>(mask << 1);
                    if (mask == 0) {
                        mask = 0x01;
                        --offset;
                    }
                }
            } else {
                error += straight;
            }
        }
        return out;
    }
};

// An x-major line whose runs are short (ShortRuns) is walked a pixel at a time too, without
// the run walk's division and per-run set-up, the steps those of Bresenham's walk as in
// ColumnWalk. A row's pixels in one byte gather in a mask, which goes out as one byte write
// when the next pixel leaves the byte (the bit leaves the mask) or the row (a minor step):
// a byte write for each row and each byte boundary the line crosses, at most
// LineStorage::kRunBytes.
struct StepWalk {
    template <int kStep, class Op>
    SIGMA400_OUT_OF_LINE_WHEN_NARROW static ByteWrite* Walk(ByteWrite* out, PlaneWindow w, int u0,
                                                            int v0, int a, int b) {
        uint16_t offset = Driver::PixelAddress(u0, v0);
        // The pixel's bit, turned right a pixel at a time: back at 80h, it has left its byte.
        uint8_t bit = kBitMaskTable[u0 & 7];
        uint8_t mask = 0;
        const int straight = 2 * b;
        const int diagonal = 2 * b - 2 * a;
        int error = 2 * b - a;
        // Every pixel but the last, each with the step after it.
        for (int n = a; n != 0; --n) {
            mask = static_cast<uint8_t>(mask | bit);
            bit = static_cast<uint8_t>(bit >> 1 | bit << 7);
            if (error > 0) {
                error += diagonal;
                *out++ = {offset, mask};
                Op::Apply(w + offset, mask);
                mask = 0;
                if (bit == 0x80) ++offset;
                offset = kStep > 0 ? Driver::RowStepDown(offset) : Driver::RowStepUp(offset);
            } else {
                error += straight;
                if (bit == 0x80) {
                    *out++ = {offset, mask};
                    Op::Apply(w + offset, mask);
                    mask = 0;
                    ++offset;
                }
            }
        }
        mask = static_cast<uint8_t>(mask | bit);
        *out++ = {offset, mask};
        Op::Apply(w + offset, mask);
        return out;
    }
};

// Walks the line into the first plane that the colour selects, storing its writes from
// `writes` on, then makes the stored writes in every further plane; `forward` tells whether
// the minor coordinate grows along the walk. Returns the end of the stored writes (`writes`
// itself when the colour selects no plane).
template <class Walker, class Write>
const Write* WriteLine(Driver& d, Write* writes, bool forward, int u0, int v0, int a, int b) {
    const Write* end = writes;
    ForEachColourPlane(
        d,
        [&](PlaneWindow w, auto op) {
            using Op = decltype(op);
            end = forward ? Walker::template Walk<1, Op>(writes, w, u0, v0, a, b)
                          : Walker::template Walk<-1, Op>(writes, w, u0, v0, a, b);
        },
        [&](PlaneWindow w, auto op) { ApplyWrites<decltype(op)>(w, writes, end); });
    return end;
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
// written into the first plane, as word writes in LineStorage::wordWrites (an x-major line on
// the wide plane operations) or byte writes in byteWrites (a y-major line, and an x-major one
// on the narrow operations); each further plane then takes the writes in turn. The choice of
// axis and start is LineWalk::Of's.
//
// An x-major line is found a run at a time rather than a pixel at a time: the pixels of a
// run share a row. Along the major axis, with A = |dx| > 0 and B = |dy|, the k-th pixel
// from the start has taken ceil((2Bk - A) / 2A) minor steps: that is what the error term
// 2B - A + 2Bk - 2A m, tested for being strictly positive, counts. So the run of pixels that
// have taken m >= 1 minor steps starts at k = floor((2Am - A) / 2B) + 1, and the starts
// follow from one division per line: each start lies 2A div 2B pixels beyond the one
// before, one more when the remainder reaches 2B. A line with B = 0 is one run. The pixels
// are exactly those of the walk.
int RasterSolidWalk(Driver& d, int x0, int y0, int x1, int y1) {
    const LineWalk line = LineWalk::Inline(x0, y0, x1, y1);
    const bool forward = line.t > 0;
    ByteWrite* const bytes = d.lineStorage.byteWrites;
    if (!line.xMajor) {
        return WriteLine<ColumnWalk>(d, bytes, forward, line.u0, line.v0, line.a, line.b) - bytes;
    }
    if (ShortRuns(line.a, line.b)) {
        return WriteLine<StepWalk>(d, bytes, forward, line.u0, line.v0, line.a, line.b) - bytes;
    }
#if defined(SIGMA400_NARROW_PLANE_OPS)
    return WriteLine<RowWalk>(d, bytes, forward, line.u0, line.v0, line.a, line.b) - bytes;
#else
    WordWrite* const words = d.lineStorage.wordWrites;
    return WriteLine<RowWalk>(d, words, forward, line.u0, line.v0, line.a, line.b) - words;
#endif
}

// Dashes of two pixels with gaps of two, restarted at every call: no span, column or
// diagonal shortcut, the pixels are those of the walk.
void Driver::RasterPatternLine(int x0, int y0, int x1, int y1) {
    RasterWalk(*this, x0, y0, x1, y1, WalkStyle::Patterned);
}

}  // namespace sigma400
