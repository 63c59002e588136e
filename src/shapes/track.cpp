// Filled tracks: a straight segment of odd width, drawn as an outline, as a filled body with
// square ends, or with rounded ends. The body's fill depends on the direction: a rectangle
// along an axis, a bundle of diagonal lines at 45 degrees, the SpanList otherwise.
#include "frame/driver.h"
#include "shapes/geometry.h"
#include "shapes/shape_internals.h"
#include "shapes/span_list.h"

namespace sigma400 {
namespace {

// Everything of DrawTrack but the final placing of the pen.
void DrawTrackBody(Driver& d, int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t width,
                   uint8_t style) {
    const DriverState& s = d.State();
    // A width of 32768 or more is a negative width as the host writes it; its half width
    // would be negative. Such a track draws nothing (the pen still moves to its end). A width
    // of 0 becomes 1 like every even width.
    if (width > 32767) return;
    const auto w = static_cast<uint16_t>(width | 1);
    const auto h = static_cast<int16_t>(w >> 1);
    const auto dx = static_cast<int16_t>(x2 - x1);
    const auto dy = static_cast<int16_t>(y2 - y1);

    enum class Direction : uint8_t { Horizontal, Vertical, Diagonal, General } dir;
    int16_t ox = 0, oy = 0;
    TrackCorners c{};
    if (dy == 0) {
        dir = Direction::Horizontal;
        c.p[0] = {x1, static_cast<int16_t>(y1 + h)};
        c.p[1] = {x1, static_cast<int16_t>(y1 - h)};
        c.p[2] = {x2, static_cast<int16_t>(y1 + h)};
        c.p[3] = {x2, static_cast<int16_t>(y1 - h)};
    } else if (dx == 0) {
        dir = Direction::Vertical;
        c.p[0] = {static_cast<int16_t>(x1 - h), y1};
        c.p[1] = {static_cast<int16_t>(x1 + h), y1};
        c.p[2] = {static_cast<int16_t>(x1 - h), y2};
        c.p[3] = {static_cast<int16_t>(x1 + h), y2};
    } else {
        const auto ax = static_cast<uint16_t>(dx < 0 ? -dx : dx);
        const auto ay = static_cast<uint16_t>(dy < 0 ? -dy : dy);
        dir = ax == ay ? Direction::Diagonal : Direction::General;
        const uint16_t n = dir == Direction::Diagonal
                               ? uint16_t{1}
                               : Driver::TrackLength(ax < ay ? ax : ay, ax < ay ? ay : ax);
        const shapes::Point o = shapes::TrackOffset(dx, dy, w, n);
        ox = static_cast<int16_t>(o.x);
        oy = static_cast<int16_t>(o.y);
        c.p[0] = {static_cast<int16_t>(x1 + ox), static_cast<int16_t>(y1 + oy)};
        c.p[1] = {static_cast<int16_t>(x1 - ox), static_cast<int16_t>(y1 - oy)};
        c.p[2] = {static_cast<int16_t>(x2 + ox), static_cast<int16_t>(y2 + oy)};
        c.p[3] = {static_cast<int16_t>(x2 - ox), static_cast<int16_t>(y2 - oy)};

        // Only slanted tracks are tested up front; an axis-parallel body is clipped by
        // FillRect and Line, and each rounded end by DrawOval. The test is against the view,
        // not the SpanList's cap: the outline and the 45-degree fill draw through Line.
        int16_t minX = c.p[0].x, maxX = c.p[0].x, minY = c.p[0].y, maxY = c.p[0].y;
        for (const TrackPoint& p : c.p) {
            if (p.x < minX) minX = p.x;
            if (p.x > maxX) maxX = p.x;
            if (p.y < minY) minY = p.y;
            if (p.y > maxY) maxY = p.y;
        }
        if (minX > s.windowXMax || maxX < s.windowXMin || minY > SpanList::LastViewRow(s) ||
            maxY < s.windowYMin) {
            return;
        }
    }
    const TrackPoint& p1 = c.p[0];
    const TrackPoint& p2 = c.p[1];
    const TrackPoint& p3 = c.p[2];
    const TrackPoint& p4 = c.p[3];

    if (style == 0) {
        d.Line(p1.x, p1.y, p2.x, p2.y);
        d.Line(p1.x, p1.y, p3.x, p3.y);
        d.Line(p4.x, p4.y, p2.x, p2.y);
        d.Line(p4.x, p4.y, p3.x, p3.y);
        return;
    }
    switch (dir) {
        case Direction::Horizontal:
        case Direction::Vertical:
            d.FillRect(p1.x < p4.x ? p1.x : p4.x, p1.y < p4.y ? p1.y : p4.y,
                       p1.x < p4.x ? p4.x : p1.x, p1.y < p4.y ? p4.y : p1.y);
            break;
        case Direction::Diagonal:
            TrackDiagonalBundle(d, x1, y1, x2, y2, ox, oy);
            break;
        case Direction::General:
            TrackSpanFill(d, c);
            break;
    }
    if (style == 2 && h >= 2) {
        d.DrawOval(x2, y2, static_cast<uint16_t>(h), static_cast<uint16_t>(h), 1);
        d.DrawOval(x1, y1, static_cast<uint16_t>(h), static_cast<uint16_t>(h), 1);
    }
}

}  // namespace

// Newton's iteration from the larger component. The square sum, the quotient and the sum of
// guess and quotient are taken wide: for every track of the host's range (components whose
// square sum fits 32 bits and whose guess-plus-quotient fits 16) this is the 16-bit iteration;
// beyond, the result is the nearer length instead of a wrapped one, held at 65535.
uint16_t Driver::TrackLength(uint16_t a, uint16_t b) {
    const uint64_t n = uint64_t{a} * a + uint64_t{b} * b;
    uint64_t g = b;
    for (int k = 0; k < 8; ++k) {
        if (g == 0) g = 1;
        const uint64_t q = n / g + (2 * (n % g) >= g ? 1 : 0);
        const uint64_t next = (g + q) / 2;
        if (next == g) break;
        g = next;
    }
    if (g == 0) g = 1;
    return static_cast<uint16_t>(g > 0xFFFF ? 0xFFFF : g);
}

void Driver::DrawTrackRel(int16_t dx, int16_t dy, uint16_t width, uint8_t style) {
    DrawTrack(s_.penX, s_.penY, static_cast<int16_t>(s_.penX + dx),
              static_cast<int16_t>(s_.penY + dy), width, style);
}

void Driver::DrawTrack(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t width,
                       uint8_t style) {
    DrawTrackBody(*this, x1, y1, x2, y2, width, style);
    s_.penX = x2;
    s_.penY = y2;
}

}  // namespace sigma400
