// The view slots: window, origin, zoom and its table, the queries, settings save and restore.
#include "frame/driver.h"
#include "frame/zoom_table.h"

namespace sigma400 {

FarPtr Driver::GetScratchBuffer() {
    return s_.scratchFirstHalf;
}

void Driver::GetScreenLimits(FarPtr maxXOut, FarPtr maxYOut) {
    m_.memory.WriteWord(maxXOut, kMaxX);
    m_.memory.WriteWord(maxYOut, kMaxY);
}

uint8_t Driver::GetColour() {
    return s_.colour;
}

uint16_t Driver::GetZoom() {
    return s_.zoom;
}

void Driver::SetWindow(int16_t xMin, int16_t yMin, int16_t xMax, int16_t yMax) {
    s_.windowXMin = xMin;
    s_.windowYMin = yMin;
    s_.windowXMax = xMax;
    s_.windowYMax = yMax;
}

void Driver::SetOrigin(int16_t x, int16_t y) {
    s_.originX = x;
    s_.originY = y;
}

// A divisor other than 1 needs its values in the ZoomTable. When there is no table, or the
// values would run past the table's block (a divisor beyond the one the block was sized
// for), the call is refused and the zoom stays as it was: nothing is written outside the
// block. The refusal without a table comes first, so that 0xFFFF, the mark of a table that
// holds no divisor, is not taken for a filled table when there is none at all.
void Driver::SetZoom(uint16_t zoom) {
    if (zoom == 1) {
        s_.zoom = 1;
        return;
    }
    if (s_.zoomTableSegment == 0) return;
    if (zoom == s_.zoomTableFor) {
        s_.zoom = zoom;
        return;
    }
    const uint32_t count = ZoomTableValues(zoom);
    const uint32_t entries = count * zoom;  // ZoomTableEntries(zoom)
    if (entries > ZoomTableCapacity()) return;
    const uint32_t base = LinearAddress(FarPtr{s_.zoomTableSegment, 0});
    uint32_t i = 0;
    for (uint32_t v = 0; v < count; ++v) {
        for (uint32_t k = 0; k < zoom; ++k, ++i) {
            m_.memory.WriteLinear(base + 2 * i, static_cast<uint8_t>(v));
            m_.memory.WriteLinear(base + 2 * i + 1, static_cast<uint8_t>(v >> 8));
        }
    }
    s_.zoomTableFor = zoom;
    s_.zoom = zoom;
}

// Entry w of the ZoomTable. An offset beyond the table's block, or a zoom other than 1 with
// no table at all (a restored zoom after the table was released), maps arithmetically as
// w div zoom, which is what the table would hold; zoom 0 then maps as zoom 1.
uint16_t Driver::ZoomLookup(uint16_t w) const {
    if (s_.zoom == 1) return w;
    if (w < ZoomTableCapacity()) {
        const uint32_t a = LinearAddress(FarPtr{s_.zoomTableSegment, 0}) + 2u * w;
        return static_cast<uint16_t>(m_.memory.ReadLinear(a) | (m_.memory.ReadLinear(a + 1) << 8));
    }
    return s_.zoom ? static_cast<uint16_t>(w / s_.zoom) : w;
}

void Driver::SaveSettings() {
    s_.savedSettings = s_.settings();
}

// The saved colour passes through the colour map in force now; the saved zoom is taken as
// it is, without refilling the ZoomTable.
void Driver::RestoreSettings() {
    s_.settings() = s_.savedSettings;
    SetColour(s_.colour);
}

}  // namespace sigma400
