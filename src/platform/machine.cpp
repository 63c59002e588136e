#include "platform/machine.h"

namespace sigma400 {

namespace {

// The paragraph where conventional memory ends. It cannot pass the last paragraph of the
// address space (1,024 KB and more would wrap a segment), and it is never below the first
// control block's own paragraph: an arena that small holds one empty block and refuses
// every allocation with code 8.
uint16_t ConventionalTop(const MachineConfig& config) {
    const uint32_t top = uint32_t{config.conventionalKb} * 64u;
    const uint32_t lowest = uint32_t{config.firstSegment} + 1u;
    if (top < lowest) return static_cast<uint16_t>(lowest);
    return top > 0xFFFFu ? uint16_t{0xFFFF} : static_cast<uint16_t>(top);
}

}  // namespace

Machine::Machine(const MachineConfig& config)
    : memory(config.hostMemory),
      card(config.cardIoBase),
      dos(memory, config.firstSegment, ConventionalTop(config)),
      bios(card, config.cardSupport) {
    // A far pointer into B800h reaches the card's selected plane, as the processor's does.
    memory.ShowWindow([](void* c) { return static_cast<Card*>(c)->Window(); }, &card);
}

}  // namespace sigma400
