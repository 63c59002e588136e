// The 16-bit image's instructions per call on the x86 engine, each call held to its budget.
// Instruction counts are exact and the same on every run, so this is no timed test: a change
// that makes a primitive's code longer in the image fails here, on any machine.
//
// The calls draw on the whole screen as the window at zoom 1, in colour 15 (every pixel into
// all four planes) and normal (Or) mode. Each budget leaves room above what hand-written
// 16-bit code for the card needs (which skips the clip, the zoom and the mode) and above what
// the image takes now.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "cli_fixture.h"

namespace sigma400::host::test {
namespace {

struct Budget {
    const char* call;
    uint64_t most;  // instructions
};

constexpr Budget kBudgets[] = {
    {"MoveTo 10 10", 50},            // a call's own cost: entry, arguments, stack, registers
    {"Line 20 100 619 300", 15000},  // 600 pixels, x-major
    {"Line 100 200 199 257", 4600},  // 30 degrees
    {"Line 300 50 300 149", 2000},   // vertical
    {"Line 100 0 250 399", 16000},   // y-major
    {"Line 100 100 109 103", 535},   // 10 pixels: 1.5 times hand-written code's 357
    {"FillRect 0 0 639 399", 34000},
    {"DrawOval 320 200 50 50 1", 22500},
    {"DrawOval 320 200 190 190 1", 125000},
    {"BitmapText \"ABCDEFGHIJ\" 100 300", 5400},
};

constexpr const char* kSetUp =
    "OpenDisplay 1\n"
    "SetWindow 0 0 639 399\n"
    "SetOrigin 0 0\n"
    "SetColour 15\n";
constexpr int kSetUpLines = 4;

class ImageInstructions : public Cli {};

TEST_F(ImageInstructions, EveryCallIsWithinItsBudget) {
    if (!std::ifstream(SIGMA400_IMAGE, std::ios::binary).good()) {
        GTEST_SKIP() << SIGMA400_IMAGE << " is not built";
    }
    std::string script = kSetUp;
    for (const Budget& b : kBudgets) script += std::string(b.call) + "\n";
    const Outcome o = RunScript(script, "--engine x86 --count-instructions");
    ASSERT_EQ(o.status, 0) << o.err;
    const auto lines = o.Lines();
    // The load's line, the set-up's and one for each call.
    ASSERT_EQ(lines.size(), 1 + kSetUpLines + std::size(kBudgets)) << o.out;
    for (size_t i = 0; i < std::size(kBudgets); ++i) {
        const Json& line = lines[1 + kSetUpLines + i];
        ASSERT_EQ(line["line"], kSetUpLines + 1 + static_cast<int>(i)) << line.dump();
        const uint64_t executed = line["instructions"];
        EXPECT_LE(executed, kBudgets[i].most) << kBudgets[i].call;
    }
}

}  // namespace
}  // namespace sigma400::host::test
