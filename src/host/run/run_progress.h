// What a run tells of its progress while it checks and runs a long script. The command shows
// it as a line on a terminal; a run given none tells nobody.
#pragma once

#include <cstdint>

namespace sigma400::host {

class RunProgress {
  public:
    virtual ~RunProgress() = default;
    // The check pass: `bytes` of `total` (0: unknown) read, `lines` checked.
    virtual void Checking(uint64_t bytes, uint64_t total, int64_t lines) = 0;
    // The check pass is over and the run pass begins.
    virtual void StartRunning() = 0;
    // The run pass: `done` of `total` calls made.
    virtual void Running(uint64_t done, uint64_t total) = 0;
    // Whatever is shown goes away: a message follows, or the run has ended.
    virtual void Clear() = 0;
};

// Progress told to nobody.
class NoProgress final : public RunProgress {
  public:
    void Checking(uint64_t, uint64_t, int64_t) override {}
    void StartRunning() override {}
    void Running(uint64_t, uint64_t) override {}
    void Clear() override {}
};

}  // namespace sigma400::host
