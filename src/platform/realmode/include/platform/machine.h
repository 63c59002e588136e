// The real-mode side of the platform seam: the machine the image runs on, under the names
// that the hosted models have (src/platform/machine.h). Nothing here holds state; every
// member is the machine's own service.
#pragma once

#include <cstdint>

#include "platform/card.h"
#include "platform/dos.h"
#include "platform/far_ptr.h"
#include "platform/host_memory.h"
#include "platform/video_bios.h"

namespace sigma400 {

class Machine {
  public:
    HostMemory memory;
    Card card;
    Dos dos;
    VideoBios bios;

    void Out(uint16_t port, uint8_t value) {
        asm volatile("outb %b0, %w1" : : "a"(value), "d"(port) : "memory");
    }

    void DisableInterrupts() { asm volatile("cli" : : : "memory"); }
    void EnableInterrupts() { asm volatile("sti" : : : "memory"); }
};

}  // namespace sigma400
