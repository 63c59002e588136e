// The DOS emulators the dosbox engines run S4RUN.COM in. Both engines are one implementation
// (engine_dosbox.h); all that differs between them is stated here: the program, where it is
// built, the config lines of its own, and how it is started headless.
#pragma once

#include <string>
#include <vector>

#include "host/engines/engine.h"

namespace sigma400::host {

struct Emulator {
    const char* engine;       // the engine's name on the command line: "dosbox"
    const char* title;        // the emulator's own name in messages: "DOSBox"
    const char* program;      // the build with the card: "dosbox-sigma400"
    const char* folder;       // the program's folder beside the command: "dosbox"
    const char* buildScript;  // the script that builds it: "scripts/build-dosbox"
    // Config lines of this emulator's own, written after the ones both share.
    const char* configLines;
    // Arguments after the program, before `-conf FILE`.
    std::vector<const char*> arguments;
};

// The emulator of a dosbox engine; nullptr for the engines that run no emulator.
const Emulator* EmulatorOf(EngineKind kind);

inline bool RunsInDos(EngineKind kind) {
    return EmulatorOf(kind) != nullptr;
}

// The emulator's program beside the command (FOLDER/PROGRAM in the command's folder).
std::string DefaultEmulatorPath(const Emulator& emulator);

}  // namespace sigma400::host
