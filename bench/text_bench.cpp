// Text throughput: bitmap characters per second at byte-aligned and unaligned x, and stroke
// characters per second at size 1 (zoom 2), 4 and 16.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>

#include "bench_host.h"

namespace sigma400::bench {
namespace {

constexpr char kLine[] = "The quick brown fox jumps over the lazy dog 0123456789";
constexpr int kLineLength = sizeof(kLine) - 1;

// A length-prefixed copy of kLine in the host's block.
FarPtr PlaceLine(BenchHost& host, int length) {
    const FarPtr p{host.dataSegment, 0x100};
    host.machine->memory.WriteByte(p, static_cast<uint8_t>(length));
    for (int i = 0; i < length; ++i)
        host.machine->memory.WriteByte(Advance(p, static_cast<uint16_t>(1 + i)), kLine[i]);
    return p;
}

void BM_BitmapText(benchmark::State& state) {
    BenchHost host;
    const int xOffset = static_cast<int>(state.range(0));
    const FarPtr text = PlaceLine(host, kLineLength);
    int row = 0;
    for (auto _ : state) {
        host.d().BitmapText(text, static_cast<int16_t>(xOffset), static_cast<int16_t>(8 + row));
        row = (row + 9) % 390;
    }
    state.SetItemsProcessed(state.iterations() * kLineLength);
}
BENCHMARK(BM_BitmapText)->Arg(0)->Arg(3)->ArgName("x");

void BM_StrokeText(benchmark::State& state) {
    BenchHost host;
    const int size = static_cast<int>(state.range(0));
    const int zoom = static_cast<int>(state.range(1));
    host.d().SetZoom(static_cast<uint16_t>(zoom));
    host.d().SetWindow(0, 0, static_cast<int16_t>(640 * zoom - 1),
                       static_cast<int16_t>(400 * zoom - 1));
    // As many characters as fit on one line of the window at this size.
    const int length = std::min(kLineLength, 640 * zoom / (8 * size));
    const FarPtr text = PlaceLine(host, length);
    const int lineHeight = 10 * size;
    int y = 8 * size;
    for (auto _ : state) {
        host.d().StrokeText(text, 0, static_cast<int16_t>(y), static_cast<int16_t>(size));
        y += lineHeight;
        if (y > 400 * zoom - 3 * size) y = 8 * size;
    }
    state.SetItemsProcessed(state.iterations() * length);
}
BENCHMARK(BM_StrokeText)->Args({1, 2})->Args({4, 1})->Args({16, 1})->ArgNames({"size", "zoom"});

}  // namespace
}  // namespace sigma400::bench
