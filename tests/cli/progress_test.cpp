// The progress line: one line, redrawn in place, with what is done of the whole, and gone at
// the end; nothing at all when it is not to be shown.
#include <gtest/gtest.h>

#include <sstream>
#include <thread>

#include "progress.h"

namespace sigma400::host {

// The command's own parts, tested beside the host layer they serve.
using namespace sigma400::cli;
namespace {

TEST(Progress, OneLineRedrawnInPlaceAndClearedAtTheEnd) {
    std::ostringstream err;
    {
        Progress progress(true, err, std::chrono::milliseconds(0));
        for (uint32_t i = 1; i <= Progress::kTicks; ++i) progress.Checking(i * 10, 0, i);
        const std::string checking = err.str();
        EXPECT_EQ(checking, "\rsigma400: checking the script: 16,384 lines\x1b[K");
        progress.StartRunning();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));  // a run pass that takes time
        for (uint32_t i = 1; i <= Progress::kTicks; ++i) progress.Running(i, 4 * Progress::kTicks);
        const std::string running = err.str().substr(checking.size());
        EXPECT_EQ(running.rfind("\rsigma400: 16,384 of 65,536 calls (25%)", 0), 0u) << running;
        EXPECT_NE(running.find(" calls/s, "), std::string::npos) << running;
        EXPECT_NE(running.find(" s left\x1b[K"), std::string::npos) << running;
        EXPECT_EQ(running.find('\n'), std::string::npos);
        progress.Clear();
        EXPECT_EQ(err.str().substr(err.str().size() - 4), "\r\x1b[K");
    }
    // Cleared once: the end of the run adds nothing more.
    EXPECT_EQ(err.str().substr(err.str().size() - 8).find("\r\x1b[K\r"), std::string::npos);
}

TEST(Progress, CheckingAFileShowsTheShareRead) {
    std::ostringstream err;
    Progress progress(true, err, std::chrono::milliseconds(0));
    for (uint32_t i = 1; i <= Progress::kTicks; ++i) progress.Checking(i, 4 * Progress::kTicks, i);
    EXPECT_EQ(err.str().rfind("\rsigma400: checking the script: 16,384 lines (25%", 0), 0u)
        << err.str();
}

// Whatever the run writes to the terminal while the line shows (the JSON lines on standard
// error with -o -, a message) takes the line away first, so that it never runs into it.
TEST(Progress, AnyWriteThroughAGuardedStreamClearsTheLineFirst) {
    std::ostringstream err;
    Progress progress(true, err, std::chrono::milliseconds(0));
    std::ostream& lines = progress.Guarded(err);
    for (uint32_t i = 1; i <= Progress::kTicks; ++i) progress.Running(i, 4 * Progress::kTicks);
    const size_t shown = err.str().size();
    ASSERT_GT(shown, 0u);
    lines << "{\"line\":1}\n";
    EXPECT_EQ(err.str().substr(shown), "\r\x1b[K{\"line\":1}\n");
    lines << "more\n";  // nothing to clear now
    EXPECT_EQ(err.str().substr(shown), "\r\x1b[K{\"line\":1}\nmore\n");
}

TEST(Progress, NothingWhenNotShownOrBeforeTheDelay) {
    std::ostringstream hidden, early;
    {
        Progress off(false, hidden, std::chrono::milliseconds(0));
        Progress soon(true, early, std::chrono::milliseconds(60000));
        for (uint32_t i = 1; i <= 4 * Progress::kTicks; ++i) {
            off.Running(i, 1000000);
            soon.Running(i, 1000000);
        }
    }
    EXPECT_EQ(hidden.str(), "");
    EXPECT_EQ(early.str(), "");
}

}  // namespace
}  // namespace sigma400::host
