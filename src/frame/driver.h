// The driver: one object that owns the driver's state, its tables and working storage, and
// implements the 52 slots of the entry table as member functions of the same names. A slot's
// number and arguments are stated once, in its row of the slot table (slot_rows.h).
//
// The slots and the operations that several subsystems or the tests use (RasterLine,
// SplitSpan, PlotRelativePoint, ...) are members; hosts reach the driver only through
// FarCall. Each subsystem keeps its working storage in a struct of its own folder, held here,
// and its inner operations as free functions over Driver& in its own files (for example
// lines/line_internals.h), so that the state and this header stay small.
#pragma once

#include <cstddef>
#include <cstdint>

#include "cursor/cursor_storage.h"
#include "display/plane_ops.h"
#include "display/screen_rect.h"
#include "display/tables.h"
#include "frame/driver_state.h"
#include "lines/line_storage.h"
#include "platform/far_ptr.h"
#include "platform/machine.h"
#include "shapes/shape_storage.h"
#include "text/text_storage.h"

namespace sigma400 {

// What a slot hands back as the value of its far call.
enum class ResultKind : uint8_t { None, Byte, Word, Far };

struct SlotResult {
    ResultKind kind = ResultKind::None;
    uint16_t value = 0;  // Byte and Word results
    FarPtr pointer{};    // Far results
};

// One (byte index in a row, mask) pair of a cut span.
struct SpanPair {
    uint16_t byte;
    uint8_t mask;
};

class Driver {
  public:
    static constexpr uint16_t kDefaultCodeSegment = 0x1234;
    static constexpr int kMaxX = CardFacts::kWidth - 1;
    static constexpr int kMaxY = CardFacts::kHeight - 1;
    static constexpr int kColourCount = 16;
    static bool OnScreen(int x, int y) { return x >= 0 && x <= kMaxX && y >= 0 && y <= kMaxY; }

    // A driver whose image has been loaded at `codeSegment`.
    // constexpr, so that a driver can be laid out whole at compile time (the 16-bit image's
    // static one is initialised data, which no code has to build).
    constexpr explicit Driver(Machine& machine, uint16_t codeSegment = kDefaultCodeSegment)
        : m_(machine) {
        s_.codeSegment = codeSegment;
    }

    Machine& machine() { return m_; }
    DriverState& State() { return s_; }
    const DriverState& State() const { return s_; }
    // The state as a member of any driver object: a loader that holds a driver only as bytes
    // (the 16-bit image's static one) finds the state's place through it at compile time.
    static constexpr DriverState Driver::*StateMember();

    // ---- The host's side: a far call into the image --------------------------------------
    // `words` are the argument words in the order the host pushes them (first argument
    // first, a far pointer's segment before its offset). Offset 0 is the load entry; every
    // other target must be an entry of the EntryTable. Returns false, doing nothing, for a
    // target that is no entry point or too few argument words.
    bool FarCall(FarPtr target, CallWords words, size_t count, SlotResult* result);

    // ---- Driver frame: load, view, open and close (src/frame) ----------------------------
    uint16_t LoadEntry(FarPtr handshake);

    uint16_t OpenDisplay(FarPtr scratchSegmentOut, uint16_t maxZoom, FarPtr statusOut);
    void CloseDisplay();
    uint16_t PrepareBuffers(FarPtr scratchSegmentOut, uint16_t maxZoom, FarPtr statusOut);
    void ReleaseBuffers();
    FarPtr GetScratchBuffer();
    void GetScreenLimits(FarPtr maxXOut, FarPtr maxYOut);
    uint8_t GetColour();
    uint16_t GetZoom();
    void SetZoom(uint16_t zoom);
    void SetWindow(int16_t xMin, int16_t yMin, int16_t xMax, int16_t yMax);
    void SetOrigin(int16_t x, int16_t y);
    void SaveSettings();
    void RestoreSettings();

    // T(w): the zoom mapping of a window-relative world offset, through the ZoomTable.
    uint16_t ZoomLookup(uint16_t w) const;
    // The world-to-screen mapping of a clipped point, computed wide so that a mapping that
    // leaves the screen can be recognised and its pixels discarded. Zoom 1, the common
    // case, needs no call.
    int MapX(int16_t x) const {
        const auto w = static_cast<uint16_t>(x - s_.windowXMin);
        return (s_.zoom == 1 ? w : ZoomLookup(w)) + s_.originX;
    }
    int MapY(int16_t y) const {
        const auto w = static_cast<uint16_t>(y - s_.windowYMin);
        return (s_.zoom == 1 ? w : ZoomLookup(w)) + s_.originY;
    }
    // Words the ZoomTable's block holds (0 when there is none).
    uint32_t ZoomTableCapacity() const {
        return s_.zoomTableSegment ? s_.zoomTableParagraphs * 8u : 0u;
    }
    bool HasScratch() const { return s_.HasScratch(); }

