// Dashed lines: PatternLine, PatternLineRel.
#include "frame/driver.h"
#include "lines/line_internals.h"

namespace sigma400 {

void Driver::PatternLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    MoveTo(x1, y1);
    PatternLineRel(static_cast<int16_t>(x2 - x1), static_cast<int16_t>(y2 - y1));
}

// Every line, a zero-length one included, goes through the outcode clipper; for vertical
// and horizontal lines it moves the constant coordinate by 0, so they are cut as LineRel
// cuts them. The dash phase starts on the visible piece, at its left end (or its top end
// when it is steeper than 45 degrees), which the rasterizer finds itself.
void Driver::PatternLineRel(int16_t dx, int16_t dy) {
    Segment g{s_.penX, s_.penY, 0, 0};
    MoveRel(dx, dy);
    g.x1 = s_.penX;
    g.y1 = s_.penY;
    if (!ClipToWindow(s_, g)) return;
    const int sx0 = MapX(g.x0);
    const int sy0 = MapY(g.y0);
    const int sx1 = MapX(g.x1);
    const int sy1 = MapY(g.y1);
    if (sx0 == sx1 && sy0 == sy1) {
        PlotPixel(sx0, sy0);  // a single pixel is drawn undashed
        return;
    }
    RasterPatternLine(sx0, sy0, sx1, sy1);
}

}  // namespace sigma400
