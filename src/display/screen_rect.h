// A rectangle of screen pixels.
#pragma once

#include <cstdint>

namespace sigma400 {

// Bounds included, 0 <= left <= right <= 639 and 0 <= top <= bottom <= 399 once mapped.
struct ScreenRect {
    int left, top, right, bottom;
};

}  // namespace sigma400
