// The driver's one state record and the kinds it is built from.
#pragma once

#include <cstdint>

#include "platform/far_ptr.h"

namespace sigma400 {

enum class DrawMode : uint8_t { Or, Xor };

// The ScratchBuffer: one DOS block of 16 KB, used whole or as two halves of 8 KB.
inline constexpr uint16_t kScratchBytes = 16384;
inline constexpr uint16_t kScratchParagraphs = kScratchBytes / 16;

// The settings SaveSettings keeps and RestoreSettings puts back: the colour, the zoom, the
// pen and the view. The state holds them as its first part, so the copy is one assignment.
struct Settings {
    uint8_t colour = 15;  // already passed through the colour map
    uint16_t zoom = 1;
    int16_t penX = 0, penY = 0;
    int16_t windowXMin = 0, windowYMin = 0, windowXMax = 0, windowYMax = 0;
    int16_t originX = 0, originY = 0;

    friend bool operator==(const Settings&, const Settings&) = default;
};

// Everything the driver keeps between calls, but its working storage (see Driver).
struct DriverState : Settings {
    Settings& settings() { return *this; }
    const Settings& settings() const { return *this; }

    // Cursor settings.
    int16_t cursorX = 0, cursorY = 0;
    uint8_t cursorShown = 0;
    uint8_t cursorStyle = 0;  // 0 sprite, other crosshair
    int16_t cursorSize = 10;

    // The colour's plane mask and the drawing mode.
    uint8_t hardwareColour = 0xFF;
    DrawMode drawMode = DrawMode::Or;
    uint8_t colourMap[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

    uint16_t zoomTableFor = 0xFFFF;  // 0xFFFF: the table holds no divisor's values

    Settings savedSettings;

    // Buffers and display.
    uint16_t zoomTableSegment = 0;     // 0: no table
    uint16_t zoomTableParagraphs = 0;  // size of the table's block
    uint8_t graphicsActive = 0;        // 0xFF while the display is open
    uint8_t savedVideoMode = 3;
    uint8_t savedVideoPage = 0;
    FarPtr scratchFirstHalf{0, 0};  // segment 0: no ScratchBuffer
    FarPtr scratchSecondHalf{0, kScratchBytes / 2};
    uint16_t planeSelectPort = 0;

    // Stroke text: the next call takes its first glyph from the alternate set.
    uint8_t altGlyphPending = 0;

    // The rectangle held by SaveRegion.
    uint8_t regionSaved = 0;
    FarPtr savedRegionStart{0, 0};
    uint16_t savedRegionBytesPerRow = 0;
    uint16_t savedRegionRows = 0;

    // Where LoadEntry found itself: the driver's code segment.
    uint16_t codeSegment = 0;

    bool HasScratch() const { return scratchFirstHalf.segment != 0; }

    friend bool operator==(const DriverState&, const DriverState&) = default;
};

}  // namespace sigma400
