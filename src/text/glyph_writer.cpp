// The glyph writer, eight pixels at a time into the planes, and the identification line.
#include "display/plane_writer.h"
#include "frame/driver.h"
#include "frame/image.h"
#include "text/bitmap_font.h"

namespace sigma400 {
namespace {

// The glyph rows of one plane, from row sy upwards, and the bar row when asked for. A byte
// column that is not a multiple of 8 takes the two halves of each shifted row.
template <class Op>
void WriteGlyphPlane(PlaneWindow w, const uint16_t* offsets, const uint8_t* rows, int shift,
                     int count) {
    if (shift == 0) {
        for (int r = 0; r < count; ++r) Op::Apply(w + offsets[r], rows[r]);
        return;
    }
    for (int r = 0; r < count; ++r) {
        PlaneWindow b = w + offsets[r];
        Op::Apply(b, static_cast<uint8_t>(rows[r] >> shift));
        Op::Apply(b + 1, static_cast<uint8_t>(rows[r] << (8 - shift)));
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
    ForEachColourPlane(*this, [&](PlaneWindow w, auto op) {
        WriteGlyphPlane<decltype(op)>(w, offsets, rows, shift, count);
    });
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
