/*
 * Draws one line of progress on a terminal and takes it away before other output lands on it. The
 * calls from the run arrive through the inline methods of the header, which pass on only one in
 * kTicks; Due then decides by the clock whether to redraw, and Show and Clear do the drawing and
 * keep onScreen_ true to the terminal. Streams obtained from Guarded write through a
 * ClearingBuffer, which calls Clear first. StartRunning separates the two phases, so that each
 * estimates its time left from its own start.
 */
#include "progress.h"

#include <unistd.h>

#include <cstdio>
#include <string>

#include "host/files/write_sink.h"
#include "host/run/run_messages.h"
#include "standard_streams.h"

namespace sigma400::cli {

// The command is a client of the host layer and speaks in its names.
using namespace sigma400::host;

namespace {

// Rounds to whole seconds first, so 59.6 gives "1 min 0 s" and not "60 s". From an hour on the
// seconds are dropped: 3725 gives "1 h 2 min".
std::string Duration(double seconds) {
    const auto s = static_cast<uint64_t>(seconds + 0.5);
    if (s < 60) return std::to_string(s) + " s";
    if (s < 3600) return std::to_string(s / 60) + " min " + std::to_string(s % 60) + " s";
    return std::to_string(s / 3600) + " h " + std::to_string(s / 60 % 60) + " min";
}

// The text ends in a space or in a prefix such as "k ", ready for the unit: 1234 gives "1.2 k ",
// which the caller completes to "1.2 k calls/s".
std::string Rate(double perSecond) {
    char text[32];
    if (perSecond >= 1e6) {
        std::snprintf(text, sizeof text, "%.2f M ", perSecond / 1e6);
    } else if (perSecond >= 1e3) {
        std::snprintf(text, sizeof text, "%.1f k ", perSecond / 1e3);
    } else {
        std::snprintf(text, sizeof text, "%.0f ", perSecond);
    }
    return text;
}

}  // namespace

// Forwards to another stream's buffer; the progress line goes before the first byte.
class Progress::ClearingBuffer final : public host::WriteSink {
  public:
    ClearingBuffer(Progress& progress, std::streambuf* target, bool immediate)
        : progress_(progress), target_(target), immediate_(immediate) {}

  protected:
    std::streamsize Put(const char* s, std::streamsize n) override {
        // Clear writes to err_ itself and not to a guarded stream, so this does not call back into
        // Put.
        progress_.Clear();
        const std::streamsize put = target_->sputn(s, n);
        // A failed flush is reported as nothing written, even though the target took the
        // characters.
        if (immediate_ && target_->pubsync() != 0) return 0;
        return put;
    }
    int sync() override { return target_->pubsync(); }

  private:
    Progress& progress_;
    std::streambuf* target_;
    bool immediate_;
};

Progress::Progress(bool shown, std::ostream& err, std::chrono::milliseconds delay)
    : shown_(shown), err_(err), delay_(delay), start_(Clock::now()), phaseStart_(start_) {}

Progress::~Progress() {
    Clear();
}

// Without a progress line there is nothing to clear, and the stream comes back as it is. Otherwise
// it gets one of two wrappers; once both are taken, a further call returns its stream unwrapped.
std::ostream& Progress::Guarded(std::ostream& stream) {
    if (!shown_) return stream;
    const auto* descriptor = dynamic_cast<const DescriptorOutput*>(stream.rdbuf());
    const bool terminal = descriptor && ::isatty(descriptor->Descriptor()) == 1;
    for (int i = 0; i < 2; ++i) {
        if (streams_[i]) continue;
        buffers_[i] = std::make_unique<ClearingBuffer>(*this, stream.rdbuf(), terminal);
        streams_[i] = std::make_unique<std::ostream>(buffers_[i].get());
        return *streams_[i];
    }
    return stream;
}

bool Progress::Due() {
    const Clock::time_point now = Clock::now();
    // Counted from construction and not from the phase, so a run waits out the delay only once.
    if (now - start_ < delay_) return false;
    // At most five redraws a second. The limit holds only while the line is up, so after a Clear
    // it may return at once.
    if (onScreen_ && now - last_ < std::chrono::milliseconds(200)) return false;
    last_ = now;
    return true;
}

void Progress::ShowChecking(uint64_t bytes, uint64_t total, int64_t lines) {
    if (!Due()) return;
    std::string text =
        "sigma400: checking the script: " + Grouped(static_cast<uint64_t>(lines)) + " lines";
    if (total > 0) {
        text += " (" + std::to_string(bytes * 100 / total) + "%";
        const double seconds = std::chrono::duration<double>(Clock::now() - phaseStart_).count();
        // Elapsed time scaled by what remains: 250 of 1,000 bytes in 2 s leave 2 * 750 / 250 = 6
        // s. The subtraction is unsigned, so bytes must not exceed total.
        if (bytes > 0 && seconds > 0)
            text += ", " +
                    Duration(seconds * static_cast<double>(total - bytes) /
                             static_cast<double>(bytes)) +
                    " left";
        text += ")";
    }
    Show(text);
}

void Progress::StartRunning() {
    phaseStart_ = Clock::now();
    last_ = {};  // the new phase shows at once
}

void Progress::ShowRunning(uint64_t done, uint64_t total) {
    const Clock::time_point now = Clock::now();
    if (!Due()) return;
    const double seconds = std::chrono::duration<double>(now - phaseStart_).count();
    std::string text = "sigma400: " + Grouped(done) + " of " + Grouped(total) + " calls";
    if (total > 0) text += " (" + std::to_string(done * 100 / total) + "%)";
    if (seconds > 0 && done > 0) {
        // 50,000 of 200,000 calls in 10 s make 5,000 a second, shown as "5.0 k calls/s", and leave
        // 30 s.
        const double rate = static_cast<double>(done) / seconds;
        text += ", " + Rate(rate) + "calls/s, " +
                Duration(static_cast<double>(total - done) / rate) + " left";
    }
    Show(text);
}

void Progress::Show(const std::string& text) {
    // The carriage return goes back to the start of the line and the escape sequence erases from
    // the cursor to its end, so a shorter text leaves no tail of a longer one.
    err_ << '\r' << text << "\x1b[K" << std::flush;
    onScreen_ = true;
}

void Progress::Clear() {
    if (!onScreen_) return;
    err_ << "\r\x1b[K" << std::flush;
    onScreen_ = false;
}

}  // namespace sigma400::cli
