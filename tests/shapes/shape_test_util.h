// Helpers shared by the shape tests: pictures as pixel sets, rows as runs.
#pragma once

#include <map>
#include <utility>

#include "support/driver_fixture.h"

namespace sigma400::test {

// Screen row -> (leftmost, rightmost) lit x; `contiguous` is cleared when a row has a gap.
struct RowRuns {
    std::map<int, std::pair<int, int>> runs;
    bool contiguous = true;
};

inline RowRuns RunsOf(const PixelSet& lit) {
    RowRuns out;
    std::map<int, int> counts;
    for (auto [x, y] : lit) {
        auto it = out.runs.find(y);
        if (it == out.runs.end()) {
            out.runs[y] = {x, x};
        } else {
            it->second.first = std::min(it->second.first, x);
            it->second.second = std::max(it->second.second, x);
        }
        ++counts[y];
    }
    for (auto& [y, r] : out.runs) {
        if (r.second - r.first + 1 != counts[y]) out.contiguous = false;
    }
    return out;
}

inline PixelSet Rect(int x1, int y1, int x2, int y2) {
    PixelSet out;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) out.insert({x, y});
    return out;
}

}  // namespace sigma400::test
