// Bitmap text: the four entries and the renderer that places whole 8 by 8 cells.
#include "frame/driver.h"

namespace sigma400 {

void Driver::BitmapTextZ(int16_t maxIndex, FarPtr text, int16_t x, int16_t y) {
    s_.penX = x;
    s_.penY = y;
    if (s_.zoom != 1) return;
    CopyZeroText(maxIndex, text);
    RenderBitmapText(s_.penX, s_.penY);
}

void Driver::BitmapTextZRel(int16_t maxIndex, FarPtr text, int16_t dx, int16_t dy) {
    s_.penX = static_cast<int16_t>(s_.penX + dx);
    s_.penY = static_cast<int16_t>(s_.penY + dy);
    if (s_.zoom != 1) return;
    CopyZeroText(maxIndex, text);
    RenderBitmapText(s_.penX, s_.penY);
}

void Driver::BitmapText(FarPtr text, int16_t x, int16_t y) {
    s_.penX = x;
    s_.penY = y;
    if (s_.zoom != 1) return;
    CopyCountedText(text);
    RenderBitmapText(x, y);
}

void Driver::BitmapTextRel(FarPtr text, int16_t dx, int16_t dy) {
    s_.penX = static_cast<int16_t>(s_.penX + dx);
    s_.penY = static_cast<int16_t>(s_.penY + dy);
    if (s_.zoom != 1) return;
    CopyCountedText(text);
    RenderBitmapText(s_.penX, s_.penY);
}

// Clipping is by whole characters against the window, in wide arithmetic so that a string
// near the ends of the 16-bit range cannot wrap into the window. The pen is not touched.
void Driver::RenderBitmapText(int16_t x, int16_t y) {
    const int n = textBuffer[0];
    if (s_.zoom != 1 || n == 0) return;
    if (x + 8 * n < s_.windowXMin || x > s_.windowXMax) return;
    if (y > s_.windowYMax || y - 7 < s_.windowYMin) return;  // all eight rows in the window
    const int sx = x - s_.windowXMin + s_.originX;
    const int sy = y - s_.windowYMin + s_.originY;
    for (int k = 0; k < n; ++k) {
        const int cx = x + 8 * k;
        if (cx < s_.windowXMin) continue;
        if (cx + 8 > s_.windowXMax) break;  // cx + 8: a cell ending on windowXMax is left out
        GlyphWriter(textBuffer[1 + k], sx + 8 * k, sy);
    }
}

}  // namespace sigma400
