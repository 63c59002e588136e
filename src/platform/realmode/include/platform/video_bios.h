// The real-mode side of the video BIOS: int 10h, functions 0Fh, 00h, 05h and 02h, and the
// card's extension 8Fh. Some BIOSes do not keep BP, SI or DI across int 10h, so every call
// keeps them itself, and FS too, which holds the card's window for the whole far call.
#pragma once

#include <cstdint>

#include "platform/seam_types.h"

namespace sigma400 {

namespace realmode {

// int 10h with AX, BX and DX as given; returns AX and BX after it.
struct VideoRegisters {
    uint16_t ax, bx;
};
inline VideoRegisters VideoInterrupt(uint16_t ax, uint16_t bx, uint16_t dx) {
    asm volatile(
        "pushl %%ebp\n\tpushl %%esi\n\tpushl %%edi\n\tpushw %%fs\n\t"
        "int $0x10\n\t"
        "popw %%fs\n\tpopl %%edi\n\tpopl %%esi\n\tpopl %%ebp"
        : "+a"(ax), "+b"(bx), "+d"(dx)
        :
        : "ecx", "cc", "memory");
    return {ax, bx};
}

}  // namespace realmode

class VideoBios : public VideoBiosFacts {
  public:
    // 0Fh: the mode in AL, the active page in BH.
    ModeAndPage GetMode() const {
        const realmode::VideoRegisters r = realmode::VideoInterrupt(0x0F00, 0, 0);
        return {static_cast<uint8_t>(r.ax), static_cast<uint8_t>(r.bx >> 8)};
    }
    void SetMode(uint8_t mode) { realmode::VideoInterrupt(mode, 0, 0); }
    void SelectPage(uint8_t page) { realmode::VideoInterrupt(0x0500 | page, 0, 0); }
    void SetCursorPosition(uint8_t page, uint8_t row, uint8_t column) {
        realmode::VideoInterrupt(0x0200, static_cast<uint16_t>(page << 8),
                                 static_cast<uint16_t>(row << 8 | column));
    }
    uint16_t ExtensionQuery(uint8_t subfunction) const {
        return realmode::VideoInterrupt(kExtensionFunction << 8 | subfunction, 0, 0).ax;
    }
};

}  // namespace sigma400
