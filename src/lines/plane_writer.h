// The shape every multi-pixel line writer takes: select a plane, draw the whole primitive
// into it, go on to the next plane. Planes are independent, so the picture is the same as
// when each pixel is written into all its planes in turn.
#pragma once

#include <cstdint>

#include "display/plane_ops.h"
#include "frame/driver.h"

namespace sigma400 {

// The planes whose bit is set in `planes`, 3 down to 0, each selected in turn: the first
// goes to first(window, op), every further one to rest(window, op).
template <class Op, class First, class Rest>
inline void ForEachPlaneWith(Driver& d, uint8_t planes, First& first, Rest& rest) {
    int p = 3;
    while (p >= 0 && !((planes >> p) & 1)) --p;
    if (p < 0) return;
    d.SelectPlane(static_cast<uint8_t>(p));
    first(d.Window(), Op{});
    while (--p >= 0) {
        if (!((planes >> p) & 1)) continue;
        d.SelectPlane(static_cast<uint8_t>(p));
        rest(d.Window(), Op{});
    }
}
// As ForEachPlane, with first(window, op) drawing into the first plane and rest(window, op)
// into every further one; a writer that finds its bytes while it writes the first plane
// hands the others what it found.
template <class First, class Rest>
inline void ForEachPlane(Driver& d, First&& first, Rest&& rest) {
    const uint8_t planes = d.State().hardwareColour;
    if (d.State().drawMode == DrawMode::Xor) {
        ForEachPlaneWith<XorOp>(d, planes, first, rest);
    } else {
        ForEachPlaneWith<OrOp>(d, planes, first, rest);
    }
}
// Calls draw(window, op) once for every plane whose bit is set in hardwareColour, planes 3
// down to 0, with the plane selected and op the DrawMode's combining operation. No plane is
// selected when hardwareColour has none of bits 0 to 3.
template <class Draw>
inline void ForEachPlane(Driver& d, Draw&& draw) {
    ForEachPlane(d, draw, draw);
}

inline bool OnScreen(int x, int y) {
    return x >= 0 && x <= Driver::kMaxX && y >= 0 && y <= Driver::kMaxY;
}

}  // namespace sigma400
