// The two engines held to the same outputs: every example script, and seeded random scripts
// of the kinds the driver's own random tests use, with the view kept within the host's
// limits. A difference is reported with the script shrunk to the few lines that still show it.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine_compare.h"
#include "random_script.h"

namespace sigma400::host::test {
namespace {

namespace fs = std::filesystem;

// GTEST_SKIP returns from the function it stands in, so this has to be used directly in a test
// body; in a helper it would leave only the helper and the test would run on.
#define REQUIRE_IMAGE() \
    if (!ImageBuilt()) GTEST_SKIP() << SIGMA400_IMAGE << " is not built"

// A script that does not parse is recorded as a failure with its text, but the result is still
// returned: EXPECT_TRUE does not leave the function, and ASSERT_TRUE cannot be used in one that
// returns a value.
Script Parse(const std::string& text, const std::string& path = "random.s4") {
    const ParseResult parsed = ParseScript(text, path);
    EXPECT_TRUE(parsed.ok()) << text;
    return parsed.script;
}

TEST(EngineDifferential, EveryExampleScript) {
    REQUIRE_IMAGE();
    int scripts = 0;
    for (const auto& entry : fs::recursive_directory_iterator(SIGMA400_EXAMPLES)) {
        if (entry.path().extension() != ".s4") continue;
        // Binary mode hands the parser the bytes as they are on disk, with no newline translation.
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string text(std::istreambuf_iterator<char>(in), {});
        const Script script = Parse(text, entry.path().string());
        // Each script runs under two host magic values, so the engines must agree under both.
        for (uint16_t magic : {kQuietHostMagic, uint16_t{0x1234}}) {
            RunOptions options;
            options.hostMagic = magic;
            EXPECT_EQ(Differences(script, options), "")
                << entry.path() << " with host magic " << magic;
        }
        ++scripts;
    }
    // Without this, an empty examples directory would pass with nothing compared; at least six
    // scripts must have been found.
    EXPECT_GT(scripts, 5);
}

// Drops lines while the engines still differ.
std::string Shrink(const std::string& text) {
    return test::Shrink(text, [](const std::string& t) { return !Differences(Parse(t)).empty(); });
}

// Calls that read far past their data: rows x bytesPerRow beyond 64 KB. The data lies alone
// in its segment, so the rows wrap onto the same bytes on both engines (they once met the
// image's own code, which differs between the engines).
TEST(EngineDifferential, ReadingPastTheDataMeetsTheSameBytes) {
    REQUIRE_IMAGE();
    const char* scripts[] = {
        "OpenDisplay 1\nSetWindow 0 0 32767 32767\n"
        "DrawBitmap <3a> 328 45505 -256 -125 -45 32768 16384\n",
        "OpenDisplay 65535\nSetWindow -100 -100 1279 32767\n"
        "DrawBitmap <6ad8604ca04c186628ed10f0180014ad> -32767 -1568 16 15 -32768 122 256\n",
        "OpenDisplay 1\nSetWindow 0 0 639 399\nDrawBitmap <ff> 400 65535 0 0 7 0 0\n",
        "OpenDisplay 1\nSetWindow 0 0 639 399\nBitmapText <ff41> 10 10\n",
    };
    for (const char* text : scripts) EXPECT_EQ(Differences(Parse(text)), "") << text;
}

// Arguments from every 16-bit value and from each slot's extreme ranges: counts near 32,767,
// offsets near FFFFh, images whose rows x bytesPerRow pass 64 KB, any window and zoom.
int Wild(Random& r) {
    switch (r.Below(6)) {
        case 0:
            return static_cast<uint16_t>(r.Next());
        case 1:
            return 32767 - r.Below(8);
        case 2:
            return 65535 - r.Below(8);
        case 3:
            return r.Below(7) - 3;
        case 4:
            return 32768 + r.Below(8);
        default:
            return r.Below(700) - 30;
    }
}

std::string WildCall(Random& r) {
    const auto w = [&r] { return " " + N(Wild(r)); };
    switch (r.Below(12)) {
        case 0:
            return "SetWindow" + w() + w() + w() + w() + "\n";
        case 1:
            return "SetOrigin" + w() + w() + "\n";
        case 2:
            return "SetZoom" + w() + "\n";
        case 3:
            return "Line" + w() + w() + w() + w() + "\n";
        case 4:
            return "FillRect" + w() + w() + w() + w() + "\n";
        case 5: {
            const int rows = Wild(r), bytesPerRow = Wild(r);
            return "DrawBitmap " + r.Hex(1 + r.Below(40)) + " " + N(rows) + " " + N(bytesPerRow) +
                   w() + w() + w() + w() + w() + "\n";
        }
        case 6:
            return "PlotPoints" + w() + " [" + N(Wild(r)) + "," + N(Wild(r)) + " 1,1]\n";
        case 7:
            return "BitmapTextZ" + w() + " " + r.Text(10) + w() + w() + "\n";
        case 8:
            return "SnapshotRows" + w() + w() + "\n";
        case 9:
            return "SaveRegion" + w() + w() + w() + w() + "\nRestoreRegion\n";
        case 10:
            return "SetColour" + w() + "\n";
        default:
            return "DrawGrid" + w() + "\n";
    }
}

TEST(EngineDifferential, WildArguments) {
    REQUIRE_IMAGE();
    RunOptions options;
    options.engine.x86.instructionLimit = 20000000;  // a longer call ends the script unjudged
    int judged = 0;
    for (uint32_t seed = 1; seed <= 150; ++seed) {
        Random r{seed * 40503u + 7};
        std::string text = "OpenDisplay " + N(1 + r.Below(6)) + "\n";
        for (int i = 0; i < 12; ++i) text += WildCall(r);
        const Script script = Parse(text);
        const EngineRun x86 = RunOn(script, EngineKind::X86, options);
        if (x86.error.find("ran away") != std::string::npos) continue;
        ++judged;
        EXPECT_EQ(Differences(RunOn(script, EngineKind::Native, options), x86), "")
            << "seed " << seed << ":\n"
            << text;
    }
    EXPECT_GT(judged, 100);
}

TEST(EngineDifferential, SeededRandomScripts) {
    REQUIRE_IMAGE();
    constexpr uint32_t kScripts = 150;
    for (uint32_t seed = 1; seed <= kScripts; ++seed) {
        // The product wraps, but the multiplier is odd, so different seeds still start from
        // different states, and neighbouring seeds start far apart.
        const std::string text = RandomScript(seed * 2654435761u);
        const std::string why = Differences(Parse(text));
        if (why.empty()) continue;
        const std::string small = Shrink(text);
        ADD_FAILURE() << "seed " << seed << ": the engines differ:\n"
                      << why << "shrunk to:\n"
                      << small << "which gives:\n"
                      << Differences(Parse(small));
        return;  // one shrunk failure says more than many
    }
}

}  // namespace
}  // namespace sigma400::host::test

