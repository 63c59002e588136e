// Bitmap text: placement of the cells, whole-character clipping, the bar, the four entries
// and the identification line, read back from the card.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/driver_fixture.h"
#include "text/bitmap_font.h"

namespace sigma400::test {
namespace {

// The pixels of one glyph cell placed with its bottom-left pixel at (sx, sy), bar included.
PixelSet Cell(uint8_t code, int sx, int sy) {
    // Row 0 of a glyph is its bottom row, so r counts upward from sy and the cell covers rows sy -
    // 7 to sy. Bit 0x80 is the leftmost pixel.
    PixelSet out;
    const uint8_t g = code & 0x7F;
    // Codes below 20h have no glyph. Returning here, before bit 7 is looked at, also drops the
    // bar, so 81h gives an empty set just as 01h does.
    if (g < 0x20) return out;
    for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < 8; ++c) {
            if (kBitmapFont8x8.glyph[g - 0x20][r] & (0x80 >> c)) out.insert({sx + c, sy - r});
        }
    }
    if (code & 0x80) {
        // The glyph's top row is sy - 7, so the bar at sy - 9 leaves row sy - 8 blank.
        for (int c = 0; c < 8; ++c) out.insert({sx + c, sy - 9});
    }
    return out;
}

// The pixels of `count` characters from index `first` on, or of the rest of the string when count
// is negative. Positions count from the start of the whole string: with first = 2 the first cell
// drawn lies at sx + 16, which is how clipping without shifting is expressed.
PixelSet Cells(const std::string& text, int sx, int sy, int first = 0, int count = -1) {
    PixelSet out;
    const int end = count < 0 ? static_cast<int>(text.size()) : first + count;
    for (int k = first; k < end; ++k) {
        PixelSet c = Cell(static_cast<uint8_t>(text[k]), sx + 8 * k, sy);
        out.insert(c.begin(), c.end());
    }
    return out;
}

// Each test gets its own opened Host with a blank screen. Tests that need a second picture or a
// loop over settings open further Hosts, so that pixels from one case don't leak into the next.
class BitmapTextTest : public ::testing::Test {
  protected:
    void SetUp() override { h.Open(); }
    Host h;
};

TEST_F(BitmapTextTest, GlyphWriterPlacesTheCellAlignedAndUnaligned) {
    // 0, 8 and 632 lie on byte boundaries; 13, 631 and 633 make the cell straddle two bytes. At
    // 632 the cell ends on column 639, the last one on the screen.
    for (int sx : {0, 8, 13, 631, 632, 633}) {
        Host host;
        host.Open();
        host.d().GlyphWriter('A', sx, 30);
        host.d().GlyphWriter('g', sx, 60);
        PixelSet want = Cell('A', sx, 30);
        PixelSet g = Cell('g', sx, 60);
        want.insert(g.begin(), g.end());
        if (sx == 633) want.clear();  // the cell would reach x 640: left out
        EXPECT_EQ(host.Lit(), want) << sx;
    }
}

// The eight-pixels-at-a-time writer against PlotPixel for each set bit, on seeded random
// codes, places, colours and modes, over a screen that already holds a picture.
TEST_F(BitmapTextTest, GlyphWriterMatchesPlottingEachPixel) {
    uint32_t seed = 12345;
    auto next = [&seed](int n) {
        // The low bits of such a generator repeat after few steps, the lowest simply alternating,
        // so they are shifted out before the remainder is taken.
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>((seed >> 8) % static_cast<uint32_t>(n));
    };
    Host fast, plain;
    fast.Open();
    plain.Open();
    for (int i = 0; i < 400; ++i) {
        const uint8_t code = static_cast<uint8_t>(next(256));
        // sx goes up to 632 only, so no cell is left out at the right side; sy covers all 400 rows
        // and does reach cells cut by the top.
        const int sx = next(633), sy = next(400);
        const uint8_t colour = static_cast<uint8_t>(next(16));
        const bool xorMode = next(2) == 1;
        // Mode and colour go to both Hosts before the early continue below, so the two stay in
        // step even when nothing is plotted.
        for (Host* host : {&fast, &plain}) {
            if (xorMode) {
                host->d().SetXorMode();
            } else {
                host->d().SetNormalMode();
            }
            host->d().SetColour(colour);
        }
        fast.d().GlyphWriter(code, sx, sy);
        if (sy < 7) continue;  // a cell above the screen is left out whole
        // Cell returns a set, so a pixel is plotted once; a second plot in XOR mode would undo the
        // first. With sy 7 or 8 the glyph fits but its bar falls on row -2 or -1, and the y test
        // drops just those pixels.
        for (auto [x, y] : Cell(code, sx, sy)) {
            if (y >= 0) plain.d().PlotPixel(x, y);
        }
    }
    // One comparison after all 400 cells suffices, since the screens are not cleared between them
    // and later cells land on earlier ones.
    EXPECT_EQ(fast.Planes(), plain.Planes());
}

