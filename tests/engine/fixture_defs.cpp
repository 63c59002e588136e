// Writes the figures the hand-made test image needs as nasm definitions: each slot's argument
// bytes (what its RETF removes) and the DriverState fields the image touches.
#include <cstddef>
#include <cstdio>

#include "frame/driver_state.h"
#include "frame/slot_table.h"

int main() {
    using sigma400::DriverState;
    for (const sigma400::SlotInfo& s : sigma400::kSlots)
        std::printf("SLOT_BYTES_%d equ %d\n", int{s.number}, int{s.bytes});
    std::printf("STATE_BYTES equ %zu\n", sizeof(DriverState));
    std::printf("STATE_COLOUR equ %zu\n", offsetof(DriverState, colour));
    std::printf("STATE_PORT equ %zu\n", offsetof(DriverState, planeSelectPort));
    std::printf("STATE_GRAPHICS equ %zu\n", offsetof(DriverState, graphicsActive));
    return 0;
}
