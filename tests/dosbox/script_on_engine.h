// A script run on an engine from the DOSBox tests, with what it gave back: the JSON lines,
// the printed text, the state and the ScratchBuffer. The dosbox engine runs on the DOSBox
// that Debian ships unless the options name another.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "dos_choices.h"
#include "host/outputs/outputs.h"
#include "host/script_run.h"

namespace sigma400::host {

struct Ran {
    RunResult run;
    std::vector<nlohmann::ordered_json> lines;
    std::string console;
    nlohmann::json state;
    std::vector<uint8_t> scratch;
};

inline Script Parse(const std::string& text) {
    const ParseResult parsed = ParseScript(text, "dosbox.s4");
    EXPECT_TRUE(parsed.ok()) << text;
    return parsed.script;
}

inline Ran RunOn(EngineKind kind, const std::string& text, RunOptions options = {},
                 const std::string& image = SIGMA400_IMAGE) {
    options.engine.kind = kind;
    if (options.engine.dosbox.dosboxPath.empty())
        options.engine.dosbox.dosboxPath = SIGMA400_STOCK_DOSBOX;
    options.engine.dosbox.s4runPath = SIGMA400_S4RUN;
    options.engine.imagePath = image;
    std::ostringstream json, console;
    Ran r;
    const Script script = Parse(text);
    ScriptRun run(script, options, OutputRequest{}, console);
    if (run.Check()) run.Run(json);
    r.run = std::move(run.Result());
    r.console = console.str();
    std::istringstream in(json.str());
    for (std::string line; std::getline(in, line);)
        r.lines.push_back(nlohmann::ordered_json::parse(line));
    if (r.run.session && !r.run.Faulted()) {
        r.state = nlohmann::json::parse(StateJson(*r.run.session));
        const uint16_t seg = r.run.session->engine->State().scratchFirstHalf.segment;
        for (uint32_t i = 0; seg && i < kScratchBytes; ++i)
            r.scratch.push_back(r.run.session->machine->memory.ReadLinear(seg * 16u + i));
    }
    return r;
}

inline void LeaveOutWhatDosChooses(Ran& r) {
    for (auto& line : r.lines) LeaveOutWhatDosChoosesInLine(line);
    LeaveOutWhatDosChoosesInState(r.state);
}

}  // namespace sigma400::host
