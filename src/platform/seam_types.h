// What both sides of the platform seam share: the card's fixed numbers, the results of the
// DOS memory services and the video BIOS's mode pair. The hosted models (src/platform) and the
// real-mode side (src/platform/realmode) build their classes on these, so the driver sees the
// same names and values whichever side it is compiled against.
#pragma once

#include <cstdint>

namespace sigma400 {

// The SIGMA 400 card: four bit planes of 32 KB, one of which at a time is visible through
// the window at segment B800h, selected by a byte written to the plane-select port.
//
// A plane holds the 640 x 400 screen a bit a pixel, bit 7 of a byte the leftmost of its eight
// pixels, in four interleaved banks: row y begins at (y mod 4) x kBankBytes + (y div 4) x
// kRowBytes.
struct CardFacts {
    static constexpr uint32_t kPlaneBytes = 0x8000;
    static constexpr int kPlanes = 4;
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 400;
    static constexpr int kRowBytes = kWidth / 8;
    static constexpr int kBanks = 4;
    static constexpr uint16_t kBankBytes = 0x2000;
    static constexpr uint16_t kWindowSegment = 0xB800;
    static constexpr uint16_t kPlaneSelectOffset = 0x0E;
    static constexpr uint16_t kDefaultIoBase = 0x0240;
};
// The banks share the plane, and each holds its quarter of the rows.
static_assert(CardFacts::kBanks * CardFacts::kBankBytes == CardFacts::kPlaneBytes);
static_assert(CardFacts::kHeight / CardFacts::kBanks * CardFacts::kRowBytes <=
              CardFacts::kBankBytes);

// A count of bytes copied to or from host memory: up to a whole segment, 65,536, which is
// one more than 16 bits hold. Both sides' HostMemory take their counts in this type.
using HostByteCount = uint32_t;

// DOS's own error codes.
enum class DosError : uint16_t {
    None = 0,
    ArenaTrashed = 7,        // memory control blocks destroyed
    InsufficientMemory = 8,  // not enough memory; the largest free block is reported
    InvalidBlock = 9,        // the segment is not the start of a block
    UnknownUnit = 20,        // no such device: OpenDisplay's answer on a machine without the card
};

struct DosResult {
    bool ok = false;
    uint16_t segment = 0;  // allocate: the new block's first paragraph
    DosError error = DosError::None;
    uint16_t largest = 0;  // on refusal: the largest block that could be had, in paragraphs
};

struct VideoBiosFacts {
    static constexpr uint8_t kTextMode = 0x03;
    static constexpr uint8_t kCardMode = 0x42;  // 640 x 400, sixteen colours
    // The card's BIOS extension: int 10h with AH = 8Fh and the subfunction in AL; subfunction
    // 00h answers with the card's I/O base in AX.
    static constexpr uint8_t kExtensionFunction = 0x8F;
    static constexpr int kPages = 8;

    struct ModeAndPage {
        uint8_t mode;
        uint8_t page;
    };
};

}  // namespace sigma400
