#include "platform/card.h"

namespace sigma400 {

void Card::Clear() {
    for (auto& plane : planes_) {
        for (uint8_t& b : plane) b = 0;
    }
}

}  // namespace sigma400
