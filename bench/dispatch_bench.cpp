// The per-call overhead a host pays: one slot call through the EntryTable dispatcher.
#include <benchmark/benchmark.h>

#include "bench_host.h"
#include "frame/image.h"

namespace sigma400::bench {
namespace {

void BM_DispatchMoveTo(benchmark::State& state) {
    BenchHost host;
    const FarPtr target{host.imageSegment, SlotCodeOffset(30)};
    uint16_t words[2] = {10, 20};
    SlotResult r;
    for (auto _ : state) {
        host.d().FarCall(target, words, 2, &r);
        benchmark::DoNotOptimize(host.d().State().penX);
    }
}
BENCHMARK(BM_DispatchMoveTo);

}  // namespace
}  // namespace sigma400::bench
