// Not built yet: the slots here do nothing.
#include "frame/driver.h"

namespace sigma400 {

void Driver::DrawGrid(uint16_t) {}
void Driver::DrawGridOffset(uint16_t, uint16_t, uint16_t) {}
void Driver::PlotPoints(int16_t, FarPtr) {}
void Driver::PlotRelativePoint(int16_t, int16_t) {}

}  // namespace sigma400
