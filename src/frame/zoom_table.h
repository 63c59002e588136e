// The ZoomTable's size by zoom: what SetZoom fills, and what a host that checks a script
// against the driver's limits must find room for.
#pragma once

#include <cstdint>

#include "platform/seam_types.h"

namespace sigma400 {

// The screen columns the table maps for zoom z (2 or more): all of the screen's width, unless
// that many times z entries would pass the 32,767 a 64 KB table holds.
[[gnu::always_inline]] constexpr uint32_t ZoomTableValues(uint32_t zoom) {
    constexpr uint32_t kWidth = CardFacts::kWidth;
    return kWidth * zoom < 32768u ? kWidth : 32767u / zoom;
}

// The table's entries for zoom z: z entries for each value.
[[gnu::always_inline]] constexpr uint32_t ZoomTableEntries(uint32_t zoom) {
    return ZoomTableValues(zoom) * zoom;
}

static_assert(ZoomTableEntries(2) == 1280 && ZoomTableEntries(51) == 32640 &&
              ZoomTableEntries(52) == 32760 && ZoomTableEntries(32767) == 32767);

}  // namespace sigma400