TEST_F(BitmapTextTest, GlyphWriterWritesOnlyTheColoursPlanesUnderTheMode) {
    h.d().SetColour(7);  // plane mask 8
    h.d().GlyphWriter(0x7F, 21, 40);
    EXPECT_EQ(h.PixelAt(21, 40 - 1), 8);
    EXPECT_EQ(h.PixelAt(21, 40), 0);  // the descender row of the block is empty
    h.d().SetColour(1);
    h.d().GlyphWriter(0x7F, 21, 40);
    // The top right corner of the cell: 21 + 7 = 28 and 40 - 7 = 33. Plane 8 survives from the
    // first colour because normal mode leaves the planes outside the mask alone.
    EXPECT_EQ(h.PixelAt(28, 33), 8 | 1);
    h.d().SetXorMode();
    h.d().SetColour(1);
    h.d().GlyphWriter(0x7F, 21, 40);
    EXPECT_EQ(h.PixelAt(28, 33), 8);
}

TEST_F(BitmapTextTest, EntriesDrawTheStringAndLeaveThePenAtItsStart) {
    h.d().BitmapText(h.PlaceCounted("Hello"), 20, 50);
    EXPECT_EQ(h.Lit(), Cells("Hello", 20, 50));
    EXPECT_EQ(h.s().penX, 20);
    EXPECT_EQ(h.s().penY, 50);

    Host rel;
    rel.Open();
    rel.s().penX = 10;
    rel.s().penY = 40;
    // The three calls chain through the pen: (10, 40) plus (5, 7) gives (15, 47), and plus (0, 20)
    // gives (15, 67). If the pen moved to the end of "xy", "pq" would start at x 31 instead of 15.
    rel.d().BitmapTextRel(rel.PlaceCounted("xy"), 5, 7);
    rel.d().BitmapTextZRel(10, rel.PlaceZero("pq"), 0, 20);
    rel.d().BitmapTextZ(10, rel.PlaceZero("Z"), 100, 100);
    PixelSet want = Cells("xy", 15, 47);
    PixelSet pq = Cells("pq", 15, 67);
    PixelSet z = Cells("Z", 100, 100);
    want.insert(pq.begin(), pq.end());
    want.insert(z.begin(), z.end());
    EXPECT_EQ(rel.Lit(), want);
    EXPECT_EQ(rel.s().penX, 100);
    EXPECT_EQ(rel.s().penY, 100);
}

TEST_F(BitmapTextTest, AtZoomTwoNothingIsDrawnButThePenMoves) {
    // The relative calls start from the pen the call before them left, so a skipped pen update
    // would also show in the next expectation.
    h.d().SetZoom(2);
    h.d().BitmapText(h.PlaceCounted("AB"), 10, 20);
    EXPECT_EQ(h.s().penX, 10);
    EXPECT_EQ(h.s().penY, 20);
    h.d().BitmapTextRel(h.PlaceCounted("AB"), 5, 6);
    EXPECT_EQ(h.s().penX, 15);
    EXPECT_EQ(h.s().penY, 26);
    h.d().BitmapTextZ(5, h.PlaceZero("AB"), 30, 40);
    EXPECT_EQ(h.s().penX, 30);
    EXPECT_EQ(h.s().penY, 40);
    h.d().BitmapTextZRel(5, h.PlaceZero("AB"), -1, -2);
    EXPECT_EQ(h.s().penX, 29);
    EXPECT_EQ(h.s().penY, 38);
    EXPECT_TRUE(h.Lit().empty());
}

