#include "host/script/call_data.h"

#include <algorithm>
#include <array>

#include "host/script/script.h"

namespace sigma400::host {

namespace {
uint32_t Even(uint32_t n) {
    return (n + 1) & ~1u;
}
}  // namespace

int ScriptArgCount(const SlotInfo& slot) {
    // Asked for on every line of a script: counted once per slot.
    static const std::array<int, kSlotCount> counts = [] {
        std::array<int, kSlotCount> c{};
        for (const SlotInfo& s : kSlots) {
            for (int a = 0; a < s.argCount; ++a)
                c[s.number] += IsOutPointer(s.args[a].kind) ? 0 : 1;
        }
        return c;
    }();
    return counts[slot.number];
}

bool Runnable(const ScriptCall& call) {
    if (!call.slot || call.args.size() != static_cast<size_t>(ScriptArgCount(*call.slot)))
        return false;
    size_t index = 0;
    for (int a = 0; a < call.slot->argCount; ++a) {
        const ArgKind kind = call.slot->args[a].kind;
        if (IsOutPointer(kind)) continue;
        if (call.args[index++].isData != IsFarPointer(kind)) return false;
    }
    return LayOutCall(*call.slot, call.args).Fits();
}

CallLayout LayOutCall(const SlotInfo& slot, const std::vector<ScriptArg>& args) {
    CallLayout layout;
    uint32_t at = kCallDataOffset;
    for (int a = 0; a < slot.argCount; ++a) {
        const ArgKind kind = slot.args[a].kind;
        if (!IsOutPointer(kind)) continue;
        layout.offsets[a] = static_cast<uint16_t>(at);
        at = Even(at + OutBytes(kind));
    }
    layout.end = at;
    uint32_t data = 0;
    size_t script = 0;
    for (int a = 0; a < slot.argCount; ++a) {
        const ArgKind kind = slot.args[a].kind;
        if (IsOutPointer(kind)) continue;
        const size_t index = script++;
        if (!IsFarPointer(kind) || index >= args.size()) continue;
        const uint32_t size = static_cast<uint32_t>(args[index].Data().size());
        if (data + size > kCallDataBytes) {
            if (layout.overflowArg < 0) layout.overflowArg = static_cast<int>(index);
            continue;
        }
        layout.literal[a] = true;
        layout.offsets[a] = static_cast<uint16_t>(data);
        data = Even(data + size);
    }
    layout.literalEnd = std::min(data, kCallDataBytes);
    return layout;
}

}  // namespace sigma400::host
