/*
 * Keeps the guard bands of the card's storage poisoned under AddressSanitizer for the object's
 * lifetime and tests them for changed bytes. Constructor, destructor and GuardIntact reach the
 * bands through ForEachGuard; without the sanitizer, Poison and Unpoison do nothing.
 */
#include "platform/card.h"

#include <cstring>

#include "platform/sanitizers.h"
#if defined(SIGMA400_ASAN)
#include <sanitizer/asan_interface.h>
#endif

namespace sigma400 {

namespace {

// The guard bands: one before plane 0 and one behind each plane.
template <typename F>
void ForEachGuard(const uint8_t* storage, F f) {
    f(storage, Card::kGuardBytes);
    for (int p = 0; p < Card::kPlanes; ++p) {
        // The offset comes to (p + 1) * (kPlaneBytes + kGuardBytes), so it must change together
        // with the stride that Plane uses.
        f(storage + Card::kGuardBytes + (p + 1) * Card::kPlaneBytes + p * Card::kGuardBytes,
          Card::kGuardBytes);
    }
}

void Poison([[maybe_unused]] const uint8_t* band, [[maybe_unused]] uint32_t size) {
#if defined(SIGMA400_ASAN)
    ASAN_POISON_MEMORY_REGION(band, size);
#endif
}

void Unpoison([[maybe_unused]] const uint8_t* band, [[maybe_unused]] uint32_t size) {
#if defined(SIGMA400_ASAN)
    ASAN_UNPOISON_MEMORY_REGION(band, size);
#endif
}

}  // namespace

Card::Card(uint16_t ioBase) : ioBase_(ioBase) {
    ForEachGuard(storage_, Poison);
}

Card::~Card() {
    // The poison must not outlast the object, or later users of the same memory would be reported.
    ForEachGuard(storage_, Unpoison);
}

void Card::Clear() {
    for (int p = 0; p < kPlanes; ++p) std::memset(Plane(p), 0, kPlaneBytes);
}

bool Card::GuardIntact() const {
    bool intact = true;
    ForEachGuard(storage_, [&intact](const uint8_t* band, uint32_t size) {
        // The comparison below reads the band itself, which would be reported while it is
        // poisoned.
        Unpoison(band, size);
        // All bytes equal to the first, and the first 0.
        intact = intact && band[0] == 0 && std::memcmp(band, band + 1, size - 1) == 0;
        Poison(band, size);
    });
    return intact;
}

}  // namespace sigma400
