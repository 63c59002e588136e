// The sizes BitmapTransform keeps to: the transformed image is built in a half of the
// ScratchBuffer, a row at most 127 bytes wide, after the area it covers is cleared. The
// driver refuses a transform beyond them; a host that checks a script warns of one.
#pragma once

#include <cstdint>

#include "frame/driver_state.h"

namespace sigma400 {

inline constexpr uint32_t kTransformHalfBytes = kScratchBytes / 2;
inline constexpr uint32_t kTransformMaxStride = 127;

// The words cleared before a turned image of lastColumn + 1 by lastRow + 1 pixels is built
// (inlined always: the image is built for size, and this is one expression).
[[gnu::always_inline]] constexpr uint64_t TransformClearWords(uint32_t lastColumn,
                                                              uint32_t lastRow) {
    return (uint64_t{lastColumn + 9} * (lastRow + 9) / 8 + 1) / 2 + 1;
}

}  // namespace sigma400
