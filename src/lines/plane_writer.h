// The shape every multi-pixel line writer takes: select a plane, draw the whole primitive
// into it, go on to the next plane. Planes are independent, so the picture is the same as
// when each pixel is written into all its planes in turn.
#pragma once

#include <cstdint>

#include "display/plane_ops.h"
#include "frame/driver.h"

namespace sigma400 {

// Calls draw(window, op) once for every plane whose bit is set in hardwareColour, planes 3
// down to 0, with the plane selected and op the DrawMode's combining operation. No plane is
// selected when hardwareColour has none of bits 0 to 3.
template <class Draw>
inline void ForEachPlane(Driver& d, Draw&& draw) {
    const uint8_t planes = d.State().hardwareColour;
    const bool xorMode = d.State().drawMode == DrawMode::Xor;
    for (int p = 3; p >= 0; --p) {
        if (!((planes >> p) & 1)) continue;
        d.SelectPlane(static_cast<uint8_t>(p));
        if (xorMode) {
            draw(d.Window(), XorOp{});
        } else {
            draw(d.Window(), OrOp{});
        }
    }
}

inline bool OnScreen(int x, int y) {
    return x >= 0 && x <= Driver::kMaxX && y >= 0 && y <= Driver::kMaxY;
}

}  // namespace sigma400
