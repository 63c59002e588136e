// The two engines side by side on one long script: 50,000 random Line calls anywhere on the
// screen, run in this process through the host layer as the command runs them, with the JSON
// lines off. The x86 engine runs the 16-bit image on Unicorn, with the segment-end check (its
// default) and without it; bench/ratios holds the checked run to a sixtieth of the native
// engine's rate.
#include <benchmark/benchmark.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "host/script_run.h"

namespace sigma400::bench {
namespace {

constexpr int kLines = 50000;

const host::Script& LineScript() {
    static const host::ParseResult parsed = [] {
        std::mt19937 random(2027);
        std::string text = "OpenDisplay 1\nSetWindow 0 0 639 399\n";
        for (int i = 0; i < kLines; ++i) {
            text += "Line " + std::to_string(random() % 640) + " " +
                    std::to_string(random() % 400) + " " + std::to_string(random() % 640) + " " +
                    std::to_string(random() % 400) + "\n";
        }
        return host::ParseScript(text, "lines.s4");
    }();
    return parsed.script;
}

void RunLines(benchmark::State& state, host::EngineKind kind, bool checkSegmentEnds) {
    if (kind == host::EngineKind::X86 && !std::ifstream(SIGMA400_IMAGE).good()) {
        state.SkipWithError(SIGMA400_IMAGE " is not built");
        return;
    }
    host::RunOptions options;
    options.reportCalls = false;
    options.engine.kind = kind;
    options.engine.imagePath = SIGMA400_IMAGE;
    options.engine.x86.checkSegmentEnds = checkSegmentEnds;
    for (auto _ : state) {
        std::ostringstream json, console;
        host::ScriptRun run(LineScript(), options, host::OutputRequest{}, console);
        if (!run.Check() || (run.Run(json), run.Result().outcome != host::RunOutcome::Ran)) {
            state.SkipWithError(run.Result().error.c_str());
            return;
        }
    }
    state.counters["lines"] = benchmark::Counter(static_cast<double>(kLines) * state.iterations(),
                                                 benchmark::Counter::kIsRate);
}

void BM_EngineNative(benchmark::State& state) {
    RunLines(state, host::EngineKind::Native, false);
}
BENCHMARK(BM_EngineNative)->Name("Engine/Lines50k/native")->Unit(benchmark::kMillisecond);

void BM_EngineX86(benchmark::State& state) {
    RunLines(state, host::EngineKind::X86, true);
}
BENCHMARK(BM_EngineX86)->Name("Engine/Lines50k/x86")->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_EngineX86Unchecked(benchmark::State& state) {
    RunLines(state, host::EngineKind::X86, false);
}
BENCHMARK(BM_EngineX86Unchecked)
    ->Name("Engine/Lines50k/x86-unchecked")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
}  // namespace sigma400::bench
