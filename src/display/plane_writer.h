// The one plane loop every writer goes through: select a plane, write the whole primitive
// into it, go on to the next plane. Planes are independent, so the picture is the same as
// when each pixel is written into all its planes in turn.
//
// The plane order is 0 up to 3, for every writer: the order of the colour's bits, and the one
// in which the region save lays the planes out in the ScratchBuffer. The order decides
// nothing in the planes themselves; what it does decide is which plane is left selected at
// the plane-select port (the last one visited) and, for copies that lay the planes out one
// after the other, the layout: plane 0 first. No caller relies on the plane left selected, with
// one exception the writers keep: with no plane in the mask, no plane is selected at all, so
// the selection made before the call stays.
#pragma once

#include <cstdint>

#include "display/plane_ops.h"
#include "display/tables.h"
#include "frame/driver.h"

namespace sigma400 {

// The planes whose bit is set in `planes` (bits 0 to 3; the others are ignored), 0 up to 3,
// each selected in turn: the first goes to first(window, plane), every further one to
// rest(window, plane). The planes left to visit are the set bits of `left`: each round takes
// the lowest and clears it, so that a round costs no test of the planes not in the mask.
template <class First, class Rest>
inline void ForEachPlane(Driver& d, uint8_t planes, First&& first, Rest&& rest) {
    unsigned left = planes & 0xFu;
    if (left == 0) return;
    int p = __builtin_ctz(left);
    d.SelectPlane(static_cast<uint8_t>(p));
    first(d.Window(), p);
    for (left &= left - 1; left != 0; left &= left - 1) {
        p = __builtin_ctz(left);
        d.SelectPlane(static_cast<uint8_t>(p));
        rest(d.Window(), p);
    }
}
// The same with one writer for every plane: one loop, with one call of it.
template <class Draw>
inline void ForEachPlane(Driver& d, uint8_t planes, Draw&& draw) {
    for (unsigned left = planes & 0xFu; left != 0; left &= left - 1) {
        const int p = __builtin_ctz(left);
        d.SelectPlane(static_cast<uint8_t>(p));
        draw(d.Window(), p);
    }
}

// The writers that follow the colour: every plane whose bit is set in hardwareColour, with
// the drawing mode's operation (OrOp or XorOp) handed along as op. first(window, op) draws
// into the first plane and rest(window, op) into every further one, so that a writer that
// finds its bytes while it writes the first plane can hand the others what it found.
template <class First, class Rest>
inline void ForEachColourPlane(Driver& d, First&& first, Rest&& rest) {
    const uint8_t planes = d.State().hardwareColour;
    if (d.State().drawMode == DrawMode::Xor) {
        ForEachPlane(
            d, planes, [&](PlaneWindow w, int) { first(w, XorOp{}); },
            [&](PlaneWindow w, int) { rest(w, XorOp{}); });
    } else {
        ForEachPlane(
            d, planes, [&](PlaneWindow w, int) { first(w, OrOp{}); },
            [&](PlaneWindow w, int) { rest(w, OrOp{}); });
    }
}
template <class Draw>
inline void ForEachColourPlane(Driver& d, Draw&& draw) {
    const uint8_t planes = d.State().hardwareColour;
    if (d.State().drawMode == DrawMode::Xor) {
        ForEachPlane(d, planes, [&](PlaneWindow w, int) { draw(w, XorOp{}); });
    } else {
        ForEachPlane(d, planes, [&](PlaneWindow w, int) { draw(w, OrOp{}); });
    }
}

// Every write from `writes` to `end` into one plane: the odd ones first, then four to a
// round, so that a short list takes no loop test per write.
template <class Op, class Write>
SIGMA400_OUT_OF_LINE_WHEN_NARROW void ApplyWrites(PlaneWindow w, const Write* writes,
                                                  const Write* end) {
    const auto apply = [w](const Write& x) {
        if constexpr (requires { x.maskBytes; }) {
            uint64_t mask;
            __builtin_memcpy(&mask, x.maskBytes, sizeof mask);
            Op::ApplyWord(w + x.offset, mask);
        } else {
            Op::Apply(w + x.offset, x.mask);
        }
    };
    const Write* p = writes;
    switch ((end - p) & 3) {
        case 3:
            apply(*p++);
            [[fallthrough]];
        case 2:
            apply(*p++);
            [[fallthrough]];
        case 1:
            apply(*p++);
            [[fallthrough]];
        default:
            break;
    }
    for (; p != end; p += 4) {
        apply(p[0]);
        apply(p[1]);
        apply(p[2]);
        apply(p[3]);
    }
}

// Single pixels gathered and then written a plane at a time, so that each plane is selected
// once for all of them instead of once a pixel, as PlotPixel does. Every pixel is kept in
// order, duplicates and all, so XOR drawing inverts one as often as it comes; pixels off the
// screen are discarded. The pixels wait in LineStorage's byte writes: no line may be drawn
// while the batch holds any (Flush first). With no pixel, no plane is selected.
class PixelBatch {
  public:
    explicit PixelBatch(Driver& d) : d_(d) {}
    PixelBatch(const PixelBatch&) = delete;
    PixelBatch& operator=(const PixelBatch&) = delete;
    ~PixelBatch() { Flush(); }

    void Plot(int x, int y) {
        if (Driver::OnScreen(x, y)) PlotOnScreen(x, y);
    }
    // A pixel known to lie on the screen.
    void PlotOnScreen(int x, int y);
    void Flush();

  private:
    Driver& d_;
    int count_ = 0;
};

}  // namespace sigma400
