// Not built yet: the slots here do nothing.
#include "frame/driver.h"

namespace sigma400 {

void Driver::ClearRect(int16_t, int16_t, int16_t, int16_t) {}
void Driver::FillRect(int16_t, int16_t, int16_t, int16_t) {}
void Driver::InvertRect(int16_t, int16_t, int16_t, int16_t) {}

}  // namespace sigma400
