// Not built yet: the slots here do nothing.
#include "frame/driver.h"

namespace sigma400 {

void Driver::Line(int16_t, int16_t, int16_t, int16_t) {}
void Driver::LineRel(int16_t, int16_t) {}
void Driver::MoveTo(int16_t, int16_t) {}
void Driver::MoveRel(int16_t, int16_t) {}

}  // namespace sigma400
