// The SIGMA 400 card (platform/seam_types.h has its fixed numbers) as a model.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/seam_types.h"

namespace sigma400 {

// A pointer into the card's window: here a byte of the model's storage.
using CardWindow = uint8_t*;

// Runs of window bytes: set to v, copied out of the window and into it, inverted.
inline void FillWindow(CardWindow p, uint8_t v, int n) {
    __builtin_memset(p, v, static_cast<size_t>(n));
}
inline void CopyFromWindow(uint8_t* to, CardWindow from, int n) {
    __builtin_memcpy(to, from, static_cast<size_t>(n));
}
inline void CopyToWindow(CardWindow to, const uint8_t* from, int n) {
    __builtin_memcpy(to, from, static_cast<size_t>(n));
}

// n window bytes inverted.
inline void InvertWindow(CardWindow p, int n) {
    for (int i = 0; i < n; ++i) p[i] = static_cast<uint8_t>(~p[i]);
}

// The card's model: the planes in memory of this process, with guard bands around them.
class Card : public CardFacts {
  public:
    // A band of bytes before the first plane and after each plane that no writer may touch.
    // A 16-bit offset from a plane's start reaches at most 0xFFFF bytes on, so a stray offset
    // always lands in the band behind its own plane instead of silently in the next plane.
    // The band is 17 cache lines longer than 32 KB so that the same offset in the four
    // planes does not fall into one cache set: a writer that visits all four planes at one
    // place would otherwise evict its own bytes (the banks of a plane already lie 8 KB apart).
    static constexpr uint32_t kGuardBytes = kPlaneBytes + 17 * 64;

    explicit Card(uint16_t ioBase = kDefaultIoBase);
    ~Card();
    Card(const Card&) = delete;
    Card& operator=(const Card&) = delete;

    uint16_t IoBase() const { return ioBase_; }

    // An OUT to the plane-select port; the card decodes the two low bits.
    void SelectPlane(uint8_t value) { selected_ = value & 3; }
    int SelectedPlane() const { return selected_; }

    // The 32 KB window as the processor sees it now: the selected plane.
    CardWindow Window() { return Plane(selected_); }

    const uint8_t* Plane(int p) const { return storage_ + kGuardBytes + (p & 3) * kStride; }
    uint8_t* Plane(int p) { return storage_ + kGuardBytes + (p & 3) * kStride; }

    // Setting the graphics mode clears display memory, as the video BIOS does.
    void Clear();

    // True while no byte of the guard bands has changed. Under AddressSanitizer the bands
    // are poisoned as well, so a stray access is reported at the instruction that made it.
    bool GuardIntact() const;

  private:
    static constexpr uint32_t kStride = kPlaneBytes + kGuardBytes;

    uint16_t ioBase_;
    int selected_ = 0;
    alignas(64) uint8_t storage_[kGuardBytes + kPlanes * kStride] = {};
};

}  // namespace sigma400
