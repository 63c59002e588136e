// Curves and areas through their slots, as shapes per second: circles outlined and filled at
// three radii, arc bands, and tracks of two widths in the three directions that take
// different fills (rectangle, diagonal bundle, span list).
#include <benchmark/benchmark.h>

#include <cstdint>

#include "bench_host.h"

namespace sigma400::bench {
namespace {

// Centres near the middle of the screen, so that every shape lies wholly on it.
void BM_ShapeCircle(benchmark::State& state) {
    BenchHost host;
    const auto r = static_cast<uint16_t>(state.range(0));
    const auto fill = static_cast<uint8_t>(state.range(1));
    host.d().SetXorMode();
    for (auto _ : state) host.d().DrawOval(320, 200, r, r, fill);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ShapeCircle)->ArgNames({"radius", "filled"})->ArgsProduct({{5, 50, 190}, {0, 1}});

void BM_ShapeObround(benchmark::State& state) {
    BenchHost host;
    const auto fill = static_cast<uint8_t>(state.range(0));
    host.d().SetXorMode();
    for (auto _ : state) host.d().DrawOval(320, 200, 120, 40, fill);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ShapeObround)->ArgName("filled")->Arg(0)->Arg(1);

// A quarter band and a half band of radius 100, 21 units thick.
void BM_ShapeArcBand(benchmark::State& state) {
    BenchHost host;
    const bool half = state.range(0) != 0;
    host.d().SetXorMode();
    for (auto _ : state) {
        if (half) {
            host.d().DrawArcBand(320, 200, 320, 50, 320, 350, 100, 21);
        } else {
            host.d().DrawArcBand(320, 200, 500, 200, 320, 350, 100, 21);
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ShapeArcBand)->ArgName("half")->Arg(0)->Arg(1);

// Direction 0: horizontal (FillRect), 1: 45 degrees (diagonal bundle), 2: general (spans).
// Tracks 200 units long with square ends, then the same with rounded ends.
void BM_ShapeTrack(benchmark::State& state) {
    BenchHost host;
    const auto width = static_cast<uint16_t>(state.range(0));
    const int direction = static_cast<int>(state.range(1));
    const auto style = static_cast<uint8_t>(state.range(2));
    const int16_t x2 = direction == 0 ? 420 : (direction == 1 ? 362 : 400);
    const int16_t y2 = direction == 0 ? 200 : (direction == 1 ? 342 : 320);
    host.d().SetXorMode();
    for (auto _ : state) host.d().DrawTrack(220, 200, x2, y2, width, style);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ShapeTrack)
    ->ArgNames({"width", "direction", "style"})
    ->ArgsProduct({{5, 41}, {0, 1, 2}, {1, 2}});

}  // namespace
}  // namespace sigma400::bench
