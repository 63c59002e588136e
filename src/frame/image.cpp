#include "frame/image.h"

#include "frame/slot_table.h"

namespace sigma400 {

namespace {

void WriteBytes(HostMemory& memory, FarPtr at, const char* text, uint16_t count) {
    for (uint16_t i = 0; i < count; ++i)
        memory.WriteByte(Advance(at, i), static_cast<uint8_t>(text[i]));
}

// A far return that removes `bytes` of arguments: what each entry stub of the image holds.
void WriteReturn(HostMemory& memory, FarPtr at, uint8_t bytes) {
    memory.WriteByte(at, 0xCA);
    memory.WriteWord(Advance(at, 1), bytes);
}

}  // namespace

void WriteDriverImage(HostMemory& memory, uint16_t segment) {
    const FarPtr base{segment, 0};
    for (uint32_t i = 0; i < kImageBytes; ++i) memory.WriteLinear(LinearAddress(base) + i, 0);

    // Header: a near jump to the load entry, the far pointer to CardName, the notice.
    memory.WriteByte(base, 0xE9);
    memory.WriteWord(Advance(base, 1), static_cast<uint16_t>(kLoadEntryCode - 3));
    const uint16_t dataSegment = static_cast<uint16_t>(segment + kCodeParagraphs);
    memory.WriteWord(Advance(base, 3), kCardNameOffset);
    memory.WriteWord(Advance(base, 5), dataSegment);
    WriteBytes(memory, Advance(base, kSignOnNoticeOffset), kSignOnNotice,
               sizeof(kSignOnNotice) - 1);

    for (int n = 0; n < kSlotCount; ++n) {
        memory.WriteWord(Advance(base, static_cast<uint16_t>(kEntryTableOffset + 2 * n)),
                         SlotCodeOffset(n));
        WriteReturn(memory, Advance(base, SlotCodeOffset(n)), kSlots[n].bytes);
    }
    WriteReturn(memory, Advance(base, kLoadEntryCode), 4);

    const FarPtr data{dataSegment, 0};
    WriteBytes(memory, Advance(data, kCardNameOffset), kCardName, sizeof(kCardName));
    WriteBytes(memory, Advance(data, kVersionTextOffset), kVersionText, sizeof(kVersionText));
}

}  // namespace sigma400
