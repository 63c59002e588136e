// The colour path and the three drawing modes.
#include "display/tables.h"
#include "frame/driver.h"

namespace sigma400 {

void Driver::SetColour(uint8_t colour) {
    if (colour > 15) return;
    s_.colour = s_.colourMap[colour];
    s_.hardwareColour = kHardwareColourMap[s_.colour];
}

// Each mode switch runs with interrupts off, so that no interrupt-time drawing sees the
// colour map and the mode half changed; interrupts are on again on return.
void Driver::SetNormalMode() {
    m_.DisableInterrupts();
    for (int c = 0; c < 16; ++c) s_.colourMap[c] = kDefaultColourMap[c];
    s_.drawMode = DrawMode::Or;
    m_.EnableInterrupts();
}

void Driver::SetXorMode() {
    m_.DisableInterrupts();
    for (int c = 0; c < 16; ++c) s_.colourMap[c] = kDefaultColourMap[c];
    s_.drawMode = DrawMode::Xor;
    m_.EnableInterrupts();
}

void Driver::SetHighlightMode() {
    m_.DisableInterrupts();
    for (int c = 1; c < 16; ++c) s_.colourMap[c] = kDefaultColourMap[15];
    s_.hardwareColour = kHardwareColourMap[15];
    s_.drawMode = DrawMode::Xor;
    m_.EnableInterrupts();
}

}  // namespace sigma400
