// Not built yet: the slots here do nothing.
#include "frame/driver.h"

namespace sigma400 {

void Driver::DrawTrack(int16_t, int16_t, int16_t, int16_t, uint16_t, uint8_t) {}
void Driver::DrawTrackRel(int16_t, int16_t, uint16_t, uint8_t) {}
uint16_t Driver::TrackLength(uint16_t, uint16_t) {
    return 1;
}

}  // namespace sigma400
