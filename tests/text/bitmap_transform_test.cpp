// The eight image orientations built in the ScratchBuffer, against a plain rotation of the
// source, and the transforms the driver refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "support/driver_fixture.h"
#include "text/bitmap_test_support.h"

namespace sigma400 {
namespace {

using test::FillScratch;
using test::Host;
using test::PixelSet;
using test::ScratchByte;
using test::SetPen;

constexpr uint8_t kSentinel = 0xAA;

// A source image as the host lays it out: rows of lastColumn div 8 + 1 bytes.
struct Source {
    int lastColumn, lastRow;
    std::vector<uint8_t> bytes;
    int Stride() const { return lastColumn / 8 + 1; }
    bool At(int c, int r) const { return bytes[r * Stride() + c / 8] & (0x80 >> (c % 8)); }
};

// Where source pixel (c, r) lands for each code, as (column, row) of the result.
std::pair<int, int> Reference(int code, int c, int r, int lc, int lr) {
    switch (code) {
        case 1:
            return {r, lc - c};
        case 2:
            return {lc - c, lr - r};
        case 3:
            return {lr - r, c};
        case 4:
            return {lc - c, r};
        case 5:
            return {r, c};
        case 6:
            return {c, lr - r};
        case 7:
            return {lr - r, lc - c};
        default:
            return {c, r};
    }
}
bool Turns(int code) {
    return code == 1 || code == 3 || code == 5 || code == 7;
}

// 11 x 5, no symmetry, with set bits beyond the width (columns 11 to 15) in every row.
const Source kSmall = {10, 4, {0xC0, 0x3F, 0x41, 0x07, 0x23, 0x1F, 0x10, 0x20, 0xFF, 0xE0}};

struct CodeCase {
    int code;
    bool firstHalf, secondHalf;  // which halves of the ScratchBuffer the code writes
};

TEST(BitmapTransform, EveryCodeMatchesAPlainRotation) {
    const CodeCase cases[] = {{0, false, false}, {1, true, false}, {2, true, false},
                              {3, true, false},  {4, true, true},  {5, true, true},
                              {6, false, true},  {7, true, true}};
    const Source& s = kSmall;
    for (const CodeCase& k : cases) {
        for (int sx : {80, 83}) {
            Host h;
            h.Open();
            FillScratch(h, kSentinel);
            const int resultColumns = Turns(k.code) ? s.lastRow + 1 : s.lastColumn + 1;
            const int rows = Turns(k.code) ? s.lastColumn + 1 : s.lastRow + 1;
            const int bytesPerRow = (resultColumns - 1) / 8 + 1;
            SetPen(h, static_cast<int16_t>(sx), 30);
            h.d().DrawBitmap(h.Place(s.bytes), static_cast<uint16_t>(rows),
                             static_cast<uint16_t>(bytesPerRow), 0, 0,
                             static_cast<uint16_t>(s.lastColumn), static_cast<uint16_t>(s.lastRow),
                             static_cast<uint8_t>(k.code));
            PixelSet want;
            // Without a transform, and for the top-bottom mirror that copies whole rows,
            // the bits beyond the width are drawn too; every other code leaves them out.
            const bool wholeRows = k.code == 0 || k.code == 6;
            const int columns = wholeRows ? 8 * s.Stride() : s.lastColumn + 1;
            for (int r = 0; r <= s.lastRow; ++r) {
                for (int c = 0; c < columns; ++c) {
                    if (!s.At(c, r)) continue;
                    const auto [rc, rr] = Reference(k.code, c, r, s.lastColumn, s.lastRow);
                    want.insert({sx + rc, 30 + rr});
                }
            }
            EXPECT_EQ(h.Lit(), want) << "code " << k.code << " at x " << sx;
            EXPECT_EQ(ScratchByte(h, 0) != kSentinel, k.firstHalf) << "code " << k.code;
            EXPECT_EQ(ScratchByte(h, 8192) != kSentinel, k.secondHalf) << "code " << k.code;
        }
    }
}

// Seeded random sources of many sizes, not only whole bytes wide: the result bytes in the
// ScratchBuffer, the bits beyond the width included, against a plain rotation.
TEST(BitmapTransform, RandomSourcesMatchAPlainRotationByteForByte) {
    uint32_t seed = 0x5eed;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (int round = 0; round < 60; ++round) {
        Source s{static_cast<int>(next() % 41), static_cast<int>(next() % 41), {}};
        s.bytes.resize(static_cast<size_t>(s.Stride() * (s.lastRow + 1)));
        for (uint8_t& b : s.bytes) b = static_cast<uint8_t>(next());
        for (int code = 1; code <= 7; ++code) {
            Host h;
            h.Open();
            const bool turns = Turns(code);
            const int columns = turns ? s.lastRow + 1 : s.lastColumn + 1;
            const int rows = turns ? s.lastColumn + 1 : s.lastRow + 1;
            const int stride = (columns - 1) / 8 + 1;
            std::vector<uint8_t> want(static_cast<size_t>(stride * rows), 0);
            const int width = code == 6 ? 8 * s.Stride() : s.lastColumn + 1;
            for (int r = 0; r <= s.lastRow; ++r) {
                for (int c = 0; c < width; ++c) {
                    if (!s.At(c, r)) continue;
                    const auto [rc, rr] = Reference(code, c, r, s.lastColumn, s.lastRow);
                    want[rr * stride + rc / 8] |= static_cast<uint8_t>(0x80 >> (rc % 8));
                }
            }
            h.d().DrawBitmap(h.Place(s.bytes), static_cast<uint16_t>(rows),
                             static_cast<uint16_t>(stride), 0, 0,
                             static_cast<uint16_t>(s.lastColumn), static_cast<uint16_t>(s.lastRow),
                             static_cast<uint8_t>(code));
            const uint32_t at = code == 6 ? 8192 : 0;
            for (size_t i = 0; i < want.size(); ++i) {
                ASSERT_EQ(ScratchByte(h, at + static_cast<uint32_t>(i)), want[i])
                    << "code " << code << ", " << s.lastColumn + 1 << " x " << s.lastRow + 1
                    << ", byte " << i;
            }
        }
    }
}

// A 16 x 8 source with only its top row set: a quarter turn gives 16 rows of one byte, a
// half turn 8 rows of two; exactly ((c + 9) x (r + 9) div 8 + 1) div 2 + 1 words are
// cleared, the rest of the half is left as it was.
TEST(BitmapTransform, ResultLayoutOfTheTurnsOfA16By8Source) {
    struct Case {
        int code;
        std::vector<uint8_t> result;
    };
    std::vector<uint8_t> ccw(16, 0x80), cw(16, 0x01), half(16, 0x00);
    half[14] = half[15] = 0xFF;
    const Case cases[] = {{1, ccw}, {3, cw}, {2, half}};
    std::vector<uint8_t> source(16, 0x00);
    source[0] = source[1] = 0xFF;
    const int cleared = 2 * (((15 + 9) * (7 + 9) / 8 + 1) / 2 + 1);  // 56 bytes
    for (const Case& k : cases) {
        Host h;
        h.Open();
        FillScratch(h, kSentinel);
        h.d().DrawBitmap(h.Place(source), k.code == 2 ? 8 : 16, k.code == 2 ? 2 : 1, 0, 0, 15, 7,
                         static_cast<uint8_t>(k.code));
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(ScratchByte(h, i), k.result[i]) << k.code << " " << i;
        for (int i = 16; i < cleared; ++i) EXPECT_EQ(ScratchByte(h, i), 0) << k.code << " " << i;
        EXPECT_EQ(ScratchByte(h, cleared), kSentinel) << k.code;
    }
}

// The result is cut like any image: a quarter turn reaching past the window's bottom loses
// its last rows.
TEST(BitmapTransform, TransformedImageIsCutAtTheWindow) {
    Host h;
    h.Open();
    h.d().SetWindow(0, 0, 639, 109);
    std::vector<uint8_t> source(16, 0x00);
    source[0] = source[1] = 0xFF;
    SetPen(h, 8, 100);
    h.d().DrawBitmap(h.Place(source), 16, 1, 0, 0, 15, 7, 1);
    PixelSet want;
    for (int y = 100; y <= 109; ++y) want.insert({8, y});
    EXPECT_EQ(h.Lit(), want);
}

// A host block holding a source of the given size with every pixel set.
FarPtr PlaceLargeSource(Host& h, int lastColumn, int lastRow) {
    const uint32_t bytes = uint32_t(lastColumn / 8 + 1) * uint32_t(lastRow + 1);
    const DosResult block = h.m().dos.Allocate(static_cast<uint16_t>(bytes / 16 + 1));
    EXPECT_TRUE(block.ok);
    for (uint32_t i = 0; i < bytes; ++i)
        h.m().memory.WriteLinear(uint32_t{block.segment} * 16 + i, 0xFF);
    return FarPtr{block.segment, 0};
}

struct LimitCase {
    const char* name;
    int lastColumn, lastRow, code;
    bool drawn;
};

// Cleared area, result and mirrored copy must each fit in 8 KB and the strides in 127
// bytes; a transform beyond that is refused whole: nothing is drawn and the ScratchBuffer
// is not touched.
TEST(BitmapTransform, TransformsTooLargeForAHalfAreRefused) {
    const LimitCase cases[] = {
        {"cleared area 4065 words", 246, 246, 1, true},
        {"cleared area 4097 words", 247, 247, 1, false},
        {"cleared area 4097 words, half turn", 247, 247, 2, false},
        {"cleared area 4097 words, mirrored turn", 247, 247, 5, false},
        {"source stride 127", 1015, 0, 2, true},
        {"source stride 128", 1016, 0, 2, false},
        {"source stride 128, mirror", 1016, 0, 6, false},
        {"result stride 128", 0, 1016, 3, false},
        {"mirrored copy of 8192 bytes", 7, 8191, 6, true},
        {"mirrored copy of 8193 bytes", 7, 8192, 6, false},
        {"mirrored copy of 8193 bytes, then turned", 7, 8192, 4, false},
    };
    for (const LimitCase& c : cases) {
        Host h;
        h.Open();
        FillScratch(h, kSentinel);
        const FarPtr bits = PlaceLargeSource(h, c.lastColumn, c.lastRow);
        const bool turns = c.code == 1 || c.code == 3 || c.code == 5 || c.code == 7;
        const int columns = turns ? c.lastRow + 1 : c.lastColumn + 1;
        const int rows = turns ? c.lastColumn + 1 : c.lastRow + 1;
        const auto before = h.m().memory.ReadLinear(LinearAddress(h.s().scratchFirstHalf) + 16384);
        h.d().DrawBitmap(bits, static_cast<uint16_t>(rows),
                         static_cast<uint16_t>((columns - 1) / 8 + 1), 0, 0,
                         static_cast<uint16_t>(c.lastColumn), static_cast<uint16_t>(c.lastRow),
                         static_cast<uint8_t>(c.code));
        EXPECT_EQ(h.PixelAt(0, 0) == 15, c.drawn) << c.name;
        if (!c.drawn) {
            EXPECT_TRUE(h.Lit().empty()) << c.name;
            for (uint32_t i = 0; i < 16384; ++i) ASSERT_EQ(ScratchByte(h, i), kSentinel) << c.name;
        }
        EXPECT_EQ(h.m().memory.ReadLinear(LinearAddress(h.s().scratchFirstHalf) + 16384), before)
            << c.name;
    }
}

// Without a ScratchBuffer there is nowhere to build the copy: nothing is drawn and nothing
// is written to host memory (in particular not at segment 0).
TEST(BitmapTransform, WithoutAScratchBufferNothingIsDrawn) {
    for (int code = 1; code <= 7; ++code) {
        Host h;
        h.Open();
        h.d().ReleaseBuffers();
        ASSERT_FALSE(h.d().HasScratch());
        const FarPtr bits = h.Place(kSmall.bytes);
        const std::vector<uint8_t> memory(h.m().memory.Data(),
                                          h.m().memory.Data() + HostMemory::kSize);
        SetPen(h, 5, 7);
        h.d().DrawBitmap(bits, 11, 1, 10, 10, 10, 4, static_cast<uint8_t>(code));
        EXPECT_TRUE(h.Lit().empty()) << code;
        EXPECT_TRUE(std::equal(memory.begin(), memory.end(), h.m().memory.Data())) << code;
        EXPECT_EQ(h.s().penX, 15);
        EXPECT_EQ(h.s().penY, 17);
    }
}

// Codes above 7 name no orientation: nothing is drawn and the ScratchBuffer is untouched.
TEST(BitmapTransform, CodesAbove7DrawNothing) {
    for (int code : {8, 9, 12, 14, 255}) {
        Host h;
        h.Open();
        FillScratch(h, kSentinel);
        h.d().DrawBitmap(h.Place(kSmall.bytes), 5, 2, 10, 10, 10, 4, static_cast<uint8_t>(code));
        EXPECT_TRUE(h.Lit().empty()) << code;
        for (uint32_t i = 0; i < 16384; ++i) ASSERT_EQ(ScratchByte(h, i), kSentinel) << code;
    }
}

// The transform runs only when something is left to draw: an image cut away entirely leaves
// the ScratchBuffer as it was.
TEST(BitmapTransform, NoTransformForAnImageCutAway) {
    Host h;
    h.Open();
    h.d().SetWindow(0, 0, 100, 100);
    FillScratch(h, kSentinel);
    SetPen(h, 100, 0);  // one column inside: the only byte is cut
    h.d().DrawBitmap(h.Place(kSmall.bytes), 5, 2, 0, 0, 10, 4, 2);
    EXPECT_EQ(ScratchByte(h, 0), kSentinel);
    EXPECT_TRUE(h.Lit().empty());
}

// Source rows are read through the image's far pointer and wrap within its segment.
TEST(BitmapTransform, SourceOffsetsWrapWithinTheSegment) {
    Host h;
    h.Open();
    const DosResult block = h.m().dos.Allocate(0x1001);
    ASSERT_TRUE(block.ok);
    h.m().memory.WriteByte(FarPtr{block.segment, 0xFFFF}, 0x80);  // row 0: pixel 0
    h.m().memory.WriteByte(FarPtr{block.segment, 0x0000}, 0x40);  // row 1: pixel 1
    h.d().DrawBitmap(FarPtr{block.segment, 0xFFFF}, 2, 1, 16, 16, 1, 1, 6);
    EXPECT_EQ(h.Lit(), test::Pixels({{17, 16}, {16, 17}}));
}

// The mirrored copy is written from the start of the second half, the source's last row
// first. An image the host keeps in the second half itself is therefore read after its first
// rows have been overwritten: the top rows become the bottom ones mirrored, and the bottom
// rows, read back from the copy, stay as they were.
TEST(BitmapTransform, MirrorCopyTakesTheLastRowFirst) {
    Host h;
    h.Open();
    const FarPtr second = h.s().scratchSecondHalf;
    const uint8_t rows[4] = {0x11, 0x22, 0x44, 0x88};
    for (uint16_t r = 0; r < 4; ++r) h.m().memory.WriteByte(Advance(second, r), rows[r]);
    h.d().DrawBitmap(second, 4, 1, 0, 0, 7, 3, 6);
    const uint8_t want[4] = {0x88, 0x44, 0x44, 0x88};
    for (uint16_t r = 0; r < 4; ++r) {
        EXPECT_EQ(ScratchByte(h, 8192u + r), want[r]) << r;
        for (int c = 0; c < 8; ++c) EXPECT_EQ(h.PixelAt(c, r) != 0, ((want[r] << c) & 0x80) != 0);
    }
}

}  // namespace
}  // namespace sigma400
