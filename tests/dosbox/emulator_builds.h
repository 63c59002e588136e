// The emulators with the card that the dosbox engines' tests run on: dosbox-sigma400 and
// dosbox-x-sigma400 as scripts/build-dosbox and scripts/build-dosbox-x leave them in the build
// folder, or the builds that SIGMA400_DOSBOX and SIGMA400_DOSBOX_X name.
#pragma once

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "host/engines/dosbox/emulator.h"

namespace sigma400::host::test {

struct EmulatorBuild {
    EngineKind kind;
    const char* variable;  // the environment variable that names another build
    const char* built;     // where the build script leaves it

    std::string Path() const {
        const char* named = std::getenv(variable);
        return named && *named ? named : built;
    }
    const Emulator& Of() const { return *EmulatorOf(kind); }
    // The engine's name as a test's name takes it: dosbox, dosbox_x.
    std::string TestName() const {
        std::string n = Of().engine;
        for (char& c : n)
            if (c == '-') c = '_';
        return n;
    }
    friend void PrintTo(const EmulatorBuild& b, std::ostream* out) { *out << b.Of().engine; }
};

inline std::vector<EmulatorBuild> EmulatorBuilds() {
    return {{EngineKind::Dosbox, "SIGMA400_DOSBOX", SIGMA400_DOSBOX_SIGMA400},
            {EngineKind::DosboxX, "SIGMA400_DOSBOX_X", SIGMA400_DOSBOX_X_SIGMA400}};
}

}  // namespace sigma400::host::test
