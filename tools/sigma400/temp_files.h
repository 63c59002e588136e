// Output files written whole, and temporary files that no ending of the process leaves
// behind. An output replaces its file through a temporary file made in the same folder
// (unnamed where the file system allows it, so that nothing can be left at all), given a
// name only for the moment of the rename; a signal in between removes the name, and the
// process then ends with the signal's own status.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sigma400::cli {

class TempFiles {
  public:
    // Every signal that ends a process by default and can be caught (SIGHUP, SIGINT,
    // SIGQUIT, SIGTERM, SIGPIPE, SIGUSR1, ...) removes every registered file, then ends the
    // process by the signal. SIGPIPE first says on standard error that a reader went away.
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

// The file an output path names, the same text for every path that names it: an existing
// file by its device and inode, a file yet to be made by its full path with every symbolic
// link followed, dangling ones too. "" for anything that is not a regular file (a pipe or a
// device, which takes bytes as a stream) and for a path that cannot name a file.
std::string OutputIdentity(const std::string& path);

// Whether an output path is standard output: "-", /dev/stdout or /dev/fd/1, or another name
// of the pipe or file that standard output is.
bool NamesStandardOutput(const std::string& path);

// Writes `bytes` as the whole of the file `path` names; returns "" or the reason.
// - A regular file (or none yet) is replaced by rename from a temporary file in its folder,
//   with the old file's mode and, where the user may give it, its owner and group; a
//   symbolic link stays a link and the file it names is replaced.
// - Anything else (a pipe, a terminal, /dev/stdout, /dev/fd/N) takes the bytes as a stream.
std::string WriteFileWhole(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace sigma400::cli
