// The cursor subsystem's storage: the bytes under the sprite and its rows shifted into place.
#pragma once

#include <cstdint>

#include "cursor/cursor_sprite.h"
#include "display/screen_rect.h"

namespace sigma400 {

struct CursorSaveArea {
    uint16_t offset = 0;      // frame-buffer offset of the top-left saved byte
    uint8_t bytesPerRow = 0;  // 1 or 2
    uint8_t rows = 0;         // 1 to 15
    uint8_t bytes[4 * CursorSpriteRows::kRows * 2] = {};  // plane 3, 2, 1, 0; rows top down
};

// The crosshair's bars as they were inverted, on the screen: hiding inverts exactly these,
// whatever the view is by then. A bar clipped away whole is not kept.
struct CrosshairBars {
    ScreenRect bar[2] = {};
    uint8_t count = 0;  // 0 to 2
};

struct CursorStorage {
    CursorSaveArea saveArea;
    CrosshairBars crosshair;
    // The sprite's rows shifted into a two-byte window, computed once per draw.
    uint8_t shiftedMask[CursorSpriteRows::kRows][2] = {};
    uint8_t shiftedImage[CursorSpriteRows::kRows][2] = {};
};

}  // namespace sigma400
