// The SIGMA 400 card: four bit planes of 32 KB, one of which at a time is visible through
// the window at segment B800h, selected by a byte written to the plane-select port.
#pragma once

#include <cstdint>

namespace sigma400 {

class Card {
  public:
    static constexpr uint32_t kPlaneBytes = 0x8000;
    static constexpr int kPlanes = 4;
    static constexpr uint16_t kWindowSegment = 0xB800;
    static constexpr uint16_t kPlaneSelectOffset = 0x0E;

    explicit Card(uint16_t ioBase = kDefaultIoBase) : ioBase_(ioBase) {}

    uint16_t IoBase() const { return ioBase_; }

    // An OUT to the plane-select port; the card decodes the two low bits.
    void SelectPlane(uint8_t value) { selected_ = value & 3; }
    int SelectedPlane() const { return selected_; }

    // The 32 KB window as the processor sees it now: the selected plane.
    uint8_t* Window() { return planes_[selected_]; }

    const uint8_t* Plane(int p) const { return planes_[p & 3]; }
    uint8_t* Plane(int p) { return planes_[p & 3]; }

    // Setting the graphics mode clears display memory, as the video BIOS does.
    void Clear();

    static constexpr uint16_t kDefaultIoBase = 0x0240;

  private:
    uint16_t ioBase_;
    int selected_ = 0;
    uint8_t planes_[kPlanes][kPlaneBytes] = {};
};

}  // namespace sigma400
