// Circles and obrounds: outlines from the midpoint circle algorithm plotted around the pen,
// filled circles (filled_circle.cpp), filled obrounds as tracks with rounded ends.
#include "display/plane_writer.h"
#include "frame/driver.h"
#include "lines/line_internals.h"
#include "shapes/geometry.h"
#include "shapes/shape_internals.h"

namespace sigma400 {
namespace {

enum class OvalKind : uint8_t { Circle, Horizontal, Vertical };

void OvalOutline(Driver& d, int16_t centreX, int16_t centreY, uint16_t radiusX, uint16_t radiusY) {
    const auto line = [&d](int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        d.Line(static_cast<int16_t>(x1), static_cast<int16_t>(y1), static_cast<int16_t>(x2),
               static_cast<int16_t>(y2));
    };
    // The straight sides come first; they move the pen, which the points then need back on
    // the centre.
    int32_t r = radiusX, dx = 0, dy = 0;
    if (radiusX > radiusY) {
        r = radiusY;
        dx = radiusX - radiusY;
        line(centreX - dx, centreY + radiusY, centreX + dx, centreY + radiusY);
        line(centreX - dx, centreY - radiusY, centreX + dx, centreY - radiusY);
    } else if (radiusY > radiusX) {
        dy = radiusY - radiusX;
        line(centreX + radiusX, centreY - dy, centreX + radiusX, centreY + dy);
        line(centreX - radiusX, centreY - dy, centreX - radiusX, centreY + dy);
    }
    d.State().penX = centreX;
    d.State().penY = centreY;

    // The eight symmetric points of (x, y), the right (lower) half moved out by dx (dy) and
    // the left (upper) half by -dx (-dy). Coincident points are plotted as often as they come.
    // The sides are drawn, so the points go a plane at a time.
    PixelBatch batch(d);
    const auto plot = [&d, &batch, dx, dy](int32_t x, int32_t y) {
        const int32_t points[8][2] = {{x + dx, y + dy},   {y + dx, x + dy},  {y + dx, -x - dy},
                                      {-y - dx, -x - dy}, {-y - dx, x + dy}, {x + dx, -y - dy},
                                      {-x - dx, -y - dy}, {-x - dx, y + dy}};
        for (const auto& p : points) {
            BatchRelativePoint(d, batch, static_cast<int16_t>(p[0]), static_cast<int16_t>(p[1]));
        }
    };
    // x grows by one per step and y never grows, so the loop ends within r steps.
    shapes::Midpoint m(r);
    do {
        plot(m.x, m.y);
        m.Advance();
    } while (m.x < m.y);
    if (m.x == m.y) plot(m.x, m.y);
}

}  // namespace

void Driver::DrawOvalRel(int16_t dx, int16_t dy, uint16_t radiusX, uint16_t radiusY, uint8_t fill) {
    DrawOval(static_cast<int16_t>(s_.penX + dx), static_cast<int16_t>(s_.penY + dy), radiusX,
             radiusY, fill);
}

void Driver::DrawOval(int16_t centreX, int16_t centreY, uint16_t radiusX, uint16_t radiusY,
                      uint8_t fill) {
    s_.penX = centreX;
    s_.penY = centreY;
    // A radius of 32768 or more (a negative one, as the host writes it) reaches beyond every
    // world coordinate: such a shape draws nothing and leaves the pen at the centre.
    if (radiusX > 32767 || radiusY > 32767) return;
    if (int32_t{centreX} - radiusX > s_.windowXMax || int32_t{centreX} + radiusX < s_.windowXMin ||
        int32_t{centreY} - radiusY > s_.windowYMax || int32_t{centreY} + radiusY < s_.windowYMin) {
        return;
    }
    OvalKind kind = OvalKind::Circle;
    int32_t r = radiusX;
    int32_t d = 0;
    if (radiusX > radiusY) {
        kind = OvalKind::Horizontal;
        r = radiusY;
        d = radiusX - radiusY;
    } else if (radiusY > radiusX) {
        kind = OvalKind::Vertical;
        d = radiusY - radiusX;
    }
    if (radiusX == 0 || radiusY == 0) return;

    if (fill == 0) {
        OvalOutline(*this, centreX, centreY, radiusX, radiusY);
    } else if (kind == OvalKind::Circle) {
        FilledCircle(*this, centreX, centreY, r);
    } else if (kind == OvalKind::Horizontal) {
        // A radius of 16,384 or more asks for a track of width 32,768 or more, which
        // DrawTrack refuses; the pen then still ends at the track's second point.
        DrawTrack(static_cast<int16_t>(centreX - d), centreY, static_cast<int16_t>(centreX + d),
                  centreY, static_cast<uint16_t>(2 * radiusY + 1), 2);
    } else {
        DrawTrack(centreX, static_cast<int16_t>(centreY - d), centreX,
                  static_cast<int16_t>(centreY + d), static_cast<uint16_t>(2 * radiusX + 1), 2);
    }
}

}  // namespace sigma400
