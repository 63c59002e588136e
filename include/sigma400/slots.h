/*
 * The 52 slots of the driver's EntryTable by name, for sigma400_call, with the words
 * each takes in push order: a far pointer as its segment, then its offset. Generated
 * from the driver's slot table by lib/slot_header_gen.cpp (a test keeps it in step:
 * build/lib/sigma400_slot_header > include/sigma400/slots.h rewrites it). Included by
 * sigma400/sigma400.h.
 */
#ifndef SIGMA400_SLOTS_H
#define SIGMA400_SLOTS_H

/*
 * Slot 0, OpenDisplay: 5 words: scratchSegmentOut segment, scratchSegmentOut offset (out word),
 * maxZoom, statusOut segment, statusOut offset (out byte); a 16-bit result.
 */
#define SIGMA400_SLOT_OPEN_DISPLAY 0
#define SIGMA400_SLOT_OPEN_DISPLAY_WORDS 5

/*
 * Slot 1, CloseDisplay: no words; no result.
 */
#define SIGMA400_SLOT_CLOSE_DISPLAY 1
#define SIGMA400_SLOT_CLOSE_DISPLAY_WORDS 0

/*
 * Slot 2, PrepareBuffers: 5 words: scratchSegmentOut segment, scratchSegmentOut offset (out
 * word), maxZoom, statusOut segment, statusOut offset (out byte); a 16-bit result.
 */
#define SIGMA400_SLOT_PREPARE_BUFFERS 2
#define SIGMA400_SLOT_PREPARE_BUFFERS_WORDS 5

/*
 * Slot 3, ReleaseBuffers: no words; no result.
 */
#define SIGMA400_SLOT_RELEASE_BUFFERS 3
#define SIGMA400_SLOT_RELEASE_BUFFERS_WORDS 0

/*
 * Slot 4, GetScratchBuffer: no words; a far-pointer result.
 */
#define SIGMA400_SLOT_GET_SCRATCH_BUFFER 4
#define SIGMA400_SLOT_GET_SCRATCH_BUFFER_WORDS 0

/*
 * Slot 5, ShowSignOn: no words; no result.
 */
#define SIGMA400_SLOT_SHOW_SIGN_ON 5
#define SIGMA400_SLOT_SHOW_SIGN_ON_WORDS 0

/*
 * Slot 6, GetScreenLimits: 4 words: maxXOut segment, maxXOut offset (out word), maxYOut
 * segment, maxYOut offset (out word); no result.
 */
#define SIGMA400_SLOT_GET_SCREEN_LIMITS 6
#define SIGMA400_SLOT_GET_SCREEN_LIMITS_WORDS 4

/*
 * Slot 7, GetColour: no words; an 8-bit result.
 */
#define SIGMA400_SLOT_GET_COLOUR 7
#define SIGMA400_SLOT_GET_COLOUR_WORDS 0

/*
 * Slot 8, SetColour: 1 word: colour; no result.
 */
#define SIGMA400_SLOT_SET_COLOUR 8
#define SIGMA400_SLOT_SET_COLOUR_WORDS 1

/*
 * Slot 9, GetZoom: no words; a 16-bit result.
 */
#define SIGMA400_SLOT_GET_ZOOM 9
#define SIGMA400_SLOT_GET_ZOOM_WORDS 0

/*
 * Slot 10, SetZoom: 1 word: zoom; no result.
 */
#define SIGMA400_SLOT_SET_ZOOM 10
#define SIGMA400_SLOT_SET_ZOOM_WORDS 1

/*
 * Slot 11, SetWindow: 4 words: xMin, yMin, xMax, yMax; no result.
 */
#define SIGMA400_SLOT_SET_WINDOW 11
#define SIGMA400_SLOT_SET_WINDOW_WORDS 4

/*
 * Slot 12, SetOrigin: 2 words: x, y; no result.
 */
#define SIGMA400_SLOT_SET_ORIGIN 12
#define SIGMA400_SLOT_SET_ORIGIN_WORDS 2

/*
 * Slot 13, PlaceCursor: 3 words: show, x, y; no result.
 */
#define SIGMA400_SLOT_PLACE_CURSOR 13
#define SIGMA400_SLOT_PLACE_CURSOR_WORDS 3

/*
 * Slot 14, SetCursorStyle: 2 words: style, size; no result.
 */
#define SIGMA400_SLOT_SET_CURSOR_STYLE 14
#define SIGMA400_SLOT_SET_CURSOR_STYLE_WORDS 2

/*
 * Slot 15, SaveSettings: no words; no result.
 */
#define SIGMA400_SLOT_SAVE_SETTINGS 15
#define SIGMA400_SLOT_SAVE_SETTINGS_WORDS 0

