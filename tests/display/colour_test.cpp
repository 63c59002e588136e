// The colour path and the three drawing modes.
#include <gtest/gtest.h>

#include "support/driver_fixture.h"

namespace sigma400 {
namespace {

using test::Host;

// The plane value a logical colour is written as.
int Planes(int c) {
    return c == 7 ? 8 : c == 8 ? 7 : c;
}

// GetColour has to report the logical colour as it was set, while hardwareColour holds the traded
// value: after SetColour(7) they read 7 and 8.
TEST(SetColour, SevenAndEightTradePlaneMasks) {
    Host h;
    for (int c = 0; c < 16; ++c) {
        h.d().SetColour(static_cast<uint8_t>(c));
        EXPECT_EQ(h.d().GetColour(), c);
        EXPECT_EQ(h.s().hardwareColour, Planes(c));
    }
}

TEST(SetColour, AboveFifteenChangesNothing) {
    Host h;
    // Starting from 9 exposes a colour that is cut to its low four bits instead of refused: 16
    // would become 0 and 255 would become 15.
    h.d().SetColour(9);
    for (int c : {16, 255}) {
        h.d().SetColour(static_cast<uint8_t>(c));
        EXPECT_EQ(h.d().GetColour(), 9);
        EXPECT_EQ(h.s().hardwareColour, 9);
    }
}

TEST(Modes, HighlightDrawsEveryNonZeroColourAsFifteen) {
    Host h;
    h.d().SetColour(4);
    h.d().SetHighlightMode();
    EXPECT_EQ(h.d().GetColour(), 4);  // the mode switch keeps the colour
    EXPECT_EQ(h.s().hardwareColour, 15);
    // Highlight has no draw mode value of its own: it is Xor with non-zero colours mapped to 15.
    EXPECT_EQ(h.s().drawMode, DrawMode::Xor);
    h.d().SetColour(3);
    // The mapping shows in GetColour only once SetColour has run in this mode; the switch itself
    // left the 4 in place.
    EXPECT_EQ(h.d().GetColour(), 15);
    EXPECT_EQ(h.s().hardwareColour, 15);
    h.d().SetColour(0);
    EXPECT_EQ(h.d().GetColour(), 0);
    EXPECT_EQ(h.s().hardwareColour, 0);
    h.d().SetColour(4);
    EXPECT_EQ(h.d().GetColour(), 15);
}

TEST(Modes, NormalAndXorRestoreTheIdentityMapAndKeepThePlaneMask) {
    Host h;
    h.d().SetColour(6);
    h.d().SetXorMode();
    EXPECT_EQ(h.s().hardwareColour, 6);
    EXPECT_EQ(h.s().drawMode, DrawMode::Xor);
    // Going through highlight and back parts the two values: the logical colour is still 6, but
    // the plane mask reads 15 until SetColour(2) brings them together again.
    h.d().SetHighlightMode();
    h.d().SetNormalMode();
    EXPECT_EQ(h.s().drawMode, DrawMode::Or);
    EXPECT_EQ(h.s().hardwareColour, 15);  // Or drawing writes 15 until the next SetColour
    EXPECT_EQ(h.d().GetColour(), 6);
    h.d().SetColour(2);
    EXPECT_EQ(h.d().GetColour(), 2);
    // Leaving highlight through Xor must drop its mapping too, or this 2 would read back as 15.
    h.d().SetHighlightMode();
    h.d().SetXorMode();
    h.d().SetColour(2);
    EXPECT_EQ(h.d().GetColour(), 2);
}

TEST(Modes, InterruptsAreOnAgainAfterEverySwitch) {
    Host h;
    void (Driver::*modes[])() = {&Driver::SetNormalMode, &Driver::SetXorMode,
                                 &Driver::SetHighlightMode};
    for (auto mode : modes) {
        // Interrupts are turned off before each switch, so finding them on afterwards shows that
        // this very switch enabled them.
        h.m().DisableInterrupts();
        (h.d().*mode)();
        EXPECT_TRUE(h.m().InterruptsEnabled());
    }
}

// Drawing over every colour d: highlight leaves 15 - d, and a second pass restores it; Xor
// mode restores too, for any colour.
TEST(Modes, HighlightInvertsAndASecondPassRestores) {
    Host h;
    h.Open();
    for (int d = 0; d < 16; ++d) {
        // Normal mode is set before the colour, and pixel d of row 0 then receives colour d,
        // giving one sample of each value to invert.
        h.d().SetNormalMode();
        h.d().SetColour(static_cast<uint8_t>(d));
        h.d().PlotPixel(d, 0);
    }
    h.d().SetHighlightMode();
    h.d().SetColour(9);
    for (int d = 0; d < 16; ++d) h.d().PlotPixel(d, 0);
    // The 9 is drawn as 15, and for four-bit values XOR with 15 equals subtracting from 15. Colour
    // 7 is stored as 8 and so becomes 7.
    for (int d = 0; d < 16; ++d) EXPECT_EQ(h.PixelAt(d, 0), 15 - Planes(d));
    for (int d = 0; d < 16; ++d) h.d().PlotPixel(d, 0);
    for (int d = 0; d < 16; ++d) EXPECT_EQ(h.PixelAt(d, 0), Planes(d));
    h.d().SetXorMode();
    for (int c = 0; c < 16; ++c) {
        h.d().SetColour(static_cast<uint8_t>(c));
        h.d().PlotPixel(5, 0);
        // Pixel 5 holds 5 at the start of each round because the second plot undoes the first.
        // With colour 7 the plane value is 8, so the pixel goes from 5 to 13 and back.
        EXPECT_EQ(h.PixelAt(5, 0), 5 ^ Planes(c));
        h.d().PlotPixel(5, 0);
        EXPECT_EQ(h.PixelAt(5, 0), 5);
    }
}

}  // namespace
}  // namespace sigma400