namespace sigma400::host::test {
namespace {

// The image's stack, measured by the x86 engine on every run, against a margin for what a
// real machine adds to it during a call: the video BIOS's int 10h and hardware interrupts
// run on the driver's stack.
constexpr uint32_t kStackMarginBytes = 512;

void ExpectStackMargin(const Script& script, const std::string& name) {
    RunOptions options;
    options.engine.kind = EngineKind::X86;
    options.engine.imagePath = SIGMA400_IMAGE;
    std::ostringstream json, console;
    ScriptRun run(script, options, OutputRequest{}, console);
    if (run.Check()) run.Run(json);
    const RunResult& r = run.Result();
    ASSERT_TRUE(r.session) << name << ": " << r.error;
    const StackUse stack = r.session->engine->Stack();
    ASSERT_GT(stack.stackBytes, 0u) << name;
    EXPECT_LE(stack.deepest + kStackMarginBytes, stack.stackBytes)
        << name << ": far call " << stack.deepestCall << " took " << stack.deepest << " of "
        << stack.stackBytes << " bytes";
}

TEST(EngineStack, EveryCallLeavesTheMargin) {
    REQUIRE_IMAGE();
    for (const auto& entry : fs::recursive_directory_iterator(SIGMA400_EXAMPLES)) {
        if (entry.path().extension() != ".s4") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string text(std::istreambuf_iterator<char>(in), {});
        ExpectStackMargin(Parse(text, entry.path().string()), entry.path().string());
    }
    for (uint32_t seed = 1; seed <= 150; ++seed)
        ExpectStackMargin(Parse(RandomScript(seed * 2654435761u)), "seed " + std::to_string(seed));
}

}  // namespace
}  // namespace sigma400::host::test
