// The screen of a card as the C API hands it out, for the machine's card and for a card of
// its own alike.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/card.h"
#include "sigma400/sigma400.h"

namespace sigma400::lib {

// SIGMA400_OK when `out` is not NULL and `size` holds `needed` bytes; otherwise the failure.
sigma400_status Room(const void* out, size_t size, size_t needed);

// Pixel values row by row, SIGMA400_INDEX_BYTES of them: bit p of a pixel from plane p.
void ScreenIndices(const Card& card, uint8_t* out);
// The colours shown, SIGMA400_RGBA_BYTES: R, G, B and 255 a pixel.
void ScreenRgba(const Card& card, uint8_t* rgba);
// The colour shown for each pixel value 0 to 15, R, G, B and 255: 64 bytes.
void PaletteRgba(uint8_t* rgba);

}  // namespace sigma400::lib
