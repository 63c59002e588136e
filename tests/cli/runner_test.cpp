// The runner in-process, as a fuzz target or another tool drives it.
#include <gtest/gtest.h>

#include <sstream>

#include "host/runner.h"

namespace sigma400::cli {
namespace {

TEST(Runner, RunsAParsedScriptAndKeepsTheMachine) {
    const ParseResult parsed =
        ParseScript("OpenDisplay 1\nSetColour 9\nSetWindow -4 5 100 100\n", "t");
    ASSERT_TRUE(parsed.ok());
    std::ostringstream json, console;
    const RunResult r = cli::Run(parsed.script, RunOptions{}, json, console);
    ASSERT_EQ(r.status, 0) << r.error;
    ASSERT_TRUE(r.session);
    EXPECT_EQ(r.session->driver->State().colour, 9);
    EXPECT_EQ(r.session->driver->State().windowXMin, -4);
    const std::string lines = json.str();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 2);
    EXPECT_TRUE(console.str().empty());
}

TEST(Runner, RefusesCallsThatDoNotMatchTheirSlot) {
    ParseResult parsed = ParseScript("SetColour 1\nBitmapText \"A\" 1 2\n", "t");
    ASSERT_TRUE(parsed.ok());
    Script tooFew = parsed.script;
    tooFew.calls[0].args.clear();
    Script wrongKind = parsed.script;
    wrongKind.calls[1].args[0].isData = false;
    Script tooBig = parsed.script;
    tooBig.calls[1].args[0].bytes.assign(65537, 1);  // more than a segment
    Script noSlot = parsed.script;
    noSlot.calls[0].slot = nullptr;
    for (const Script* s : {&tooFew, &wrongKind, &tooBig, &noSlot}) {
        std::ostringstream json, console;
        const RunResult r = cli::Run(*s, RunOptions{}, json, console);
        EXPECT_EQ(r.status, 2);
        EXPECT_FALSE(r.session);
        EXPECT_TRUE(json.str().empty());
    }
}

}  // namespace
}  // namespace sigma400::cli
