// Not built yet: the slots here do nothing.
#include "frame/driver.h"

namespace sigma400 {

void Driver::PlaceCursor(uint8_t, int16_t, int16_t) {}
void Driver::SetCursorStyle(uint8_t, int16_t) {}

}  // namespace sigma400
