// Not built yet: the slots here do nothing.
#include "frame/driver.h"

namespace sigma400 {

void Driver::DrawArcBand(int16_t, int16_t, int16_t, int16_t, int16_t, int16_t, int16_t, int16_t) {}
uint16_t Driver::RoundedSquareRoot(uint32_t) {
    return 1;
}

}  // namespace sigma400
