#include "temp_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace sigma400::cli {

// The command is a client of the host layer and speaks in its names.
using namespace sigma400::host;

namespace {

// The signals whose default action ends the process and which can be caught.
constexpr int kEndingSignals[] = {SIGHUP,  SIGINT,  SIGQUIT,   SIGTERM, SIGPIPE, SIGUSR1,
                                  SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ};

// Read by the signal handler, so plain storage of fixed size: no allocation, no locks.
char gPaths[TempFiles::kSlots][TempFiles::kPathBytes];
volatile sig_atomic_t gUsed[TempFiles::kSlots];
volatile sig_atomic_t gGroups[TempFiles::kSlots];  // process groups to end; 0: a free slot
TempFiles::Hooks gHooks;

// Removes a registered folder and what it holds, a few levels deep, with calls that a signal
// handler may make (no allocation, no stdio): getdents64 on the open folder, unlinkat for
// each entry, and the same for each subfolder.
void RemoveTreeAt(int parent, const char* name, int depth) {
    if (::unlinkat(parent, name, 0) == 0 || errno != EISDIR) return;
    if (depth > 0) {
        const int dir = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (dir >= 0) {
            alignas(8) char entries[4096];
            long got;
            while ((got = ::syscall(SYS_getdents64, dir, entries, sizeof entries)) > 0) {
                for (long at = 0; at < got;) {
                    const auto* entry = reinterpret_cast<const dirent64*>(entries + at);
                    at += entry->d_reclen;
                    const char* child = entry->d_name;
                    if (std::strcmp(child, ".") == 0 || std::strcmp(child, "..") == 0) continue;
                    RemoveTreeAt(dir, child, depth - 1);
                }
            }
            ::close(dir);
        }
    }
    ::unlinkat(parent, name, AT_REMOVEDIR);
}

void RemoveAndDie(int signal) {
    if (signal == SIGPIPE) {
        static const char kBroken[] =
            "sigma400: the reader of a pipe it writes to has gone (broken pipe); the run stops\n";
        [[maybe_unused]] const ssize_t put = ::write(2, kBroken, sizeof kBroken - 1);
    }
    // The emulators first, so that none writes on into a folder being removed.
    for (int i = 0; i < TempFiles::kSlots; ++i) {
        if (gGroups[i] > 0) ::kill(-gGroups[i], SIGKILL);
    }
    for (int i = 0; i < TempFiles::kSlots; ++i) {
        if (gUsed[i]) RemoveTreeAt(AT_FDCWD, gPaths[i], 3);
    }
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

sigset_t EndingSet() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : kEndingSignals) sigaddset(&set, s);
    return set;
}

// Keeps the ending signals away while the registry changes.
class Blocked {
  public:
    Blocked() {
        const sigset_t set = EndingSet();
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
    action.sa_mask = EndingSet();
    for (int signal : kEndingSignals) {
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

int TempFiles::Hooks::HoldGroup(int group) {
    if (group <= 0) return -1;
    Blocked blocked;
    for (int i = 0; i < kSlots; ++i) {
        if (gGroups[i] > 0) continue;
        gGroups[i] = group;
        return i;
    }
    return -1;
}

void TempFiles::Hooks::ReleaseGroup(int slot) {
    if (slot < 0) return;
    Blocked blocked;
    gGroups[slot] = 0;
}

}  // namespace sigma400::cli
