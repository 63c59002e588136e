// The runner's own data block in host memory: the HandshakeRecord, then, fresh for every
// call, the out pointers and the call's data literals.
#pragma once

#include <cstdint>
#include <vector>

#include "frame/slot_table.h"

namespace sigma400::cli {

struct ScriptArg;

inline constexpr uint16_t kRunnerDataParagraphs = 256;
inline constexpr uint32_t kRunnerDataBytes = kRunnerDataParagraphs * 16u;  // 4 KB
inline constexpr uint16_t kHandshakeOffset = 0;                            // 10 bytes
inline constexpr uint16_t kCallDataOffset = 16;
// Bytes an out pointer's place is filled with before every call.
inline constexpr uint8_t kOutFill = 0xEE;

// Where one call's pointers point: for every slot argument that is a far pointer, its offset
// in the data block (0 for the other arguments).
struct CallLayout {
    uint16_t offsets[8] = {};
    uint32_t end = kCallDataOffset;  // one past the last byte used
    int overflowArg = -1;            // the script argument that first runs past the block
    bool Fits() const { return overflowArg < 0; }
};

// Out pointers first, each in its own even-aligned place, then the literals in argument
// order, each starting on an even offset.
CallLayout LayOutCall(const SlotInfo& slot, const std::vector<ScriptArg>& args);

}  // namespace sigma400::cli
