// Areas turned into the driver's rectangle fills: the even-odd inside of loops sampled at
// every screen row, runs of equal rows joined into one FillRect.
#pragma once

#include <vector>

#include "host/dxf/drawing.h"

namespace sigma400::dxf {

struct Rect {
    int x1, y1, x2, y2;  // bounds included
};

// `loops` in screen units (world units at zoom 1), y downwards. A row takes the pixels whose
// centres lie between two crossings, its ends rounded to the nearest pixel; the top and the
// bottom row are sampled just inside the area, so that a rectangle from (x1, y1) to (x2, y2)
// at whole coordinates fills exactly FillRect x1 y1 x2 y2.
std::vector<Rect> FillRects(const std::vector<std::vector<Point>>& loops);

}  // namespace sigma400::dxf
