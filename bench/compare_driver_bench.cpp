// The driver's side of the comparisons with the references in peers_bench.cpp: the same
// inputs (compare_inputs.h), drawn in colour 15 (all four planes) in normal mode.
#include <benchmark/benchmark.h>

#include "bench_host.h"
#include "compare_inputs.h"

namespace sigma400::bench {
namespace {

// The whole screen in all four planes.
void DriverFillRectFullScreen(benchmark::State& state) {
    BenchHost host;
    host.d().SetColour(15);
    for (auto _ : state) {
        host.d().FillRect(0, 0, kWidth - 1, kHeight - 1);
        benchmark::ClobberMemory();
    }
    SetRates(state, kScreenPixels, 1);
    state.SetBytesProcessed(state.iterations() * 4 * kFullScreenPlaneBytes);
}
BENCHMARK(DriverFillRectFullScreen)->Name("Driver/FillRect/FullScreen");

// Random 600-pixel lines through Line, inside a window that is the whole screen.
void DriverLineLong(benchmark::State& state) {
    BenchHost host;
    host.d().SetColour(15);
    const auto lines = LongLines();
    for (auto _ : state) {
        for (const Segment& s : lines) {
            host.d().Line(static_cast<int16_t>(s.x0), static_cast<int16_t>(s.y0),
                          static_cast<int16_t>(s.x1), static_cast<int16_t>(s.y1));
        }
        benchmark::ClobberMemory();
    }
    SetRates(state, int64_t{kLongLineCount} * kLongLinePixels, kLongLineCount);
}
BENCHMARK(DriverLineLong)->Name("Driver/Line/Long600");

// A random walk of 10-pixel lines through LineRel, clipped to a window smaller than the
// screen (world coordinates equal screen coordinates).
void DriverLineRelShortClipped(benchmark::State& state) {
    BenchHost host;
    host.d().SetColour(15);
    host.d().SetWindow(kClipWindow.xMin, kClipWindow.yMin, kClipWindow.xMax, kClipWindow.yMax);
    host.d().SetOrigin(kClipWindow.xMin, kClipWindow.yMin);
    const auto lines = ShortLineWalk();
    for (auto _ : state) {
        host.d().MoveTo(static_cast<int16_t>(lines.front().x0),
                        static_cast<int16_t>(lines.front().y0));
        for (const Segment& s : lines) {
            host.d().LineRel(static_cast<int16_t>(s.x1 - s.x0), static_cast<int16_t>(s.y1 - s.y0));
        }
        benchmark::ClobberMemory();
    }
    SetRates(state, int64_t{kShortLineCount} * kShortLinePixels, kShortLineCount);
}
BENCHMARK(DriverLineRelShortClipped)->Name("Driver/LineRel/Short10Clipped");

// Filled circles through DrawOval; the argument is the radius.
void DriverDrawOvalFilled(benchmark::State& state) {
    const int radius = static_cast<int>(state.range(0));
    BenchHost host;
    host.d().SetColour(15);
    const auto centres = CircleCentres(radius);
    for (auto _ : state) {
        for (const Point& c : centres) {
            host.d().DrawOval(static_cast<int16_t>(c.x), static_cast<int16_t>(c.y),
                              static_cast<uint16_t>(radius), static_cast<uint16_t>(radius), 1);
        }
        benchmark::ClobberMemory();
    }
    SetRates(state, kCircleCount * FilledCirclePixels(radius), kCircleCount);
}
BENCHMARK(DriverDrawOvalFilled)
    ->Name("Driver/DrawOval/Filled")
    ->Arg(kCircleRadii[0])
    ->Arg(kCircleRadii[1])
    ->Arg(kCircleRadii[2]);

}  // namespace
}  // namespace sigma400::bench
