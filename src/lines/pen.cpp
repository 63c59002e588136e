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
[[gnu::always_inline]] inline void DrawClipped(Driver& d, int16_t x0, int16_t y0, int16_t x1,
                                               int16_t y1) {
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

// The line from (x0, y0) to (x1, y1), clipped and drawn; the pen is the caller's.
void DrawLine(Driver& d, int16_t x0, int16_t y0, int16_t x1, int16_t y1);

}  // namespace

void Driver::MoveTo(int16_t x, int16_t y) {
    s_.penX = x;
    s_.penY = y;
}

void Driver::MoveRel(int16_t dx, int16_t dy) {
    s_.penX = static_cast<int16_t>(s_.penX + dx);
    s_.penY = static_cast<int16_t>(s_.penY + dy);
}

// The pen moves to (x2, y2) whether or not anything is drawn.
void Driver::Line(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    MoveTo(x2, y2);
    DrawLine(*this, x1, y1, x2, y2);
}

// The pen moves whether or not anything is drawn; its 16-bit sums wrap.
void Driver::LineRel(int16_t dx, int16_t dy) {
    const int16_t x0 = s_.penX;
    const int16_t y0 = s_.penY;
    MoveRel(dx, dy);
    DrawLine(*this, x0, y0, s_.penX, s_.penY);
}

namespace {

void DrawLine(Driver& d, int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
    const Settings& view = d.State();
    // Vertical (a single point included) and horizontal lines skip the outcode loop.
    int16_t lo;
    int16_t hi;
    if (x0 == x1) {
        if (ClampRun(x0, view.windowXMin, view.windowXMax, y0, y1, view.windowYMin, view.windowYMax,
                     lo, hi)) {
            DrawClipped(d, x0, lo, x0, hi);
        }
        return;
    }
    if (y0 == y1) {
        if (!ClampRun(y0, view.windowYMin, view.windowYMax, x0, x1, view.windowXMin,
                      view.windowXMax, lo, hi)) {
            return;
        }
        // At zoom 1 the row's pixels go to the span writer at once, a single one included:
        // what DrawClipped would hand it.
        if (view.zoom == 1) {
            const int sy = static_cast<uint16_t>(y0 - view.windowYMin) + view.originY;
            const int shift = view.originX - view.windowXMin;
            RasterSpan(d, sy, lo + shift, hi + shift);
        } else {
            DrawClipped(d, lo, y0, hi, y0);
        }
        return;
    }
    // Both ends inside: what the clipper would accept at once, without its outcode loop.
    if (InWindow(view, x0, y0) && InWindow(view, x1, y1)) {
        DrawClipped(d, x0, y0, x1, y1);
        return;
    }
    Segment g{x0, y0, x1, y1};
    if (ClipToWindow(view, g)) DrawClipped(d, g.x0, g.y0, g.x1, g.y1);
}

}  // namespace
}  // namespace sigma400
