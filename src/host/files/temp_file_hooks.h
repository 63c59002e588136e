// The temporary files the host layer makes: a spool for a script read from a pipe, and an
// output written under a temporary name before it replaces its file; and the emulator the
// dosbox engines start, with whatever it starts. An embedder that ends on
// a signal (the command) installs hooks that remove such files first; without hooks they are
// made and removed all the same, only not on a signal.
#pragma once

#include <string>

namespace sigma400::host {

class TempFileHooks {
  public:
    virtual ~TempFileHooks() = default;
    // Makes a file from a mkstemp template (which it fills in) and removes its name at once,
    // so that only the open descriptor knows it. The descriptor, or -1 with errno set.
    virtual int MakeUnnamed(char* name);
    // `path` is a temporary file until Release(the value returned).
    virtual int Hold(const std::string& path);
    virtual void Release(int held);
    // The process group `group` (an emulator and what it started) is ended with SIGKILL by a
    // signal that ends the run, until ReleaseGroup(the value returned).
    virtual int HoldGroup(int group);
    virtual void ReleaseGroup(int held);
};

// The hooks in use: those installed last, else ones that do nothing on a signal.
TempFileHooks& CurrentTempFileHooks();
void InstallTempFileHooks(TempFileHooks* hooks);

// Holds `path` through the hooks in use for the guard's life; the owner removes or renames
// the file itself.
class HeldTempFile {
  public:
    explicit HeldTempFile(const std::string& path) : held_(CurrentTempFileHooks().Hold(path)) {}
    ~HeldTempFile() { CurrentTempFileHooks().Release(held_); }
    HeldTempFile(const HeldTempFile&) = delete;
    HeldTempFile& operator=(const HeldTempFile&) = delete;

  private:
    int held_;
};

// Holds the process group `group` through the hooks in use for the guard's life; the owner
// ends the group itself.
class HeldProcessGroup {
  public:
    explicit HeldProcessGroup(int group) : held_(CurrentTempFileHooks().HoldGroup(group)) {}
    ~HeldProcessGroup() { CurrentTempFileHooks().ReleaseGroup(held_); }
    HeldProcessGroup(const HeldProcessGroup&) = delete;
    HeldProcessGroup& operator=(const HeldProcessGroup&) = delete;

  private:
    int held_;
};

}  // namespace sigma400::host
