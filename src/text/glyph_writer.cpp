// The glyph writer, eight pixels at a time into the planes, and the identification line.
#include "display/plane_writer.h"
#include "frame/driver.h"
#include "frame/image.h"
#include "text/bitmap_font.h"

namespace sigma400 {
namespace {

// Cells are laid out and written kChunkCells at a time.
constexpr int kChunkCells = 16;

// The rows of a run of cells, as the bytes they touch: row 0 is the cells' bottom row, rows 1
// to 7 the ones above it, row 8 the bar. A run that does not begin on a byte touches one byte
// more than it has cells; the right half of each cell's row and the left half of the next
// cell's share a byte, with no pixel in common.
struct CellRows {
    uint8_t bytes[9][kChunkCells + 1];
};

// The glyph row v at the cell whose byte is at[0], with the run's shift: at[0] takes the high
// byte of the row widened to 16 bits and shifted, at[1] the low byte; at[1] is the next
// cell's byte, which no cell has touched yet.
inline void Spread(uint8_t* at, uint8_t v, unsigned shift) {
    const auto wide = static_cast<uint16_t>(v << (8 - shift));
    at[0] = static_cast<uint8_t>(at[0] | wide >> 8);
    at[1] = static_cast<uint8_t>(wide);
}

// The rows of one plane: each row's bytes from the row's first byte on.
template <class Op>
void WriteCellRows(PlaneWindow w, const uint16_t* offsets, const CellRows& rows, int rowCount,
                   int width) {
    for (int r = 0; r < rowCount; ++r) {
        const PlaneWindow p = w + offsets[r];
        const uint8_t* const bytes = rows.bytes[r];
        for (int i = 0; i < width; ++i) Op::Apply(p + i, bytes[i]);
    }
}

}  // namespace

void Driver::GlyphWriter(uint8_t code, int sx, int sy) {
    GlyphRun(&code, 1, sx, sy);
}

// A cell that does not lie wholly on the screen is left out, bar and all, so that a window or
// origin that reaches past the screen never writes outside the frame buffer. The bar of a
// cell whose top row is near row 0 would lie above the screen; then only the bar is left out.
//
// The cells lie side by side on the same rows, so the rows' offsets and the shift serve
// every cell; each glyph row is shifted once, into the run's row bytes, and each plane then
// takes the rows a byte at a time. A zero byte (the place of a code below 20h) changes
// nothing in either mode, and the bytes of different cells share no pixel, so the planes are
// those of writing the cells one by one.
void Driver::GlyphRun(const uint8_t* codes, int n, int sx, int sy) {
    if (n <= 0 || sy - 7 < 0 || sy > kMaxY || sx > kMaxX - 7) return;
    // The cells k with 0 <= sx + 8k <= kMaxX - 7.
    const int first = sx < 0 ? (7 - sx) / 8 : 0;
    const int lastOnScreen = (kMaxX - 7 - sx) / 8;
    const int last = lastOnScreen < n - 1 ? lastOnScreen : n - 1;
    const unsigned shift = static_cast<unsigned>(sx) & 7;
    const bool barOnScreen = sy - 9 >= 0;
    // Rows sy down to sy - 7 and the bar on sy - 9 (row sy - 8 is skipped).
    uint16_t offsets[9];
    for (int r = 0; r < 8; ++r) offsets[r] = kRowOffsetTable.row[sy - r];
    offsets[8] = barOnScreen ? kRowOffsetTable.row[sy - 9] : 0;
    for (int k0 = first; k0 <= last; k0 += kChunkCells) {
        const int cells = last - k0 + 1 < kChunkCells ? last - k0 + 1 : kChunkCells;
        CellRows rows{};
        bool bar = false;
        for (int c = 0; c < cells; ++c) {
            const uint8_t code = codes[k0 + c];
            const uint8_t g = code & 0x7F;
            if (g < 0x20) continue;
            const uint8_t* const glyph = kBitmapFont8x8.glyph[g - 0x20];
            for (int r = 0; r < 8; ++r) Spread(rows.bytes[r] + c, glyph[r], shift);
            if ((code & 0x80) != 0 && barOnScreen) {
                bar = true;
                Spread(rows.bytes[8] + c, 0xFF, shift);
            }
        }
        const int rowCount = bar ? 9 : 8;
        const int width = shift != 0 ? cells + 1 : cells;
        const auto column = static_cast<uint16_t>(static_cast<unsigned>(sx + 8 * k0) >> 3);
        ForEachColourPlane(*this, [&](PlaneWindow w, auto op) {
            WriteCellRows<decltype(op)>(w + column, offsets, rows, rowCount, width);
        });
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
