// Rectangle fills: one front end that clips in world coordinates and maps to the screen, and
// one plane-by-plane body whose byte operation decides between clearing, inverting and
// filling.
#include "display/plane_writer.h"
#include "display/tables.h"
#include "frame/driver.h"

namespace sigma400 {

namespace {

// How a body combines a mask with a screen byte, and what it does to a run of whole bytes:
// FillRect uses the drawing mode's OrOp or XorOp, InvertRect XorOp, and ClearRect ClearOp.
// A rectangle as wide as the screen: within each bank its rows lie back to back, so each
// bank is one run of whole bytes.
template <typename Op>
void FullWidthInPlane(PlaneWindow window, int top, int bottom) {
    for (int bank = 0; bank < 4; ++bank) {
        const int first = top + ((bank - top) & 3);
        const int last = bottom - ((bottom - bank) & 3);
        if (first > last) continue;
        Op::Whole(window + kRowOffsetTable.row[first],
                  kRowOffsetTable.row[last] - kRowOffsetTable.row[first] + CardFacts::kRowBytes);
    }
}

// The rectangle in one plane: a column when it is one pixel wide, otherwise the same cut
// span on every row from top to bottom.
template <typename Op>
void RectInPlane(PlaneWindow window, const ScreenRect& r, const SpanPair* pairs, int pairCount) {
    uint16_t offset = Driver::PixelAddress(r.left, r.top);
    const int rows = r.bottom - r.top + 1;
    if (r.left == r.right) {
        const uint8_t mask = kBitMaskTable[r.left & 7];
        for (int i = 0; i < rows; ++i) {
            Op::Apply(window + offset, mask);
            offset = Driver::RowStepDown(offset);
        }
        return;
    }
    if (r.left == 0 && r.right == Driver::kMaxX) {
        FullWidthInPlane<Op>(window, r.top, r.bottom);
        return;
    }
    // The first pair may be partial, the pairs between are whole bytes, the last pair ends
    // the span (and may be whole too).
    const uint16_t first = pairs[0].byte;
    const uint8_t firstMask = pairs[0].mask;
    const uint16_t last = pairs[pairCount - 1].byte;
    const uint8_t lastMask = pairs[pairCount - 1].mask;
    const int whole = pairCount - 2;
    offset = static_cast<uint16_t>(offset - first);  // the row's start
    for (int i = 0; i < rows; ++i) {
        PlaneWindow row = window + offset;
        Op::Apply(row + first, firstMask);
        if (pairCount > 1) {
            Op::Whole(row + first + 1, whole);
            Op::Apply(row + last, lastMask);
        }
        offset = Driver::RowStepDown(offset);
    }
}

// The cut span of the rectangle's rows, shared by every plane.
struct RowPairs {
    SpanPair pairs[CardFacts::kRowBytes];
    int count;
    explicit RowPairs(const ScreenRect& r)
        : count(r.left == r.right ? 0 : Driver::SplitSpan(r.left, r.right, pairs)) {}
};

template <typename Op>
void RectInPlanes(Driver& d, uint8_t planes, const ScreenRect& r) {
    const RowPairs row(r);
    ForEachPlane(d, planes,
                 [&](PlaneWindow w, int) { RectInPlane<Op>(w, r, row.pairs, row.count); });
}

}  // namespace

// Clips the world rectangle to the window, maps its corners through the zoom and the origin
// and cuts the result to the screen; false when nothing of it is left to draw.
//
// The window offsets are taken as unsigned 16-bit values (they are never negative once
// clipped), so a window wider than 32,767 units does not turn an offset negative. A mapped
// rectangle that reaches past the screen (window, origin or zoom outside the host's limits)
// is cut to 0..639 x 0..399, so that nothing is written outside the planes; one that lies
// wholly off the screen draws nothing. The ZoomTable maps offsets in order for every divisor
// it was filled for, but a table with older values left behind (after SetZoom(0), or a
// restored zoom) can map a left edge past the right one: such a rectangle draws nothing.
bool Driver::MapRect(int16_t x1, int16_t y1, int16_t x2, int16_t y2, ScreenRect* out) const {
    const DriverState& s = s_;
    if (x1 > x2 || x1 > s.windowXMax || x2 < s.windowXMin) return false;
    const uint16_t left = x1 <= s.windowXMin ? 0 : static_cast<uint16_t>(x1 - s.windowXMin);
    const uint16_t right =
        static_cast<uint16_t>((x2 < s.windowXMax ? x2 : s.windowXMax) - s.windowXMin);
    if (y1 > y2 || y1 > s.windowYMax || y2 < s.windowYMin) return false;
    const uint16_t top = y1 <= s.windowYMin ? 0 : static_cast<uint16_t>(y1 - s.windowYMin);
    const uint16_t bottom =
        static_cast<uint16_t>((y2 < s.windowYMax ? y2 : s.windowYMax) - s.windowYMin);

    int l = ZoomLookup(left) + s.originX, t = ZoomLookup(top) + s.originY;
    int r = ZoomLookup(right) + s.originX, b = ZoomLookup(bottom) + s.originY;
    if (l < 0) l = 0;
    if (t < 0) t = 0;
    if (r > kMaxX) r = kMaxX;
    if (b > kMaxY) b = kMaxY;
    if (l > r || t > b) return false;
    *out = ScreenRect{l, t, r, b};
    return true;
}

void Driver::ClearRect(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    ScreenRect r;
    if (MapRect(x1, y1, x2, y2, &r)) RectInPlanes<ClearOp>(*this, 0x0F, r);
}

void Driver::FillRect(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    ScreenRect r;
    if (!MapRect(x1, y1, x2, y2, &r)) return;
    const RowPairs row(r);
    ForEachColourPlane(*this, [&](PlaneWindow w, auto op) {
        RectInPlane<decltype(op)>(w, r, row.pairs, row.count);
    });
}

void Driver::InvertRect(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    ScreenRect r;
    if (MapRect(x1, y1, x2, y2, &r)) InvertScreenRect(r);
}

void Driver::InvertScreenRect(const ScreenRect& r) {
    RectInPlanes<XorOp>(*this, 0x0F, r);
}

}  // namespace sigma400
