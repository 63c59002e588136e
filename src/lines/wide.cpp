// Not built yet: the slots here do nothing.
#include "frame/driver.h"

namespace sigma400 {

void Driver::Reserved18(uint16_t, uint16_t, uint16_t) {}
void Driver::WideLine(int16_t, int16_t, int16_t, int16_t) {}
void Driver::WideLineRel(int16_t, int16_t) {}

}  // namespace sigma400
