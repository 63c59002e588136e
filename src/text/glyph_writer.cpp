// The glyph writer, eight pixels at a time into the planes, and the identification line.
#include "frame/driver.h"
#include "frame/image.h"
#include "text/bitmap_font.h"

namespace sigma400 {
namespace {

// Combines one byte of pixels into the window; Xor inverts the set bits, Or sets them.
template <DrawMode kMode>
inline void Combine(uint8_t* w, uint16_t offset, uint8_t bits) {
    if constexpr (kMode == DrawMode::Or) {
        w[offset] = static_cast<uint8_t>(w[offset] | bits);
    } else {
        w[offset] = static_cast<uint8_t>(w[offset] ^ bits);
    }
}

// The eight glyph rows of one plane from row sy upwards, then the bar row if asked for. A byte
// column that is not a multiple of 8 takes the two halves of each shifted row.
template <DrawMode kMode>
void WriteGlyphPlane(uint8_t* w, uint16_t offset, const uint8_t* rows, int shift, bool bar) {
    if (shift == 0) {
        for (int r = 0; r < 8; ++r) {
            Combine<kMode>(w, offset, rows[r]);
            offset = Driver::RowStepUp(offset);
        }
        if (bar) Combine<kMode>(w, Driver::RowStepUp(offset), 0xFF);
        return;
    }
    for (int r = 0; r < 8; ++r) {
        Combine<kMode>(w, offset, static_cast<uint8_t>(rows[r] >> shift));
        Combine<kMode>(w, static_cast<uint16_t>(offset + 1),
                       static_cast<uint8_t>(rows[r] << (8 - shift)));
        offset = Driver::RowStepUp(offset);
    }
    if (bar) {
        offset = Driver::RowStepUp(offset);
        Combine<kMode>(w, offset, static_cast<uint8_t>(0xFF >> shift));
        Combine<kMode>(w, static_cast<uint16_t>(offset + 1),
                       static_cast<uint8_t>(0xFF << (8 - shift)));
    }
}

}  // namespace

// A cell that does not lie wholly on the screen is left out, bar and all, so that a window or
// origin that reaches past the screen never writes outside the frame buffer. The bar of a
// cell whose top row is near row 0 would lie above the screen; then only the bar is left out.
void Driver::GlyphWriter(uint8_t code, int sx, int sy) {
    const uint8_t g = code & 0x7F;
    if (g < 0x20) return;
    if (sx < 0 || sx > kMaxX - 7 || sy - 7 < 0 || sy > kMaxY) return;
    const uint8_t* rows = kBitmapFont8x8.glyph[g - 0x20];
    const bool bar = (code & 0x80) != 0 && sy - 9 >= 0;
    const uint16_t offset = PixelAddress(sx, sy);
    const int shift = sx & 7;
    for (uint8_t p = 0; p < 4; ++p) {
        if (!(s_.hardwareColour & (1u << p))) continue;
        SelectPlane(p);
        if (s_.drawMode == DrawMode::Or) {
            WriteGlyphPlane<DrawMode::Or>(Window(), offset, rows, shift, bar);
        } else {
            WriteGlyphPlane<DrawMode::Xor>(Window(), offset, rows, shift, bar);
        }
    }
}

// The card's name and the version on one line with its bottom row on screen row 28, drawn in
// the current colour and mode; the view and the pen play no part.
void Driver::ShowSignOn() {
    constexpr int kRow = 28;
    const char* const texts[] = {kCardName, kVersionText};
    int sx = 0;
    for (const char* text : texts) {
        for (const char* c = text;; ++c) {
            const uint8_t g = static_cast<uint8_t>(*c) & 0x7F;
            if (g == 0) break;
            if (g >= 0x20) GlyphWriter(g, sx, kRow);
            sx += 8;
        }
    }
}

}  // namespace sigma400
