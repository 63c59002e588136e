// The driver's memory image as a host loads it: the header, the sign-on notice, the
// EntryTable, one entry stub per slot, and the driver's data with the card's name.
#pragma once

#include <cstdint>

#include "frame/slot_count.h"
#include "platform/host_memory.h"

namespace sigma400 {

inline constexpr uint16_t kCodeParagraphs = 888;
inline constexpr uint16_t kDataBytes = 5024;
inline constexpr uint16_t kDataParagraphs = kDataBytes / 16;  // 314
// The code part, the data and two paragraphs more.
inline constexpr uint16_t kResidentParagraphs = kCodeParagraphs + kDataParagraphs + 2;
// The bytes a loader copies: the code part and the data.
inline constexpr uint32_t kImageBytes = uint32_t{kCodeParagraphs} * 16 + kDataBytes;

// What LoadEntry keeps and returns. The layout above is the one this build's loader writes
// (WriteDriverImage); the 16-bit image (build/sigma400.drv) has its own code and data, and
// keeps exactly what its linker laid out: code, data and uninitialised storage. Shrinking a
// real image to the figure above could free part of its own code.
#if defined(SIGMA400_REALMODE)
extern "C" char image_resident_paragraphs[];  // an absolute symbol of the linker script
inline uint16_t ResidentParagraphs() {
    return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(image_resident_paragraphs));
}
#else
constexpr uint16_t ResidentParagraphs() {
    return kResidentParagraphs;
}
#endif

inline constexpr uint16_t kInterfaceCode = 13;

inline constexpr char kCardName[] = "SIGMA 400 Graphics Card 640x400  16 Color";
inline constexpr char kVersionText[] = "   V4.02   12-FEB-91\r\n";
inline constexpr char kSignOnNotice[] =
    "sigma400 display driver for the SIGMA 400 Graphics Card, V4.02\r\n$";

// Offsets in the code segment.
inline constexpr uint16_t kSignOnNoticeOffset = 7;
inline constexpr uint16_t kEntryTableOffset = 0x0080;
inline constexpr uint16_t kStubBase = 0x0100;
inline constexpr uint16_t kStubSize = 16;
inline constexpr uint16_t kLoadEntryCode = kStubBase + kSlotCount * kStubSize;

// Where slot n's code begins; the EntryTable holds these offsets.
constexpr uint16_t SlotCodeOffset(int n) {
    return static_cast<uint16_t>(kStubBase + n * kStubSize);
}
// The slot whose code begins at `offset`, or -1.
constexpr int SlotAtOffset(uint16_t offset) {
    if (offset < kStubBase || (offset - kStubBase) % kStubSize != 0) return -1;
    int n = (offset - kStubBase) / kStubSize;
    return n < kSlotCount ? n : -1;
}

// Offsets in the data segment, which begins at paragraph kCodeParagraphs of the image.
inline constexpr uint16_t kCardNameOffset = 0x0000;
inline constexpr uint16_t kVersionTextOffset = sizeof(kCardName);

static_assert(kSignOnNoticeOffset + sizeof(kSignOnNotice) <= kEntryTableOffset);
static_assert(kResidentParagraphs == 1204);

// Writes the image for a load at `segment` (the CardName pointer in the header is set for
// that segment, as a loader relocates it).
void WriteDriverImage(HostMemory& memory, uint16_t segment);

}  // namespace sigma400
