// The slowest calls the fuzzer has met, each with the arguments that made it slow: how long
// one call takes, so that a change that makes one of them slow again shows here. Every
// call must stay far below a second.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "bench_host.h"

namespace sigma400::bench {
namespace {

// A filled track of width 32,767 along a diagonal, with the whole world as the window and an
// origin far above the screen: every line of its bundle starts tens of thousands of pixels
// before the screen on its major axis.
void BM_WorstWideTrackUnderDistantOrigin(benchmark::State& state) {
    BenchHost h(97);
    h.d().SetWindow(-32768, -32768, 32767, 32767);
    h.d().SetOrigin(-1, -32768);
    h.d().SetHighlightMode();
    for (auto _ : state) {
        h.d().MoveTo(-17991, 24761);
        h.d().DrawTrackRel(32767, 32767, 32767, static_cast<uint8_t>(state.range(0)));
    }
}
BENCHMARK(BM_WorstWideTrackUnderDistantOrigin)
    ->ArgName("style")
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond);

// The same track across the screen in XOR drawing: some two thousand diagonal lines of the
// bundle really cross the window, and XOR drawing must write each of them.
void BM_WorstWideTrackAcrossTheScreen(benchmark::State& state) {
    BenchHost h(97);
    h.d().SetXorMode();
    for (auto _ : state) {
        h.d().MoveTo(300, 200);
        h.d().DrawTrackRel(32767, 32767, 32767, 1);
    }
}
BENCHMARK(BM_WorstWideTrackAcrossTheScreen)->Unit(benchmark::kMillisecond);

// Lines, grids and text at the extremes of their arguments.
void BM_WorstExtremes(benchmark::State& state) {
    BenchHost h(97);
    h.d().SetWindow(-32768, -32768, 32767, 32767);
    const uint16_t text = h.dataSegment;
    h.machine->memory.WriteByte(FarPtr{text, 0x100}, 255);
    for (uint16_t i = 0; i < 255; ++i)
        h.machine->memory.WriteByte(FarPtr{text, static_cast<uint16_t>(0x101 + i)}, 0xD7);
    for (auto _ : state) {
        switch (state.range(0)) {
            case 0:
                h.d().PatternLine(-32768, -32000, 32767, 31000);
                break;
            case 1:  // the widest window that has a grid: 32,768 x 32,768 dots
                h.d().SetWindow(0, 0, 32767, 32767);
                h.d().DrawGrid(1);
                h.d().SetWindow(-32768, -32768, 32767, 32767);
                break;
            case 2:
                h.d().StrokeText(FarPtr{text, 0x100}, 0, 0, -32768);
                break;
            default:
                h.d().DrawOval(300, 200, 32767, 32767, 1);
                break;
        }
    }
}
BENCHMARK(BM_WorstExtremes)->ArgName("case")->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sigma400::bench
