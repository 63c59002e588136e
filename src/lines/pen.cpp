// The pen and the solid lines drawn with it: MoveTo, MoveRel, Line, LineRel.
#include "frame/driver.h"

namespace sigma400 {
namespace {

// An axis-parallel line at `fixed` from a to b: two comparisons against the fixed
// coordinate, two against the ordered range, then clamping of the range to the window.
bool ClampRun(int16_t fixed, int16_t fixedMin, int16_t fixedMax, int16_t a, int16_t b, int16_t min,
              int16_t max, int16_t& lo, int16_t& hi) {
    if (fixed < fixedMin || fixed > fixedMax) return false;
    lo = a < b ? a : b;
    hi = a < b ? b : a;
    if (lo > max || hi < min) return false;
    if (lo < min) lo = min;
    if (hi > max) hi = max;
    return true;
}

}  // namespace

void Driver::MoveTo(int16_t x, int16_t y) {
    s_.penX = x;
    s_.penY = y;
}

void Driver::MoveRel(int16_t dx, int16_t dy) {
    s_.penX = static_cast<int16_t>(s_.penX + dx);
    s_.penY = static_cast<int16_t>(s_.penY + dy);
}

// The 16-bit differences take the pen to exactly (x2, y2), even when they wrap.
void Driver::Line(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    MoveTo(x1, y1);
    LineRel(static_cast<int16_t>(x2 - x1), static_cast<int16_t>(y2 - y1));
}

// The mapped coordinates are computed wide: a window mapped partly off the screen yields
// coordinates beyond it, whose pixels the writers discard. RasterLine orders the ends of
// spans and columns itself.
inline void Driver::DrawClipped(int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
    const int sx0 = MapX(x0);
    const int sy0 = MapY(y0);
    const int sx1 = MapX(x1);
    const int sy1 = MapY(y1);
    if (sx0 == sx1 && sy0 == sy1) {
        PlotPixel(sx0, sy0);
        return;
    }
    RasterLine(sx0, sy0, sx1, sy1);
}

void Driver::LineRel(int16_t dx, int16_t dy) {
    const int16_t x0 = s_.penX;
    const int16_t y0 = s_.penY;
    MoveRel(dx, dy);  // the pen moves whether or not anything is drawn
    const int16_t x1 = s_.penX;
    const int16_t y1 = s_.penY;

    // Vertical (a single point included) and horizontal lines skip the outcode loop.
    int16_t lo;
    int16_t hi;
    if (dx == 0) {
        if (ClampRun(x0, s_.windowXMin, s_.windowXMax, y0, y1, s_.windowYMin, s_.windowYMax, lo,
                     hi)) {
            DrawClipped(x0, lo, x0, hi);
        }
        return;
    }
    if (dy == 0) {
        if (ClampRun(y0, s_.windowYMin, s_.windowYMax, x0, x1, s_.windowXMin, s_.windowXMax, lo,
                     hi)) {
            DrawClipped(lo, y0, hi, y0);
        }
        return;
    }
    // Both ends inside: what the clipper would accept at once, without its outcode loop.
    if (InWindow(x0, y0) && InWindow(x1, y1)) {
        DrawClipped(x0, y0, x1, y1);
        return;
    }
    Segment g{x0, y0, x1, y1};
    if (ClipToWindow(g)) DrawClipped(g.x0, g.y0, g.x1, g.y1);
}

}  // namespace sigma400
