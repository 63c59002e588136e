// The operations the text subsystem's files share: the TextBuffer copies,
// the bitmap-text renderer and the image writer with its transforms.
#pragma once

#include <cstdint>

#include "platform/far_ptr.h"

namespace sigma400 {

class Driver;

// Copy a host string into the TextBuffer as a length-prefixed string: a length-prefixed one
// whole, a zero-terminated one cut to at most maxIndex + 1 and never more than 255.
void CopyCountedText(Driver& d, FarPtr text);
void CopyZeroText(Driver& d, int16_t maxIndex, FarPtr text);
// The bitmap-text renderer over the TextBuffer, first cell at world point (x, y).
void RenderBitmapText(Driver& d, int16_t x, int16_t y);

// n rows of m bytes from `bits` onto the screen at (sx, sy), eight pixels at a time.
void BitmapBlit(Driver& d, FarPtr bits, int n, int m, int sx, int sy);
// Builds the image turned or mirrored by `code` in the ScratchBuffer and points `image` at it;
// false when the transform is refused.
bool BitmapTransform(Driver& d, FarPtr& image, uint16_t lastColumn, uint16_t lastRow, uint8_t code);

}  // namespace sigma400
