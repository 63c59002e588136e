// The two slanted fills of a track's body: the 45-degree bundle of diagonal lines, and the
// span fill that walks the four edges into the SpanList and writes each row to the screen.
#include "frame/driver.h"
#include "lines/bresenham.h"
#include "shapes/shape_internals.h"
#include "shapes/span_list.h"

namespace sigma400 {
namespace {

int32_t Sign(int32_t v) {
    return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

}  // namespace

void TrackDiagonalBundle(Driver& d, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t ox,
                         int16_t oy) {
    const auto line = [&d](int32_t ax, int32_t ay, int32_t bx, int32_t by) {
        d.Line(static_cast<int16_t>(ax), static_cast<int16_t>(ay), static_cast<int16_t>(bx),
               static_cast<int16_t>(by));
    };
    // One diagonal step from an offset line toward the centre line. |oy| = |ox| = o, so b
    // reaches 0 after o passes (one pass when o is 0).
    const int32_t sx = -Sign(ox), sy = -Sign(oy);
    int32_t a = ox, b = oy;
    do {
        line(x1 - a, y1 - b - sy, x2 - a - sx, y2 - b);
        line(x1 - a, y1 - b, x2 - a, y2 - b);
        line(x1 + a + sx, y1 + b, x2 + a, y2 + b + sy);
        line(x1 + a, y1 + b, x2 + a, y2 + b);
        a += sx;
        b += sy;
    } while (b != 0);
    line(x1, y1, x2, y2);
}

// The rows are placed on the screen by the origin offset alone, as at zoom 1, and cut at the
// screen's edges rather than the window's. Without a ScratchBuffer there is nowhere to keep
// the list: the body is then left unfilled (the rounded ends and the pen are unaffected).
void TrackSpanFill(Driver& d, const TrackCorners& c) {
    const DriverState& s = d.State();
    SpanList list(d.machine().memory, s);
    list.KeepUntouchedRowsEmpty();
    if (!list.Begin()) return;
    // Each edge takes the points RasterLine's walk visits for the same two end points: at most
    // 65,536 for 16-bit end points.
    const auto walk = [&list, &c](int a, int b) {
        ForEachLinePoint(c.p[a].x, c.p[a].y, c.p[b].x, c.p[b].y,
                         [&list](int x, int y) { list.Record(x, y); });
    };
    walk(0, 2);  // P1 to P3
    walk(0, 1);  // P1 to P2
    walk(1, 3);  // P2 to P4
    walk(2, 3);  // P3 to P4

    for (int32_t i = 0; i < list.Rows(); ++i) {
        int16_t l, r;
        if (!list.Row(i, &l, &r)) continue;
        int32_t left = int32_t{l} - s.windowXMin + s.originX;
        int32_t right = int32_t{r} - s.windowXMin + s.originX;
        const int32_t y = s.originY + i;
        // Rows that land above or below the screen (an origin outside the host's range)
        // carry no pixel; they are passed over like rows beside it.
        if (left > Driver::kMaxX || right < 0 || y < 0 || y > Driver::kMaxY) continue;
        if (left < 0) left = 0;
        if (right > Driver::kMaxX) right = Driver::kMaxX;
        d.RasterLine(left, y, right, y);
    }
}

}  // namespace sigma400
