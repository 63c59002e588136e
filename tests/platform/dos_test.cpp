// The DOS memory services over memory control blocks, and print string.
#include "platform/dos.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/machine.h"

namespace sigma400 {
namespace {

// 64 KB of conventional memory from paragraph 0x60: a small arena that is easy to reason
// about. The first control block takes one paragraph.
class DosTest : public ::testing::Test {
  protected:
    DosTest() : machine(std::make_unique<Machine>(MachineConfig{64, 0x60, 0x240})) {}
    Dos& dos() { return machine->dos; }
    uint16_t total() const { return static_cast<uint16_t>(0x1000 - 0x60 - 1); }
    // The control block before `segment`: kind, owner and size.
    char KindOf(uint16_t segment) const {
        return static_cast<char>(machine->memory.ReadByte(FarPtr{uint16_t(segment - 1), 0}));
    }
    uint16_t SizeOf(uint16_t segment) const {
        return machine->memory.ReadWord(FarPtr{uint16_t(segment - 1), 3});
    }
    std::unique_ptr<Machine> machine;
};

TEST_F(DosTest, AllocatesFirstFitAndSplitsTheFreeBlock) {
    EXPECT_EQ(dos().LargestFree(), total());
    const DosResult a = dos().Allocate(100);
    ASSERT_TRUE(a.ok);
    EXPECT_EQ(a.segment, 0x61);
    EXPECT_EQ(KindOf(a.segment), 'M');
    EXPECT_EQ(SizeOf(a.segment), 100);
    const DosResult b = dos().Allocate(50);
    ASSERT_TRUE(b.ok);
    EXPECT_EQ(b.segment, 0x61 + 101);
    EXPECT_EQ(dos().LargestFree(), total() - 100 - 1 - 50 - 1);
}

TEST_F(DosTest, RefusalReportsCodeEightAndTheLargestBlock) {
    const DosResult a = dos().Allocate(100);
    dos().Allocate(100);
    dos().Free(a.segment);  // a hole of 100 below the remaining free tail
    const uint16_t tail = static_cast<uint16_t>(total() - 2 * 101);
    const DosResult r = dos().Allocate(0xFF00);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, DosError::InsufficientMemory);
    EXPECT_EQ(r.largest, tail);
    // An exact fit takes the whole block without a split.
    const DosResult all = dos().Allocate(tail);
    ASSERT_TRUE(all.ok);
    EXPECT_EQ(KindOf(all.segment), 'Z');
    EXPECT_EQ(dos().Allocate(101).largest, 100);
}

TEST_F(DosTest, FreedNeighboursAreJoined) {
    const DosResult a = dos().Allocate(100);
    const DosResult b = dos().Allocate(100);
    const DosResult c = dos().Allocate(100);
    EXPECT_TRUE(dos().Free(a.segment).ok);
    EXPECT_TRUE(dos().Free(b.segment).ok);
    // a and b with b's control block make one block of 201, which a request of 201 fits.
    const DosResult joined = dos().Allocate(201);
    ASSERT_TRUE(joined.ok);
    EXPECT_EQ(joined.segment, a.segment);
    EXPECT_TRUE(dos().Free(joined.segment).ok);
    EXPECT_TRUE(dos().Free(c.segment).ok);
    EXPECT_EQ(dos().LargestFree(), total());
}

TEST_F(DosTest, FreeOfNoBlockIsCodeNine) {
    const DosResult a = dos().Allocate(10);
    EXPECT_EQ(dos().Free(static_cast<uint16_t>(a.segment + 1)).error, DosError::InvalidBlock);
    EXPECT_EQ(dos().Resize(0x0500, 10).error, DosError::InvalidBlock);
    EXPECT_TRUE(dos().Free(a.segment).ok);
}

TEST_F(DosTest, DamagedChainIsCodeSeven) {
    const DosResult a = dos().Allocate(10);
    machine->memory.WriteByte(FarPtr{uint16_t(a.segment - 1), 0}, 'X');
    EXPECT_EQ(dos().Allocate(1).error, DosError::ArenaTrashed);
    EXPECT_EQ(dos().Free(a.segment).error, DosError::ArenaTrashed);
    EXPECT_EQ(dos().Resize(a.segment, 5).error, DosError::ArenaTrashed);
    EXPECT_EQ(dos().LargestFree(), 0);
}

TEST_F(DosTest, ResizeShrinksAndGrowsInPlace) {
    const DosResult a = dos().Allocate(100);
    const DosResult b = dos().Allocate(100);
    // Shrinking leaves a free block behind, which a small allocation then takes.
    ASSERT_TRUE(dos().Resize(a.segment, 40).ok);
    EXPECT_EQ(SizeOf(a.segment), 40);
    const DosResult c = dos().Allocate(59);
    ASSERT_TRUE(c.ok);
    EXPECT_EQ(c.segment, a.segment + 41);
    dos().Free(c.segment);
    // Growing takes in the free space up to the next owned block, and no more.
    ASSERT_TRUE(dos().Resize(a.segment, 100).ok);
    EXPECT_EQ(SizeOf(a.segment), 100);
    const DosResult refused = dos().Resize(a.segment, 101);
    EXPECT_EQ(refused.error, DosError::InsufficientMemory);
    EXPECT_EQ(refused.largest, 100);
    EXPECT_EQ(SizeOf(a.segment), 100);
    // The last block grows into the free tail.
    const uint16_t tail = dos().LargestFree();
    ASSERT_TRUE(dos().Resize(b.segment, static_cast<uint16_t>(100 + 1 + tail)).ok);
    EXPECT_EQ(KindOf(b.segment), 'Z');
    EXPECT_EQ(dos().LargestFree(), 0);
}

TEST_F(DosTest, RefusedGrowthReportsTheFreeSpaceBehindTheBlock) {
    const DosResult a = dos().Allocate(100);
    const DosResult b = dos().Allocate(30);
    dos().Allocate(10);
    dos().Free(b.segment);
    const DosResult r = dos().Resize(a.segment, 500);
    EXPECT_EQ(r.error, DosError::InsufficientMemory);
    EXPECT_EQ(r.largest, 100 + 1 + 30);
    EXPECT_EQ(SizeOf(a.segment), 100);
    EXPECT_TRUE(dos().Allocate(30).ok);  // the chain is whole and b's space is free again
}

TEST_F(DosTest, PrintStringStopsAtTheDollar) {
    const DosResult a = dos().Allocate(4);
    const std::string text = "one\r\ntwo$three";
    for (size_t i = 0; i < text.size(); ++i)
        machine->memory.WriteByte(FarPtr{a.segment, uint16_t(i)}, uint8_t(text[i]));
    dos().PrintString(FarPtr{a.segment, 0});
    dos().PrintString(FarPtr{a.segment, 8});  // a "$" at once prints nothing
    EXPECT_EQ(std::string(dos().Console(), dos().ConsoleLength()), "one\r\ntwo");
    dos().ClearConsole();
    EXPECT_EQ(dos().ConsoleLength(), 0u);
}

}  // namespace
}  // namespace sigma400

namespace sigma400 {
namespace {

// Conventional memory sizes beyond what a segment can reach, or too small for a block, still
// give a whole chain.
TEST(Machine, ConventionalMemoryIsKeptWithinTheAddressSpace) {
    for (uint16_t kb : {0, 1, 6, 1024, 2000, 65535}) {
        MachineConfig config;
        config.conventionalKb = kb;
        auto m = std::make_unique<Machine>(config);
        const uint16_t largest = m->dos.LargestFree();
        EXPECT_LE(m->dos.Top(), 0xFFFF) << kb;
        EXPECT_EQ(largest, m->dos.Top() - m->dos.First() - 1) << kb;
        const DosResult r = m->dos.Allocate(0xFFFF);
        EXPECT_EQ(r.error, DosError::InsufficientMemory) << kb;
        EXPECT_EQ(r.largest, largest) << kb;
    }
}

}  // namespace
}  // namespace sigma400
