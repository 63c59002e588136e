/*
 * Places one call's data in the runner's block in two passes, out pointers and then literals, and
 * reports through overflowArg when the literals do not fit.
 */
#include "call_data.h"

#include "script.h"

namespace sigma400::cli {

namespace {
uint32_t Even(uint32_t n) {
    return (n + 1) & ~1u;
}
}  // namespace

CallLayout LayOutCall(const SlotInfo& slot, const std::vector<ScriptArg>& args) {
    CallLayout layout;
    uint32_t at = kCallDataOffset;
    for (int a = 0; a < slot.argCount; ++a) {
        const ArgKind kind = slot.args[a].kind;
        if (!IsOutPointer(kind)) continue;
        layout.offsets[a] = static_cast<uint16_t>(at);
        at = Even(at + OutBytes(kind));
    }
    size_t script = 0;
    for (int a = 0; a < slot.argCount; ++a) {
        const ArgKind kind = slot.args[a].kind;
        if (IsOutPointer(kind)) continue;
        // The script leaves the out pointers out, so its arguments are counted apart from the
        // slot's.
        const size_t index = script++;
        if (!IsFarPointer(kind) || index >= args.size()) continue;
        const uint32_t end = at + static_cast<uint32_t>(args[index].bytes.size());
        if (end > kRunnerDataBytes) {
            // A literal that does not fit keeps offset 0 and takes no room, so a later, shorter
            // one may still be placed.
            if (layout.overflowArg < 0) layout.overflowArg = static_cast<int>(index);
            continue;
        }
        layout.offsets[a] = static_cast<uint16_t>(at);
        at = Even(end);
    }
    layout.end = at;
    return layout;
}

}  // namespace sigma400::cli