/*
 * Slot 16, RestoreSettings: no words; no result.
 */
#define SIGMA400_SLOT_RESTORE_SETTINGS 16
#define SIGMA400_SLOT_RESTORE_SETTINGS_WORDS 0

/*
 * Slot 17, DrawArcBand: 8 words: centreX, centreY, startX, startY, endX, endY, radius, width;
 * no result.
 */
#define SIGMA400_SLOT_DRAW_ARC_BAND 17
#define SIGMA400_SLOT_DRAW_ARC_BAND_WORDS 8

/*
 * Slot 18, Reserved18: 3 words: a, b, c; no result.
 */
#define SIGMA400_SLOT_RESERVED_18 18
#define SIGMA400_SLOT_RESERVED_18_WORDS 3

/*
 * Slot 19, WideLine: 4 words: x1, y1, x2, y2; no result.
 */
#define SIGMA400_SLOT_WIDE_LINE 19
#define SIGMA400_SLOT_WIDE_LINE_WORDS 4

/*
 * Slot 20, WideLineRel: 2 words: dx, dy; no result.
 */
#define SIGMA400_SLOT_WIDE_LINE_REL 20
#define SIGMA400_SLOT_WIDE_LINE_REL_WORDS 2

/*
 * Slot 21, DrawOval: 5 words: centreX, centreY, radiusX, radiusY, fill; no result.
 */
#define SIGMA400_SLOT_DRAW_OVAL 21
#define SIGMA400_SLOT_DRAW_OVAL_WORDS 5

/*
 * Slot 22, DrawOvalRel: 5 words: dx, dy, radiusX, radiusY, fill; no result.
 */
#define SIGMA400_SLOT_DRAW_OVAL_REL 22
#define SIGMA400_SLOT_DRAW_OVAL_REL_WORDS 5

/*
 * Slot 23, PatternLine: 4 words: x1, y1, x2, y2; no result.
 */
#define SIGMA400_SLOT_PATTERN_LINE 23
#define SIGMA400_SLOT_PATTERN_LINE_WORDS 4

/*
 * Slot 24, PatternLineRel: 2 words: dx, dy; no result.
 */
#define SIGMA400_SLOT_PATTERN_LINE_REL 24
#define SIGMA400_SLOT_PATTERN_LINE_REL_WORDS 2

/*
 * Slot 25, DrawGrid: 1 word: spacing; no result.
 */
#define SIGMA400_SLOT_DRAW_GRID 25
#define SIGMA400_SLOT_DRAW_GRID_WORDS 1

/*
 * Slot 26, DrawGridOffset: 3 words: spacing, offsetX, offsetY; no result.
 */
#define SIGMA400_SLOT_DRAW_GRID_OFFSET 26
#define SIGMA400_SLOT_DRAW_GRID_OFFSET_WORDS 3

/*
 * Slot 27, PlotPoints: 3 words: count, points segment, points offset (point list); no result.
 */
#define SIGMA400_SLOT_PLOT_POINTS 27
#define SIGMA400_SLOT_PLOT_POINTS_WORDS 3

/*
 * Slot 28, Line: 4 words: x1, y1, x2, y2; no result.
 */
#define SIGMA400_SLOT_LINE 28
#define SIGMA400_SLOT_LINE_WORDS 4

/*
 * Slot 29, LineRel: 2 words: dx, dy; no result.
 */
#define SIGMA400_SLOT_LINE_REL 29
#define SIGMA400_SLOT_LINE_REL_WORDS 2

/*
 * Slot 30, MoveTo: 2 words: x, y; no result.
 */
#define SIGMA400_SLOT_MOVE_TO 30
#define SIGMA400_SLOT_MOVE_TO_WORDS 2

/*
 * Slot 31, MoveRel: 2 words: dx, dy; no result.
 */
#define SIGMA400_SLOT_MOVE_REL 31
#define SIGMA400_SLOT_MOVE_REL_WORDS 2

/*
 * Slot 32, DrawBitmap: 9 words: bits segment, bits offset (bitmap bytes), rows, bytesPerRow,
 * dx, dy, lastColumn, lastRow, transform; no result.
 */
#define SIGMA400_SLOT_DRAW_BITMAP 32
#define SIGMA400_SLOT_DRAW_BITMAP_WORDS 9

/*
 * Slot 33, BitmapTextZ: 5 words: maxIndex, text segment, text offset (zero-terminated text), x,
 * y; no result.
 */
#define SIGMA400_SLOT_BITMAP_TEXT_Z 33
#define SIGMA400_SLOT_BITMAP_TEXT_Z_WORDS 5

/*
 * Slot 34, BitmapTextZRel: 5 words: maxIndex, text segment, text offset (zero-terminated text),
 * dx, dy; no result.
 */
