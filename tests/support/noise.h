// A fixed pseudo-random picture in all four planes, for checking that a drawing and its
// removal leave every other byte of the screen alone.
#pragma once

#include <cstdint>

#include "support/driver_fixture.h"

namespace sigma400::test {

inline void PaintNoise(Host& h, uint32_t seed) {
    for (int p = 0; p < 4; ++p) {
        for (uint32_t i = 0; i < Card::kPlaneBytes; ++i) {
            seed = seed * 1664525u + 1013904223u;
            h.m().card.Plane(p)[i] = static_cast<uint8_t>(seed >> 24);
        }
    }
}

}  // namespace sigma400::test
