// The solid line rasterizer with its shortcuts: spans a byte at a time, columns by row
// steps, 45-degree diagonals by stepped addresses; other lines go to the Bresenham walk.
//
// Coordinates off the screen are accepted: each shortcut cuts its run to the screen and
// the walk discards off-screen pixels, so a line that leaves the screen keeps exactly the
// pixels it has on it.
#include <utility>

#include "display/tables.h"
#include "frame/driver.h"
#include "lines/plane_writer.h"

namespace sigma400 {

void Driver::RasterLine(int x0, int y0, int x1, int y1) {
    // Spans and columns are drawn the same whichever end comes first.
    if (y0 == y1) {
        if (x0 > x1) std::swap(x0, x1);
        RasterSpan(y0, x0, x1);
        return;
    }
    if (x0 == x1) {
        if (y0 > y1) std::swap(y0, y1);
        RasterColumn(x0, y0, y1);
        return;
    }
    const int a = x1 > x0 ? x1 - x0 : x0 - x1;
    const int b = y1 > y0 ? y1 - y0 : y0 - y1;
    if (a == b) {
        RasterDiagonal(x0, y0, x1, y1);
    } else {
        RasterWalk(x0, y0, x1, y1, false);
    }
}

// Pixels x0..x1 (x0 <= x1) of row y: the partial bytes at the ends, whole bytes between,
// the same (byte, mask) pairs as SplitSpan gives.
void Driver::RasterSpan(int y, int x0, int x1) {
    if (y < 0 || y > kMaxY) return;
    if (x0 < 0) x0 = 0;
    if (x1 > kMaxX) x1 = kMaxX;
    if (x0 > x1) return;
    const uint16_t row = kRowOffsetTable.row[y];
    const int first = x0 >> 3;
    const int last = x1 >> 3;
    uint8_t leftMask = kLeftMaskTable[x0 & 7];
    const uint8_t rightMask = kRightMaskTable[x1 & 7];
    if (first == last) leftMask = static_cast<uint8_t>(leftMask & rightMask);
    ForEachPlane(*this, [&](uint8_t* w, auto op) {
        using Op = decltype(op);
        uint8_t* p = w + row + first;
        Op::Apply(*p, leftMask);
        if (first == last) return;
        uint8_t* const end = w + row + last;
        for (++p; p < end; ++p) Op::Apply(*p, 0xFF);
        Op::Apply(*end, rightMask);
    });
}

// Rows y0..y1 (y0 <= y1) of column x. The first four rows come by RowStepDown; each row
// after them lies in the same bank as the row four above it, 80 bytes on, so the walk
// keeps one address per bank and steps each by a constant, independently of the others.
void Driver::RasterColumn(int x, int y0, int y1) {
    if (x < 0 || x > kMaxX) return;
    if (y0 < 0) y0 = 0;
    if (y1 > kMaxY) y1 = kMaxY;
    if (y0 > y1) return;
    uint16_t start[4];
    start[0] = PixelAddress(x, y0);
    for (int k = 1; k < 4; ++k) start[k] = RowStepDown(start[k - 1]);
    const uint8_t mask = kBitMaskTable[x & 7];
    const int rows = y1 - y0 + 1;
    ForEachPlane(*this, [&](uint8_t* w, auto op) {
        using Op = decltype(op);
        uint8_t* p0 = w + start[0];
        uint8_t* p1 = w + start[1];
        uint8_t* p2 = w + start[2];
        uint8_t* p3 = w + start[3];
        int i = 0;
        for (; i + 4 <= rows; i += 4, p0 += 80, p1 += 80, p2 += 80, p3 += 80) {
            Op::Apply(*p0, mask);
            Op::Apply(*p1, mask);
            Op::Apply(*p2, mask);
            Op::Apply(*p3, mask);
        }
        const int left = rows - i;
        if (left > 0) Op::Apply(*p0, mask);
        if (left > 1) Op::Apply(*p1, mask);
        if (left > 2) Op::Apply(*p2, mask);
    });
}

// |x1 - x0| = |y1 - y0|: from the upper end down, one pixel per row, the byte address
// stepped down a row and across a byte when the bit index wraps.
void Driver::RasterDiagonal(int x0, int y0, int x1, int y1) {
    if (y1 < y0) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    const bool right = x1 > x0;
    // The steps k = 0..length whose pixel (x0 +- k, y0 + k) lies on the screen.
    int kLo = 0;
    int kHi = y1 - y0;
    if (kLo < -y0) kLo = -y0;
    if (kHi > kMaxY - y0) kHi = kMaxY - y0;
    if (right) {
        if (kLo < -x0) kLo = -x0;
        if (kHi > kMaxX - x0) kHi = kMaxX - x0;
    } else {
        if (kLo < x0 - kMaxX) kLo = x0 - kMaxX;
        if (kHi > x0) kHi = x0;
    }
    if (kLo > kHi) return;
    const int xs = right ? x0 + kLo : x0 - kLo;
    const uint16_t start = PixelAddress(xs, y0 + kLo);
    const uint8_t startMask = kBitMaskTable[xs & 7];
    const int pixels = kHi - kLo + 1;
    ForEachPlane(*this, [&](uint8_t* w, auto op) {
        using Op = decltype(op);
        uint16_t offset = start;
        uint8_t mask = startMask;
        for (int i = 0; i < pixels; ++i) {
            Op::Apply(w[offset], mask);
            offset = RowStepDown(offset);
            if (right) {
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
        }
    });
}

}  // namespace sigma400
