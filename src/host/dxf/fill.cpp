/*
 * Fills polygons row by row: the crossings of the loops' edges with a screen row are sorted and
 * paired into pixel runs, and the runs become rectangles. Pairing makes the order and direction of
 * the loops irrelevant, and a hole is just another loop.
 */
#include "host/dxf/fill.h"

#include <algorithm>
#include <cmath>

namespace sigma400::dxf {

std::vector<Rect> FillRects(const std::vector<std::vector<Point>>& loops) {
    double top = INFINITY, bottom = -INFINITY;
    for (const auto& loop : loops) {
        for (const Point& p : loop) {
            top = std::min(top, p.y);
            bottom = std::max(bottom, p.y);
        }
    }
    std::vector<Rect> rects;
    // Without points top stays above bottom, and the infinities must not reach lround.
    if (!(top <= bottom)) return rects;
    const long first = std::lround(top), last = std::lround(bottom);
    constexpr double kInside = 1e-7;
    std::vector<double> crossings;
    std::vector<std::pair<int, int>> runs, previous;
    std::vector<size_t> open;  // the rects the previous row's runs extend
    for (long y = first; y <= last; ++y) {
        // For y from 2 to 5 the rows are sampled at 2.0000001, 3, 4 and 4.9999999.
        const double at = bottom - top < 2 * kInside
                              ? (top + bottom) / 2
                              : std::clamp(static_cast<double>(y), top + kInside, bottom - kInside);
        crossings.clear();
        for (const auto& loop : loops) {
            const size_t n = loop.size();
            for (size_t i = 0; i < n; ++i) {
                const Point& p = loop[i];
                const Point& q = loop[(i + 1) % n];
                // Half-open test: an outline passing through a vertex on the row counts once, and
                // horizontal edges drop out, so the division below is not by zero.
                if ((p.y <= at) == (q.y <= at)) continue;
                crossings.push_back(p.x + (at - p.y) * (q.x - p.x) / (q.y - p.y));
            }
        }
        std::sort(crossings.begin(), crossings.end());
        runs.clear();
        for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
            const int x1 = static_cast<int>(std::lround(crossings[i]));
            const int x2 = static_cast<int>(std::lround(crossings[i + 1]));
            if (!runs.empty() && x1 <= runs.back().second + 1) {
                runs.back().second = std::max(runs.back().second, x2);
            } else {
                runs.emplace_back(x1, x2);
            }
        }
        // Rectangles grow only while the row just above had the same runs; an empty row clears
        // `open`, so they do not bridge a gap.
        if (runs == previous && !runs.empty()) {
            for (size_t k : open) rects[k].y2 = static_cast<int>(y);
            continue;
        }
        open.clear();
        for (const auto& [x1, x2] : runs) {
            open.push_back(rects.size());
            rects.push_back({x1, static_cast<int>(y), x2, static_cast<int>(y)});
        }
        previous = runs;
    }
    return rects;
}

}  // namespace sigma400::dxf
