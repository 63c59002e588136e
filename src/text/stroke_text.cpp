// Stroke text: the four entries, the marker, the hand-over to bitmap text and the renderer
// that draws the strokes of StrokeFont through LineRel.
#include "frame/driver.h"
#include "text/stroke_font.h"
#include "text/text_internals.h"

namespace sigma400 {
namespace {

// v cut to 16 bits, as the 16-bit sums and products of the strokes wrap.
constexpr int16_t Wrap16(int v) {
    return static_cast<int16_t>(v);
}

void DrawStrokeGlyph(Driver& d, const uint16_t* words, int16_t scale) {
    DriverState& state = d.State();
    for (; *words != 0; ++words) {
        const int16_t ddx = Wrap16(stroke_words::Dx(*words) * scale);
        const int16_t ddy = Wrap16(stroke_words::Dy(*words) * scale);
        if (stroke_words::Draws(*words)) {
            d.LineRel(ddx, ddy);
        } else {
            state.penX = Wrap16(state.penX + ddx);
            state.penY = Wrap16(state.penY + ddy);
        }
    }
}

// Offsets and the per-character steps are signed 16-bit products that wrap, so a huge size
// draws wrapped strokes, clipped by LineRel, and every loop still ends with the string.
void RenderStrokeText(Driver& d, int16_t size) {
    const uint8_t* const textBuffer = d.textStorage.textBuffer;
    DriverState& state = d.State();
    const int16_t startX = state.penX;
    const int16_t startY = state.penY;
    const int n = textBuffer[0];
    if (n != 0 && size != 0) {
        const int16_t s = Wrap16(size < 0 ? -size : size);
        int16_t adjX = 0;
        int16_t adjY = 0;
        if (size < 0) {  // a column read from the top: each character 10 units below the last
            adjX = Wrap16(-8 * s);
            adjY = Wrap16(10 * s);
            state.penX = Wrap16(state.penX + 8 * s);
            state.penY = Wrap16(state.penY - 10 * s);
        }
        for (int k = 0; k < n; ++k) {
            const uint8_t c = textBuffer[1 + k];
            state.penX = Wrap16(state.penX + adjX);
            state.penY = Wrap16(state.penY + adjY);
            if (c & 0x80) {  // the bar, one unit above the cap height across the cell
                const int16_t px = state.penX;
                const int16_t py = state.penY;
                state.penY = Wrap16(state.penY - 8 * s);
                d.LineRel(Wrap16(8 * s), 0);
                state.penX = px;
                state.penY = py;
            }
            const uint8_t g = c & 0x7F;
            const uint16_t* glyph = kStrokeFont.main[g];
            if (state.altGlyphPending) {
                state.altGlyphPending = 0;
                if (g < 32) glyph = kStrokeFont.alternate[g];
            }
            DrawStrokeGlyph(d, glyph, s);
        }
    }
    state.penX = startX;
    state.penY = startY;
    state.altGlyphPending = 0;
}

// Size 1 at zoom 1 goes to the faster bitmap text, except a lone character of code 20h or
// less (a symbol glyph or the space), which bitmap text could not draw.
void StrokeTextAt(Driver& d, int16_t x, int16_t y, int16_t size) {
    const uint8_t* const textBuffer = d.textStorage.textBuffer;
    DriverState& state = d.State();
    state.penX = x;
    state.penY = y;
    const bool lone = textBuffer[0] == 1 && textBuffer[1] <= 0x20;
    if (size == 1 && state.zoom == 1 && !lone) {
        RenderBitmapText(d, x, y);
        state.altGlyphPending = 0;
        return;
    }
    RenderStrokeText(d, size);
}

}  // namespace

void Driver::StrokeTextZ(int16_t maxIndex, FarPtr text, int16_t x, int16_t y, int16_t size) {
    s_.penX = x;
    s_.penY = y;
    CopyZeroText(*this, maxIndex, text);
    StrokeTextAt(*this, s_.penX, s_.penY, size);  // an empty copy is never the marker
}

void Driver::StrokeTextZRel(int16_t maxIndex, FarPtr text, int16_t dx, int16_t dy, int16_t size) {
    s_.penX = Wrap16(s_.penX + dx);
    s_.penY = Wrap16(s_.penY + dy);
    CopyZeroText(*this, maxIndex, text);
    StrokeTextAt(*this, s_.penX, s_.penY, size);
}

// The marker, a length of 0 followed by FFh, asks that the first character of the next
// stroke-text call come from the alternate set; it draws nothing and leaves the pen alone.
void Driver::StrokeText(FarPtr text, int16_t x, int16_t y, int16_t size) {
    if (m_.memory.ReadByte(text) == 0 && m_.memory.ReadByte(Advance(text, 1)) == 0xFF) {
        s_.altGlyphPending = 1;
        return;
    }
    CopyCountedText(*this, text);
    StrokeTextAt(*this, x, y, size);
}

void Driver::StrokeTextRel(FarPtr text, int16_t dx, int16_t dy, int16_t size) {
    CopyCountedText(*this, text);
    StrokeTextAt(*this, Wrap16(s_.penX + dx), Wrap16(s_.penY + dy), size);
}

}  // namespace sigma400
