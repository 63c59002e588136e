// Not built yet: the slots here do nothing.
#include "frame/driver.h"

namespace sigma400 {

void Driver::StrokeTextZ(int16_t, FarPtr, int16_t, int16_t, int16_t) {}
void Driver::StrokeTextZRel(int16_t, FarPtr, int16_t, int16_t, int16_t) {}
void Driver::StrokeText(FarPtr, int16_t, int16_t, int16_t) {}
void Driver::StrokeTextRel(FarPtr, int16_t, int16_t, int16_t) {}

}  // namespace sigma400
