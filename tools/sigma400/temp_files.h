// Temporary files that an interrupted run must not leave behind. Output files are written
// under a temporary name and renamed; SIGINT or SIGTERM in between removes the temporary
// file, and the process then ends with the signal's own status.
#pragma once

#include <string>

#include "host/temp_file_hooks.h"

namespace sigma400::cli {

class TempFiles {
  public:
    // SIGINT and SIGTERM remove every registered file, then end the process by the signal.
    // The host layer's temporary files are registered from then on too.
    static void InstallSignalHandlers();

    // The host layer's hooks: MakeUnnamed with the signals held off; Hold keeps `path`
    // registered for removal by a signal until Release. A path too long to register is left
    // out.
    class Hooks final : public TempFileHooks {
      public:
        int MakeUnnamed(char* name) override;
        int Hold(const std::string& path) override;
        void Release(int slot) override;
    };

    static constexpr int kSlots = 16;
    static constexpr int kPathBytes = 4096;
};

}  // namespace sigma400::cli
