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
    // DriverState is not standard-layout (its settings are a base), so offsetof is not
    // for it; the offsets are measured on an object instead.
    static const DriverState s;
    const auto at = [](const void* field) {
        return static_cast<const char*>(field) - reinterpret_cast<const char*>(&s);
    };
    std::printf("STATE_BYTES equ %zu\n", sizeof(DriverState));
    std::printf("STATE_COLOUR equ %td\n", at(&s.colour));
    std::printf("STATE_PORT equ %td\n", at(&s.planeSelectPort));
    std::printf("STATE_GRAPHICS equ %td\n", at(&s.graphicsActive));
    return 0;
}
