// `sigma400 dxf` over the whole of librecad-data: every drawing converted to its call script
// (the converter alone: libdxflib's reading, the walk and the script's text), and converted
// and drawn on the native engine as `sigma400 dxf FILE -o FILE.png` draws it, in this process
// with the JSON lines off. Both count entities (those of blocks at every insert) and calls a
// second; the first's share of the second's time is the conversion's share of a drawing.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "host/dxf/convert.h"
#include "host/script_run.h"

namespace sigma400::bench {
namespace {

const std::vector<std::string>& LibraryDrawings() {
    static const std::vector<std::string> files = [] {
        std::vector<std::string> found;
        std::error_code error;
        for (std::filesystem::recursive_directory_iterator it("/usr/share/librecad", error), end;
             !error && it != end; it.increment(error))
            if (it->path().extension() == ".dxf") found.push_back(it->path().string());
        std::sort(found.begin(), found.end());
        return found;
    }();
    return files;
}

void RunLibrary(benchmark::State& state, bool draw) {
    const auto& files = LibraryDrawings();
    if (files.empty()) {
        state.SkipWithError("librecad-data is not installed (scripts/setup installs it)");
        return;
    }
    host::RunOptions options;
    options.reportCalls = false;
    int64_t entities = 0, calls = 0;
    for (auto _ : state) {
        for (const std::string& file : files) {
            std::ostringstream script;
            const dxf::Conversion c = dxf::ConvertDxf(file, file, script);
            if (!c.ok) {
                state.SkipWithError(c.error.c_str());
                return;
            }
            entities += c.entities;
            calls += c.calls;
            if (!draw) continue;
            const host::ParseResult parsed = host::ParseScript(script.str(), file);
            std::ostringstream json, console;
            host::ScriptRun run(parsed.script, options, host::OutputRequest{}, console);
            if (!run.Check() || (run.Run(json), run.Result().outcome != host::RunOutcome::Ran)) {
                state.SkipWithError((file + ": " + run.Result().error).c_str());
                return;
            }
        }
    }
    state.counters["entities"] =
        benchmark::Counter(static_cast<double>(entities), benchmark::Counter::kIsRate);
    state.counters["calls"] =
        benchmark::Counter(static_cast<double>(calls), benchmark::Counter::kIsRate);
    state.counters["drawings"] = benchmark::Counter(
        static_cast<double>(files.size()) * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_DxfConvert(benchmark::State& state) {
    RunLibrary(state, false);
}
BENCHMARK(BM_DxfConvert)->Name("Dxf/Library/convert")->Unit(benchmark::kMillisecond);

void BM_DxfConvertAndDraw(benchmark::State& state) {
    RunLibrary(state, true);
}
BENCHMARK(BM_DxfConvertAndDraw)->Name("Dxf/Library/native")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sigma400::bench
