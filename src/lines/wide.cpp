// Wide lines: WideLine, WideLineRel, and the idle slot beside them, Reserved18.
#include "frame/driver.h"
#include "lines/line_tables.h"

namespace sigma400 {

void Driver::Reserved18(uint16_t, uint16_t, uint16_t) {}

void Driver::WideLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    MoveTo(x1, y1);
    WideLineRel(static_cast<int16_t>(x2 - x1), static_cast<int16_t>(y2 - y1));
}

// Three thin strokes through LineRel or Line, each clipped by itself: the centre and two
// copies one screen pixel to either side. Above zoom 2 the line is drawn thin.
void Driver::WideLineRel(int16_t dx, int16_t dy) {
    const uint16_t z = s_.zoom;
    if (z > 2) {
        LineRel(dx, dy);
        return;
    }
    const int16_t back = static_cast<int16_t>(-dy);
    if (dx == 0) {
        // Left stroke, right stroke drawn back up, centre stroke: the pen ends at the end.
        s_.penX = static_cast<int16_t>(s_.penX - z);
        LineRel(0, dy);
        s_.penX = static_cast<int16_t>(s_.penX + 2 * z);
        LineRel(0, back);
        s_.penX = static_cast<int16_t>(s_.penX - z);
        LineRel(0, dy);
        return;
    }
    if (dy == 0) {
        s_.penY = static_cast<int16_t>(s_.penY - z);
        LineRel(dx, 0);
        s_.penY = static_cast<int16_t>(s_.penY + 2 * z);
        LineRel(static_cast<int16_t>(-dx), 0);
        s_.penY = static_cast<int16_t>(s_.penY - z);
        LineRel(dx, 0);
        return;
    }
    const int adx = dx < 0 ? -dx : dx;
    const int ady = dy < 0 ? -dy : dy;
    int group;
    if (adx > ady) {
        group = 0;
    } else if (adx < ady) {
        group = 1;
    } else {
        group = (dx < 0) != (dy < 0) ? 2 : 3;
    }
    if (z != 1) group += 4;
    const WideOffsets& o = kWideLineOffsets[group];
    const int16_t px = s_.penX;
    const int16_t py = s_.penY;
    const int16_t ex = static_cast<int16_t>(px + dx);
    const int16_t ey = static_cast<int16_t>(py + dy);
    auto at = [](int16_t base, int16_t offset) { return static_cast<int16_t>(base + offset); };
    Line(at(px, o.s1x), at(py, o.s1y), at(ex, o.e1x), at(ey, o.e1y));
    Line(at(px, o.s2x), at(py, o.s2y), at(ex, o.e2x), at(ey, o.e2y));
    Line(px, py, ex, ey);
}

}  // namespace sigma400
