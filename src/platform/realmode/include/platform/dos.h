// The real-mode side of the DOS services: int 21h, functions 48h, 49h, 4Ah and 09h. The
// compiled code keeps DS = ES = SS, so a service that takes a segment in ES or DS gets it
// for the one instruction and the register is put back at once. FS, which holds the card's
// window for the whole far call, is kept around each call, whatever a TSR that hooks int 21h
// does with it.
#pragma once

#include <cstdint>

#include "platform/far_ptr.h"
#include "platform/seam_types.h"

namespace sigma400 {

class Dos {
  public:
    // 48h: on success AX is the block; on a refusal AX is the error and BX the largest block.
    DosResult Allocate(uint16_t paragraphs) {
        uint16_t ax = 0x4800;
        uint16_t bx = paragraphs;
        uint8_t failed;
        asm volatile("pushw %%fs\n\tint $0x21\n\tsetc %b2\n\tpopw %%fs"
                     : "+a"(ax), "+b"(bx), "=q"(failed)
                     :
                     : "cc", "memory");
        return Result(failed, ax, bx);
    }
    // 49h: the block whose segment ES holds.
    DosResult Free(uint16_t segment) {
        uint16_t ax = 0x4900;
        uint8_t failed;
        asm volatile(
            "pushw %%fs\n\tpushw %%es\n\tmovw %w2, %%es\n\tint $0x21\n\tsetc %b1\n\tpopw "
            "%%es\n\tpopw %%fs"
            : "+a"(ax), "=q"(failed)
            : "r"(segment)
            : "cc", "memory");
        return Result(failed, ax, 0);
    }
    // 4Ah: the block at ES to BX paragraphs; on a refusal BX is the largest it could have.
    DosResult Resize(uint16_t segment, uint16_t paragraphs) {
        uint16_t ax = 0x4A00;
        uint16_t bx = paragraphs;
        uint8_t failed;
        asm volatile(
            "pushw %%fs\n\tpushw %%es\n\tmovw %w3, %%es\n\tint $0x21\n\tsetc %b2\n\tpopw "
            "%%es\n\tpopw %%fs"
            : "+a"(ax), "+b"(bx), "=q"(failed)
            : "r"(segment)
            : "cc", "memory");
        return Result(failed, ax, bx);
    }
    // 09h: the string at DS:DX up to the "$".
    void PrintString(FarPtr p) {
        uint16_t ax = 0x0900;
        asm volatile(
            "pushw %%fs\n\tpushw %%ds\n\tmovw %w1, %%ds\n\tint $0x21\n\tpopw %%ds\n\tpopw %%fs"
            : "+a"(ax)
            : "r"(p.segment), "d"(p.offset)
            : "cc", "memory");
    }

  private:
    static DosResult Result(uint8_t failed, uint16_t ax, uint16_t bx) {
        DosResult r;
        r.ok = !failed;
        if (failed) {
            r.error = static_cast<DosError>(ax);
            r.largest = bx;
        } else {
            r.segment = ax;
        }
        return r;
    }
};

}  // namespace sigma400
