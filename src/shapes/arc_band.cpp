// The arc band: the filled piece of a ring between two rays, scan-converted into the SpanList
// and drawn as one horizontal Line per row.
#include "frame/driver.h"
#include "shapes/geometry.h"
#include "shapes/span_list.h"

namespace sigma400 {
namespace {

using shapes::ArcHalf;
using shapes::Point;

// Records a point given relative to the centre.
void RecordFrom(SpanList& list, Point centre, int32_t x, int32_t y) {
    list.Record(centre.x + x, centre.y + y);
}

// A radial edge: a digital differential analyser that rounds, always adding half the divisor
// (so a negative slope rounds toward zero from above, not symmetrically). The walk makes one
// step per unit of the longer axis, so it ends after at most 65,536 steps.
void WalkRoundingEdge(SpanList& list, Point centre, Point a, Point b) {
    const int32_t ax = a.x < b.x ? b.x - a.x : a.x - b.x;
    const int32_t ay = a.y < b.y ? b.y - a.y : a.y - b.y;
    if (ax > ay) {
        if (b.x < a.x) {
            const Point t = a;
            a = b;
            b = t;
        }
        const int32_t d = b.x - a.x;
        for (int32_t x = a.x; x <= b.x; ++x) {
            RecordFrom(list, centre, x, a.y + shapes::RoundingEdgeOffset(x - a.x, b.y - a.y, d));
        }
    } else {
        if (b.y < a.y) {
            const Point t = a;
            a = b;
            b = t;
        }
        const int32_t d = b.y - a.y == 0 ? 1 : b.y - a.y;
        for (int32_t y = a.y; y <= b.y; ++y) {
            RecordFrom(list, centre, a.x + shapes::RoundingEdgeOffset(y - a.y, b.x - a.x, d), y);
        }
    }
}

// The digital circle of radius rho between the rows of two corners: one point per row.
void WalkArc(SpanList& list, Point centre, int32_t rho, int32_t y1, int32_t y2, bool left) {
    const int32_t top = y1 < y2 ? y1 : y2;
    const int32_t bottom = y1 < y2 ? y2 : y1;
    const uint32_t rr = static_cast<uint32_t>(rho) * static_cast<uint32_t>(rho);
    for (int32_t y = top; y <= bottom; ++y) {
        const int32_t x = Driver::RoundedSquareRoot(rr - static_cast<uint32_t>(y * y));
        RecordFrom(list, centre, left ? -x : x, y);
    }
}

}  // namespace

// Newton's iteration from a power of two near the root. Beyond the host's range (N of
// 32767 x 32768 and more, where the quotient would leave 16 bits) the result is held at the
// largest value, 32767, which is what a radius or ray of the host's range could reach.
uint16_t Driver::RoundedSquareRoot(uint32_t n) {
    if (n >= shapes::kSquareRootLimit) return 32767;
    uint32_t g = n >= 65536 ? 32768 : n >= 16384 ? 128 : n >= 1024 ? 32 : n >= 64 ? 8 : 2;
    uint32_t next = g;
    for (int k = 0; k < 14; ++k) {
        next = (n / g + g + 1) / 2;
        if (next == 0) next = 1;
        if (next == g) break;
        g = next;
    }
    return static_cast<uint16_t>(next);
}

void Driver::DrawArcBand(int16_t centreX, int16_t centreY, int16_t startX, int16_t startY,
                         int16_t endX, int16_t endY, int16_t radius, int16_t width) {
    width = static_cast<int16_t>(width | 1);
    if (radius <= 0) return;
    // Sums are taken wide. An outer radius of 32768 or more is beyond the square root's range
    // and far beyond any screen: such a band draws nothing, as does one of 0 or less.
    const int32_t outer = int32_t{radius} + width - 1;
    if (outer <= 0 || outer > 32767) return;

    if (int32_t{centreX} - outer > s_.windowXMax || int32_t{centreX} + outer < s_.windowXMin ||
        int32_t{centreY} - outer > s_.windowYMax || int32_t{centreY} + outer < s_.windowYMin) {
        return;
    }

    const Point centre{centreX, centreY};
    Point a{int32_t{startX} - centreX, int32_t{startY} - centreY};
    Point b{int32_t{endX} - centreX, int32_t{endY} - centreY};
    const ArcHalf half = shapes::ChooseArcHalf(a.x, a.y, b.x, b.y);
    if (half == ArcHalf::None) return;
    const bool left = half == ArcHalf::Left;

    a = shapes::ShortenRay(a);
    b = shapes::ShortenRay(b);
    const uint16_t lengthA = RoundedSquareRoot(shapes::SquaredLength(a));
    const uint16_t lengthB = RoundedSquareRoot(shapes::SquaredLength(b));

    // Each corner lies on the digital circle that WalkArc walks, on the row nearest the ray.
    const auto corner = [left](Point v, uint16_t length, int32_t rho) {
        const int32_t y = shapes::CornerRow(v, length, rho);
        const uint32_t rr = static_cast<uint32_t>(rho) * static_cast<uint32_t>(rho);
        const int32_t x = RoundedSquareRoot(rr - static_cast<uint32_t>(y * y));
        return Point{left ? -x : x, y};
    };
    const Point innerStart = corner(a, lengthA, radius);
    const Point innerEnd = corner(b, lengthB, radius);
    const Point outerStart = corner(a, lengthA, outer);
    const Point outerEnd = corner(b, lengthB, outer);

    SpanList list(m_.memory, s_);
    if (!list.Begin()) return;  // no ScratchBuffer, or no rows to record into
    WalkRoundingEdge(list, centre, innerStart, outerStart);
    WalkRoundingEdge(list, centre, innerEnd, outerEnd);
    WalkArc(list, centre, radius, innerStart.y, innerEnd.y, left);
    WalkArc(list, centre, outer, outerStart.y, outerEnd.y, left);

    for (int32_t i = 0; i < list.Rows(); ++i) {
        int16_t l, r;
        if (!list.Row(i, &l, &r) || l > s_.windowXMax || r < s_.windowXMin) continue;
        const int16_t y = static_cast<int16_t>(list.FirstRow() + i);
        Line(l, y, r, y);
    }
}

}  // namespace sigma400
