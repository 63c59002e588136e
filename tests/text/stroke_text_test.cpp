// Stroke text: the renderer against a plain walk of the glyph's strokes drawn with Line, the
// marker and its request, the hand-over to bitmap text, stacking, bars and the pen.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/driver_fixture.h"
#include "text/stroke_font.h"

namespace sigma400::test {
namespace {

const uint16_t* Main(int code) {
    return kStrokeFont.main[code];
}

// Draws a glyph at (x, y) scaled by s with one Line per drawn stroke; returns where it ends.
std::pair<int, int> Reference(Driver& d, const uint16_t* words, int x, int y, int s) {
    // Works in int and narrows only for the Line call. Moves count towards the returned end point,
    // so a caller can chain glyphs by passing it on as the next start.
    for (; *words != 0; ++words) {
        const int nx = x + stroke_words::Dx(*words) * s;
        const int ny = y + stroke_words::Dy(*words) * s;
        if (stroke_words::Draws(*words)) {
            d.Line(static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(nx),
                   static_cast<int16_t>(ny));
        }
        x = nx;
        y = ny;
    }
    return {x, y};
}

// Two hosts opened alike: h receives the call under test, ref the same picture made with Line. A
// test passes when both have the same pixels lit, so setup that affects drawing must be done on
// both.
class StrokeTextTest : public ::testing::Test {
  protected:
    void SetUp() override {
        h.Open();
        ref.Open();
    }
    // A count of 0 followed by FFh. StrokeText takes these bytes as the marker; StrokeTextRel
    // reads them as an empty string.
    FarPtr Marker() { return h.Place({0x00, 0xFF}); }
    Host h, ref;
};

TEST_F(StrokeTextTest, CharactersFollowEachOtherEightUnitsApart) {
    h.d().StrokeText(h.PlaceCounted("A0g"), 20, 100, 3);
    int x = 20;
    for (char c : std::string("A0g")) {
        Reference(ref.d(), kStrokeFont.main[static_cast<uint8_t>(c)], x, 100, 3);
        // 8 units times size 3.
        x += 24;
    }
    // Two blank screens would also compare equal, so this makes sure that something was drawn.
    EXPECT_FALSE(h.Lit().empty());
    EXPECT_EQ(h.Lit(), ref.Lit());
    // The characters advance a position of their own; after the call the pen is at the start of
    // the string, not at its end.
    EXPECT_EQ(h.s().penX, 20);
    EXPECT_EQ(h.s().penY, 100);
}

TEST_F(StrokeTextTest, SymbolGlyphLeavesThePenWhereItsStrokesEnd) {
    // The literal is split because a hex escape takes in every hex digit that follows: "\x13A"
    // would be read as one character.
    const std::string text =
        "\x02\x13"
        "A";  // chevron, square pulse, then a capital
    h.d().StrokeText(h.PlaceCounted(text), 10, 200, 2);
    // The chevron ends 8 units right and 3 up, at (26, 194) for size 2. The pulse adds 18 units,
    // so the 'A' stands at (62, 194), above the line the string began on.
    auto [x, y] = Reference(ref.d(), kStrokeFont.main[2], 10, 200, 2);
    std::tie(x, y) = Reference(ref.d(), kStrokeFont.main[0x13], x, y, 2);
    Reference(ref.d(), Main('A'), x, y, 2);
    EXPECT_EQ(h.Lit(), ref.Lit());
}

TEST_F(StrokeTextTest, NegativeSizeStacksTheCharactersInAColumn) {
    h.d().StrokeText(h.PlaceCounted("AB"), 50, 60, -2);
    Reference(ref.d(), Main('A'), 50, 60, 2);
    // Only the size's magnitude scales the glyph. Stacked characters are 10 units apart, so at
    // size 2 the second baseline is 60 + 20 = 80.
    Reference(ref.d(), Main('B'), 50, 80, 2);
    EXPECT_EQ(h.Lit(), ref.Lit());
    EXPECT_EQ(h.s().penX, 50);
    EXPECT_EQ(h.s().penY, 60);
}

TEST_F(StrokeTextTest, BarRunsAcrossTheCellOneUnitAboveTheCapHeight) {
    h.d().StrokeText(h.PlaceCounted("\xC1"), 40, 100, 2);
    // C1h is 'A' with the top bit set, which asks for the bar. It lies 8 units above the baseline,
    // 100 - 16 = 84, and is as wide as the cell, 40 to 56.
    ref.d().Line(40, 84, 56, 84);
    Reference(ref.d(), Main('A'), 40, 100, 2);
    EXPECT_EQ(h.Lit(), ref.Lit());

    Host stacked;
    stacked.Open();
    stacked.d().StrokeText(stacked.PlaceCounted("A\xC2"), 40, 100, -2);
    Host want;
    want.Open();
    Reference(want.d(), Main('A'), 40, 100, 2);
    // The second baseline is 100 + 20 = 120, so its bar is at 120 - 16 = 104, between the two
    // characters.
    want.d().Line(40, 104, 56, 104);
    Reference(want.d(), Main('B'), 40, 120, 2);
    EXPECT_EQ(stacked.Lit(), want.Lit());
}

TEST_F(StrokeTextTest, MarkerSelectsTheAlternateSetForOneCharacter) {
    // Values unlike the (100, 100) passed below, so that a marker call that moved the pen would
    // show.
    h.s().penX = 7;
    h.s().penY = 8;
    h.d().StrokeText(Marker(), 100, 100, 2);
    EXPECT_EQ(h.s().altGlyphPending, 1);
    EXPECT_EQ(h.s().penX, 7);  // the marker leaves the pen alone
    EXPECT_EQ(h.s().penY, 8);
    EXPECT_TRUE(h.Lit().empty());

    h.d().StrokeText(h.PlaceCounted("\x05\x05"), 100, 100, 2);
    // The alternate glyph ends 8 units up, at (100, 84), and the main glyph has to continue from
    // there.
    auto [x, y] = Reference(ref.d(), kStrokeFont.alternate[5], 100, 100, 2);
    Reference(ref.d(), kStrokeFont.main[5], x, y, 2);  // only the first is alternate
    EXPECT_EQ(h.Lit(), ref.Lit());
    EXPECT_EQ(h.s().altGlyphPending, 0);
}

TEST_F(StrokeTextTest, MarkerRequestIsUsedUpByAnyFirstCharacter) {
    h.d().StrokeText(Marker(), 0, 0, 1);
    // 'A' is drawn from the main set although the request is pending, and the request is spent all
    // the same.
    h.d().StrokeText(h.PlaceCounted("A"), 100, 100, 2);
    Reference(ref.d(), Main('A'), 100, 100, 2);
    EXPECT_EQ(h.Lit(), ref.Lit());
    EXPECT_EQ(h.s().altGlyphPending, 0);
}

// Every way the request ends other than by a drawn character.
TEST_F(StrokeTextTest, RequestIsClearedByTheNextCall) {
    struct Case {
        const char* name;
        void (*call)(Host&);
    };
    const Case cases[] = {
        {"marker bytes to StrokeTextRel",
         [](Host& x) {
             x.d().StrokeTextRel(x.Place({0x00, 0xFF}), 3, 4, 2);
         }},
        {"empty string", [](Host& x) { x.d().StrokeText(x.PlaceCounted(""), 0, 0, 2); }},
        {"size 0", [](Host& x) { x.d().StrokeText(x.PlaceCounted("AB"), 0, 0, 0); }},
        {"hand-over", [](Host& x) { x.d().StrokeText(x.PlaceCounted("AB"), 0, 20, 1); }},
        {"hand-over of Rel", [](Host& x) { x.d().StrokeTextRel(x.PlaceCounted("AB"), 0, 20, 1); }},
        {"empty zero-terminated string after FFh in the buffer",
         [](Host& x) {
             // An empty string puts only a count of 0 in the buffer's first byte. With FFh left
             // behind it the buffer looks like the marker, yet the call has to end the request,
             // not renew it.
             x.d().textStorage.textBuffer[1] = 0xFF;
             x.d().StrokeTextZ(5, x.PlaceZero(""), 0, 0, 2);
         }},
    };
    for (const Case& c : cases) {
        // A new host for each case, so that no request or pen position carries over from the one
        // before.
        Host host;
        host.Open();
        host.d().StrokeText(host.Place({0x00, 0xFF}), 0, 0, 2);
        // Without this, a marker that never set the request would let every case pass.
        ASSERT_EQ(host.s().altGlyphPending, 1);
        c.call(host);
        EXPECT_EQ(host.s().altGlyphPending, 0) << c.name;
    }
    Host bitmap;  // bitmap text leaves the request alone
    bitmap.Open();
    bitmap.d().StrokeText(bitmap.Place({0x00, 0xFF}), 0, 0, 2);
    bitmap.d().BitmapText(bitmap.PlaceCounted("A"), 0, 20);
    EXPECT_EQ(bitmap.s().altGlyphPending, 1);
}

TEST_F(StrokeTextTest, MarkerBytesToStrokeTextRelAreAnEmptyString) {
    h.s().penX = 10;
    h.s().penY = 10;
    h.d().StrokeTextRel(Marker(), 3, 4, 2);
    // The offsets are added unscaled: 10 + 3 and 10 + 4, although the size is 2.
    EXPECT_EQ(h.s().penX, 13);
    EXPECT_EQ(h.s().penY, 14);
    EXPECT_TRUE(h.Lit().empty());
}

TEST_F(StrokeTextTest, SizeOneAtZoomOneGoesToBitmapText) {
    h.d().StrokeText(h.PlaceCounted("AB"), 30, 40, 1);
    ref.d().BitmapText(ref.PlaceCounted("AB"), 30, 40);
    EXPECT_FALSE(h.Lit().empty());
    EXPECT_EQ(h.Lit(), ref.Lit());

    Host rel;
    rel.Open();
    rel.s().penX = 10;
    rel.s().penY = 20;
    // The pen at (10, 20) plus the offset (20, 20) gives the (30, 40) at which the expected bitmap
    // text is placed.
    rel.d().StrokeTextRel(rel.PlaceCounted("\xC1z"), 20, 20, 1);
    EXPECT_EQ(rel.Lit(), [] {
        Host w;
        w.Open();
        w.d().BitmapText(w.PlaceCounted("\xC1z"), 30, 40);
        return w.Lit();
    }());
    EXPECT_EQ(rel.s().penX, 30);
    EXPECT_EQ(rel.s().penY, 40);
}

TEST_F(StrokeTextTest, LoneControlOrSpaceAtSizeOneIsStroked) {
    h.d().StrokeText(h.PlaceCounted("\x05"), 30, 40, 1);
    Reference(ref.d(), kStrokeFont.main[5], 30, 40, 1);
    EXPECT_FALSE(h.Lit().empty());
    EXPECT_EQ(h.Lit(), ref.Lit());

    Host space;
    space.Open();
    // The space is a single move, so nothing lights up, and the pen is set to the start as for any
    // other string.
    space.d().StrokeText(space.PlaceCounted(" "), 30, 40, 1);
    EXPECT_TRUE(space.Lit().empty());
    EXPECT_EQ(space.s().penX, 30);
    EXPECT_EQ(space.s().penY, 40);

    Host high;  // 81h counts as above 20h: handed over, and bitmap text draws nothing
    high.Open();
    high.d().StrokeText(high.PlaceCounted("\x81"), 30, 40, 1);
    EXPECT_TRUE(high.Lit().empty());
}

// The hand-over needs zoom 1 as well as size 1. The reference uses unzoomed coordinates, with 'B'
// 8 units on at 108, because its Line calls go through the same zoom.
TEST_F(StrokeTextTest, SizeOneAtZoomTwoIsStrokedThroughTheZoom) {
    h.d().SetZoom(2);
    h.d().SetWindow(0, 0, 1279, 799);
    ref.d().SetZoom(2);
    ref.d().SetWindow(0, 0, 1279, 799);
    h.d().StrokeText(h.PlaceCounted("AB"), 100, 100, 1);
    Reference(ref.d(), Main('A'), 100, 100, 1);
    Reference(ref.d(), Main('B'), 108, 100, 1);
    EXPECT_FALSE(h.Lit().empty());
    EXPECT_EQ(h.Lit(), ref.Lit());
}

TEST_F(StrokeTextTest, ZeroTerminatedEntriesCutAndPlaceTheString) {
    h.s().penX = 5;
    h.s().penY = 6;
    // The first argument is the last index taken, so 1 keeps two characters, "AB". The start is 5
    // + 95 and 6 + 94, and 'B' follows 16 further on.
    h.d().StrokeTextZRel(1, h.PlaceZero("ABCD"), 95, 94, 2);
    EXPECT_EQ(h.d().textStorage.textBuffer[0], 2);
    Reference(ref.d(), Main('A'), 100, 100, 2);
    Reference(ref.d(), Main('B'), 116, 100, 2);
    EXPECT_EQ(h.Lit(), ref.Lit());
    EXPECT_EQ(h.s().penX, 100);
    EXPECT_EQ(h.s().penY, 100);

    Host negative;  // a negative maxIndex takes no character
    negative.Open();
    negative.d().StrokeTextZ(-5, negative.PlaceZero("ABCD"), 50, 50, 2);
    EXPECT_EQ(negative.d().textStorage.textBuffer[0], 0);
    EXPECT_TRUE(negative.Lit().empty());
    EXPECT_EQ(negative.s().penX, 50);

    Host longer;
    longer.Open();
    // Both the limit of 400 and the 300 characters exceed what a count byte can hold, so the
    // string is cut to 255.
    longer.d().StrokeTextZ(400, longer.PlaceZero(std::string(300, '.')), 0, 100, 1);
    EXPECT_EQ(longer.d().textStorage.textBuffer[0], 255);
}

TEST_F(StrokeTextTest, TextOutsideTheWindowDrawsNothingAndKeepsTheStart) {
    h.d().SetWindow(0, 0, 99, 99);
    h.d().StrokeText(h.PlaceCounted("ABC"), 200, 200, 3);
    EXPECT_TRUE(h.Lit().empty());
    EXPECT_EQ(h.s().penX, 200);
    EXPECT_EQ(h.s().penY, 200);
}

// Sizes whose products leave 16 bits wrap; every call still ends with the pen at its start.
TEST_F(StrokeTextTest, HugeSizesEndWithThePenAtTheStart) {
    // At 4096 one advance of 8 units is already 32768, one more than int16_t holds. At 1000 the
    // single steps fit but their sum does not: the string is 42 units long, 42000. -32768 has no
    // positive counterpart in 16 bits.
    for (int size : {32767, -32768, 4096, -4096, 1000}) {
        Host host;
        host.Open();
        host.d().StrokeText(host.PlaceCounted("\xC1W\x7F\x13"), 300, 200,
                            static_cast<int16_t>(size));
        EXPECT_EQ(host.s().penX, 300) << size;
        EXPECT_EQ(host.s().penY, 200) << size;
    }
}

}  // namespace
}  // namespace sigma400::test
