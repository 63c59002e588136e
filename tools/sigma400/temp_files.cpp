#include "temp_files.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>

namespace sigma400::cli {

namespace {

// Read by the signal handler, so plain storage of fixed size: no allocation, no locks.
char gPaths[TempFiles::kSlots][TempFiles::kPathBytes];
volatile sig_atomic_t gUsed[TempFiles::kSlots];
TempFiles::Hooks gHooks;

void RemoveAndDie(int signal) {
    for (int i = 0; i < TempFiles::kSlots; ++i) {
        if (gUsed[i]) ::unlink(gPaths[i]);
    }
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

// Keeps SIGINT and SIGTERM away while the registry changes.
class Blocked {
  public:
    Blocked() {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGINT);
        sigaddset(&set, SIGTERM);
        ::sigprocmask(SIG_BLOCK, &set, &old_);
    }
    ~Blocked() { ::sigprocmask(SIG_SETMASK, &old_, nullptr); }

  private:
    sigset_t old_;
};

}  // namespace

void TempFiles::InstallSignalHandlers() {
    struct sigaction action {};
    action.sa_handler = RemoveAndDie;
    sigemptyset(&action.sa_mask);
    sigaddset(&action.sa_mask, SIGINT);
    sigaddset(&action.sa_mask, SIGTERM);
    for (int signal : {SIGINT, SIGTERM}) {
        struct sigaction old {};
        // A signal the caller chose to ignore (nohup, a background job) stays ignored.
        if (::sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
        ::sigaction(signal, &action, nullptr);
    }
    InstallTempFileHooks(&gHooks);
}

int TempFiles::Hooks::MakeUnnamed(char* name) {
    Blocked blocked;
    return TempFileHooks::MakeUnnamed(name);
}

int TempFiles::Hooks::Hold(const std::string& path) {
    if (path.size() >= static_cast<size_t>(kPathBytes)) return -1;
    Blocked blocked;
    for (int i = 0; i < kSlots; ++i) {
        if (gUsed[i]) continue;
        std::memcpy(gPaths[i], path.c_str(), path.size() + 1);
        gUsed[i] = 1;
        return i;
    }
    return -1;
}

void TempFiles::Hooks::Release(int slot) {
    if (slot < 0) return;
    Blocked blocked;
    gUsed[slot] = 0;
}

}  // namespace sigma400::cli
