#include "slot_model.h"

#include "frame/slot_table.h"

namespace sigma400::fuzz {
namespace {

// Slot numbers by name, from the slot table, so that the model reads like the slot list.
int Slot(const char* name) {
    return FindSlot(name)->number;
}

struct Numbers {
    int moveTo = Slot("MoveTo"), moveRel = Slot("MoveRel"), line = Slot("Line"),
        lineRel = Slot("LineRel"), patternLine = Slot("PatternLine"),
        patternLineRel = Slot("PatternLineRel"), wideLine = Slot("WideLine"),
        wideLineRel = Slot("WideLineRel"), drawTrack = Slot("DrawTrack"),
        drawTrackRel = Slot("DrawTrackRel"), drawOval = Slot("DrawOval"),
        drawOvalRel = Slot("DrawOvalRel"), drawArcBand = Slot("DrawArcBand"),
        drawBitmap = Slot("DrawBitmap"), bitmapTextZ = Slot("BitmapTextZ"),
        bitmapTextZRel = Slot("BitmapTextZRel"), strokeTextZ = Slot("StrokeTextZ"),
        strokeTextZRel = Slot("StrokeTextZRel"), bitmapText = Slot("BitmapText"),
        bitmapTextRel = Slot("BitmapTextRel"), strokeText = Slot("StrokeText"),
        strokeTextRel = Slot("StrokeTextRel"), saveSettings = Slot("SaveSettings"),
        restoreSettings = Slot("RestoreSettings"), setWindow = Slot("SetWindow"),
        setOrigin = Slot("SetOrigin"), setZoom = Slot("SetZoom"), openDisplay = Slot("OpenDisplay"),
        prepareBuffers = Slot("PrepareBuffers"), setColour = Slot("SetColour"),
        getColour = Slot("GetColour"), getZoom = Slot("GetZoom"),
        getScratchBuffer = Slot("GetScratchBuffer");
};
// Built on first use, after the slot table.
const Numbers& Names() {
    static const Numbers numbers;
    return numbers;
}

int16_t Add(int16_t a, uint16_t d) {
    return static_cast<int16_t>(a + d);
}

struct Pen {
    bool known = true;
    int16_t x, y;
};

// Where the slot leaves the pen: the absolute forms at their first point (text and images
// at their start, lines and tracks at their end), the relative forms moved by (dx, dy), an
// outlined oval at its centre. Filled ovals and arc bands end on their last row: not
// modelled. Everything else leaves the pen alone.
Pen PenAfter(int n, const uint16_t* w, const DriverState& b, bool strokeMarker) {
    const Numbers& kN = Names();
    const auto at = [&](int i) {
        return Pen{true, static_cast<int16_t>(w[i]), static_cast<int16_t>(w[i + 1])};
    };
    const auto by = [&](int i) { return Pen{true, Add(b.penX, w[i]), Add(b.penY, w[i + 1])}; };
    if (n == kN.moveTo) return at(0);
    if (n == kN.line || n == kN.patternLine || n == kN.wideLine || n == kN.drawTrack) return at(2);
    if (n == kN.moveRel || n == kN.lineRel || n == kN.patternLineRel || n == kN.wideLineRel ||
        n == kN.drawTrackRel)
        return by(0);
    if (n == kN.drawOval || n == kN.drawOvalRel) {
        if ((w[4] & 0xFF) != 0) return Pen{false, 0, 0};
        return n == kN.drawOval ? at(0) : by(0);
    }
    if (n == kN.drawArcBand) return Pen{false, 0, 0};
    if (n == kN.drawBitmap) return by(4);
    if (n == kN.bitmapTextZ || n == kN.strokeTextZ) return at(3);
    if (n == kN.bitmapTextZRel || n == kN.strokeTextZRel) return by(3);
    if (n == kN.bitmapText || (n == kN.strokeText && !strokeMarker)) return at(2);
    if (n == kN.bitmapTextRel || n == kN.strokeTextRel) return by(2);
    if (n == kN.restoreSettings) return Pen{true, b.savedSettings.penX, b.savedSettings.penY};
    return Pen{true, b.penX, b.penY};
}

Settings SettingsOf(const DriverState& s) {
    return s.settings();
}

}  // namespace

Mismatch CheckSlotEffects(int n, const uint16_t* w, const DriverState& b, const DriverState& s,
                          bool strokeMarker, const SlotResult& r) {
    const Numbers& kN = Names();
    const Pen pen = PenAfter(n, w, b, strokeMarker);
    if (pen.known && (s.penX != pen.x || s.penY != pen.y))
        return {"pen", (long{s.penX} << 16) | static_cast<uint16_t>(s.penY)};

    // Window and origin: only SetWindow, SetOrigin and RestoreSettings change them.
    const Settings& k = b.savedSettings;
    Settings view = SettingsOf(b);
    if (n == kN.setWindow) {
        view.windowXMin = static_cast<int16_t>(w[0]), view.windowYMin = static_cast<int16_t>(w[1]);
        view.windowXMax = static_cast<int16_t>(w[2]), view.windowYMax = static_cast<int16_t>(w[3]);
    }
    if (n == kN.setOrigin) {
        view.originX = static_cast<int16_t>(w[0]), view.originY = static_cast<int16_t>(w[1]);
    }
    if (n == kN.restoreSettings) {
        view.windowXMin = k.windowXMin, view.windowYMin = k.windowYMin;
        view.windowXMax = k.windowXMax, view.windowYMax = k.windowYMax;
        view.originX = k.originX, view.originY = k.originY;
    }
    if (s.windowXMin != view.windowXMin || s.windowYMin != view.windowYMin ||
        s.windowXMax != view.windowXMax || s.windowYMax != view.windowYMax)
        return {"window", 0};
    if (s.originX != view.originX || s.originY != view.originY) return {"origin", 0};

    // Zoom: OpenDisplay sets 1, RestoreSettings the saved one; SetZoom takes 1, and a divisor
    // whose values fit the table's block while there is one, and refuses every other.
    uint16_t zoom = b.zoom;
    if (n == kN.openDisplay) zoom = 1;
    if (n == kN.restoreSettings) zoom = k.zoom;
    if (n == kN.setZoom) {
        const uint16_t z = w[0];
        const uint32_t count = 640u * z < 32768u ? 640u : 32767u / z;
        const bool taken =
            z == 1 || (b.zoomTableSegment != 0 &&
                       (z == b.zoomTableFor || count * z <= b.zoomTableParagraphs * 8u));
        if (taken) zoom = z;
        if (taken && z != 1 && s.zoomTableFor != z) return {"zoomTableFor", s.zoomTableFor};
    }
    if (s.zoom != zoom) return {"zoom", s.zoom};

    // Colour: SetColour and RestoreSettings pass it through the colour map; others keep it.
    uint8_t colour = b.colour;
    if (n == kN.setColour && (w[0] & 0xFF) <= 15) colour = b.colourMap[w[0] & 0xFF];
    if (n == kN.restoreSettings) colour = b.colourMap[k.colour];
    if (s.colour != colour) return {"colour", s.colour};
    for (uint8_t c : s.colourMap) {
        if (c > 15) return {"colour map", c};
    }
    if (s.drawMode != DrawMode::Or && s.drawMode != DrawMode::Xor) return {"draw mode", 0};
    if (s.graphicsActive != 0 && s.graphicsActive != 0xFF) return {"graphicsActive", 0};

    // The saved copy changes only by SaveSettings, and then holds the settings.
    if (s.savedSettings != (n == kN.saveSettings ? SettingsOf(b) : k)) return {"saved settings", 0};

    // Results.
    if (r.kind != kSlots[n].result) return {"result kind", static_cast<long>(r.kind)};
    if ((n == kN.openDisplay || n == kN.prepareBuffers) && r.value != 0) return {"result", r.value};
    if (n == kN.getColour && r.value != s.colour) return {"GetColour", r.value};
    if (n == kN.getZoom && r.value != s.zoom) return {"GetZoom", r.value};
    if (n == kN.getScratchBuffer && !(r.pointer == s.scratchFirstHalf))
        return {"GetScratchBuffer", 0};
    return {};
}

}  // namespace sigma400::fuzz
