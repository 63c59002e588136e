// The engine a run asks for: the one place that knows every engine.
#include "host/engines/dosbox/engine_dosbox.h"
#include "host/engines/engine.h"
#include "host/engines/x86/engine_x86.h"

namespace sigma400::host {

std::unique_ptr<Engine> MakeEngine(const EngineOptions& options, Machine& machine,
                                   std::string* why) {
    switch (options.kind) {
        case EngineKind::Native:
            return MakeNativeEngine(machine);
        case EngineKind::Dosbox:
        case EngineKind::DosboxX:
            return MakeReplayEngine(options, machine, why);
        case EngineKind::X86:
            break;
    }
    return MakeX86Engine(options, machine, why);
}

}  // namespace sigma400::host
