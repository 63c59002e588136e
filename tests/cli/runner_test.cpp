// The runner in-process, as a fuzz target or another tool drives it.
#include <gtest/gtest.h>

#include <sstream>

#include "host/script_run.h"

namespace sigma400::host {
namespace {

// Checks and runs `script`, its JSON lines to `json`, its messages to `messages`.
RunResult RunParsed(const Script& script, std::ostream& json, std::ostream& messages) {
    // Check must accept the script before Run may start; if it refuses, Run is skipped, `json`
    // stays empty and the result tells why. The result is moved out because `run` ends here, and
    // its session, with the machine inside, lives on with the caller.
    ScriptRun run(script, RunOptions{}, OutputRequest{}, messages);
    if (run.Check()) run.Run(json);
    return std::move(run.Result());
}

TEST(Runner, RunsAParsedScriptAndKeepsTheMachine) {
    const ParseResult parsed =
        ParseScript("OpenDisplay 1\nSetColour 9\nSetWindow -4 5 100 100\n", "t");
    ASSERT_TRUE(parsed.ok());
    std::ostringstream json, console;
    const RunResult r = RunParsed(parsed.script, json, console);
    ASSERT_EQ(r.outcome, RunOutcome::Ran) << r.error;
    ASSERT_TRUE(r.session);
    EXPECT_EQ(r.session->driver->State().colour, 9);
    EXPECT_EQ(r.session->driver->State().windowXMin, -4);
    const std::string lines = json.str();
    // The load and OpenDisplay report a line each; SetColour and SetWindow have no result.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 2);
    EXPECT_TRUE(console.str().empty());
}

TEST(Runner, RefusesCallsThatDoNotMatchTheirSlot) {
    ParseResult parsed = ParseScript("SetColour 1\nBitmapText \"A\" 1 2\n", "t");
    ASSERT_TRUE(parsed.ok());
    // Each copy breaks one rule the parser would have kept: too few arguments, a number where data
    // belongs, 65,537 bytes of data, and a call without a slot.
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
        const RunResult r = RunParsed(*s, json, console);
        EXPECT_EQ(r.outcome, RunOutcome::BadRequest);
        // A refused script leaves no machine behind, and not even the load line is printed.
        EXPECT_FALSE(r.session);
        EXPECT_TRUE(json.str().empty());
    }
}

}  // namespace
}  // namespace sigma400::host
