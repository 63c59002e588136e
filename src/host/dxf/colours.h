// DXF colours on the card: the AutoCAD Colour Index's 255 colours as RGB, and the nearest of
// the card's colours 1 to 15 (0 is the background, on which nothing would show).
#pragma once

#include <cstdint>

namespace sigma400::dxf {

struct Colour24 {
    uint8_t r, g, b;
};

// ACI 1 to 255 (7 white, as on a dark screen); index 0 and 256 (by block, by layer) are
// resolved before this is asked.
Colour24 AciColour(int index);

// The card's colour, 1 to 15, that shows nearest to `c`.
int NearestCardColour(Colour24 c);

// The card's colour of an ACI index.
int CardColourOfAci(int index);

}  // namespace sigma400::dxf
