// The built-in demo: the scripts of examples/demo, embedded at build time, run in name order
// as one script.
#include <sstream>

#include "commands.h"
#include "demo_scripts.h"
#include "host/script_run.h"

namespace sigma400::cli {

// The command is a client of the host layer and speaks in its names.
using namespace sigma400::host;

namespace {

// The demo has no folder of its own at run time, so it cannot read files.
std::optional<std::vector<uint8_t>> NoFiles(const std::string&, size_t, std::string* why) {
    *why = "the built-in demo cannot read files (use <hex bytes>)";
    return std::nullopt;
}

}  // namespace

int DemoCommand(const std::string& png, int scale, const EngineOptions& engine, std::ostream& err) {
    Script whole;
    whole.path = "demo";
    for (const DemoScript& part : kDemoScripts) {
        if (!part.name) break;
        const ParseResult parsed = ParseScript(part.text, part.name, NoFiles);
        if (!parsed.ok()) {
            for (const ScriptError& e : parsed.errors) err << FormatError(part.name, e) << '\n';
            return 2;
        }
        for (const ScriptCall& call : parsed.script.calls) whole.calls.push_back(call);
    }
    RunOptions options;
    options.reportCalls = false;
    options.engine = engine;
    OutputRequest request;
    request.png = png;
    request.scale = scale;
    std::ostringstream quiet;
    ScriptRun run(whole, options, request, err);
    return ExitStatus(run.Whole(quiet).outcome);
}

}  // namespace sigma400::cli
