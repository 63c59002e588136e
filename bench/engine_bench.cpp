// The two engines side by side on long scripts, run in this process through the host layer as
// the command runs them, with the JSON lines off: 50,000 random Line calls anywhere on the
// screen, and a CAD drawing's redraw (10,000 lines of 100 pixels at any angle and 2,000
// labels of bitmap text among them). The x86 engine runs the 16-bit image on Unicorn, with
// the segment-end check (its default) and without it; bench/ratios holds the checked runs to
// a sixtieth of the native engine's rate, and the unchecked Line run to a thirtieth.
#include <benchmark/benchmark.h>

#include <cmath>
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

constexpr int kRedrawLines = 10000;
constexpr int kRedrawLabels = 2000;

// A redraw: every fifth line is followed by a label of 6 to 12 characters near its start.
const host::Script& RedrawScript() {
    static const host::ParseResult parsed = [] {
        std::mt19937 random(400);
        std::string text = "OpenDisplay 1\nSetWindow 0 0 639 399\nSetColour 15\n";
        constexpr double kPi = 3.14159265358979323846;
        for (int i = 0; i < kRedrawLines; ++i) {
            // 100 pixels along the major axis, from a start that keeps both ends on the screen.
            const double angle = static_cast<double>(random() % 3600) * kPi / 1800;
            const double c = std::cos(angle), s = std::sin(angle);
            const double scale = 99 / std::max(std::fabs(c), std::fabs(s));
            const int x = 100 + static_cast<int>(random() % 440),
                      y = 100 + static_cast<int>(random() % 200);
            text += "Line " + std::to_string(x) + " " + std::to_string(y) + " " +
                    std::to_string(x + static_cast<int>(std::lround(c * scale))) + " " +
                    std::to_string(y + static_cast<int>(std::lround(s * scale))) + "\n";
            if (i % (kRedrawLines / kRedrawLabels) == 0) {
                std::string label = "\"";
                for (unsigned n = 6 + random() % 7; n > 0; --n)
                    label += static_cast<char>('A' + random() % 26);
                text += "BitmapText " + label + "\" " + std::to_string(x) + " " +
                        std::to_string(y + 4) + "\n";
            }
        }
        return host::ParseScript(text, "redraw.s4");
    }();
    return parsed.script;
}

void RunScript(benchmark::State& state, const host::Script& script, host::EngineKind kind,
               bool checkSegmentEnds, const char* counter, int count) {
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
        host::ScriptRun run(script, options, host::OutputRequest{}, console);
        if (!run.Check() || (run.Run(json), run.Result().outcome != host::RunOutcome::Ran)) {
            state.SkipWithError(run.Result().error.c_str());
            return;
        }
    }
    state.counters[counter] = benchmark::Counter(static_cast<double>(count) * state.iterations(),
                                                 benchmark::Counter::kIsRate);
}

void RunLines(benchmark::State& state, host::EngineKind kind, bool checkSegmentEnds) {
    RunScript(state, LineScript(), kind, checkSegmentEnds, "lines", kLines);
}

// The redraw's rate counts drawings.
void RunRedraw(benchmark::State& state, host::EngineKind kind) {
    RunScript(state, RedrawScript(), kind, true, "drawings", 1);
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

void BM_RedrawNative(benchmark::State& state) {
    RunRedraw(state, host::EngineKind::Native);
}
BENCHMARK(BM_RedrawNative)->Name("Engine/Redraw/native")->Unit(benchmark::kMillisecond);

void BM_RedrawX86(benchmark::State& state) {
    RunRedraw(state, host::EngineKind::X86);
}
BENCHMARK(BM_RedrawX86)->Name("Engine/Redraw/x86")->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace sigma400::bench
