// The operations the line subsystem's files share: the clipper, the axis-parallel clamp and
// the screen-coordinate writers behind RasterLine and RasterPatternLine.
#pragma once

#include <cstdint>

#include "frame/driver.h"
#include "frame/driver_state.h"

namespace sigma400 {

// A line in world coordinates between clipping passes: (x0, y0) is the start.
struct Segment {
    int16_t x0, y0, x1, y1;
};

// Outcode 0: the window's bounds belong to it.
[[gnu::always_inline]] inline bool InWindow(const Settings& view, int16_t x, int16_t y) {
    return x >= view.windowXMin && x <= view.windowXMax && y >= view.windowYMin &&
           y <= view.windowYMax;
}
// An axis-parallel line at `fixed` from a to b: two comparisons against the fixed
// coordinate, two against the ordered range, then clamping of the range to the window.
// false when nothing of it lies in the window.
inline bool ClampRun(int16_t fixed, int16_t fixedMin, int16_t fixedMax, int16_t a, int16_t b,
                     int16_t min, int16_t max, int16_t& lo, int16_t& hi) {
    if (fixed < fixedMin || fixed > fixedMax) return false;
    lo = a < b ? a : b;
    hi = a < b ? b : a;
    if (lo > max || hi < min) return false;
    if (lo < min) lo = min;
    if (hi > max) hi = max;
    return true;
}
// The pixels of the screen row from x0 to x1 (in either order) that lie on the screen: the
// ends ordered and cut to 0..639; false when there are none.
inline bool CutRunToScreen(int& x0, int& x1) {
    if (x0 > x1) {
        const int t = x0;
        x0 = x1;
        x1 = t;
    }
    if (x0 < 0) x0 = 0;
    if (x1 > Driver::kMaxX) x1 = Driver::kMaxX;
    return x0 <= x1;
}
class PixelBatch;
// The point (penX + dx, penY + dy) into the batch when it lies in the window, mapped to the
// screen (PlotRelativePoint's pixel, a plane at a time with the batch's others).
void BatchRelativePoint(const Driver& d, PixelBatch& batch, int16_t dx, int16_t dy);

// Cohen-Sutherland against the window; false when no part of the segment is inside.
bool ClipToWindow(const Settings& view, Segment& g);

// The writers behind RasterLine, in screen coordinates; each keeps to the screen itself.
// Pixels x0..x1 (x0 <= x1) of row y.
void RasterSpan(Driver& d, int y, int x0, int x1);
// Rows y0..y1 (y0 <= y1) of column x.
void RasterColumn(Driver& d, int x, int y0, int y1);
// |x1 - x0| = |y1 - y0|, in either direction.
void RasterDiagonal(Driver& d, int x0, int y0, int x1, int y1);

enum class WalkStyle : uint8_t { Solid, Patterned };
// The Bresenham walk with off-screen pixels discarded, solid or dashed.
void RasterWalk(Driver& d, int x0, int y0, int x1, int y1, WalkStyle style);
// Whether an x-major line of major length a and minor length b (0 <= b <= a) has runs short
// enough, three pixels or fewer on average, that a step a pixel costs less than the run
// walk's set-up for each run: the solid walk then takes its pixels one by one.
constexpr bool ShortRuns(int a, int b) {
    return a <= 3 * b;
}
// A solid line with both ends on the screen: walked once into the first plane and the line
// storage, then written into the others. Returns the number of writes it stored.
int RasterSolidWalk(Driver& d, int x0, int y0, int x1, int y1);

}  // namespace sigma400
