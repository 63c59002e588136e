// Not built yet: the slots here do nothing.
#include "frame/driver.h"

namespace sigma400 {

void Driver::ShowSignOn() {}
void Driver::BitmapTextZ(int16_t, FarPtr, int16_t, int16_t) {}
void Driver::BitmapTextZRel(int16_t, FarPtr, int16_t, int16_t) {}
void Driver::BitmapText(FarPtr, int16_t, int16_t) {}
void Driver::BitmapTextRel(FarPtr, int16_t, int16_t) {}
void Driver::GlyphWriter(uint8_t, int, int) {}

}  // namespace sigma400
