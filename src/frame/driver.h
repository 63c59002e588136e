// The driver: one object that owns the driver's state, its tables and working storage, and
// implements the 52 slots of the entry table as member functions of the same names.
//
// Everything is public so that tests can call internal operations (RasterLine, SplitSpan,
// PlotRelativePoint, ...) directly; hosts reach the driver only through FarCall.
#pragma once

#include <cstddef>
#include <cstdint>

#include "display/plane_ops.h"
#include "frame/driver_state.h"
#include "platform/far_ptr.h"
#include "platform/machine.h"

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
    static constexpr int kMaxX = 639;
    static constexpr int kMaxY = 399;
    static constexpr int kScreenWidth = 640;
    static constexpr int kColourCount = 16;
    static bool OnScreen(int x, int y) { return x >= 0 && x <= kMaxX && y >= 0 && y <= kMaxY; }

    // A driver whose image has been loaded at `codeSegment`.
    explicit Driver(Machine& machine, uint16_t codeSegment = kDefaultCodeSegment);

    Machine& machine() { return m_; }
    DriverState& State() { return s_; }
    const DriverState& State() const { return s_; }

    // ---- The host's side: a far call into the image --------------------------------------
    // `words` are the argument words in the order the host pushes them (first argument
    // first, a far pointer's segment before its offset). Offset 0 is the load entry; every
    // other target must be an entry of the EntryTable. Returns false, doing nothing, for a
    // target that is no entry point or too few argument words.
    bool FarCall(FarPtr target, const uint16_t* words, size_t count, SlotResult* result);

    // ---- Driver frame: load, view, open and close (src/frame) ----------------------------
    uint16_t LoadEntry(FarPtr handshake);

    uint16_t OpenDisplay(FarPtr scratchSegmentOut, uint16_t maxZoom, FarPtr statusOut);     // 0
    void CloseDisplay();                                                                    // 1
    uint16_t PrepareBuffers(FarPtr scratchSegmentOut, uint16_t maxZoom, FarPtr statusOut);  // 2
    void ReleaseBuffers();                                                                  // 3
    FarPtr GetScratchBuffer();                                                              // 4
    void GetScreenLimits(FarPtr maxXOut, FarPtr maxYOut);                                   // 6
    uint8_t GetColour();                                                                    // 7
    uint16_t GetZoom();                                                                     // 9
    void SetZoom(uint16_t zoom);                                                            // 10
    void SetWindow(int16_t xMin, int16_t yMin, int16_t xMax, int16_t yMax);                 // 11
    void SetOrigin(int16_t x, int16_t y);                                                   // 12
    void SaveSettings();                                                                    // 15
    void RestoreSettings();                                                                 // 16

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
    bool HasScratch() const { return s_.scratchFirstHalf.segment != 0; }

    // ---- Display memory: writers, colours, rectangles, regions (src/display) -------------
    void SetColour(uint8_t colour);                                                 // 8
    void SetHighlightMode();                                                        // 46
    void SetNormalMode();                                                           // 47
    void SetXorMode();                                                              // 48
    void ClearRect(int16_t x1, int16_t y1, int16_t x2, int16_t y2);                 // 43
    void FillRect(int16_t x1, int16_t y1, int16_t x2, int16_t y2);                  // 44
    void InvertRect(int16_t x1, int16_t y1, int16_t x2, int16_t y2);                // 45
    void SaveRegion(int16_t x1, int16_t y1, int16_t x2, int16_t y2);                // 49
    void RestoreRegion();                                                           // 50
    void SnapshotRows(uint16_t firstRow, uint16_t rowCount, FarPtr descriptorOut);  // 51

    void SelectPlane(uint8_t p) { m_.Out(s_.planeSelectPort, p); }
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
    void Reserved18(uint16_t a, uint16_t b, uint16_t c);                        // 18
    void WideLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2);              // 19
    void WideLineRel(int16_t dx, int16_t dy);                                   // 20
    void PatternLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2);           // 23
    void PatternLineRel(int16_t dx, int16_t dy);                                // 24
    void DrawGrid(uint16_t spacing);                                            // 25
    void DrawGridOffset(uint16_t spacing, uint16_t offsetX, uint16_t offsetY);  // 26
    void PlotPoints(int16_t count, FarPtr points);                              // 27
    void Line(int16_t x1, int16_t y1, int16_t x2, int16_t y2);                  // 28
    void LineRel(int16_t dx, int16_t dy);                                       // 29
    void MoveTo(int16_t x, int16_t y);                                          // 30
    void MoveRel(int16_t dx, int16_t dy);                                       // 31

    // Screen-coordinate rasterizers. Endpoints off the screen are accepted: their
    // off-screen pixels are discarded.
    void RasterLine(int x0, int y0, int x1, int y1);
    void RasterPatternLine(int x0, int y0, int x1, int y1);
    void PlotRelativePoint(int16_t dx, int16_t dy);

    // ---- Curves and areas (src/shapes) ---------------------------------------------------
    void DrawArcBand(int16_t centreX, int16_t centreY, int16_t startX, int16_t startY, int16_t endX,
                     int16_t endY, int16_t radius, int16_t width);  // 17
    void DrawOval(int16_t centreX, int16_t centreY, uint16_t radiusX, uint16_t radiusY,
                  uint8_t fill);  // 21
    void DrawOvalRel(int16_t dx, int16_t dy, uint16_t radiusX, uint16_t radiusY,
                     uint8_t fill);  // 22
    void DrawTrack(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t width,
                   uint8_t style);                                             // 41
    void DrawTrackRel(int16_t dx, int16_t dy, uint16_t width, uint8_t style);  // 42

    static uint16_t RoundedSquareRoot(uint32_t n);
    static uint16_t TrackLength(uint16_t a, uint16_t b);

    // ---- Text and images (src/text) ------------------------------------------------------
    void ShowSignOn();  // 5
    void DrawBitmap(FarPtr bits, uint16_t rows, uint16_t bytesPerRow, int16_t dx, int16_t dy,
                    uint16_t lastColumn, uint16_t lastRow, uint8_t transform);            // 32
    void BitmapTextZ(int16_t maxIndex, FarPtr text, int16_t x, int16_t y);                // 33
    void BitmapTextZRel(int16_t maxIndex, FarPtr text, int16_t dx, int16_t dy);           // 34
    void StrokeTextZ(int16_t maxIndex, FarPtr text, int16_t x, int16_t y, int16_t size);  // 35
    void StrokeTextZRel(int16_t maxIndex, FarPtr text, int16_t dx, int16_t dy,
                        int16_t size);                                      // 36
    void BitmapText(FarPtr text, int16_t x, int16_t y);                     // 37
    void BitmapTextRel(FarPtr text, int16_t dx, int16_t dy);                // 38
    void StrokeText(FarPtr text, int16_t x, int16_t y, int16_t size);       // 39
    void StrokeTextRel(FarPtr text, int16_t dx, int16_t dy, int16_t size);  // 40

    void GlyphWriter(uint8_t code, int sx, int sy);

    // A driver-owned length byte and up to 255 characters.
    uint8_t textBuffer[256] = {};

    // ---- Cursor (src/cursor) -------------------------------------------------------------
    void PlaceCursor(uint8_t show, int16_t x, int16_t y);  // 13
    void SetCursorStyle(uint8_t style, int16_t size);      // 14

    struct CursorSaveArea {
        uint16_t offset = 0;             // frame-buffer offset of the top-left saved byte
        uint8_t bytesPerRow = 0;         // 1 or 2
        uint8_t rows = 0;                // 1 to 15
        uint8_t bytes[4 * 15 * 2] = {};  // plane 3, 2, 1, 0; rows top down
    };
    CursorSaveArea cursorSaveArea;

  private:
    Machine& m_;
    DriverState s_;

    // ---- frame internals ----

    // ---- display internals ----

    // ---- lines internals ----
    // A line in world coordinates between clipping passes: (x0, y0) is the start.
    struct Segment {
        int16_t x0, y0, x1, y1;
    };
    uint8_t Outcode(int16_t x, int16_t y) const;
    // Outcode 0: the window's bounds belong to it.
    bool InWindow(int16_t x, int16_t y) const {
        return x >= s_.windowXMin && x <= s_.windowXMax && y >= s_.windowYMin && y <= s_.windowYMax;
    }
    // Cohen-Sutherland against the window; false when no part of the segment is inside.
    bool ClipToWindow(Segment& g) const;
    // Maps a clipped solid line to the screen and hands it to PlotPixel or RasterLine.
    void DrawClipped(int16_t x0, int16_t y0, int16_t x1, int16_t y1);
    void RasterSpan(int y, int x0, int x1);
    void RasterColumn(int x, int y0, int y1);
    void RasterDiagonal(int x0, int y0, int x1, int y1);
    void RasterWalk(int x0, int y0, int x1, int y1, bool patterned);
    // A solid line with both ends on the screen: walked once into the first plane and
    // lineWords_ or lineWrites_, then written into the others.
    void RasterSolidWalk(int x0, int y0, int x1, int y1);
    // The pixels of one byte that a walked y-major line sets: at most 400, one a row.
    struct ByteWrite {
        uint16_t offset;
        uint8_t mask;
    };
    ByteWrite lineWrites_[kMaxY + 1];
    // The pixels of the eight bytes from `offset` on that a walked x-major line sets, the
    // mask in memory order, kept as bytes so that an entry takes 10 bytes instead of 16. A
    // run takes one word, and one more for each multiple of 64 pixels it crosses; the runs
    // of a line lie side by side along x, and the screen holds 9 such multiples inside it,
    // so a line in at most 400 runs takes at most 409 words.
    struct WordWrite {
        uint8_t maskBytes[8];
        uint16_t offset;
    };
    WordWrite lineWords_[409];

    // ---- shapes internals ----
    struct TrackPoint {
        int16_t x, y;
    };
    // P1, P2 across the first end point, P3, P4 across the second; P1-P3 and P2-P4 are the
    // long sides.
    struct TrackCorners {
        TrackPoint p[4];
    };
    void OvalOutline(int16_t centreX, int16_t centreY, uint16_t radiusX, uint16_t radiusY);
    void FilledCircle(int16_t centreX, int16_t centreY, int32_t r);
    // The circle's rows are cut into pieces, sixteen bytes of a row with the pixels the
    // circle sets in them, and then written plane by plane. The two rows of a pair share
    // their pieces: a piece holds the offsets of one or both. A row of 640 pixels takes at
    // most six pieces, and so does a row pair; a longer sequence of rows is written out
    // whenever the store fills up.
    struct alignas(16) RowPiece {
        uint8_t mask[16];
        uint16_t offset[2];  // of the first byte; the sixteen bytes never leave the row
        uint8_t rows;        // 1 or 2 offsets
    };
    static constexpr int kRowPieceCapacity = 256;
    static constexpr int kRowPairPieces = 6;
    RowPiece rowPieces_[kRowPieceCapacity];
    // Combines the first count pieces with every plane of the colour, in the drawing mode.
    void WriteRowPieces(int count);
    // Combines count pieces with one plane's window, by Op (OrOp or XorOp).
    template <class Op>
    static void CombinePieces(PlaneWindow window, const RowPiece* pieces, int count);
    // Everything of DrawTrack but the final placing of the pen.
    void DrawTrackBody(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t width,
                       uint8_t style);
    void TrackDiagonalBundle(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t ox,
                             int16_t oy);
    void TrackSpanFill(const TrackCorners& c);

    // ---- text internals ----
    // Copy a host string into textBuffer as a length-prefixed string: a length-prefixed one
    // whole, a zero-terminated one cut to at most maxIndex + 1 and never more than 255.
    void CopyCountedText(FarPtr text);
    void CopyZeroText(int16_t maxIndex, FarPtr text);
    // The bitmap-text renderer over textBuffer, first cell at world point (x, y).
    void RenderBitmapText(int16_t x, int16_t y);
    // Slots 39 and 40 after the marker test, over textBuffer with the start point (x, y): the
    // hand-over to bitmap text or the stroke renderer.
    void StrokeTextAt(int16_t x, int16_t y, int16_t size);
    void RenderStrokeText(int16_t size);
    void DrawStrokeGlyph(const uint16_t* words, int16_t scale);

    // Bitmap images: the writer and the transforms into the ScratchBuffer.
    void BitmapBlit(FarPtr bits, int n, int m, int sx, int sy);
    bool BitmapTransform(FarPtr& image, uint16_t lastColumn, uint16_t lastRow, uint8_t code);

    // ---- cursor internals ----
    void DrawCrosshair(int16_t x, int16_t y, int16_t size);
    void DrawSprite(int sx, int sy, int rows);
    void RemoveSprite();
    // The sprite's rows shifted into a two-byte window, computed once per draw.
    uint8_t cursorShiftedMask[15][2] = {};
    uint8_t cursorShiftedImage[15][2] = {};
};

}  // namespace sigma400
