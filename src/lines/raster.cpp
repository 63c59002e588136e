// The solid line rasterizer with its shortcuts: spans a byte at a time, columns a group of
// four rows at a time, 45-degree diagonals by stepped addresses; other lines go to the
// Bresenham walk.
//
// Coordinates off the screen are accepted: each shortcut cuts its run to the screen and
// the walk discards off-screen pixels, so a line that leaves the screen keeps exactly the
// pixels it has on it.
#include <utility>

#include "display/plane_writer.h"
#include "display/tables.h"
#include "frame/driver.h"
#include "lines/line_internals.h"

namespace sigma400 {
namespace {

// Diagonals on the screen of fewer steps than this go to the walk rather than the stepped
// run. A byte at a time, the walk, which finds the line's writes once for all planes, costs
// less at every length, so all of them do.
#if defined(SIGMA400_NARROW_PLANE_OPS)
constexpr int kShortDiagonal = Driver::kMaxY + 2;
#else
constexpr int kShortDiagonal = 16;
#endif

}  // namespace

void Driver::RasterLine(int x0, int y0, int x1, int y1) {
    // Spans and columns are drawn the same whichever end comes first.
    if (y0 == y1) {
        if (x0 > x1) std::swap(x0, x1);
        RasterSpan(*this, y0, x0, x1);
        return;
    }
    if (x0 == x1) {
        if (y0 > y1) std::swap(y0, y1);
        RasterColumn(*this, x0, y0, y1);
        return;
    }
    const int a = x1 > x0 ? x1 - x0 : x0 - x1;
    const int b = y1 > y0 ? y1 - y0 : y0 - y1;
    const bool onScreen = OnScreen(x0, y0) && OnScreen(x1, y1);
    // A short diagonal on the screen does not pay for the stepped run's set-up: the walk,
    // which takes the minor step on every pixel of such a line, draws the same pixels.
    if (a == b && !(onScreen && a < kShortDiagonal)) {
        RasterDiagonal(*this, x0, y0, x1, y1);
    } else if (onScreen) {
        RasterSolidWalk(*this, x0, y0, x1, y1);
    } else {
        RasterWalk(*this, x0, y0, x1, y1, WalkStyle::Solid);
    }
}

// Pixels x0..x1 (x0 <= x1) of row y: the partial bytes at the ends, whole bytes between, the
// same (byte, mask) pairs as SplitSpan gives.
void RasterSpan(Driver& d, int y, int x0, int x1) {
    if (y < 0 || y > Driver::kMaxY) return;
    if (x0 < 0) x0 = 0;
    if (x1 > Driver::kMaxX) x1 = Driver::kMaxX;
    if (x0 > x1) return;
    const int first = x0 >> 3;
    const uint16_t start = static_cast<uint16_t>(kRowOffsetTable.row[y] + first);
    const int bytes = (x1 >> 3) - first;  // after the first
    uint8_t leftMask = kLeftMaskTable[x0 & 7];
    const uint8_t rightMask = kRightMaskTable[x1 & 7];
    if (bytes == 0) leftMask = static_cast<uint8_t>(leftMask & rightMask);
    ForEachColourPlane(d, [start, bytes, leftMask, rightMask](PlaneWindow w, auto op) {
        using Op = decltype(op);
        PlaneWindow p = w + start;
        Op::Apply(p, leftMask);
        if (bytes == 0) return;
        Op::Whole(p + 1, bytes - 1);
        Op::Apply(p + bytes, rightMask);
    });
}

namespace {

// A run of pixels one per row downwards, moving kDir (-1 or +1) pixels across per row: the
// 45-degree diagonals. The first four pixels come by RowStepDown and a bit
// step; every pixel after them lies in the same bank as the pixel four rows above it, 80
// bytes on and four pixels across, so the run keeps one (offset, mask) per bank and steps
// each by a row group, independently of the others.
template <int kDir>
void SteppedRun(Driver& d, uint16_t offset, uint8_t mask, int pixels) {
    uint16_t offsets[4];
    uint8_t masks[4];
    for (int k = 0; k < 4; ++k) {
        offsets[k] = offset;
        masks[k] = mask;
        offset = Driver::RowStepDown(offset);
        if constexpr (kDir > 0) {
            mask = static_cast<uint8_t>(mask >> 1);
            if (mask == 0) {
                mask = 0x80;
                ++offset;
            }
        } else if constexpr (kDir < 0) {
            mask = static_cast<uint8_t>(mask << 1);
            if (mask == 0) {
                mask = 0x01;
                --offset;
            }
        }
    }
    ForEachColourPlane(d, [&](PlaneWindow w, auto op) {
        using Op = decltype(op);
        for (int k = 0; k < 4 && k < pixels; ++k) {
            uint16_t o = offsets[k];
            uint8_t m = masks[k];
            for (int i = k; i < pixels; i += 4) {
                Op::Apply(w + o, m);
                o = static_cast<uint16_t>(o + CardFacts::kRowBytes);
                if constexpr (kDir > 0) {
                    if (m & 0xF0) {
                        m = static_cast<uint8_t>(m >> 4);
                    } else {
                        m = static_cast<uint8_t>(m << 4);
                        ++o;
                    }
                } else if constexpr (kDir < 0) {
                    if (m & 0x0F) {
                        m = static_cast<uint8_t>(m << 4);
                    } else {
                        m = static_cast<uint8_t>(m >> 4);
                        --o;
                    }
                }
            }
        }
    });
}

}  // namespace

namespace {

// Rows y to y + rows - 1 of one plane's column from byte o on, the mask being the column's pixel.
// The four rows of a group (rows 4k to 4k + 3) lie in the four banks at one place, kBankBytes
// apart, and the next group begins kRowBytes on: so the rows up to the first whole group go
// one at a time, the whole groups four at a time from their bank-0 byte, and the rest one at
// a time again. The values come as arguments, so that they stay in registers across the
// writes into the window.
template <class Op>
void ColumnInPlane(PlaneWindow w, uint16_t o, uint8_t mask, uint16_t y, uint16_t rows) {
    constexpr uint16_t kBank = CardFacts::kBankBytes;
    for (; (y & 3) != 0 && rows != 0; ++y, --rows) {
        Op::Apply(w + o, mask);
        o = Driver::RowStepDown(o);
    }
    for (uint16_t groups = rows >> 2; groups != 0; --groups) {
        Op::Apply(w + o, mask);
        Op::Apply(w + o + kBank, mask);
        Op::Apply(w + o + 2 * kBank, mask);
        Op::Apply(w + o + 3 * kBank, mask);
        o = static_cast<uint16_t>(o + CardFacts::kRowBytes);
    }
    for (rows &= 3; rows != 0; --rows) {
        Op::Apply(w + o, mask);
        o = Driver::RowStepDown(o);
    }
}

}  // namespace

// Rows y0..y1 (y0 <= y1) of column x.
void RasterColumn(Driver& d, int x, int y0, int y1) {
    if (x < 0 || x > Driver::kMaxX) return;
    if (y0 < 0) y0 = 0;
    if (y1 > Driver::kMaxY) y1 = Driver::kMaxY;
    if (y0 > y1) return;
    const uint16_t start = Driver::PixelAddress(x, y0);
    const uint8_t mask = kBitMaskTable[x & 7];
    ForEachColourPlane(d, [start, mask, y0, y1](PlaneWindow w, auto op) {
        ColumnInPlane<decltype(op)>(w, start, mask, static_cast<uint16_t>(y0),
                                    static_cast<uint16_t>(y1 - y0 + 1));
    });
}

// |x1 - x0| = |y1 - y0|: from the upper end down, one pixel per row and one across.
void RasterDiagonal(Driver& d, int x0, int y0, int x1, int y1) {
    if (y1 < y0) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    const bool right = x1 > x0;
    // The steps k = 0..length whose pixel (x0 +- k, y0 + k) lies on the screen.
    int kLo = 0;
    int kHi = y1 - y0;
    if (kLo < -y0) kLo = -y0;
    if (kHi > Driver::kMaxY - y0) kHi = Driver::kMaxY - y0;
    if (right) {
        if (kLo < -x0) kLo = -x0;
        if (kHi > Driver::kMaxX - x0) kHi = Driver::kMaxX - x0;
    } else {
        if (kLo < x0 - Driver::kMaxX) kLo = x0 - Driver::kMaxX;
        if (kHi > x0) kHi = x0;
    }
    if (kLo > kHi) return;
    const int xs = right ? x0 + kLo : x0 - kLo;
    const uint16_t start = Driver::PixelAddress(xs, y0 + kLo);
    const uint8_t mask = kBitMaskTable[xs & 7];
    if (right) {
        SteppedRun<1>(d, start, mask, kHi - kLo + 1);
    } else {
        SteppedRun<-1>(d, start, mask, kHi - kLo + 1);
    }
}

}  // namespace sigma400