// Window and origin against whole-character clipping; the string is never shifted. Each case
// is drawn with its window's corner on the screen's corner and again moved into the screen,
// so that a cell drawn one row or column beyond an edge lands on the screen and shows.
TEST_F(BitmapTextTest, ClipsWholeCharacters) {
    struct Case {
        const char* name;
        int xMin, yMin, xMax, yMax, originX, originY, x, y;
        int first, count;  // the characters drawn
    };
    const Case cases[] = {
        {"inside", 0, 0, 639, 399, 0, 0, 40, 40, 0, 5},
        {"left edge skips", 100, 0, 639, 399, 0, 0, 90, 40, 2, 3},
        {"left edge exact", 100, 0, 639, 399, 0, 0, 92, 40, 1, 4},
        {"cell one left of xMin left out", 100, 0, 639, 399, 0, 0, 91, 40, 2, 3},
        {"right edge stops", 0, 0, 100, 399, 0, 0, 70, 40, 0, 3},
        {"cell ending on xMax left out", 0, 0, 100, 399, 0, 0, 69, 40, 0, 3},
        {"cell ending before xMax", 0, 0, 100, 399, 0, 0, 68, 40, 0, 4},
        {"top row on yMin", 0, 33, 639, 399, 0, 0, 40, 40, 0, 5},
        {"top row above yMin", 0, 34, 639, 399, 0, 0, 40, 40, 0, 0},
        {"bottom row on yMax", 0, 0, 639, 40, 0, 0, 40, 40, 0, 5},
        {"bottom row below yMax", 0, 0, 639, 39, 0, 0, 40, 40, 0, 0},
        {"whole string left of window", 100, 0, 639, 399, 0, 0, 59, 40, 0, 0},
        {"start right of window", 0, 0, 39, 399, 0, 0, 40, 40, 0, 0},
    };
    const std::string text = "ABCDE";
    for (const Case& c : cases) {
        for (const int shift : {0, 24}) {
            Host host;
            host.Open();
            host.d().SetWindow(c.xMin, c.yMin, c.xMax, c.yMax);
            const int originX = c.originX + shift, originY = c.originY + shift;
            host.d().SetOrigin(static_cast<int16_t>(originX), static_cast<int16_t>(originY));
            host.d().BitmapText(host.PlaceCounted(text), c.x, c.y);
            const int sx = c.x - c.xMin + originX, sy = c.y - c.yMin + originY;
            EXPECT_EQ(host.Lit(), Cells(text, sx, sy, c.first, c.count))
                << c.name << ", origin moved by " << shift;
        }
    }
}

TEST_F(BitmapTextTest, WindowOffsetAndOriginPlaceTheCells) {
    h.d().SetWindow(1000, -500, 1300, -200);
    h.d().SetOrigin(17, 30);
    h.d().BitmapText(h.PlaceCounted("Q1"), 1010, -400);
    // 1010 - 1000 + 17 = 27 and -400 + 500 + 30 = 130.
    EXPECT_EQ(h.Lit(), Cells("Q1", 27, 130));
}

TEST_F(BitmapTextTest, BarSitsOnTheSecondRowAboveTheCell) {
    // C1h is 'A' with bit 7 set.
    h.d().BitmapText(h.PlaceCounted("\xC1"), 40, 40);
    EXPECT_EQ(h.Lit(), Cell(0xC1, 40, 40));
    for (int c = 0; c < 8; ++c) {
        EXPECT_NE(h.PixelAt(40 + c, 31), 0);
        EXPECT_EQ(h.PixelAt(40 + c, 32), 0);  // one blank row between bar and glyph
    }
    Host other;
    other.Open();
    other.d().BitmapText(other.PlaceCounted("\x81"), 40, 40);  // no glyph: no bar either
    EXPECT_TRUE(other.Lit().empty());
}

TEST_F(BitmapTextTest, ControlCodesLeaveTheirCellsButStillAdvance) {
    // The literal is split because a hex escape takes in every hex digit after it: "\x05B" would
    // be the single character 5Bh. The codes stand at indexes 0 to 6, with B at 2 and C at 5.
    const std::string text =
        "A\x05"
        "B\x85\x9F"
        "C\x1F";
    h.d().BitmapText(h.PlaceCounted(text), 16, 60);
    PixelSet want = Cell('A', 16, 60);
    for (auto [ch, k] : {std::pair{'B', 2}, std::pair{'C', 5}}) {
        PixelSet c = Cell(static_cast<uint8_t>(ch), 16 + 8 * k, 60);
        want.insert(c.begin(), c.end());
    }
    EXPECT_EQ(h.Lit(), want);
}

TEST_F(BitmapTextTest, XorTwiceRestoresTheScreen) {
    h.d().SetColour(5);
    h.d().FillRect(30, 30, 120, 60);
    const std::vector<uint8_t> before = h.Planes();
    h.d().SetXorMode();
    h.d().SetColour(12);
    const FarPtr text = h.PlaceCounted("X\xC7yz 09");
    h.d().BitmapText(text, 35, 50);
    // Without this check, two calls that draw nothing would pass as well.
    EXPECT_NE(h.Planes(), before);
    h.d().BitmapText(text, 35, 50);
    EXPECT_EQ(h.Planes(), before);
}

