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

namespace sigma400::cli::test {
namespace {

namespace fs = std::filesystem;

#define REQUIRE_IMAGE() \
    if (!ImageBuilt()) GTEST_SKIP() << SIGMA400_IMAGE << " is not built"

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
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string text(std::istreambuf_iterator<char>(in), {});
        const Script script = Parse(text, entry.path().string());
        for (uint16_t magic : {kQuietHostMagic, uint16_t{0x1234}}) {
            RunOptions options;
            options.hostMagic = magic;
            EXPECT_EQ(Differences(script, options), "")
                << entry.path() << " with host magic " << magic;
        }
        ++scripts;
    }
    EXPECT_GT(scripts, 5);
}

// Drops lines while the engines still differ.
std::string Shrink(const std::string& text) {
    return test::Shrink(text, [](const std::string& t) { return !Differences(Parse(t)).empty(); });
}

TEST(EngineDifferential, SeededRandomScripts) {
    REQUIRE_IMAGE();
    constexpr uint32_t kScripts = 150;
    for (uint32_t seed = 1; seed <= kScripts; ++seed) {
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
}  // namespace sigma400::cli::test
