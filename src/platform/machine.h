// The machine the driver runs on, as the driver reaches it: host memory, DOS, the video BIOS,
// the card behind its plane-select port, and the processor's interrupt flag. This is the
// whole platform seam; a real-mode build puts the same names over the real services.
#pragma once

#include <cstdint>

#include "platform/card.h"
#include "platform/dos.h"
#include "platform/far_ptr.h"
#include "platform/host_memory.h"
#include "platform/video_bios.h"

namespace sigma400 {

struct MachineConfig {
    uint16_t conventionalKb = 640;
    uint16_t firstSegment = 0x0060;  // where DOS's first memory control block stands
    uint16_t cardIoBase = Card::kDefaultIoBase;
    // The video BIOS's knowledge of the card; a machine without the card: {false, false}.
    CardSupport cardSupport{};
    // The embedder's own 1 MiB as host memory (nullptr: the machine's own, zeroed).
    uint8_t* hostMemory = nullptr;
};

class Machine {
  public:
    explicit Machine(const MachineConfig& config = {});

    HostMemory memory;
    Card card;
    Dos dos;
    VideoBios bios;

    // An OUT instruction. Only the card's plane-select port is decoded.
    void Out(uint16_t port, uint8_t value) {
        if (port == static_cast<uint16_t>(card.IoBase() + Card::kPlaneSelectOffset)) {
            card.SelectPlane(value);
        }
    }

    void DisableInterrupts() { interruptsEnabled_ = false; }
    void EnableInterrupts() { interruptsEnabled_ = true; }
    bool InterruptsEnabled() const { return interruptsEnabled_; }

  private:
    bool interruptsEnabled_ = true;
};

}  // namespace sigma400
