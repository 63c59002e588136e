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
    for (int k = 0; k < n; ++k) {
        const int cx = x + 8 * k;
        if (cx < state.windowXMin) continue;
        if (cx + 8 > state.windowXMax) break;  // cx + 8: a cell ending on windowXMax is left out
        d.GlyphWriter(textBuffer[1 + k], sx + 8 * k, sy);
    }
}

}  // namespace sigma400
