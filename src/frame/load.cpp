// The load entry and the dispatcher through which a host's far calls reach the slots.
#include "frame/driver.h"
#include "frame/handshake.h"
#include "frame/image.h"
#include "frame/slot_table.h"

namespace sigma400 {

// Returns false and leaves *result untouched for a foreign segment, for an offset that is neither
// 0 nor the start of a stub, and for too few words; surplus words are accepted. Offset 0x0120
// gives (0x0120 - 0x0100) / 16, slot 2.
bool Driver::FarCall(FarPtr target, CallWords words, size_t count, SlotResult* result) {
    if (target.segment != s_.codeSegment) return false;
    if (target.offset == 0) {
        if (count < 2) return false;
        result->kind = ResultKind::Word;
        result->value = LoadEntry(FarPtr{CallWord<0>(words), CallWord<1>(words)});
        return true;
    }
    const int n = SlotAtOffset(target.offset);
    if (n < 0) return false;
    const SlotInfo& slot = kSlots[n];
    // The row counts bytes and the caller counts words: OpenDisplay's 10 bytes need a count of 5.
    // This has to come before invoke, which reads its words at fixed offsets and is never told the
    // count.
    if (count < static_cast<size_t>(slot.bytes / 2)) return false;
    const uint32_t r = slot.invoke(*this, words);
    SlotResult out;
    out.kind = slot.result;
    if (out.kind == ResultKind::Far) {
        out.pointer = FarPtr{static_cast<uint16_t>(r >> 16), static_cast<uint16_t>(r)};
    } else {
        out.value = static_cast<uint16_t>(r);
    }
    *result = out;
    return true;
}

uint16_t Driver::LoadEntry(FarPtr handshake) {
    HostMemory& mem = m_.memory;
    const uint16_t hostMagic = mem.ReadWord(Advance(handshake, kHandshakeHostMagic));
    // With any other magic the word at offset 8 stays unwritten, though such a host still gets the
    // resize and the notice below.
    if (hostMagic == kQuietHostMagic || hostMagic == kLoudHostMagic) {
        mem.WriteWord(Advance(handshake, kHandshakeColourCount), kColourCount);
    }
    const uint16_t resident = ResidentParagraphs();
    if (hostMagic != kQuietHostMagic) {
        // Hand back what the host gave beyond the resident size; a refusal changes nothing.
        m_.dos.Resize(s_.codeSegment, resident);
        m_.dos.PrintString(FarPtr{s_.codeSegment, kSignOnNoticeOffset});
    }
    mem.WriteWord(Advance(handshake, kHandshakeInterfaceCode), kInterfaceCode);
    mem.WriteWord(Advance(handshake, kHandshakeEntryTable), kEntryTableOffset);
    mem.WriteWord(Advance(handshake, kHandshakeSegment), s_.codeSegment);
    return resident;
}

}  // namespace sigma400
