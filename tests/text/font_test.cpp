// The two fonts keep their layout rules: bitmap rows, blank column and descender row; stroke
// cell bounds, the 8-unit advance, the end word, and the symbol glyphs' end points.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "text/bitmap_font.h"
#include "text/stroke_font.h"

namespace sigma400 {
namespace {

// The table starts at 20h, so code 21h reads entry 1. Codes below 20h have no entry; the callers
// here stay within 20h to 7Fh.
const uint8_t* Bitmap(int code) {
    return kBitmapFont8x8.glyph[code - 0x20];
}

TEST(BitmapFont, GivenGlyphsAreExact) {
    struct Case {
        int code;
        uint8_t bytes[8];
    };
    // Byte 0 is the bottom row and bit 7 the leftmost pixel. In 21h the dot is byte 1, the gap
    // byte 2 and the stem bytes 3 to 7; 5Fh fills byte 0 alone, below the line the capitals stand
    // on.
    const Case cases[] = {
        {0x20, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
        {0x21, {0x00, 0x10, 0x00, 0x10, 0x10, 0x10, 0x10, 0x10}},
        {0x30, {0x00, 0x7C, 0xC2, 0xA2, 0x92, 0x8A, 0x86, 0x7C}},
        {0x41, {0x00, 0x82, 0x82, 0xFE, 0x82, 0x82, 0x44, 0x38}},
        {0x5F, {0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
        {0x67, {0x7C, 0x02, 0x7E, 0x82, 0x82, 0x7C, 0x00, 0x00}},
        {0x7F, {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const Case& c : cases) {
        for (int r = 0; r < 8; ++r) EXPECT_EQ(Bitmap(c.code)[r], c.bytes[r]) << c.code << " " << r;
    }
}

TEST(BitmapFont, EveryGlyphKeepsTheLayout) {
    const std::string descenders = ",;_gjpqy";
    const std::string lowerWithoutAscender = "acemnorsuvwxz";
    // Starts at 21h because the space at 20h is blank and would fail the check for a lit pixel.
    for (int code = 0x21; code <= 0x7F; ++code) {
        const uint8_t* g = Bitmap(code);
        const char ch = static_cast<char>(code);
        bool any = false;
        for (int r = 0; r < 8; ++r) any = any || g[r] != 0;
        EXPECT_TRUE(any) << ch << ": printable glyph is blank";
        // An equality of two conditions, so it fails both ways: a listed character that leaves
        // byte 0 empty, and an unlisted one that lights it.
        EXPECT_EQ(g[0] != 0, descenders.find(ch) != std::string::npos)
            << ch << ": only , ; _ g j p q y use the descender row";
        // Bit 0 is the gap to the next character. 5Fh and 7Fh are exempt because their rows are
        // FFh, all eight pixels wide, so that neighbours join up.
        if (code != 0x5F && code != 0x7F) {
            for (int r = 0; r < 8; ++r) EXPECT_EQ(g[r] & 1, 0) << ch << ": rightmost column";
        }
        const bool capitalOrDigit = (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9');
        if (capitalOrDigit) {
            EXPECT_NE(g[1], 0) << ch << ": stands on byte 1";
            EXPECT_NE(g[7], 0) << ch << ": reaches byte 7";
        }
        // Only letters with neither ascender nor descender are listed. For these, byte 5 is the
        // top lit row and bytes 6 and 7 stay empty.
        if (lowerWithoutAscender.find(ch) != std::string::npos) {
            EXPECT_EQ(g[6] | g[7], 0) << ch << ": above the x-height";
            EXPECT_NE(g[5], 0) << ch << ": x-height top on byte 5";
        }
    }
}

// Walks a glyph's stroke words; returns false if no end word comes within 64 words.
struct Walk {
    bool ended = false;
    int endX = 0, endY = 0;
    // These stay 0 when nothing is drawn, so they mean something only together with drew.
    int minX = 0, maxX = 0, minY = 0, maxY = 0;  // over the ends of drawn strokes
    bool drew = false;
};

// Adds up the relative steps from (0, 0), with y growing downwards, and keeps the end point apart
// from the box around the drawn strokes. For 'A' the steps end at (8, 0), while the box runs from
// 0 to 4 in x and from -7 to 0 in y.
Walk WalkGlyph(const uint16_t* words) {
    Walk w;
    int x = 0, y = 0;
    bool first = true;
    // The limit stops the walk when the end word is missing; the result then has ended false, and
    // endX and endY stay 0 whatever was walked.
    for (int i = 0; i < 64; ++i) {
        const uint16_t word = words[i];
        if (word == 0) {
            w.ended = true;
            w.endX = x;
            w.endY = y;
            return w;
        }
        const int nx = x + stroke_words::Dx(word), ny = y + stroke_words::Dy(word);
        // Moves shift the position but do not widen the box. That is why a glyph can advance to x
        // = 8 and still have maxX 4: the last step is a move.
        if (stroke_words::Draws(word)) {
            for (auto [px, py] : {std::pair{x, y}, std::pair{nx, ny}}) {
                // The box is seeded from the first drawn point, not from the origin. 'g' opens
                // with a move to (1, 2), and starting the box at (0, 0) would count a point that
                // no stroke touches.
                if (first) {
                    w.minX = w.maxX = px;
                    w.minY = w.maxY = py;
                    first = false;
                }
                w.minX = std::min(w.minX, px);
                w.maxX = std::max(w.maxX, px);
                w.minY = std::min(w.minY, py);
                w.maxY = std::max(w.maxY, py);
            }
            w.drew = true;
        }
        // The position advances for moves and drawn strokes alike, since every step is relative to
        // the one before.
        x = nx;
        y = ny;
    }
    return w;
}

TEST(StrokeFont, GivenPrintableGlyphsAreExact) {
    using stroke_words::D;
    using stroke_words::M;
    // The slash comes first, from (0, 0) to (4, -7). The move to (3, -7) then starts the outline,
    // which runs round and closes there, and the last move leads to (8, 0).
    const std::vector<uint16_t> zero = {D(4, -7), M(-1, 0), D(-2, 0), D(-1, 1),  D(0, 5), D(1, 1),
                                        D(2, 0),  D(1, -1), D(0, -5), D(-1, -1), M(5, 7), 0};
    const std::vector<uint16_t> a = {D(0, -6), D(1, -1), D(2, 0), D(1, 1), D(0, 6),
                                     M(0, -3), D(-4, 0), M(8, 3), 0};
    const std::vector<uint16_t> g = {M(1, 2), D(2, 0), D(1, -1), D(0, -5), D(-3, 0), D(-1, 1),
                                     D(0, 2), D(1, 1), D(3, 0),  M(4, 0),  0};
    // Winds inwards from (0, 0) to (3, -4). Its second stroke reaches x = 6, which is why the cell
    // test below allows code 127 more width than a letter.
    const std::vector<uint16_t> spiral = {D(0, -7), D(6, 0),  D(0, 7),  D(-5, 0), D(0, -6),
                                          D(4, 0),  D(0, 5),  D(-3, 0), D(0, -4), D(2, 0),
                                          D(0, 3),  D(-1, 0), D(0, -2), M(5, 4),  0};
    const std::pair<int, const std::vector<uint16_t>*> cases[] = {
        {48, &zero}, {65, &a}, {103, &g}, {127, &spiral}};
    for (auto [code, want] : cases) {
        // The closing 0 is part of each expected list, so a glyph with extra strokes after the
        // right ones fails too.
        for (size_t i = 0; i < want->size(); ++i)
            EXPECT_EQ(kStrokeFont.main[code][i], (*want)[i]) << code << " word " << i;
    }
    // Codes 22 to 32 have no strokes in the main set: one move of 8 units, then the end word.
    for (int code = 22; code <= 32; ++code) {
        EXPECT_EQ(kStrokeFont.main[code][0], M(8, 0));
        EXPECT_EQ(kStrokeFont.main[code][1], 0);
    }
    // Compares addresses, not words: these alternate entries must be the very glyph that the main
    // set uses for the space.
    for (int code = 27; code <= 31; ++code)
        EXPECT_EQ(kStrokeFont.alternate[code], kStrokeFont.main[32]);
}

// Parses strokes written as in a glyph table, "D(8,0) M(-6,6) ...", into stroke words with
// the end word.
std::vector<uint16_t> ParseStrokes(const std::string& text) {
    std::vector<uint16_t> words;
    // Only the letters D and M begin a stroke, and neither occurs inside the numbers, so searching
    // on from the next character finds the next stroke.
    for (size_t at = text.find_first_of("DM"); at != std::string::npos;
         at = text.find_first_of("DM", at + 1)) {
        int dx = 0, dy = 0;
        // A malformed stroke fails here with the whole string in the message. The check does not
        // stop the parse, so dx and dy start at 0 to give the word a defined value.
        EXPECT_EQ(std::sscanf(text.c_str() + at + 1, "(%d,%d)", &dx, &dy), 2) << text;
        words.push_back(text[at] == 'D' ? stroke_words::D(dx, dy) : stroke_words::M(dx, dy));
    }
    words.push_back(0);
    return words;
}

TEST(StrokeFont, SymbolAndAlternateGlyphsAreExact) {
    // The position in the list is the character code. Code 0 is a triangle that closes on its
    // start: (8, 0), (0, -3), (0, 0).
    const char* const kMain[] = {
        "D(8,0) D(-8,-3) D(0,3)",
        "D(8,0) D(0,-3) D(-8,3)",
        "D(8,-3) D(-8,-3) M(0,3) D(8,0)",
        "M(8,0) D(-8,-3) D(8,-3) M(0,3) D(-8,0)",
        "M(8,0) D(-8,-3) D(8,-3) M(2,0) D(8,3) D(-8,3) M(8,-3) D(-18,0)",
        "D(8,-3) D(-8,-3)",
        "M(8,0) D(-8,-3) D(8,-3)",
        "D(6,-6) M(-6,0) D(6,6)",
        "D(0,-5) D(1,-1) D(2,0) D(1,1) D(0,5)",
        "M(0,-6) D(6,0) D(-3,6) D(-3,-6)",
        "D(0,-6) D(6,3) D(-6,3)",
        "M(0,-3) D(6,-3) D(0,6) D(-6,-3)",
        "D(6,0) M(-3,0) D(-3,-3) D(3,-3) D(3,3) D(-3,3) M(-3,-3) D(6,0)",
        "M(0,-6) D(6,0) M(-3,6) D(-3,-3) D(3,-3) D(3,3) D(-3,3) M(-3,-3) D(6,0)",
        "M(3,0) D(-3,-3) D(3,-3) D(3,3) D(-3,3)",
        "M(0,-6) D(6,0) M(-3,6) D(-3,-3) D(3,-3) D(3,3) D(-3,3)",
        "D(6,0) M(-3,0) D(-3,-3) D(3,-3) D(3,3) D(-3,3)",
        "M(0,-6) D(6,0) D(0,6)",
        "D(8,0) D(0,-6) M(-6,6) D(0,-6) D(8,0)",
        "D(6,0) D(0,-6) D(6,0) D(0,6) D(6,0)",
        "D(10,0) D(-4,-2) D(0,4) D(4,-2)",
        "M(10,0) D(-10,0) D(4,-2) D(0,4) D(-4,-2)",
    };
    // Codes 22 to 26 have strokes only in this set; in the main set they are blank advances.
    const char* const kAlternate[] = {
        "D(12,0) D(-12,-6) D(0,6)",
        "D(12,0) D(0,-6) D(-12,6)",
        "D(12,-4) D(-12,-4) M(0,4) D(12,0)",
        "M(12,0) D(-12,-4) D(12,-4) M(0,4) D(-12,0)",
        "M(12,0) D(-12,-4) D(12,-4) M(2,0) D(12,4) D(-12,4) M(12,-4) D(-26,0)",
        "D(12,-4) D(-12,-4)",
        "M(12,0) D(-12,-4) D(12,-4)",
        "D(8,-8) M(-8,0) D(8,8)",
        "D(0,-6) D(2,-2) D(2,0) D(2,2) D(0,6)",
        "M(0,-8) D(8,0) D(-4,8) D(-4,-8)",
        "D(0,-8) D(8,4) D(-8,4)",
        "M(0,-4) D(8,-4) D(0,8) D(-8,-4)",
        "D(8,0) M(-4,0) D(-4,-4) D(4,-4) D(4,4) D(-4,4) M(-4,-4) D(8,0)",
        "M(0,-8) D(8,0) M(-4,8) D(-4,-4) D(4,-4) D(4,4) D(-4,4) M(-4,-4) D(8,0)",
        "M(4,0) D(-4,-4) D(4,-4) D(4,4) D(-4,4)",
        "M(0,-8) D(8,0) M(-4,8) D(-4,-4) D(4,-4) D(4,4) D(-4,4)",
        "D(8,0) M(-4,0) D(-4,-4) D(4,-4) D(4,4) D(-4,4)",
        "M(0,-8) D(8,0) D(0,8)",
        "D(12,0) D(0,-8) M(-8,8) D(0,-8) D(12,0)",
        "D(8,0) D(0,-8) D(8,0) D(0,8) D(8,0)",
        "D(12,0) D(-6,-2) D(0,4) D(6,-2)",
        "M(12,0) D(-12,0) D(6,-2) D(0,4) D(-6,-2)",
        "M(0,-1) D(4,0) M(0,-1) D(-4,-2) D(4,-2)",
        "M(0,-1) D(4,0) M(-4,-1) D(4,-2) D(-4,-2)",
        "M(0,-2) D(6,0) M(0,-2) D(-6,0) M(5,-2) D(-4,6)",
        "M(7,-1) D(0,1) D(-7,0) D(3,-3) D(-3,-3) D(7,0) D(0,1)",
        "M(2,0) D(0,-6) M(-2,0) D(7,0) D(-2,0) D(0,6)",
    };
    auto expectGlyph = [](const uint16_t* glyph, const char* strokes, const char* set, int code) {
        const std::vector<uint16_t> want = ParseStrokes(strokes);
        // The assertion leaves only this lambda, so the glyphs after a bad one are still checked.
        // Stopping at the first difference also keeps the loop from reading beyond the end word of
        // a glyph that is shorter than expected.
        for (size_t i = 0; i < want.size(); ++i)
            ASSERT_EQ(glyph[i], want[i]) << set << " " << code << " word " << i;
    };
    for (int code = 0; code < 22; ++code)
        expectGlyph(kStrokeFont.main[code], kMain[code], "main", code);
    for (int code = 0; code < 27; ++code)
        expectGlyph(kStrokeFont.alternate[code], kAlternate[code], "alternate", code);
}

TEST(StrokeFont, PrintableGlyphsKeepTheCell) {
    const std::string descenders = ",;_gjpqy";
    for (int code = 33; code <= 127; ++code) {
        const char ch = static_cast<char>(code);
        const Walk w = WalkGlyph(kStrokeFont.main[code]);
        // Without an end word the end point was never stored, so the checks below would compare
        // meaningless zeros.
        ASSERT_TRUE(w.ended) << code;
        EXPECT_TRUE(w.drew) << code;
        EXPECT_EQ(w.endX, 8) << code << " advance";
        EXPECT_EQ(w.endY, 0) << code << " baseline";
        // Letters leave x = 5 to 8 free as the gap. The underscore spans the full 8 units so that
        // a row of them joins, and the spiral at 127 reaches 6.
        const int maxX = code == 95 ? 8 : code == 127 ? 6 : 4;
        EXPECT_GE(w.minX, 0) << code;
        EXPECT_LE(w.maxX, maxX) << code;
        EXPECT_GE(w.minY, -7) << code;
        EXPECT_LE(w.maxY, 2) << code;
        // The cell reaches down to y = 2, but only the listed descenders may go below the baseline
        // at 0.
        if (descenders.find(ch) == std::string::npos) {
            EXPECT_LE(w.maxY, 0) << ch;
        }
        // Equality, not a bound: capitals and digits must touch both the cap height at -7 and the
        // baseline.
        if ((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9')) {
            EXPECT_EQ(w.minY, -7) << ch << ": cap height";
            EXPECT_EQ(w.maxY, 0) << ch << ": baseline";
        }
        if (std::string("acemnorsuvwxz").find(ch) != std::string::npos) {
            EXPECT_EQ(w.minY, -4) << ch << ": x-height";
        }
    }
}

TEST(StrokeFont, SymbolGlyphsEndWhereTheirTablesSay) {
    struct End {
        int x, y;
    };
    // Unlike the printable glyphs, symbols need not end at (8, 0), and the next character starts
    // wherever they stop. Code 2 goes (8, -3), (0, -6), (0, -3), (8, -3), so its entry is {8, -3}.
    const End mainEnds[22] = {{0, 0}, {0, 0},  {8, -3},  {0, -3}, {0, -3}, {0, -6}, {8, -6}, {6, 0},
                              {4, 0}, {0, -6}, {0, 0},   {0, -3}, {6, -3}, {6, -3}, {3, 0},  {3, 0},
                              {3, 0}, {6, 0},  {10, -6}, {18, 0}, {10, 0}, {0, 0}};
    const End altEnds[27] = {{0, 0}, {0, 0},  {12, -4}, {0, -4}, {0, -4},  {0, -8}, {12, -8},
                             {8, 0}, {6, 0},  {0, -8},  {0, 0},  {0, -4},  {8, -4}, {8, -4},
                             {4, 0}, {4, 0},  {4, 0},   {8, 0},  {16, -8}, {24, 0}, {12, 0},
                             {0, 0}, {4, -6}, {0, -6},  {1, 0},  {7, -5},  {5, 0}};
    for (int code = 0; code < 22; ++code) {
        const Walk w = WalkGlyph(kStrokeFont.main[code]);
        ASSERT_TRUE(w.ended);
        EXPECT_EQ(w.endX, mainEnds[code].x) << "main " << code;
        EXPECT_EQ(w.endY, mainEnds[code].y) << "main " << code;
    }
    for (int code = 0; code < 27; ++code) {
        const Walk w = WalkGlyph(kStrokeFont.alternate[code]);
        ASSERT_TRUE(w.ended);
        EXPECT_EQ(w.endX, altEnds[code].x) << "alternate " << code;
        EXPECT_EQ(w.endY, altEnds[code].y) << "alternate " << code;
    }
}

}  // namespace
}  // namespace sigma400
