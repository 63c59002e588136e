// The progress line of a long run: shown on a terminal once a run has taken a second, with
// what is done of the whole, the rate and the time left; cleared when the run ends.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <ostream>
#include <streambuf>

#include "host/run/run_progress.h"

namespace sigma400::cli {

class Progress final : public host::RunProgress {
  public:
    // `shown`: the caller has found `err` to be a terminal and was not asked to be quiet.
    // Nothing shows before `delay` has passed.
    Progress(bool shown, std::ostream& err,
             std::chrono::milliseconds delay = std::chrono::milliseconds(1000));
    ~Progress() override;

    // The check pass: `bytes` of `total` (0: unknown) read, `lines` checked.
    void Checking(uint64_t bytes, uint64_t total, int64_t lines) override {
        if (shown_ && ++tick_ % kTicks == 0) ShowChecking(bytes, total, lines);
    }
    // The check pass is over and the run pass begins.
    void StartRunning() override;
    // The run pass: `done` of `total` calls made.
    void Running(uint64_t done, uint64_t total) override {
        if (shown_ && ++tick_ % kTicks == 0) ShowRunning(done, total);
    }
    // Takes the line away, if it is shown.
    void Clear() override;

    // `stream` as the run writes through it while the line may show: anything written takes
    // the line away first. When `stream` reaches a terminal of its own (standard output over a
    // DescriptorOutput), each write also goes out at once, so that nothing waits in a buffer
    // to land on a line drawn later. The returned stream lives as long as the Progress.
    std::ostream& Guarded(std::ostream& stream);

  private:
    using Clock = std::chrono::steady_clock;

  public:
    static constexpr uint32_t kTicks = 16384;  // calls between looks at the clock

  private:
    bool Due();
    void ShowChecking(uint64_t bytes, uint64_t total, int64_t lines);
    void ShowRunning(uint64_t done, uint64_t total);
    void Show(const std::string& text);

    bool shown_;
    std::ostream& err_;
    uint32_t tick_ = 0;
    std::chrono::milliseconds delay_;
    Clock::time_point start_;
    Clock::time_point phaseStart_;
    Clock::time_point last_{};
    bool onScreen_ = false;

    class ClearingBuffer;
    std::unique_ptr<ClearingBuffer> buffers_[2];
    std::unique_ptr<std::ostream> streams_[2];
};

}  // namespace sigma400::cli
