/*
 * Checks the slot table against byte counts listed separately here, so a changed argument list or
 * a moved slot shows up as a mismatch. One test ties numbers, bytes, argument kinds and name
 * lookup together; the other pins which slots return a value.
 */
#include "frame/slot_table.h"

#include <gtest/gtest.h>

#include <cstring>

#include "frame/image.h"
#include "support/driver_fixture.h"

namespace sigma400 {
namespace {

// The argument bytes each slot removes, as the host's interface fixes them.
constexpr int kBytes[kSlotCount] = {10, 0, 10, 0,  0,  0,  8, 0, 2, 0, 2, 8, 4, 6, 4,  0,  0,  16,
                                    6,  8, 4,  10, 10, 8,  4, 2, 6, 6, 8, 4, 4, 4, 18, 10, 10, 12,
                                    12, 8, 8,  10, 10, 12, 8, 8, 8, 8, 0, 0, 0, 8, 0,  8};

TEST(SlotTable, NumbersBytesAndArgumentsAgree) {
    for (int n = 0; n < kSlotCount; ++n) {
        const SlotInfo& s = kSlots[n];
        EXPECT_EQ(s.number, n);
        EXPECT_EQ(s.bytes, kBytes[n]) << s.name;
        int words = 0;
        for (int a = 0; a < s.argCount; ++a) words += ArgWords(s.args[a].kind);
        // Arguments are counted in 16-bit words: slot 28 takes 8 bytes, so its kinds must add up
        // to 4.
        EXPECT_EQ(2 * words, s.bytes) << s.name;
        // Compares addresses, so two slots cannot share a name.
        EXPECT_EQ(FindSlot(s.name), &s);
    }
    EXPECT_EQ(FindSlot("NoSuchSlot"), nullptr);
    EXPECT_EQ(FindSlot("Line")->number, 28);
}

TEST(SlotTable, ResultsAsTheInterfaceNamesThem) {
    EXPECT_EQ(kSlots[0].result, ResultKind::Word);
    EXPECT_EQ(kSlots[2].result, ResultKind::Word);
    EXPECT_EQ(kSlots[4].result, ResultKind::Far);
    EXPECT_EQ(kSlots[7].result, ResultKind::Byte);
    EXPECT_EQ(kSlots[9].result, ResultKind::Word);
    int withResult = 0;
    for (const SlotInfo& s : kSlots) withResult += s.result != ResultKind::None;
    // The five slots checked above account for the whole count, so every other slot must return
    // None.
    EXPECT_EQ(withResult, 5);
}

}  // namespace
}  // namespace sigma400
