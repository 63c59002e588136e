// Rectangle fills and region copies, full screen and small, through the driver's slots; each
// family beside a plain byte loop over the same planes, the floor any writer has to pay.
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench_host.h"

namespace sigma400::bench {
namespace {

void BM_FillRectFullScreen(benchmark::State& state) {
    BenchHost host;
    host.d().SetColour(15);
    for (auto _ : state) {
        host.d().FillRect(0, 0, 639, 399);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * 4 * 32000);
}
BENCHMARK(BM_FillRectFullScreen);

void BM_FillRectFullScreenXor(benchmark::State& state) {
    BenchHost host;
    host.d().SetXorMode();
    host.d().SetColour(15);
    for (auto _ : state) {
        host.d().FillRect(0, 0, 639, 399);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * 4 * 32000);
}
BENCHMARK(BM_FillRectFullScreenXor);

void BM_ClearRectFullScreen(benchmark::State& state) {
    BenchHost host;
    for (auto _ : state) {
        host.d().ClearRect(0, 0, 639, 399);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * 4 * 32000);
}
BENCHMARK(BM_ClearRectFullScreen);

void BM_InvertRectFullScreen(benchmark::State& state) {
    BenchHost host;
    for (auto _ : state) {
        host.d().InvertRect(0, 0, 639, 399);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * 4 * 32000);
}
BENCHMARK(BM_InvertRectFullScreen);

// Wide but not full width: every row takes the span path.
void BM_FillRectWide(benchmark::State& state) {
    BenchHost host;
    host.d().SetColour(15);
    for (auto _ : state) {
        host.d().FillRect(5, 50, 630, 349);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * 4 * 79 * 300);
}
BENCHMARK(BM_FillRectWide);

// The floor: memset of the visible rows of all four planes.
void BM_PeerMemsetFullScreen(benchmark::State& state) {
    BenchHost host;
    for (auto _ : state) {
        for (int p = 0; p < 4; ++p) {
            for (int bank = 0; bank < 4; ++bank)
                std::memset(host.machine->card.Plane(p) + bank * 8192, 0xFF, 8000);
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * 4 * 32000);
}
BENCHMARK(BM_PeerMemsetFullScreen);

// Small rectangles at seeded places: the per-call cost of front end and partial bytes.
void SmallRects(benchmark::State& state, void (Driver::*rect)(int16_t, int16_t, int16_t, int16_t)) {
    BenchHost host;
    host.d().SetColour(5);
    Lcg rng(7);
    int16_t corners[256][2];
    for (auto& c : corners) {
        c[0] = static_cast<int16_t>(rng.Below(620));
        c[1] = static_cast<int16_t>(rng.Below(390));
    }
    size_t i = 0;
    for (auto _ : state) {
        const int16_t* c = corners[i++ & 255];
        (host.d().*rect)(c[0], c[1], static_cast<int16_t>(c[0] + 12),
                         static_cast<int16_t>(c[1] + 8));
        benchmark::ClobberMemory();
    }
}
void BM_FillRectSmall(benchmark::State& state) {
    SmallRects(state, &Driver::FillRect);
}
void BM_ClearRectSmall(benchmark::State& state) {
    SmallRects(state, &Driver::ClearRect);
}
void BM_InvertRectSmall(benchmark::State& state) {
    SmallRects(state, &Driver::InvertRect);
}
BENCHMARK(BM_FillRectSmall);
BENCHMARK(BM_ClearRectSmall);
BENCHMARK(BM_InvertRectSmall);

// The largest region the buffer holds (full width, 51 rows), saved and restored.
void BM_SaveRestoreRegionFullWidth(benchmark::State& state) {
    BenchHost host;
    for (auto _ : state) {
        host.d().SaveRegion(0, 100, 639, 150);
        host.d().RestoreRegion();
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * 2 * 16320);
}
BENCHMARK(BM_SaveRestoreRegionFullWidth);

void BM_SaveRestoreRegionSmall(benchmark::State& state) {
    BenchHost host;
    for (auto _ : state) {
        host.d().SaveRegion(101, 37, 140, 60);
        host.d().RestoreRegion();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SaveRestoreRegionSmall);

void BM_SnapshotRows204(benchmark::State& state) {
    BenchHost host;
    const FarPtr descriptor{host.dataSegment, 32};
    for (auto _ : state) {
        host.d().SnapshotRows(100, 204, descriptor);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * 4 * 16320);
}
BENCHMARK(BM_SnapshotRows204);

}  // namespace
}  // namespace sigma400::bench
