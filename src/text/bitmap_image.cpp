// DrawBitmap: a one-bit image placed relative to the pen, cut to the window in whole rows at
// the top and bottom and whole bytes at the sides, optionally transformed first.
//
// One image pixel is one screen pixel at every zoom, so in world units a pixel covers
// zoom x zoom units: the cuts round a world overhang up to whole image pixels (Up), and the
// screen point is the mapped world offset, rounded toward zero on both sides of the window's
// corner (Map).
//
// World extents and cuts are computed in 64 bits. Wherever the 16-bit sums do not overflow
// the values are the same; an image whose extent would run past 32,767 world units is cut at
// the window instead of wrapping round onto the screen.
#include "frame/driver.h"
#include "text/text_internals.h"

namespace sigma400 {

namespace {

// w div zoom through the ZoomTable for offsets the table can index; wider offsets, which
// only images larger than the 16-bit world produce, divide directly. ZoomLookup itself never
// divides by zero, and neither does the division here at zoom 0.
int64_t ZoomWide(const Driver& d, int64_t w) {
    const uint16_t zoom = d.State().zoom;
    if (w <= 0xFFFF) return d.ZoomLookup(static_cast<uint16_t>(w));
    return zoom ? w / zoom : w;
}

// Whole image pixels covering a world overhang of v units, rounded up; 0 unless v > 0.
// At zoom 0 the world extents are 0, so every overhang is 0 or less and this returns 0
// without reaching the table.
int64_t Up(const Driver& d, int64_t v) {
    if (v <= 0) return 0;
    const uint16_t zoom = d.State().zoom;
    if (zoom == 1) return v;
    return ZoomWide(d, v + zoom - 1);
}

// Screen pixels of a window-relative world offset, rounded toward zero on either side.
int64_t Map(const Driver& d, int64_t w) {
    if (d.State().zoom == 1) return w;
    return w >= 0 ? ZoomWide(d, w) : -ZoomWide(d, -w);
}

}  // namespace

void Driver::DrawBitmap(FarPtr bits, uint16_t rows, uint16_t bytesPerRow, int16_t dx, int16_t dy,
                        uint16_t lastColumn, uint16_t lastRow, uint8_t transform) {
    // The pen moves to the image's top-left corner whatever is drawn.
    s_.penX = static_cast<int16_t>(s_.penX + dx);
    s_.penY = static_cast<int16_t>(s_.penY + dy);
    const int64_t x = s_.penX;
    const int64_t y = s_.penY;
    if (x > s_.windowXMax || y > s_.windowYMax) return;

    const int64_t h = rows;
    const int64_t wz = 8 * int64_t{bytesPerRow} * s_.zoom;
    const int64_t hz = h * s_.zoom;
    if (x + wz < s_.windowXMin || y + hz < s_.windowYMin) return;

    const int64_t cutBottom = Up(*this, (y + hz - 1) - s_.windowYMax);
    const int64_t cutTop = Up(*this, s_.windowYMin - y);
    const int64_t cutRight = Up(*this, (x + wz - 1) - s_.windowXMax);
    const int64_t cutLeft = Up(*this, s_.windowXMin - x);

    // Off-screen values are kept as they are: the writer discards what is not on the screen.
    const int64_t sx = s_.originX + Map(*this, x - s_.windowXMin);
    const int64_t sy = s_.originY + Map(*this, y - s_.windowYMin) + cutTop;

    // Row offsets in the image wrap within its segment, as the 8086's do. A transformed image
    // is read from its half with the host's rows and bytesPerRow; values larger than the
    // result read on within the ScratchBuffer's segment, which is still host memory.
    FarPtr image = bits;
    if (cutLeft == 0 && cutRight == 0) {
        const int64_t n = h - cutTop - cutBottom;
        if (n <= 0) return;
        if (transform != 0 && !BitmapTransform(*this, image, lastColumn, lastRow, transform))
            return;
        BitmapBlit(*this, Advance(image, static_cast<uint16_t>(cutTop * bytesPerRow)),
                   static_cast<int>(n), bytesPerRow, static_cast<int>(sx), static_cast<int>(sy));
        return;
    }

    // A byte with any pixel outside the window is left out whole.
    const int64_t leftBytes = (cutLeft + 7) / 8;
    const int64_t rightBytes = (cutRight + 7) / 8;
    const int64_t m = bytesPerRow - leftBytes - rightBytes;
    if (m <= 0) return;
    int64_t n = h - cutBottom;
    if (n <= 0) return;
    n -= cutTop;
    if (n <= 0) return;
    if (transform != 0 && !BitmapTransform(*this, image, lastColumn, lastRow, transform)) return;
    for (int64_t j = 0; j < n; ++j) {
        const int64_t start = (cutTop + j) * bytesPerRow + leftBytes;
        BitmapBlit(*this, Advance(image, static_cast<uint16_t>(start)), 1, static_cast<int>(m),
                   static_cast<int>(sx + 8 * leftBytes), static_cast<int>(sy + j));
    }
}

}  // namespace sigma400
