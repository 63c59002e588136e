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
// none of them is wanted headless. Its `cycles=max` is quick from the start, and a fixed count
// makes it pace the card's frames: some 3.5 ms a call while the card's screen is shown.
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
