// The load entry's handshake and far calls through the EntryTable read back from host memory.
#include <gtest/gtest.h>

#include <string>

#include "frame/image.h"
#include "frame/slot_table.h"
#include "support/driver_fixture.h"

namespace sigma400 {
namespace {

using test::Host;

// Paragraphs of the control block that stands before `segment`.
uint16_t BlockSize(Host& h, uint16_t segment) {
    // The size is the word at offset 3 of the control block. The cast is needed because `segment -
    // 1` is an int, which the braces would refuse to narrow.
    return h.m().memory.ReadWord(FarPtr{uint16_t(segment - 1), 3});
}

// What the load entry does for one magic value. The two flags are separate because the effects
// are: A55Ah gets the colour count without the shrink, A55Bh gets both, and other values get the
// shrink and notice only.
struct MagicCase {
    uint16_t magic;
    bool colourCountWritten;
    bool shrunkAndPrinted;
};

class LoadEntryTest : public ::testing::TestWithParam<MagicCase> {};

TEST_P(LoadEntryTest, FillsTheRecordAndShrinksAndPrintsAsTheMagicAsks) {
    const MagicCase c = GetParam();
    Host h;
    // The host loaded the image into a block larger than the resident size.
    ASSERT_TRUE(h.m().dos.Resize(h.imageSegment, 3000).ok);
    // The return value is the resident size whether or not the block was shrunk, so a host that is
    // left to resize the block itself can use it.
    EXPECT_EQ(h.Load(c.magic), kResidentParagraphs);
    EXPECT_EQ(h.OutWord(8), 13);  // interfaceCode
    // The record is read by byte offset: interface code at 0, EntryTable offset at 2 and segment
    // at 4, the magic at 6, the colour count at 8. EEEEh in the last means the field was left
    // alone.
    EXPECT_EQ(h.m().memory.ReadWord(Advance(h.Out(8), 2)), kEntryTableOffset);
    EXPECT_EQ(h.m().memory.ReadWord(Advance(h.Out(8), 4)), h.imageSegment);
    EXPECT_EQ(h.m().memory.ReadWord(Advance(h.Out(8), 6)), c.magic);
    EXPECT_EQ(h.m().memory.ReadWord(Advance(h.Out(8), 8)), c.colourCountWritten ? 16 : 0xEEEE);
    EXPECT_EQ(BlockSize(h, h.imageSegment), c.shrunkAndPrinted ? 1204 : 3000);
    const std::string console(h.m().dos.Console(), h.m().dos.ConsoleLength());
    // sizeof counts the terminating zero as well as the "$" that ends a DOS string, hence 2.
    const std::string notice(kSignOnNotice, sizeof(kSignOnNotice) - 2);  // without the "$"
    EXPECT_EQ(console, c.shrunkAndPrinted ? notice : std::string());
}

// A55Ch, next to the two known values, shows that they are matched exactly.
INSTANTIATE_TEST_SUITE_P(Magic, LoadEntryTest,
                         ::testing::Values(MagicCase{0xA55A, true, false},
                                           MagicCase{0xA55B, true, true},
                                           MagicCase{0x0000, false, true},
                                           MagicCase{0xA55C, false, true}));

// An invalid signature byte in the control block makes DOS refuse the resize. The load entry must
// still fill the record and return 1204.
TEST(LoadEntry, ARefusedShrinkIsIgnored) {
    Host h;
    h.m().memory.WriteByte(FarPtr{uint16_t(h.imageSegment - 1), 0}, 'X');  // damaged chain
    EXPECT_EQ(h.Load(0xA55B), 1204);
    EXPECT_EQ(h.OutWord(8), 13);
    EXPECT_EQ(h.m().memory.ReadWord(Advance(h.Out(8), 8)), 16);
}

TEST(Image, HeaderPointsAtTheLoadEntryAndTheCardName) {
    Host h;
    const FarPtr base{h.imageSegment, 0};
    HostMemory& mem = h.m().memory;
    EXPECT_EQ(mem.ReadByte(base), 0xE9);  // near jump, relative to the next instruction
    // The displacement counts from the end of the 3-byte jump: 0010h would lead to 0013h. The cast
    // keeps the sum within 16 bits.
    EXPECT_EQ(uint16_t(3 + mem.ReadWord(Advance(base, 1))), kLoadEntryCode);
    // In memory the offset comes first, at 3, and the segment at 5, while FarPtr takes the segment
    // first.
    const FarPtr name{mem.ReadWord(Advance(base, 5)), mem.ReadWord(Advance(base, 3))};
    std::string text;
    for (uint16_t i = 0; mem.ReadByte(Advance(name, i)) != 0; ++i)
        text += char(mem.ReadByte(Advance(name, i)));
    EXPECT_EQ(text, "SIGMA 400 Graphics Card 640x400  16 Color");
}

TEST(FarCall, SlotsAreReachedThroughTheEntryTableInHostMemory) {
    Host h;
    h.Load(0xA55A);
    HostMemory& mem = h.m().memory;
    const FarPtr table{mem.ReadWord(Advance(h.Out(8), 4)), mem.ReadWord(Advance(h.Out(8), 2))};
    // The table holds 2-byte offsets, and the segment is that of the table itself. Slot 12 is thus
    // read at byte 24.
    auto entry = [&](int n) {
        return FarPtr{table.segment, mem.ReadWord(Advance(table, uint16_t(2 * n)))};
    };
    SlotResult r;
    // -5 travels as the word FFFBh and must come back as a signed value.
    const uint16_t origin[2] = {uint16_t(-5), 77};
    ASSERT_TRUE(h.d().FarCall(entry(12), origin, 2, &r));  // SetOrigin
    EXPECT_EQ(r.kind, ResultKind::None);
    EXPECT_EQ(h.s().originX, -5);
    EXPECT_EQ(h.s().originY, 77);

    const uint16_t colour[1] = {0x0105};  // only the low byte is read
    ASSERT_TRUE(h.d().FarCall(entry(8), colour, 1, &r));
    ASSERT_TRUE(h.d().FarCall(entry(7), nullptr, 0, &r));
    EXPECT_EQ(r.kind, ResultKind::Byte);
    EXPECT_EQ(r.value, 5);

    // GetScreenLimits writes through two far pointers, each pushed segment first.
    const uint16_t limits[4] = {h.Out(2).segment, h.Out(2).offset, h.Out(3).segment,
                                h.Out(3).offset};
    ASSERT_TRUE(h.d().FarCall(entry(6), limits, 4, &r));
    EXPECT_EQ(h.OutWord(2), 639);
    EXPECT_EQ(h.OutWord(3), 399);

    ASSERT_TRUE(h.d().FarCall(entry(4), nullptr, 0, &r));
    EXPECT_EQ(r.kind, ResultKind::Far);
    EXPECT_EQ(r.pointer, (FarPtr{0, 0}));  // no ScratchBuffer yet
}

// Tries a wrong segment, an offset inside the header, one byte past the start of slot 12, a slot
// number beyond the table, too few words for SetOrigin, and the image's opening jump.
TEST(FarCall, RefusesTargetsThatAreNoEntryAndShortArguments) {
    Host h;
    SlotResult r;
    const uint16_t words[4] = {1, 2, 3, 4};
    EXPECT_FALSE(h.d().FarCall(FarPtr{uint16_t(h.imageSegment + 1), 0}, words, 2, &r));
    EXPECT_FALSE(h.d().FarCall(FarPtr{h.imageSegment, 3}, words, 2, &r));
    EXPECT_FALSE(
        h.d().FarCall(FarPtr{h.imageSegment, uint16_t(SlotCodeOffset(12) + 1)}, words, 2, &r));
    EXPECT_FALSE(h.d().FarCall(FarPtr{h.imageSegment, SlotCodeOffset(52)}, words, 2, &r));
    EXPECT_FALSE(h.d().FarCall(FarPtr{h.imageSegment, SlotCodeOffset(12)}, words, 1, &r));
    EXPECT_FALSE(h.d().FarCall(FarPtr{h.imageSegment, 0}, words, 1, &r));
    // Had one of the calls reached SetOrigin, originX would now be 1.
    EXPECT_EQ(h.s().originX, 0);
}

// CAh is RETF with a 16-bit count. SetOrigin takes two words, so its stub is CA 04 00.
TEST(Image, EachEntryStubReturnsRemovingItsArgumentBytes) {
    Host h;
    HostMemory& mem = h.m().memory;
    for (int n = 0; n < kSlotCount; ++n) {
        const FarPtr stub{h.imageSegment, SlotCodeOffset(n)};
        EXPECT_EQ(mem.ReadByte(stub), 0xCA) << n;  // far return with an argument count
        EXPECT_EQ(mem.ReadWord(Advance(stub, 1)), kSlots[n].bytes) << n;
    }
}

}  // namespace
}  // namespace sigma400
