// The pen and the solid lines drawn with it: MoveTo, MoveRel, Line, LineRel.
#include "frame/driver.h"
#include "lines/line_internals.h"

namespace sigma400 {
namespace {

// Maps a clipped solid line to the screen and hands it to PlotPixel or RasterLine. The mapped
// coordinates are computed wide: a window mapped partly off the screen yields coordinates
// beyond it, whose pixels the writers discard. RasterLine orders the ends of spans and columns
// itself.
// At zoom 1, the common case, the mapping is an offset, tested for once for both ends.
inline void DrawClipped(Driver& d, int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
    const Settings& s = d.State();
    int sx0, sy0, sx1, sy1;
    if (s.zoom == 1) {
        sx0 = static_cast<uint16_t>(x0 - s.windowXMin) + s.originX;
        sy0 = static_cast<uint16_t>(y0 - s.windowYMin) + s.originY;
        sx1 = static_cast<uint16_t>(x1 - s.windowXMin) + s.originX;
        sy1 = static_cast<uint16_t>(y1 - s.windowYMin) + s.originY;
    } else {
        sx0 = d.MapX(x0);
        sy0 = d.MapY(y0);
        sx1 = d.MapX(x1);
        sy1 = d.MapY(y1);
    }
    if (sx0 == sx1 && sy0 == sy1) {
        d.PlotPixel(sx0, sy0);
        return;
    }
    d.RasterLine(sx0, sy0, sx1, sy1);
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
            DrawClipped(*this, x0, lo, x0, hi);
        }
        return;
    }
    if (dy == 0) {
        if (!ClampRun(y0, s_.windowYMin, s_.windowYMax, x0, x1, s_.windowXMin, s_.windowXMax, lo,
                      hi)) {
            return;
        }
        // At zoom 1 the row's pixels go to the span writer at once, a single one included:
        // what DrawClipped would hand it.
        if (s_.zoom == 1) {
            const int sy = static_cast<uint16_t>(y0 - s_.windowYMin) + s_.originY;
            const int shift = s_.originX - s_.windowXMin;
            RasterSpan(*this, sy, lo + shift, hi + shift);
        } else {
            DrawClipped(*this, lo, y0, hi, y0);
        }
        return;
    }
    // Both ends inside: what the clipper would accept at once, without its outcode loop.
    if (InWindow(s_, x0, y0) && InWindow(s_, x1, y1)) {
        DrawClipped(*this, x0, y0, x1, y1);
        return;
    }
    Segment g{x0, y0, x1, y1};
    if (ClipToWindow(s_, g)) DrawClipped(*this, g.x0, g.y0, g.x1, g.y1);
}

}  // namespace sigma400
