// Not built yet: the slots here do nothing.
#include "frame/driver.h"

namespace sigma400 {

void Driver::DrawOval(int16_t, int16_t, uint16_t, uint16_t, uint8_t) {}
void Driver::DrawOvalRel(int16_t, int16_t, uint16_t, uint16_t, uint8_t) {}

}  // namespace sigma400
