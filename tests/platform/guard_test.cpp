// The checks the fuzz targets rely on: the card's guard bands and the host-memory write watch.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/card.h"
#include "platform/host_memory.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang announces AddressSanitizer through __has_feature and GCC through __SANITIZE_ADDRESS__, so
// both are asked. The nested #if keeps the call away from preprocessors that lack __has_feature.
#define GUARD_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define GUARD_TEST_ASAN 1
#endif

namespace sigma400 {
namespace {

TEST(CardGuard, PlanesAreSeparateAndFillingThemLeavesTheGuardsIntact) {
    auto card = std::make_unique<Card>();
    for (int p = 0; p < Card::kPlanes; ++p) {
        card->SelectPlane(static_cast<uint8_t>(p));
        // Each plane gets its own nonzero value, so a byte that belongs to another plane or was
        // never written shows up below.
        for (uint32_t i = 0; i < Card::kPlaneBytes; ++i)
            card->Window()[i] = static_cast<uint8_t>(p + 1);
    }
    EXPECT_TRUE(card->GuardIntact());
    // Read back only after all planes are filled, so a later plane spilling into an earlier one
    // would be seen.
    for (int p = 0; p < Card::kPlanes; ++p) {
        EXPECT_EQ(card->Plane(p)[0], p + 1);
        EXPECT_EQ(card->Plane(p)[Card::kPlaneBytes - 1], p + 1);
    }
    card->Clear();
    EXPECT_EQ(card->Plane(3)[Card::kPlaneBytes - 1], 0);
    EXPECT_TRUE(card->GuardIntact());
}

// A write one byte past a plane lands in its guard band, never in the next plane.
TEST(CardGuardDeathTest, AStrayWindowWriteIsCaught) {
    auto card = std::make_unique<Card>();
    card->SelectPlane(1);
    uint8_t* w = card->Window();
    // The first index beyond the plane. The cast needs kPlaneBytes to fit 16 bits: 65536 would
    // become 0, an index inside the plane.
    const uint16_t past = static_cast<uint16_t>(Card::kPlaneBytes);
#if defined(GUARD_TEST_ASAN)
    // The write runs in the death test's child process, so this process's card stays unchanged and
    // has no damaged band to check.
    EXPECT_DEATH(w[past] = 1, "use-after-poison");
#else
    w[past] = 1;
    EXPECT_FALSE(card->GuardIntact());
    EXPECT_EQ(card->Plane(2)[0], 0);
#endif
}

// The watch is a plain function with a context pointer, so the Recorder must outlive it or be
// unhooked first.
struct Recorder {
    std::vector<uint32_t> addresses;
    static void Record(void* self, uint32_t a) {
        static_cast<Recorder*>(self)->addresses.push_back(a);
    }
};

TEST(HostMemoryWatch, SeesEveryWriteWithItsWrappedAddressAndCanBeSwitchedOff) {
    auto memory = std::make_unique<HostMemory>();
    Recorder r;
    memory->SetWriteWatch(&Recorder::Record, &r);
    memory->WriteWord(FarPtr{0x1000, 0xFFFF}, 0x1234);  // the high byte wraps to offset 0
    memory->WriteByte(FarPtr{0xFFFF, 0x0010}, 7);       // past 1 MiB: linear 0
    memory->WriteLinear(0x12345, 1);
    // The low byte comes first: 0x10000 + 0xFFFF = 0x1FFFF, then offset 0 of the same segment,
    // 0x10000 and not 0x20000.
    EXPECT_EQ(r.addresses, (std::vector<uint32_t>{0x1FFFF, 0x10000, 0x00000, 0x12345}));
    EXPECT_EQ(memory->ReadWord(FarPtr{0x1000, 0xFFFF}), 0x1234);
    memory->SetWriteWatch(nullptr, nullptr);
    memory->WriteByte(FarPtr{0, 0}, 1);
    EXPECT_EQ(r.addresses.size(), 4u);
}

TEST(HostMemoryWatch, BlockCopiesAreSeenAndWrapLikeByteWrites) {
    auto memory = std::make_unique<HostMemory>();
    const uint8_t bytes[3] = {1, 2, 3};
    Recorder r;
    memory->SetWriteWatch(&Recorder::Record, &r);
    memory->WriteBytes(FarPtr{0x1000, 0xFFFE}, bytes, 3);  // the third byte wraps to offset 0
    memory->FillBytes(FarPtr{0x2000, 0}, 9, 2);
    EXPECT_EQ(r.addresses, (std::vector<uint32_t>{0x1FFFE, 0x1FFFF, 0x10000, 0x20000, 0x20001}));
    memory->SetWriteWatch(nullptr, nullptr);
    // The wrap must hold with no watch set too: bytes[1], which is 2, lands at offset 0 of segment
    // 0x3000.
    memory->WriteBytes(FarPtr{0x3000, 0xFFFF}, bytes, 2);
    uint8_t back[3] = {};
    memory->ReadBytes(FarPtr{0x1000, 0xFFFE}, back, 3);
    EXPECT_EQ(std::vector<uint8_t>(back, back + 3), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(memory->ReadByte(FarPtr{0x3000, 0}), 2);
    EXPECT_EQ(memory->ReadByte(FarPtr{0x2000, 1}), 9);
}

}  // namespace
}  // namespace sigma400