#define SIGMA400_SLOT_BITMAP_TEXT_Z_REL 34
#define SIGMA400_SLOT_BITMAP_TEXT_Z_REL_WORDS 5

/*
 * Slot 35, StrokeTextZ: 6 words: maxIndex, text segment, text offset (zero-terminated text), x,
 * y, size; no result.
 */
#define SIGMA400_SLOT_STROKE_TEXT_Z 35
#define SIGMA400_SLOT_STROKE_TEXT_Z_WORDS 6

/*
 * Slot 36, StrokeTextZRel: 6 words: maxIndex, text segment, text offset (zero-terminated text),
 * dx, dy, size; no result.
 */
#define SIGMA400_SLOT_STROKE_TEXT_Z_REL 36
#define SIGMA400_SLOT_STROKE_TEXT_Z_REL_WORDS 6

/*
 * Slot 37, BitmapText: 4 words: text segment, text offset (length-prefixed text), x, y; no
 * result.
 */
#define SIGMA400_SLOT_BITMAP_TEXT 37
#define SIGMA400_SLOT_BITMAP_TEXT_WORDS 4

/*
 * Slot 38, BitmapTextRel: 4 words: text segment, text offset (length-prefixed text), dx, dy; no
 * result.
 */
#define SIGMA400_SLOT_BITMAP_TEXT_REL 38
#define SIGMA400_SLOT_BITMAP_TEXT_REL_WORDS 4

/*
 * Slot 39, StrokeText: 5 words: text segment, text offset (length-prefixed text), x, y, size;
 * no result.
 */
#define SIGMA400_SLOT_STROKE_TEXT 39
#define SIGMA400_SLOT_STROKE_TEXT_WORDS 5

/*
 * Slot 40, StrokeTextRel: 5 words: text segment, text offset (length-prefixed text), dx, dy,
 * size; no result.
 */
#define SIGMA400_SLOT_STROKE_TEXT_REL 40
#define SIGMA400_SLOT_STROKE_TEXT_REL_WORDS 5

/*
 * Slot 41, DrawTrack: 6 words: x1, y1, x2, y2, width, style; no result.
 */
#define SIGMA400_SLOT_DRAW_TRACK 41
#define SIGMA400_SLOT_DRAW_TRACK_WORDS 6

/*
 * Slot 42, DrawTrackRel: 4 words: dx, dy, width, style; no result.
 */
#define SIGMA400_SLOT_DRAW_TRACK_REL 42
#define SIGMA400_SLOT_DRAW_TRACK_REL_WORDS 4

/*
 * Slot 43, ClearRect: 4 words: x1, y1, x2, y2; no result.
 */
#define SIGMA400_SLOT_CLEAR_RECT 43
#define SIGMA400_SLOT_CLEAR_RECT_WORDS 4

/*
 * Slot 44, FillRect: 4 words: x1, y1, x2, y2; no result.
 */
#define SIGMA400_SLOT_FILL_RECT 44
#define SIGMA400_SLOT_FILL_RECT_WORDS 4

/*
 * Slot 45, InvertRect: 4 words: x1, y1, x2, y2; no result.
 */
#define SIGMA400_SLOT_INVERT_RECT 45
#define SIGMA400_SLOT_INVERT_RECT_WORDS 4

/*
 * Slot 46, SetHighlightMode: no words; no result.
 */
#define SIGMA400_SLOT_SET_HIGHLIGHT_MODE 46
#define SIGMA400_SLOT_SET_HIGHLIGHT_MODE_WORDS 0

/*
 * Slot 47, SetNormalMode: no words; no result.
 */
#define SIGMA400_SLOT_SET_NORMAL_MODE 47
#define SIGMA400_SLOT_SET_NORMAL_MODE_WORDS 0

/*
 * Slot 48, SetXorMode: no words; no result.
 */
#define SIGMA400_SLOT_SET_XOR_MODE 48
#define SIGMA400_SLOT_SET_XOR_MODE_WORDS 0

/*
 * Slot 49, SaveRegion: 4 words: x1, y1, x2, y2; no result.
 */
#define SIGMA400_SLOT_SAVE_REGION 49
#define SIGMA400_SLOT_SAVE_REGION_WORDS 4

/*
 * Slot 50, RestoreRegion: no words; no result.
 */
#define SIGMA400_SLOT_RESTORE_REGION 50
#define SIGMA400_SLOT_RESTORE_REGION_WORDS 0

/*
 * Slot 51, SnapshotRows: 4 words: firstRow, rowCount, descriptorOut segment, descriptorOut
 * offset (out 6-byte descriptor); no result.
 */
#define SIGMA400_SLOT_SNAPSHOT_ROWS 51
#define SIGMA400_SLOT_SNAPSHOT_ROWS_WORDS 4

#endif
