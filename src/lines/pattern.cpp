// Not built yet: the slots here do nothing.
#include "frame/driver.h"

namespace sigma400 {

void Driver::PatternLine(int16_t, int16_t, int16_t, int16_t) {}
void Driver::PatternLineRel(int16_t, int16_t) {}

}  // namespace sigma400
