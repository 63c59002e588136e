// The operations the shape subsystem's files share: the filled circle, a track's corners
// and its two slanted fills.
#pragma once

#include <cstdint>

namespace sigma400 {

class Driver;

// DrawOval's filled circle of radius r (1 to 32,767) around the world point (centreX,
// centreY), the pen left where the rows' last Line would leave it.
void FilledCircle(Driver& d, int16_t centreX, int16_t centreY, int32_t r);

struct TrackPoint {
    int16_t x, y;
};
// P1, P2 across the first end point, P3, P4 across the second; P1-P3 and P2-P4 are the long
// sides.
struct TrackCorners {
    TrackPoint p[4];
};

// The 45-degree body: diagonal lines through Line, from the offset lines (ox, oy) on either
// side to the centre line.
void TrackDiagonalBundle(Driver& d, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t ox,
                         int16_t oy);
// The general body: the four edges walked into the SpanList, each row written to the screen.
void TrackSpanFill(Driver& d, const TrackCorners& c);

}  // namespace sigma400
