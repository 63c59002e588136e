// The runner's own data block in host memory: the HandshakeRecord, then, fresh for every
// call, the out pointers. The call's data literals lie in the call data segment of upper
// memory (host/upper_memory.h).
#pragma once

#include <cstdint>
#include <vector>

#include "frame/handshake.h"
#include "frame/slot_table.h"
#include "host/memory/upper_memory.h"
#include "platform/host_memory.h"

namespace sigma400::host {

struct ScriptArg;
struct ScriptCall;

inline constexpr uint16_t kRunnerDataParagraphs = 256;
inline constexpr uint32_t kRunnerDataBytes = kRunnerDataParagraphs * 16u;  // 4 KB
inline constexpr uint16_t kHandshakeOffset = 0;
inline constexpr uint16_t kCallDataOffset = 16;
static_assert(kHandshakeOffset + kHandshakeBytes <= kCallDataOffset,
              "the HandshakeRecord lies before the call data");
// The most a call's literals take together: the segment a far pointer reaches.
inline constexpr uint32_t kLargeDataBytes = kCallDataBytes;
// Bytes an out pointer's place is filled with before every call.
inline constexpr uint8_t kOutFill = 0xEE;

// Where one call's pointers point: for every slot argument that is a far pointer, its offset
// in the data block (an out pointer) or in the call data segment (a literal); 0 for the other
// arguments.
struct CallLayout {
    uint16_t offsets[8] = {};
    bool literal[8] = {};
    uint32_t end = kCallDataOffset;  // one past the last byte used in the data block
    uint32_t literalEnd = 0;         // one past the last byte used in the call data segment
    int overflowArg = -1;            // the script argument that first finds no room
    bool Fits() const { return overflowArg < 0; }
};

// The arguments a script writes for `slot`: all but the out pointers.
int ScriptArgCount(const SlotInfo& slot);

// Whether a call has the script arguments its slot needs, of the right kinds, and fits into
// the data block: what the reader guarantees for every call it hands on.
bool Runnable(const ScriptCall& call);

// Out pointers in the data block, each in its own even-aligned place; the literals in
// argument order from offset 0 of the call data segment, each starting on an even offset.
CallLayout LayOutCall(const SlotInfo& slot, const std::vector<ScriptArg>& args);

}  // namespace sigma400::host
