// The text subsystem's working storage, held by the Driver.
#pragma once

#include <cstdint>

namespace sigma400 {

struct TextStorage {
    // A driver-owned length byte and up to 255 characters.
    uint8_t textBuffer[256] = {};
};

}  // namespace sigma400
