// What the C library adds on the road of a call: a slot call through sigma400_call (the
// handle's registry, the checks, the shared library's entry) beside BM_DispatchMoveTo's bare
// dispatch, the screen as pixel values and as RGBA, and the demo as a script from text.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "sigma400/sigma400.h"

namespace sigma400::bench {
namespace {

struct Library {
    sigma400_machine* m = nullptr;
    Library() {
        sigma400_create(nullptr, &m);
        sigma400_load(m, nullptr);
    }
    ~Library() { sigma400_destroy(m); }
};

std::string DemoScript() {
    std::vector<std::filesystem::path> parts;
    for (const auto& e : std::filesystem::directory_iterator(SIGMA400_DEMO_DIR))
        if (e.path().extension() == ".s4") parts.push_back(e.path());
    std::sort(parts.begin(), parts.end());
    std::string text;
    for (const auto& p : parts) {
        std::ifstream in(p, std::ios::binary);
        text.append(std::istreambuf_iterator<char>(in), {});
    }
    return text;
}

void BM_LibraryCallMoveTo(benchmark::State& state) {
    Library lib;
    const uint16_t words[2] = {10, 20};
    for (auto _ : state) {
        sigma400_result r;
        benchmark::DoNotOptimize(sigma400_call(lib.m, 30, words, 2, &r));
    }
}
BENCHMARK(BM_LibraryCallMoveTo);

void BM_LibraryScreen(benchmark::State& state) {
    Library lib;
    const std::string demo = DemoScript();
    sigma400_run_script(lib.m, demo.data(), demo.size(), nullptr);
    const bool rgba = state.range(0) != 0;
    std::vector<uint8_t> out(rgba ? SIGMA400_RGBA_BYTES : SIGMA400_INDEX_BYTES);
    for (auto _ : state) {
        if (rgba) {
            sigma400_screen_rgba(lib.m, out.data(), out.size());
        } else {
            sigma400_screen_indices(lib.m, out.data(), out.size());
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["pixels"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * SIGMA400_INDEX_BYTES,
                           benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LibraryScreen)->ArgName("rgba")->Arg(0)->Arg(1);

// The whole demo from text: checking, a fresh machine, LoadEntry and every call, as the
// playground page does for each change to its script.
void BM_LibraryRunDemoScript(benchmark::State& state) {
    Library lib;
    const std::string demo = DemoScript();
    for (auto _ : state)
        benchmark::DoNotOptimize(sigma400_run_script(lib.m, demo.data(), demo.size(), nullptr));
}
BENCHMARK(BM_LibraryRunDemoScript)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sigma400::bench
