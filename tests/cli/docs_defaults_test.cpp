// The defaults the docs give for the command's options are the command's own: each figure is
// read out of the sentence that states it and held to the constant the option takes it from.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include "cli_fixture.h"
#include "host/engines/engine.h"

namespace sigma400::host::test {
namespace {

std::string Doc(const std::string& name) {
    std::ifstream in(std::string(SIGMA400_SOURCE_DIR) + "/docs/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class DocsDefaults : public Cli {};

TEST_F(DocsDefaults, TheTimeLimitsDefaultIsTheCommands) {
    struct Place {
        const char* doc;
        const char* sentence;  // the figure in its first group
    } places[] = {
        {"scripts.md", R"(\| `--time-limit SECONDS` \|[^|\n]*\(default ([0-9.]+);)"},
        {"call-file.md", R"(\(`--time-limit`, ([0-9.]+) seconds by default\))"},
    };
    for (const Place& p : places) {
        const std::string text = Doc(p.doc);
        std::smatch m;
        ASSERT_TRUE(std::regex_search(text, m, std::regex(p.sentence)))
            << p.doc << " no longer states --time-limit's default as this test reads it";
        EXPECT_EQ(std::stod(m[1].str()), kDefaultTimeLimitSeconds) << p.doc;
    }
    // The command's help gives the same default.
    const Outcome help = Sigma("run --help");
    char figure[32];
    std::snprintf(figure, sizeof figure, "]=%g", kDefaultTimeLimitSeconds);
    EXPECT_NE(help.out.find(std::string("--time-limit FLOAT:FLOAT in [0.1 - 86400") + figure),
              std::string::npos)
        << help.out;
}

}  // namespace
}  // namespace sigma400::host::test
