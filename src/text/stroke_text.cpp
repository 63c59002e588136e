// Stroke text: the four entries, the marker, the hand-over to bitmap text and the renderer
// that draws the strokes of StrokeFont through LineRel.
#include "frame/driver.h"
#include "text/stroke_font.h"

namespace sigma400 {
namespace {

constexpr int16_t Wrap(int v) {
    return static_cast<int16_t>(v);
}

}  // namespace

void Driver::StrokeTextZ(int16_t maxIndex, FarPtr text, int16_t x, int16_t y, int16_t size) {
    s_.penX = x;
    s_.penY = y;
    CopyZeroText(maxIndex, text);
    StrokeTextAt(s_.penX, s_.penY, size);  // an empty copy is never the marker
}

void Driver::StrokeTextZRel(int16_t maxIndex, FarPtr text, int16_t dx, int16_t dy, int16_t size) {
    s_.penX = Wrap(s_.penX + dx);
    s_.penY = Wrap(s_.penY + dy);
    CopyZeroText(maxIndex, text);
    StrokeTextAt(s_.penX, s_.penY, size);
}

// The marker, a length of 0 followed by FFh, asks that the first character of the next
// stroke-text call come from the alternate set; it draws nothing and leaves the pen alone.
void Driver::StrokeText(FarPtr text, int16_t x, int16_t y, int16_t size) {
    if (m_.memory.ReadByte(text) == 0 && m_.memory.ReadByte(Advance(text, 1)) == 0xFF) {
        s_.altGlyphPending = 1;
        return;
    }
    CopyCountedText(text);
    StrokeTextAt(x, y, size);
}

void Driver::StrokeTextRel(FarPtr text, int16_t dx, int16_t dy, int16_t size) {
    CopyCountedText(text);
    StrokeTextAt(Wrap(s_.penX + dx), Wrap(s_.penY + dy), size);
}

// Size 1 at zoom 1 goes to the faster bitmap text, except a lone character of code 20h or
// less (a symbol glyph or the space), which bitmap text could not draw.
void Driver::StrokeTextAt(int16_t x, int16_t y, int16_t size) {
    s_.penX = x;
    s_.penY = y;
    const bool lone = textBuffer[0] == 1 && textBuffer[1] <= 0x20;
    if (size == 1 && s_.zoom == 1 && !lone) {
        RenderBitmapText(x, y);
        s_.altGlyphPending = 0;
        return;
    }
    RenderStrokeText(size);
}

// Offsets and the per-character steps are signed 16-bit products that wrap, so a huge size
// draws wrapped strokes, clipped by LineRel, and every loop still ends with the string.
void Driver::RenderStrokeText(int16_t size) {
    const int16_t startX = s_.penX;
    const int16_t startY = s_.penY;
    const int n = textBuffer[0];
    if (n != 0 && size != 0) {
        const int16_t s = Wrap(size < 0 ? -size : size);
        int16_t adjX = 0;
        int16_t adjY = 0;
        if (size < 0) {  // a column read from the top: each character 10 units below the last
            adjX = Wrap(-8 * s);
            adjY = Wrap(10 * s);
            s_.penX = Wrap(s_.penX + 8 * s);
            s_.penY = Wrap(s_.penY - 10 * s);
        }
        for (int k = 0; k < n; ++k) {
            const uint8_t c = textBuffer[1 + k];
            s_.penX = Wrap(s_.penX + adjX);
            s_.penY = Wrap(s_.penY + adjY);
            if (c & 0x80) {  // the bar, one unit above the cap height across the cell
                const int16_t px = s_.penX;
                const int16_t py = s_.penY;
                s_.penY = Wrap(s_.penY - 8 * s);
                LineRel(Wrap(8 * s), 0);
                s_.penX = px;
                s_.penY = py;
            }
            const uint8_t g = c & 0x7F;
            const uint16_t* glyph = kStrokeFont.main[g];
            if (s_.altGlyphPending) {
                s_.altGlyphPending = 0;
                if (g < 32) glyph = kStrokeFont.alternate[g];
            }
            DrawStrokeGlyph(glyph, s);
        }
    }
    s_.penX = startX;
    s_.penY = startY;
    s_.altGlyphPending = 0;
}

void Driver::DrawStrokeGlyph(const uint16_t* words, int16_t scale) {
    for (; *words != 0; ++words) {
        const int16_t ddx = Wrap(stroke_words::Dx(*words) * scale);
        const int16_t ddy = Wrap(stroke_words::Dy(*words) * scale);
        if (stroke_words::Draws(*words)) {
            LineRel(ddx, ddy);
        } else {
            s_.penX = Wrap(s_.penX + ddx);
            s_.penY = Wrap(s_.penY + ddy);
        }
    }
}

}  // namespace sigma400
