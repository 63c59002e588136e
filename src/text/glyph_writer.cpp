// The glyph writer, eight pixels at a time into the planes, and the identification line.
#include "frame/driver.h"
#include "frame/image.h"
#include "text/bitmap_font.h"

namespace sigma400 {
namespace {

// One byte of pixels combined with the screen's: Or sets the glyph's bits, Xor inverts them.
template <DrawMode kMode>
inline uint8_t Combine(uint8_t screen, uint8_t bits) {
    return static_cast<uint8_t>(kMode == DrawMode::Or ? screen | bits : screen ^ bits);
}

// The glyph rows of one plane, from row sy upwards, and the bar row when asked for. A byte
// column that is not a multiple of 8 takes the two halves of each shifted row.
template <DrawMode kMode>
void WriteGlyphPlane(uint8_t* w, const uint16_t* offsets, const uint8_t* rows, int shift,
                     int count) {
    if (shift == 0) {
        for (int r = 0; r < count; ++r) w[offsets[r]] = Combine<kMode>(w[offsets[r]], rows[r]);
        return;
    }
    for (int r = 0; r < count; ++r) {
        uint8_t* b = w + offsets[r];
        b[0] = Combine<kMode>(b[0], static_cast<uint8_t>(rows[r] >> shift));
        b[1] = Combine<kMode>(b[1], static_cast<uint8_t>(rows[r] << (8 - shift)));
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
    // Rows 0 to 7 of the glyph, then the bar as a ninth row on sy - 9 (row sy - 8 is skipped).
    uint8_t rows[9];
    for (int r = 0; r < 8; ++r) rows[r] = kBitmapFont8x8.glyph[g - 0x20][r];
    rows[8] = 0xFF;
    const int count = (code & 0x80) != 0 && sy - 9 >= 0 ? 9 : 8;
    // The row offsets are walked up once with RowStepUp and serve every plane.
    uint16_t offsets[9];
    offsets[0] = PixelAddress(sx, sy);
    for (int r = 1; r < 8; ++r) offsets[r] = RowStepUp(offsets[r - 1]);
    if (count == 9) offsets[8] = RowStepUp(RowStepUp(offsets[7]));
    const int shift = sx & 7;
    for (uint8_t p = 0; p < 4; ++p) {
        if (!(s_.hardwareColour & (1u << p))) continue;
        SelectPlane(p);
        if (s_.drawMode == DrawMode::Or) {
            WriteGlyphPlane<DrawMode::Or>(Window(), offsets, rows, shift, count);
        } else {
            WriteGlyphPlane<DrawMode::Xor>(Window(), offsets, rows, shift, count);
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
