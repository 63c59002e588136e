// Not built yet: the slots here do nothing.
#include "frame/driver.h"

namespace sigma400 {

void Driver::DrawBitmap(FarPtr, uint16_t, uint16_t, int16_t, int16_t, uint16_t, uint16_t, uint8_t) {
}

}  // namespace sigma400
