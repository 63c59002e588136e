// Temporary files that an interrupted run must not leave behind. Output files are written
// under a temporary name and renamed; SIGINT or SIGTERM in between removes the temporary
// file, and the process then ends with the signal's own status.
#pragma once

#include <string>

namespace sigma400::cli {

class TempFiles {
  public:
    // SIGINT and SIGTERM remove every registered file, then end the process by the signal.
    static void InstallSignalHandlers();

    // Makes a file from a mkstemp template (which it fills in) and removes its name at once,
    // so that only the open descriptor knows it. The descriptor, or -1 with errno set.
    static int MakeUnnamed(char* name);

    // Keeps `path` registered for removal by a signal for the life of the guard; the owner
    // removes or renames the file itself. A path too long to register is left out.
    class Guard {
      public:
        explicit Guard(const std::string& path);
        ~Guard();
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;

      private:
        int slot_;
    };

    static constexpr int kSlots = 16;
    static constexpr int kPathBytes = 4096;
};

}  // namespace sigma400::cli
