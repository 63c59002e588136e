// The screen as an indexed PNG: the palette index of a pixel is its 4-bit value (bit p from
// plane p), and palette entry v shows the colour the card displays for plane mask v.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sigma400::host {

// The 4-bit value of screen pixel (x, y) in a 131,072-byte planes dump.
int PixelValue(const std::vector<uint8_t>& planes, int x, int y);

// A rectangle of the screen: its top left pixel, its width and its height.
struct ScreenArea {
    int x = 0, y = 0, width = 640, height = 400;
};

// Whether `area` is a rectangle of at least one pixel inside the 640 x 400 screen.
bool OnScreen(const ScreenArea& area);

// The PNG file's bytes for `area` of the screen in `planes` (the whole screen by default),
// each pixel repeated `scale` times in x and y. Returns an empty vector (and sets `why`)
// when libpng fails.
std::vector<uint8_t> EncodePng(const std::vector<uint8_t>& planes, int scale, std::string* why,
                               const ScreenArea& area = {});

}  // namespace sigma400::host
