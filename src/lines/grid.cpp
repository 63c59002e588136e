// Grid dots over the window: DrawGrid, DrawGridOffset.
#include <cstdint>

#include "display/plane_writer.h"
#include "frame/driver.h"

namespace sigma400 {
namespace {

// The dots i = 0..count-1 of a row or column, at first + i x step (step >= 1), that land
// on 0..limit: the first such i and how many there are (0 when none).
struct Run {
    uint32_t first;
    uint32_t count;
};

Run DotsOnScreen(int first, int step, uint32_t count, int limit) {
    if (first > limit) return {0, 0};
    const uint32_t lo = first >= 0 ? 0u : static_cast<uint32_t>((-first + step - 1) / step);
    uint32_t hi = static_cast<uint32_t>((limit - first) / step);
    if (hi > count - 1) hi = count - 1;
    if (lo > hi) return {0, 0};
    return {lo, hi - lo + 1};
}

}  // namespace

void Driver::DrawGrid(uint16_t spacing) {
    DrawGridOffset(spacing, 0, 0);
}

// Dots at the window's left and top edge plus the offsets, `spacing` world units apart, as
// far as the window reaches. They are placed on the screen by the truncated screen step
// spacing div zoom, not through the ZoomTable, so at a zoom that does not divide the
// spacing they fall behind the mapped geometry.
void Driver::DrawGridOffset(uint16_t spacing, uint16_t offsetX, uint16_t offsetY) {
    // A spacing of 0 would put infinitely many dots on each row: there is no grid.
    if (spacing == 0) return;
    // The room left of the window after the offset. A window wider than 32,767 units has
    // no grid, since the room is negative as a 16-bit value; it is taken exactly here, so
    // an offset beyond the window's extent also leaves no room instead of wrapping into a
    // grid that lies outside the window.
    const int32_t roomX = int32_t{s_.windowXMax} - s_.windowXMin - offsetX;
    const int32_t roomY = int32_t{s_.windowYMax} - s_.windowYMin - offsetY;
    if (roomX < 0 || roomX > INT16_MAX || roomY < 0 || roomY > INT16_MAX) return;
    const uint32_t columns = static_cast<uint32_t>(roomX) / spacing + 1;
    const uint32_t rows = static_cast<uint32_t>(roomY) / spacing + 1;

    // A zoom of 0 divides as 1, as the view maps offsets beyond the ZoomTable's reach.
    const uint16_t zoom = s_.zoom != 0 ? s_.zoom : 1;
    const int step = spacing / zoom;
    const int x0 = offsetX / zoom + s_.originX;
    const int y0 = offsetY / zoom + s_.originY;

    if (step == 0) {
        // Every dot lands on (x0, y0). Or drawing sets it however often it is drawn; Xor
        // drawing toggles it once per dot, so only the parity of the count matters.
        const uint32_t dots = columns * rows;  // at most 32,768 x 32,768
        if (s_.drawMode == DrawMode::Or || (dots & 1)) PlotPixel(x0, y0);
        return;
    }
    // Distinct dots land on distinct pixels, so those off the screen, which PlotPixel would
    // discard, are not visited: the work is bounded by the screen, not by the grid. The dots
    // on it go a plane at a time.
    const Run across = DotsOnScreen(x0, step, columns, kMaxX);
    const Run down = DotsOnScreen(y0, step, rows, kMaxY);
    const int left = x0 + static_cast<int>(across.first) * step;
    int y = y0 + static_cast<int>(down.first) * step;
    PixelBatch batch(*this);
    for (uint32_t r = 0; r < down.count; ++r, y += step) {
        int x = left;
        for (uint32_t c = 0; c < across.count; ++c, x += step) batch.PlotOnScreen(x, y);
    }
}

}  // namespace sigma400
