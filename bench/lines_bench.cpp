// Line graphics in pixels per second: solid lines by shape, length and mode, with a plain
// pixel-at-a-time Bresenham beside them; clipped, dashed and wide lines; grids and point
// lists. Every counter counts the pixels the call really changes.
#include <benchmark/benchmark.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "bench_host.h"

namespace sigma400::bench {
namespace {

enum Shape { kGeneral, kHorizontal, kVertical, kDiagonal };
const char* const kShapeNames[] = {"general", "horizontal", "vertical", "diagonal"};

struct Ends {
    int16_t x0, y0, x1, y1;
};

// Lines of one shape whose longer axis spans `length` pixels, all on the screen. Vertical
// and 45-degree lines are at most 400 pixels long, the screen's height.
std::vector<Ends> MakeLines(Shape shape, int length, uint32_t seed) {
    Lcg rng(seed);
    std::vector<Ends> lines;
    const int n = length - 1;
    while (lines.size() < 256) {
        int dx = 0, dy = 0;
        switch (shape) {
            case kHorizontal:
                dx = n;
                break;
            case kVertical:
                dy = n < 399 ? n : 399;
                break;
            case kDiagonal:
                dx = dy = n < 399 ? n : 399;
                break;
            case kGeneral: {
                // Any direction but the three the shortcuts take.
                const int minor = 1 + rng.Below(n < 399 ? n : 399);
                if (minor == n) continue;
                if (rng.Below(2)) {
                    dx = n;
                    dy = minor;
                } else if (n <= 399) {
                    dx = minor;
                    dy = n;
                } else {
                    continue;
                }
                break;
            }
        }
        if (rng.Below(2)) dx = -dx;
        if (rng.Below(2)) dy = -dy;
        const int x0 = std::abs(dx) >= 640 ? 0 : (dx < 0 ? -dx : 0) + rng.Below(640 - std::abs(dx));
        const int y0 = (dy < 0 ? -dy : 0) + rng.Below(400 - std::abs(dy));
        lines.push_back({static_cast<int16_t>(x0), static_cast<int16_t>(y0),
                         static_cast<int16_t>(x0 + dx), static_cast<int16_t>(y0 + dy)});
    }
    return lines;
}

// The pixels a drawing changes: drawn once in Xor mode on a blank screen, counted in
// plane 0 at colour 15, and drawn again to clear it.
template <class Draw>
uint64_t PixelsDrawn(Draw draw) {
    BenchHost host;
    host.d().SetXorMode();
    host.d().SetColour(15);
    draw(host.d());
    uint64_t n = 0;
    const uint8_t* plane = host.machine->card.Plane(0);
    for (uint32_t i = 0; i < Card::kPlaneBytes; ++i) n += std::popcount(plane[i]);
    return n;
}

template <class Draw>
void Run(benchmark::State& state, bool xorMode, uint64_t pixelsPerRound, Draw draw) {
    BenchHost host;
    host.d().SetColour(11);
    if (xorMode) host.d().SetXorMode();
    for (auto _ : state) {
        draw(host.d());
        benchmark::DoNotOptimize(host.machine->card.Plane(0)[0]);
    }
    state.counters["pixels"] = benchmark::Counter(
        static_cast<double>(pixelsPerRound) * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate);
}

void DrawAll(Driver& d, const std::vector<Ends>& lines) {
    for (const Ends& e : lines) d.Line(e.x0, e.y0, e.x1, e.y1);
}

// Args: shape, length, Xor mode.
void BM_Line(benchmark::State& state) {
    const auto shape = static_cast<Shape>(state.range(0));
    const auto lines = MakeLines(shape, static_cast<int>(state.range(1)), 400);
    uint64_t pixels = 0;
    for (const Ends& e : lines) pixels += PixelsDrawn([&](Driver& d) { DrawAll(d, {e}); });
    state.SetLabel(kShapeNames[shape]);
    Run(state, state.range(2) != 0, pixels, [&](Driver& d) { DrawAll(d, lines); });
}
BENCHMARK(BM_Line)->ArgsProduct({{kGeneral, kHorizontal, kVertical, kDiagonal}, {10, 600}, {0, 1}});

// The peer: the same general lines one PlotPixel at a time, no shortcut, no plane batching.
void BM_PlainBresenham(benchmark::State& state) {
    const auto lines = MakeLines(kGeneral, static_cast<int>(state.range(0)), 400);
    uint64_t pixels = 0;
    for (const Ends& e : lines) pixels += PixelsDrawn([&](Driver& d) { DrawAll(d, {e}); });
    Run(state, false, pixels, [&](Driver& d) {
        for (const Ends& e : lines) {
            int x0 = e.x0, y0 = e.y0, x1 = e.x1, y1 = e.y1;
            const bool xMajor = std::abs(x1 - x0) >= std::abs(y1 - y0);
            if (!xMajor) std::swap(x0, y0), std::swap(x1, y1);
            if (x0 > x1) std::swap(x0, x1), std::swap(y0, y1);
            const int a = x1 - x0, b = std::abs(y1 - y0), t = y0 <= y1 ? 1 : -1;
            int err = 2 * b - a, y = y0;
            for (int x = x0; x <= x1; ++x) {
                xMajor ? d.PlotPixel(x, y) : d.PlotPixel(y, x);
                if (err > 0) {
                    y += t;
                    err += 2 * b - 2 * a;
                } else {
                    err += 2 * b;
                }
            }
        }
    });
}
BENCHMARK(BM_PlainBresenham)->Arg(10)->Arg(600);

// LineRel from points around the window to points around it, through a window inset in
// the screen: every line is cut by the outcode loop, most at both ends.
void BM_ClippedLineRel(benchmark::State& state) {
    Lcg rng(17);
    std::vector<Ends> lines;
    for (int i = 0; i < 256; ++i) {
        lines.push_back({static_cast<int16_t>(rng.Below(1200) - 300),
                         static_cast<int16_t>(rng.Below(800) - 200),
                         static_cast<int16_t>(rng.Below(1200) - 300),
                         static_cast<int16_t>(rng.Below(800) - 200)});
    }
    auto draw = [&](Driver& d) {
        d.SetWindow(100, 50, 539, 349);
        d.SetOrigin(100, 50);
        for (const Ends& e : lines) {
            d.MoveTo(e.x0, e.y0);
            d.LineRel(static_cast<int16_t>(e.x1 - e.x0), static_cast<int16_t>(e.y1 - e.y0));
        }
    };
    uint64_t pixels = 0;
    for (const Ends& e : lines) {
        pixels += PixelsDrawn([&](Driver& d) {
            d.SetWindow(100, 50, 539, 349);
            d.SetOrigin(100, 50);
            d.Line(e.x0, e.y0, e.x1, e.y1);
        });
    }
    Run(state, state.range(0) != 0, pixels, draw);
}
BENCHMARK(BM_ClippedLineRel)->Arg(0)->Arg(1);

void BM_PatternLine(benchmark::State& state) {
    const auto lines = MakeLines(kGeneral, static_cast<int>(state.range(0)), 401);
    auto draw = [&](Driver& d) {
        for (const Ends& e : lines) d.PatternLine(e.x0, e.y0, e.x1, e.y1);
    };
    uint64_t pixels = 0;
    for (const Ends& e : lines)
        pixels += PixelsDrawn([&](Driver& d) { d.PatternLine(e.x0, e.y0, e.x1, e.y1); });
    Run(state, false, pixels, draw);
}
BENCHMARK(BM_PatternLine)->Arg(10)->Arg(600);

void BM_WideLine(benchmark::State& state) {
    auto lines = MakeLines(kGeneral, static_cast<int>(state.range(0)), 402);
    for (Ends& e : lines) {  // keep the side strokes on the screen
        e.y0 = static_cast<int16_t>(e.y0 < 1 ? 1 : e.y0 > 398 ? 398 : e.y0);
        e.y1 = static_cast<int16_t>(e.y1 < 1 ? 1 : e.y1 > 398 ? 398 : e.y1);
    }
    auto draw = [&](Driver& d) {
        for (const Ends& e : lines) d.WideLine(e.x0, e.y0, e.x1, e.y1);
    };
    uint64_t pixels = 0;
    for (const Ends& e : lines)
        pixels += PixelsDrawn([&](Driver& d) { d.WideLine(e.x0, e.y0, e.x1, e.y1); });
    Run(state, false, pixels, draw);
}
BENCHMARK(BM_WideLine)->Arg(10)->Arg(600);

// A grid over the whole screen, `spacing` pixels apart.
void BM_DrawGrid(benchmark::State& state) {
    const auto spacing = static_cast<uint16_t>(state.range(0));
    const uint64_t pixels = PixelsDrawn([&](Driver& d) { d.DrawGrid(spacing); });
    Run(state, false, pixels, [&](Driver& d) { d.DrawGrid(spacing); });
}
BENCHMARK(BM_DrawGrid)->Arg(2)->Arg(10);

// A list of 4,000 points around a base, read from host memory.
void BM_PlotPoints(benchmark::State& state) {
    Lcg rng(5);
    std::vector<std::pair<int16_t, int16_t>> pairs{{320, 200}};
    for (int i = 1; i < 4000; ++i) {
        pairs.push_back({static_cast<int16_t>(rng.Below(639) - 319),
                         static_cast<int16_t>(rng.Below(399) - 199)});
        if (pairs.back() == std::pair<int16_t, int16_t>{0, 0}) pairs.back().first = 1;
    }
    // The list in a block of its own in the host's memory.
    auto place = [&](Driver& d) {
        const FarPtr list{d.machine().dos.Allocate(0x400).segment, 0};
        for (size_t k = 0; k < pairs.size(); ++k) {
            const FarPtr p = Advance(list, static_cast<uint16_t>(4 * k));
            d.machine().memory.WriteWord(p, static_cast<uint16_t>(pairs[k].first));
            d.machine().memory.WriteWord(Advance(p, 2), static_cast<uint16_t>(pairs[k].second));
        }
        return list;
    };
    const auto count = static_cast<int16_t>(pairs.size());
    const uint64_t pixels = PixelsDrawn([&](Driver& d) { d.PlotPoints(count, place(d)); });
    FarPtr list{};
    Run(state, false, pixels, [&](Driver& d) {
        if (list.segment == 0) list = place(d);
        d.PlotPoints(count, list);
    });
}
BENCHMARK(BM_PlotPoints);

}  // namespace
}  // namespace sigma400::bench
