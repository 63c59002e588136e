// What each slot does to the view, the pen, the colour and the saved settings, where the rule
// is simple enough to state beside the driver: the slot fuzzer's model of the DriverState.
#pragma once

#include <cstdint>

#include "frame/driver.h"
#include "frame/driver_state.h"

namespace sigma400::fuzz {

struct Mismatch {
    const char* what = nullptr;  // nullptr: the state is as the model expects
    long detail = 0;
};

// Compares the state after slot n with argument words w against the model, given the state
// before. strokeMarker: slot 39's text held the marker bytes (length 0, then FFh).
Mismatch CheckSlotEffects(int n, const uint16_t* w, const DriverState& before,
                          const DriverState& after, bool strokeMarker, const SlotResult& r);

}  // namespace sigma400::fuzz
