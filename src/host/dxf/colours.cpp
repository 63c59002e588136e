/*
 * Turns AutoCAD colour indexes into RGB, and RGB into the card's own colours. MakeAci computes the
 * RGB table at compile time; AciColour looks an index up in it, NearestCardColour searches
 * host::kRgbiColours for the closest entry, and CardColourOfAci runs the two in turn.
 */
#include "host/dxf/colours.h"

#include <array>
#include <cmath>

#include "host/outputs/palette.h"

namespace sigma400::dxf {

namespace {

// ACI 10 to 249 run through 24 hues, 15 degrees apart, each in ten shades: five levels of
// value, each at full and at half saturation. 1 to 9 are the named colours and 250 to 255
// greys.
constexpr std::array<Colour24, 256> MakeAci() {
    std::array<Colour24, 256> t{};
    constexpr Colour24 named[10] = {{0, 0, 0},     {255, 0, 0},    {255, 255, 0}, {0, 255, 0},
                                    {0, 255, 255}, {0, 0, 255},    {255, 0, 255}, {255, 255, 255},
                                    {65, 65, 65},  {128, 128, 128}};
    for (int i = 0; i < 10; ++i) t[i] = named[i];
    constexpr double values[5] = {255, 165, 127, 76, 38};
    for (int i = 10; i < 250; ++i) {
        // Integer division picks the hue: 10 to 19 are at 0 degrees, 20 to 29 at 15 and 240 to 249
        // at 345, so the sector below stays within 0 to 5.
        const double hue = (i / 10 - 1) * 15.0;
        const int shade = i % 10;
        const double v = values[shade / 2];
        const double low = shade % 2 ? v / 2 : 0;  // half saturation lifts the lowest channel
        const double sector = hue / 60;
        const int s = static_cast<int>(sector);
        // ACI 30 has hue 30, sector 0.5, value 255 and low 0: up is 127.5, which the cast below
        // truncates, giving (255, 127, 0).
        const double up = low + (v - low) * (sector - s), down = v - (v - low) * (sector - s);
        double r = 0, g = 0, b = 0;
        switch (s) {
            case 0:
                r = v, g = up, b = low;
                break;
            case 1:
                r = down, g = v, b = low;
                break;
            case 2:
                r = low, g = v, b = up;
                break;
            case 3:
                r = low, g = down, b = v;
                break;
            case 4:
                r = up, g = low, b = v;
                break;
            default:
                r = v, g = low, b = down;
                break;
        }
        t[i] = {static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)};
    }
    constexpr uint8_t greys[6] = {51, 91, 132, 173, 214, 255};
    for (int i = 0; i < 6; ++i) t[250 + i] = {greys[i], greys[i], greys[i]};
    return t;
}

constexpr std::array<Colour24, 256> kAci = MakeAci();

}  // namespace

Colour24 AciColour(int index) {
    // An index outside 1 to 255, 0 and 256 included, reads as 7, white, so the array is not
    // overrun.
    return kAci[index >= 1 && index <= 255 ? index : 7];
}

int NearestCardColour(Colour24 c) {
    // Distances weighted as the eye weighs the channels, green most.
    int best = 15;
    // Negative until a first candidate is measured; the strict comparison then keeps the lower
    // index on a tie.
    long bestDistance = -1;
    for (int i = 1; i < 16; ++i) {
        const host::Rgb& k = host::kRgbiColours[i];
        const long dr = c.r - k.r, dg = c.g - k.g, db = c.b - k.b;
        const long distance = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
        if (bestDistance < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

int CardColourOfAci(int index) {
    return NearestCardColour(AciColour(index));
}

}  // namespace sigma400::dxf
