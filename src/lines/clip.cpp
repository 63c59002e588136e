// Cohen-Sutherland clipping of a world-coordinate line against the window, shared by the
// solid and the patterned lines.
#include "lines/line_internals.h"

namespace sigma400 {
namespace {

// At most one vertical flag (8 below, 4 above) and one horizontal flag (2 right, 1 left);
// the window's bounds belong to the window.
uint8_t Outcode(const Settings& view, int16_t x, int16_t y) {
    uint8_t code = 0;
    if (y > view.windowYMax) {
        code = 8;
    } else if (y < view.windowYMin) {
        code = 4;
    }
    if (x > view.windowXMax) {
        code |= 2;
    } else if (x < view.windowXMin) {
        code |= 1;
    }
    return code;
}

// The start coordinate moved along the line to where the other axis meets `edge`:
// from + (to - from) x (edge - fromOther) / (toOther - fromOther), truncated toward zero.
//
// The differences are taken exactly, not wrapped to 16 bits, and the product in 64 bits:
// for coordinates whose differences fit in 16 bits this is the 16 x 16 to 32-bit product
// and the 32 by 16-bit division, bit for bit; for coordinates further apart it is still
// the true crossing point, so the clip stays on the line instead of wrapping. The caller
// only asks for an edge that lies between the two ends on the other axis (the end is not
// beyond it, else both outcodes would share its flag), so the divisor is never 0 and the
// result lies between `from` and `to`: it fits in 16 bits.
int16_t MoveAlong(int16_t from, int16_t to, int16_t fromOther, int16_t toOther, int16_t edge) {
    const int64_t num = int64_t{to - from} * int64_t{edge - fromOther};
    const int32_t den = toOther - fromOther;
    return static_cast<int16_t>(from + num / den);
}

}  // namespace

// The end's outcode is computed once: the end moves only after the ends have been
// exchanged, and then it is the old start, which lay inside. The start is clipped first,
// so a line with both ends outside can truncate differently from the same line given the
// other way round.
bool ClipToWindow(const Settings& view, Segment& g) {
    uint8_t c1 = Outcode(view, g.x1, g.y1);
    // Every pass puts the start onto an edge; the coordinate it moves lands between the two
    // ends, so an axis once clipped stays inside or the outcodes then share a flag. The
    // start is thus inside after two passes, or the line is rejected, and the same holds
    // for the end after the exchange: the bound below is never reached.
    for (int pass = 0; pass < 8; ++pass) {
        uint8_t c0 = Outcode(view, g.x0, g.y0);
        if (c0 & c1) return false;
        if ((c0 | c1) == 0) return true;
        if (c0 == 0) {
            Segment e{g.x1, g.y1, g.x0, g.y0};
            g = e;
            c0 = c1;
            c1 = 0;
        }
        if (c0 & 8) {
            g.x0 = MoveAlong(g.x0, g.x1, g.y0, g.y1, view.windowYMax);
            g.y0 = view.windowYMax;
        } else if (c0 & 4) {
            g.x0 = MoveAlong(g.x0, g.x1, g.y0, g.y1, view.windowYMin);
            g.y0 = view.windowYMin;
        } else if (c0 & 2) {
            g.y0 = MoveAlong(g.y0, g.y1, g.x0, g.x1, view.windowXMax);
            g.x0 = view.windowXMax;
        } else {
            g.y0 = MoveAlong(g.y0, g.y1, g.x0, g.x1, view.windowXMin);
            g.x0 = view.windowXMin;
        }
    }
    return false;
}

}  // namespace sigma400