    // ---- Display memory: writers, colours, rectangles, regions (src/display) -------------
    void SetColour(uint8_t colour);
    void SetHighlightMode();
    void SetNormalMode();
    void SetXorMode();
    void ClearRect(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
    void FillRect(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
    void InvertRect(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
    void SaveRegion(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
    void RestoreRegion();
    void SnapshotRows(uint16_t firstRow, uint16_t rowCount, FarPtr descriptorOut);

    // The rectangle slots' front end: the world rectangle clipped to the window, mapped
    // through the zoom and the origin and cut to the screen; false when nothing is left.
    bool MapRect(int16_t x1, int16_t y1, int16_t x2, int16_t y2, ScreenRect* out) const;
    // InvertRect's body: every plane of a rectangle already on the screen inverted.
    void InvertScreenRect(const ScreenRect& r);

    // Until OpenDisplay has asked the card for its I/O base there is no plane-select port,
    // and port 0 of a PC belongs to the DMA controller: no OUT is made, and the writes go to
    // whatever plane the window shows.
    void SelectPlane(uint8_t p) {
        if (s_.planeSelectPort != 0) m_.Out(s_.planeSelectPort, p);
    }
    PlaneWindow Window() { return m_.card.Window(); }
    static uint16_t PixelAddress(int x, int y);
    static uint16_t RowStepDown(uint16_t offset);
    static uint16_t RowStepUp(uint16_t offset);
    // Cuts pixels x1..x2 (x1 <= x2, both on the screen) of a row into at most 80 pairs;
    // returns the number of pairs.
    static int SplitSpan(int x1, int x2, SpanPair* pairs);
    // One pixel in the current colour and mode; a pixel off the screen is discarded.
    void PlotPixel(int x, int y);

    // ---- Line graphics (src/lines) -------------------------------------------------------
    void Reserved18(uint16_t a, uint16_t b, uint16_t c);
    void WideLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
    void WideLineRel(int16_t dx, int16_t dy);
    void PatternLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
    void PatternLineRel(int16_t dx, int16_t dy);
    void DrawGrid(uint16_t spacing);
    void DrawGridOffset(uint16_t spacing, uint16_t offsetX, uint16_t offsetY);
    void PlotPoints(int16_t count, FarPtr points);
    void Line(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
    void LineRel(int16_t dx, int16_t dy);
    void MoveTo(int16_t x, int16_t y);
    void MoveRel(int16_t dx, int16_t dy);

    // Screen-coordinate rasterizers. Endpoints off the screen are accepted: their
    // off-screen pixels are discarded.
    void RasterLine(int x0, int y0, int x1, int y1);
    void RasterPatternLine(int x0, int y0, int x1, int y1);
    void PlotRelativePoint(int16_t dx, int16_t dy);

    // ---- Curves and areas (src/shapes) ---------------------------------------------------
    void DrawArcBand(int16_t centreX, int16_t centreY, int16_t startX, int16_t startY, int16_t endX,
                     int16_t endY, int16_t radius, int16_t width);
    void DrawOval(int16_t centreX, int16_t centreY, uint16_t radiusX, uint16_t radiusY,
                  uint8_t fill);
    void DrawOvalRel(int16_t dx, int16_t dy, uint16_t radiusX, uint16_t radiusY, uint8_t fill);
    void DrawTrack(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t width, uint8_t style);
    void DrawTrackRel(int16_t dx, int16_t dy, uint16_t width, uint8_t style);

    static uint16_t RoundedSquareRoot(uint32_t n);
    static uint16_t TrackLength(uint16_t a, uint16_t b);

    // ---- Text and images (src/text) ------------------------------------------------------
    void ShowSignOn();
    void DrawBitmap(FarPtr bits, uint16_t rows, uint16_t bytesPerRow, int16_t dx, int16_t dy,
                    uint16_t lastColumn, uint16_t lastRow, uint8_t transform);
    void BitmapTextZ(int16_t maxIndex, FarPtr text, int16_t x, int16_t y);
    void BitmapTextZRel(int16_t maxIndex, FarPtr text, int16_t dx, int16_t dy);
    void StrokeTextZ(int16_t maxIndex, FarPtr text, int16_t x, int16_t y, int16_t size);
    void StrokeTextZRel(int16_t maxIndex, FarPtr text, int16_t dx, int16_t dy, int16_t size);
    void BitmapText(FarPtr text, int16_t x, int16_t y);
    void BitmapTextRel(FarPtr text, int16_t dx, int16_t dy);
    void StrokeText(FarPtr text, int16_t x, int16_t y, int16_t size);
    void StrokeTextRel(FarPtr text, int16_t dx, int16_t dy, int16_t size);

    void GlyphWriter(uint8_t code, int sx, int sy);
    // The n cells of codes[] side by side from screen point (sx, sy) on, as GlyphWriter
    // writes each.
    void GlyphRun(const uint8_t* codes, int n, int sx, int sy);

    // ---- Cursor (src/cursor) -------------------------------------------------------------
    void PlaceCursor(uint8_t show, int16_t x, int16_t y);
    void SetCursorStyle(uint8_t style, int16_t size);

    // ---- Working storage, one part per subsystem -----------------------------------------
    LineStorage lineStorage;
    ShapeStorage shapeStorage;
    TextStorage textStorage;
    CursorStorage cursorStorage;

  private:
    Machine& m_;
    DriverState s_;
};

constexpr DriverState Driver::*Driver::StateMember() {
    return &Driver::s_;
}

inline uint16_t Driver::PixelAddress(int x, int y) {
    return static_cast<uint16_t>(kRowOffsetTable.row[y] + (static_cast<unsigned>(x) >> 3));
}

// Down a row: the next bank, or from the last bank on to the first bank of the next group.
// A step that leaves the plane (bit 15 set, in either direction) lands one group of rows on
// or back in the bank at the other end.
inline uint16_t Driver::RowStepDown(uint16_t offset) {
    uint16_t o = static_cast<uint16_t>(offset + CardFacts::kBankBytes);
    if (o & CardFacts::kPlaneBytes) {
        o = static_cast<uint16_t>(o - CardFacts::kPlaneBytes + CardFacts::kRowBytes);
    }
    return o;
}

inline uint16_t Driver::RowStepUp(uint16_t offset) {
    uint16_t o = static_cast<uint16_t>(offset - CardFacts::kBankBytes);
    if (o & CardFacts::kPlaneBytes) {
        o = static_cast<uint16_t>(o + CardFacts::kPlaneBytes - CardFacts::kRowBytes);
    }
    return o;
}

}  // namespace sigma400
