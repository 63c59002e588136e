#include "platform/machine.h"

namespace sigma400 {

Machine::Machine(const MachineConfig& config)
    : card(config.cardIoBase),
      dos(memory, config.firstSegment, static_cast<uint16_t>(config.conventionalKb * 64u)),
      bios(card) {}

}  // namespace sigma400
