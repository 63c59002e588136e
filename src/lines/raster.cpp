// Not built yet: the slots here do nothing.
#include "frame/driver.h"

namespace sigma400 {

void Driver::RasterLine(int, int, int, int) {}
void Driver::RasterPatternLine(int, int, int, int) {}

}  // namespace sigma400
