/*
 * Supplies default hooks that only make unnamed files and hold nothing, and the single
 * process-wide pointer through which the guards reach the hooks in use; installing null goes back
 * to the defaults, so the pointer stays non-null.
 */
#include "host/files/temp_file_hooks.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace sigma400::host {

namespace {

TempFileHooks gPlain;
TempFileHooks* gHooks = &gPlain;

}  // namespace

int TempFileHooks::MakeUnnamed(char* name) {
    const int fd = ::mkostemp(name, O_CLOEXEC);
    if (fd >= 0) ::unlink(name);
    return fd;
}

int TempFileHooks::Hold(const std::string&) {
    return -1;
}

void TempFileHooks::Release(int) {}

int TempFileHooks::HoldGroup(int) {
    return -1;
}

void TempFileHooks::ReleaseGroup(int) {}

TempFileHooks& CurrentTempFileHooks() {
    return *gHooks;
}

void InstallTempFileHooks(TempFileHooks* hooks) {
    gHooks = hooks ? hooks : &gPlain;
}

}  // namespace sigma400::host
