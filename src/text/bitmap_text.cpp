// Bitmap text: the four entries and the renderer that places whole 8 by 8 cells.
#include "frame/driver.h"
#include "text/text_internals.h"

namespace sigma400 {

void Driver::BitmapTextZ(int16_t maxIndex, FarPtr text, int16_t x, int16_t y) {
    s_.penX = x;
    s_.penY = y;
    if (s_.zoom != 1) return;
    CopyZeroText(*this, maxIndex, text);
    RenderBitmapText(*this, s_.penX, s_.penY);
}

void Driver::BitmapTextZRel(int16_t maxIndex, FarPtr text, int16_t dx, int16_t dy) {
    s_.penX = static_cast<int16_t>(s_.penX + dx);
    s_.penY = static_cast<int16_t>(s_.penY + dy);
    if (s_.zoom != 1) return;
    CopyZeroText(*this, maxIndex, text);
    RenderBitmapText(*this, s_.penX, s_.penY);
}

void Driver::BitmapText(FarPtr text, int16_t x, int16_t y) {
    s_.penX = x;
    s_.penY = y;
    if (s_.zoom != 1) return;
    CopyCountedText(*this, text);
    RenderBitmapText(*this, x, y);
}

void Driver::BitmapTextRel(FarPtr text, int16_t dx, int16_t dy) {
    s_.penX = static_cast<int16_t>(s_.penX + dx);
    s_.penY = static_cast<int16_t>(s_.penY + dy);
    if (s_.zoom != 1) return;
    CopyCountedText(*this, text);
    RenderBitmapText(*this, s_.penX, s_.penY);
}

// Clipping is by whole characters against the window, in wide arithmetic so that a string
// near the ends of the 16-bit range cannot wrap into the window. The pen is not touched.
void RenderBitmapText(Driver& d, int16_t x, int16_t y) {
    const uint8_t* const textBuffer = d.textStorage.textBuffer;
    const DriverState& state = d.State();
    const int n = textBuffer[0];
    if (state.zoom != 1 || n == 0) return;
    if (x + 8 * n < state.windowXMin || x > state.windowXMax) return;
    if (y > state.windowYMax || y - 7 < state.windowYMin) return;  // all eight rows in the window
    const int sx = x - state.windowXMin + state.originX;
    const int sy = y - state.windowYMin + state.originY;
    // The cells k with windowXMin <= x + 8k and x + 8k + 8 <= windowXMax (a cell ending on
    // windowXMax is left out): a run of them.
    int first = 0;
    while (first < n && x + 8 * first < state.windowXMin) ++first;
    int end = first;
    while (end < n && x + 8 * end + 8 <= state.windowXMax) ++end;
    d.GlyphRun(textBuffer + 1 + first, end - first, sx + 8 * first, sy);
}

}  // namespace sigma400
