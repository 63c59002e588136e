// The host's cursor: a crosshair of two inverted one-pixel bars, or the arrow sprite written
// over the screen with the bytes under it kept for its removal. At most one cursor is on the
// screen; every PlaceCursor removes the shown one before it draws the next.
#include "cursor/cursor_sprite.h"
#include "cursor/cursor_storage.h"
#include "display/plane_writer.h"
#include "display/tables.h"
#include "frame/driver.h"

namespace sigma400 {

namespace {

constexpr int kLastSpriteRow = Driver::kMaxY - 1;  // the sprite never touches the last row

// The save area holds plane 3's bytes first, then plane 2's, 1's and 0's.
constexpr int SavedPlaneIndex(int plane) {
    return 3 - plane;
}

// Two bars, each one pixel wide at every zoom and clipped to the window as InvertRect clips.
// The centre is inverted twice and keeps its colour, so a size of 0 changes nothing, and a
// negative size makes both bars reversed rectangles, which draw nothing. The bars are kept as they
// lie on the screen, so that hiding inverts the same pixels whatever view is in force by then.
void ShowCrosshair(Driver& d, int16_t x, int16_t y, int16_t size) {
    CrosshairBars& bars = d.cursorStorage.crosshair;
    bars.count = 0;
    const int16_t ends[2][4] = {
        {x, static_cast<int16_t>(y - size), x, static_cast<int16_t>(y + size)},
        {static_cast<int16_t>(x - size), y, static_cast<int16_t>(x + size), y}};
    for (const auto& e : ends) {
        ScreenRect& bar = bars.bar[bars.count];
        if (d.MapRect(e[0], e[1], e[2], e[3], &bar)) {
            d.InvertScreenRect(bar);
            ++bars.count;
        }
    }
}

// Inverting the kept bars a second time removes them.
void HideCrosshair(Driver& d) {
    CrosshairBars& bars = d.cursorStorage.crosshair;
    for (int i = 0; i < bars.count; ++i) d.InvertScreenRect(bars.bar[i]);
    bars.count = 0;
}

// The sprite at screen point (sx, sy), on the screen with `rows` rows: every plane's bytes
// under it are saved, then become (saved AND mask) OR image, whatever the colour and mode.
void DrawSprite(Driver& d, int sx, int sy, int rows) {
    CursorStorage& cursor = d.cursorStorage;
    CursorSaveArea& area = cursor.saveArea;
    const int shift = sx & 7;
    area.offset = Driver::PixelAddress(sx, sy);
    area.bytesPerRow = shift == 0 ? 1 : 2;
    area.rows = static_cast<uint8_t>(rows);

    // The rows shifted into a two-byte window: the mask filled with 1 bits and the image
    // with 0 bits outside the sprite's eight columns.
    for (int i = 0; i < rows; ++i) {
        const unsigned mask = 0xFF00u | kCursorSprite.mask[i];
        const unsigned wideMask = ((mask << 8) | 0xFFu) >> shift;
        const unsigned wideImage = (unsigned{kCursorSprite.image[i]} << 8) >> shift;
        cursor.shiftedMask[i][0] = static_cast<uint8_t>(wideMask >> 8);
        cursor.shiftedMask[i][1] = static_cast<uint8_t>(wideMask);
        cursor.shiftedImage[i][0] = static_cast<uint8_t>(wideImage >> 8);
        cursor.shiftedImage[i][1] = static_cast<uint8_t>(wideImage);
    }

    const int perPlane = rows * area.bytesPerRow;
    ForEachPlane(d, 0x0F, [&](PlaneWindow window, int p) {
        uint8_t* saved = area.bytes + SavedPlaneIndex(p) * perPlane;
        uint16_t offset = area.offset;
        for (int i = 0; i < rows; ++i, offset = Driver::RowStepDown(offset)) {
            for (int b = 0; b < area.bytesPerRow; ++b) {
                const uint8_t screen = window[offset + b];
                *saved++ = screen;
                window[offset + b] = static_cast<uint8_t>((screen & cursor.shiftedMask[i][b]) |
                                                          cursor.shiftedImage[i][b]);
            }
        }
    });
}

// Puts the saved bytes back where they were taken, whatever the view is now. The record is
// only ever written by DrawSprite; its counts are still held to the save area's size and its
// offsets to the 32 KB window, so a damaged record cannot write elsewhere.
void RemoveSprite(Driver& d) {
    const CursorSaveArea& area = d.cursorStorage.saveArea;
    const int perRow = area.bytesPerRow == 1 ? 1 : 2;
    const int rows = area.rows < CursorSpriteRows::kRows ? area.rows : CursorSpriteRows::kRows;
    ForEachPlane(d, 0x0F, [&](PlaneWindow window, int p) {
        const uint8_t* saved = area.bytes + SavedPlaneIndex(p) * rows * perRow;
        uint16_t offset = area.offset;
        for (int i = 0; i < rows; ++i, offset = Driver::RowStepDown(offset)) {
            for (int b = 0; b < perRow; ++b)
                window[(offset + b) & (CardFacts::kPlaneBytes - 1)] = *saved++;
        }
    });
}

}  // namespace

void Driver::PlaceCursor(uint8_t show, int16_t x, int16_t y) {
    if (s_.cursorStyle != 0) {
        if (s_.cursorShown) {
            HideCrosshair(*this);
            s_.cursorShown = 0;
        }
        if (show) {
            s_.cursorX = x;
            s_.cursorY = y;
            ShowCrosshair(*this, x, y, s_.cursorSize);
            s_.cursorShown = 1;
        }
        return;
    }

    if (s_.cursorShown) {
        RemoveSprite(*this);
        s_.cursorShown = 0;
    }
    if (!show) return;
    // World offsets from the window's corner, 16-bit like every world difference. A sprite
    // left of or above the corner is not drawn; to the right and below it is held to the
    // screen only, so it may stand partly outside the window.
    const int16_t ox = static_cast<int16_t>(x - s_.windowXMin);
    if (ox < 0) return;
    const int16_t oy = static_cast<int16_t>(y - s_.windowYMin);
    if (oy < 0) return;
    // ZoomLookup keeps offsets beyond the ZoomTable off the table; whatever they map to, a
    // sprite that does not lie wholly on the screen (a negative origin puts it left of
    // column 0 or above row 0, a large one past the right or bottom edge) is left undrawn.
    const int sx = ZoomLookup(static_cast<uint16_t>(ox)) + s_.originX;
    if (sx < 0 || sx + 7 > kMaxX) return;
    const int sy = ZoomLookup(static_cast<uint16_t>(oy)) + s_.originY;
    if (sy < 0 || sy > kLastSpriteRow) return;
    const int rows = kLastSpriteRow + 1 - sy;
    DrawSprite(*this, sx, sy, rows < CursorSpriteRows::kRows ? rows : CursorSpriteRows::kRows);
    s_.cursorShown = 1;
}

void Driver::SetCursorStyle(uint8_t style, int16_t size) {
    PlaceCursor(0, 0, 0);
    s_.cursorStyle = style;
    s_.cursorSize = size;
}

}  // namespace sigma400
