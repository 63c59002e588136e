// The runner's own data block in host memory: the HandshakeRecord, then, fresh for every
// call, the out pointers and the call's data literals.
#pragma once

#include <cstdint>
#include <vector>

#include "frame/handshake.h"
#include "frame/slot_table.h"
#include "platform/host_memory.h"

namespace sigma400::cli {

struct ScriptArg;
struct ScriptCall;

inline constexpr uint16_t kRunnerDataParagraphs = 256;
inline constexpr uint32_t kRunnerDataBytes = kRunnerDataParagraphs * 16u;  // 4 KB
inline constexpr uint16_t kHandshakeOffset = 0;
inline constexpr uint16_t kCallDataOffset = 16;
static_assert(kHandshakeOffset + kHandshakeBytes <= kCallDataOffset,
              "the HandshakeRecord lies before the call data");
// A data literal that does not fit into the data block after the call's other data is placed
// in upper memory instead, above conventional memory and the card's window, where it may take
// a whole segment: what a far pointer reaches. Nothing else lives there, so the layout of
// conventional memory is the same whatever the size of a call's data.
inline constexpr uint16_t kLargeDataSegment = 0xC000;
inline constexpr uint32_t kLargeDataBytes = 0x10000;
// Bytes an out pointer's place is filled with before every call.
inline constexpr uint8_t kOutFill = 0xEE;

// Where one call's pointers point: for every slot argument that is a far pointer, its offset
// in the data block, or in the large data segment when `large` says so (0 for the other
// arguments).
struct CallLayout {
    uint16_t offsets[8] = {};
    bool large[8] = {};
    uint32_t end = kCallDataOffset;  // one past the last byte used in the data block
    uint32_t largeEnd = 0;           // one past the last byte used in the large data segment
    int overflowArg = -1;            // the script argument that first finds no room
    bool Fits() const { return overflowArg < 0; }
};

// The arguments a script writes for `slot`: all but the out pointers.
int ScriptArgCount(const SlotInfo& slot);

// Whether a call has the script arguments its slot needs, of the right kinds, and fits into
// the data block: what the reader guarantees for every call it hands on.
bool Runnable(const ScriptCall& call);

// Out pointers first, each in its own even-aligned place, then the literals in argument
// order, each starting on an even offset; the first literal that does not fit goes to the
// large data segment.
CallLayout LayOutCall(const SlotInfo& slot, const std::vector<ScriptArg>& args);

}  // namespace sigma400::cli
