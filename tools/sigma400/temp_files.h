// Temporary files that an interrupted run must not leave behind. An output file has a
// temporary name only for the moment before its rename; any signal that ends the process
// (SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE, SIGUSR1, ...) removes it, and the process then
// ends with the signal's own status. A registered folder (the dosbox engine's) goes with all it
// holds, and a registered process group (the emulator of a dosbox engine and whatever it
// started) is ended first. SIGPIPE first says that a reader went away.
#pragma once

#include <string>

#include "host/files/temp_file_hooks.h"

namespace sigma400::cli {

class TempFiles {
  public:
    // Every ending signal removes every registered file, then ends the process by it.
    // The host layer's temporary files are registered from then on too.
    static void InstallSignalHandlers();

    // The host layer's hooks: MakeUnnamed with the signals held off; Hold keeps `path`
    // registered for removal by a signal until Release. A path too long to register is left
    // out.
    class Hooks final : public host::TempFileHooks {
      public:
        int MakeUnnamed(char* name) override;
        int Hold(const std::string& path) override;
        void Release(int slot) override;
        int HoldGroup(int group) override;
        void ReleaseGroup(int slot) override;
    };

    static constexpr int kSlots = 16;
    static constexpr int kPathBytes = 4096;
};

}  // namespace sigma400::cli
