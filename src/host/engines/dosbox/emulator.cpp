#include "host/engines/dosbox/emulator.h"

namespace sigma400::host {

namespace {

// DOSBox 0.74-3 at a fixed cycle count: its `cycles=max` starts low and climbs as it measures
// the machine, which cost a script's first ten thousand calls several times their later speed
// and its start half a second.
const Emulator kDosbox{"dosbox",
                       "DOSBox",
                       "dosbox-sigma400",
                       "dosbox",
                       "scripts/build-dosbox",
                       "[cpu]\ncycles=fixed 3000000\n",
                       {}};

// DOSBox-X starts with its menu bar, a BIOS logo and a banner, each taking time and screen:
// none of them is wanted headless. At a fixed cycle count DOSBox-X runs the driver's window
// accesses at the same slow pace whatever the count (the demo drawn 20 times: 27.6 s at
// 300,000, 1,000,000 or 3,000,000 cycles; 1.4 s at max), so it runs at max.
const Emulator kDosboxX{"dosbox-x",
                        "DOSBox-X",
                        "dosbox-x-sigma400",
                        "dosbox-x",
                        "scripts/build-dosbox-x",
                        "[sdl]\nshowmenu=false\n"
                        "[dosbox]\nfastbioslogo=true\nstartbanner=false\n"
                        "[cpu]\ncycles=max\n",
                        {"-nogui", "-nomenu", "-fastlaunch"}};

}  // namespace

const Emulator* EmulatorOf(EngineKind kind) {
    switch (kind) {
        case EngineKind::Dosbox:
            return &kDosbox;
        case EngineKind::DosboxX:
            return &kDosboxX;
        case EngineKind::Native:
        case EngineKind::X86:
            break;
    }
    return nullptr;
}

}  // namespace sigma400::host
