// Not built yet: the slots here do nothing.
#include "frame/driver.h"

namespace sigma400 {

void Driver::SaveRegion(int16_t, int16_t, int16_t, int16_t) {}
void Driver::RestoreRegion() {}
void Driver::SnapshotRows(uint16_t, uint16_t, FarPtr) {}

}  // namespace sigma400