TEST_F(BitmapTextTest, ZeroTerminatedCopyIsCutByMaxIndex) {
    struct Case {
        // The highest index copied, not a length: 2 takes three characters. A negative value takes
        // none, and the copy stops at 255 characters, the most its count byte can hold.
        int maxIndex;
        std::string text;
        int taken;
    };
    const Case cases[] = {
        {0, "ABC", 1},
        {2, "ABCDEF", 3},
        {10, "ABC", 3},
        {3, "ABC", 3},
        {-1, "ABC", 0},
        {-32768, "ABC", 0},
        {32767, std::string(300, 'w'), 255},
        {254, std::string(300, 'w'), 255},
        {253, std::string(300, 'w'), 254},
    };
    for (const Case& c : cases) {
        Host host;
        host.Open();
        host.d().BitmapTextZ(static_cast<int16_t>(c.maxIndex), host.PlaceZero(c.text), 0, 20);
        EXPECT_EQ(host.d().textStorage.textBuffer[0], c.taken) << c.maxIndex;
        // Character 79 would cover x 632 to 639 and so end on the window's last column, which
        // drops it; 79 characters, indexes 0 to 78, are left.
        const int fit = std::min(c.taken, 79);  // the cells that end left of x 640
        EXPECT_EQ(host.Lit(), Cells(c.text.substr(0, fit), 0, 20)) << c.maxIndex;
    }
}

// Settings that put cells off the screen: only cells wholly on it are written.
TEST_F(BitmapTextTest, CellsOffTheScreenAreLeftOut) {
    h.d().SetOrigin(600, 0);  // the window maps past the right side of the screen
    h.d().BitmapText(h.PlaceCounted("ABCDEFGH"), 0, 20);
    // Here the window's right edge maps beyond the screen, so the screen decides: E covers 600 +
    // 32 = 632 to 639 and is kept, F would start at 640.
    EXPECT_EQ(h.Lit(), Cells("ABCDE", 600, 20));

    Host top;
    top.Open();
    top.d().SetOrigin(0, -5);  // the cell's top rows would lie above row 0
    top.d().BitmapText(top.PlaceCounted("AB"), 0, 7);
    top.d().BitmapText(top.PlaceCounted("\xC1"), 20, 13);  // cell rows 1..8, bar row -1
    // "AB" lands at row 7 - 5 = 2, its top at -5, and is lost whole. The second string lands at
    // row 8 and loses only its bar, hence plain 'A' here.
    EXPECT_EQ(top.Lit(), Cell('A', 20, 8));

    Host far;
    far.Open();
    far.d().SetWindow(-32768, -32768, 32767, 32767);
    far.d().SetOrigin(32000, 32000);
    // The screen position is 32700 + 32768 + 32000 = 97468, more than 16 bits hold; the second
    // call lands at x -32000. Neither may show up on the screen.
    far.d().BitmapText(far.PlaceCounted("AB"), 32700, 32760);
    far.d().SetOrigin(-32000, 0);
    far.d().BitmapText(far.PlaceCounted("AB"), -32768, 100);
    EXPECT_TRUE(far.Lit().empty());
}

TEST_F(BitmapTextTest, ShowSignOnWritesTheIdentificationLine) {
    h.s().penX = 3;
    h.s().penY = 4;
    // Ordinary text at (0, 28) would lie outside this window, so the line appears only if the
    // sign-on disregards it.
    h.d().SetWindow(100, 100, 200, 200);
    h.d().ShowSignOn();
    std::string line = std::string(kCardName) + kVersionText;
    // The length fixes where the version text begins, and with it the column checked below:
    // character 44 starts at 44 x 8 = 352.
    ASSERT_EQ(std::string(kCardName).size(), 41u);
    const PixelSet lit = h.Lit();
    EXPECT_EQ(lit, Cells(line, 0, 28));
    // What the screen shows, not what the cells say: the line starts at column 0, keeps to
    // rows 21 to 28 whatever the window, and the version's 'V' (character 44) is at x 352.
    int minY = 400, maxY = -1, minX = 640;
    PixelSet v;
    for (auto [x, y] : lit) {
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
        minX = std::min(minX, x);
        if (x >= 352 && x < 360) v.insert({x, y});
    }
    EXPECT_EQ(minX, 0);
    EXPECT_GE(minY, 21);
    EXPECT_LE(maxY, 28);
    ASSERT_EQ(line[44], 'V');
    EXPECT_EQ(v, Cell('V', 352, 28));
    // The pen set at the start is unchanged, unlike after the text entries, which leave it at
    // their string.
    EXPECT_EQ(h.s().penX, 3);
    EXPECT_EQ(h.s().penY, 4);
}

}  // namespace
}  // namespace sigma400::test
