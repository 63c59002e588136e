// The references that give the driver's figures their meaning, on the inputs of
// compare_inputs.h: the limit (memset of the bytes a primitive must write), pixman's fill, cairo's
// image backend without antialiasing, and a plain Bresenham writing one byte per pixel.
// bench/ratios divides the driver's rates by these.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pixman.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "compare_inputs.h"

namespace sigma400::bench {
namespace {

// ---- The limit ----------------------------------------------------------------------------

// Four planes of 32 KB, of which a full-screen fill writes 32,000 bytes each.
void LimitMemsetFullScreen(benchmark::State& state) {
    static uint8_t planes[4][0x8000];
    for (auto _ : state) {
        for (auto& plane : planes) std::memset(plane, 0xFF, kFullScreenPlaneBytes);
        benchmark::DoNotOptimize(planes);
        benchmark::ClobberMemory();
    }
    SetRates(state, kScreenPixels, 1);
    state.SetBytesProcessed(state.iterations() * 4 * kFullScreenPlaneBytes);
}
BENCHMARK(LimitMemsetFullScreen)->Name("Limit/Memset/4x32000");

// ---- pixman -------------------------------------------------------------------------------

void PixmanFillFullScreen(benchmark::State& state) {
    std::vector<uint32_t> bits(kScreenPixels / 4);
    constexpr int kStrideWords = kWidth / 4;
    for (auto _ : state) {
        pixman_fill(bits.data(), kStrideWords, 8, 0, 0, kWidth, kHeight, 0x0F);
        benchmark::ClobberMemory();
    }
    SetRates(state, kScreenPixels, 1);
}
BENCHMARK(PixmanFillFullScreen)->Name("Pixman/Fill8/FullScreen");

// ---- cairo, image backend, CAIRO_ANTIALIAS_NONE -------------------------------------------

// An 8-bit (A8) 640 x 400 surface drawn in opaque colour with 1-pixel lines whose square caps
// cover both end pixels; coordinates address pixel centres.
class CairoCanvas {
  public:
    CairoCanvas()
        : surface_(cairo_image_surface_create(CAIRO_FORMAT_A8, kWidth, kHeight)),
          cr_(cairo_create(surface_)) {
        cairo_set_antialias(cr_, CAIRO_ANTIALIAS_NONE);
        cairo_set_source_rgba(cr_, 1, 1, 1, 1);
        cairo_set_line_width(cr_, 1);
        cairo_set_line_cap(cr_, CAIRO_LINE_CAP_SQUARE);
    }
    ~CairoCanvas() {
        cairo_destroy(cr_);
        cairo_surface_destroy(surface_);
    }
    CairoCanvas(const CairoCanvas&) = delete;
    CairoCanvas& operator=(const CairoCanvas&) = delete;

    cairo_t* cr() { return cr_; }
    void Clip(const ClipWindow& w) {
        cairo_rectangle(cr_, w.xMin, w.yMin, w.xMax - w.xMin + 1, w.yMax - w.yMin + 1);
        cairo_clip(cr_);
    }
    void Line(const Segment& s) {
        cairo_move_to(cr_, s.x0 + 0.5, s.y0 + 0.5);
        cairo_line_to(cr_, s.x1 + 0.5, s.y1 + 0.5);
        cairo_stroke(cr_);
    }
    void FilledCircle(Point c, int radius) {
        cairo_arc(cr_, c.x + 0.5, c.y + 0.5, radius + 0.5, 0, 2 * M_PI);
        cairo_fill(cr_);
    }
    void Finish() {
        cairo_surface_flush(surface_);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface_));
        benchmark::ClobberMemory();
    }

  private:
    cairo_surface_t* surface_;
    cairo_t* cr_;
};

void CairoFillRectFullScreen(benchmark::State& state) {
    CairoCanvas canvas;
    for (auto _ : state) {
        cairo_rectangle(canvas.cr(), 0, 0, kWidth, kHeight);
        cairo_fill(canvas.cr());
        canvas.Finish();
    }
    SetRates(state, kScreenPixels, 1);
}
BENCHMARK(CairoFillRectFullScreen)->Name("Cairo/FillRect/FullScreen");

void CairoLineLong(benchmark::State& state) {
    CairoCanvas canvas;
    const auto lines = LongLines();
    for (auto _ : state) {
        for (const Segment& s : lines) canvas.Line(s);
        canvas.Finish();
    }
    SetRates(state, int64_t{kLongLineCount} * kLongLinePixels, kLongLineCount);
}
BENCHMARK(CairoLineLong)->Name("Cairo/Line/Long600");

void CairoLineShortClipped(benchmark::State& state) {
    CairoCanvas canvas;
    canvas.Clip(kClipWindow);
    const auto lines = ShortLineWalk();
    for (auto _ : state) {
        for (const Segment& s : lines) canvas.Line(s);
        canvas.Finish();
    }
    SetRates(state, int64_t{kShortLineCount} * kShortLinePixels, kShortLineCount);
}
BENCHMARK(CairoLineShortClipped)->Name("Cairo/Line/Short10Clipped");

void CairoFilledCircle(benchmark::State& state) {
    const int radius = static_cast<int>(state.range(0));
    CairoCanvas canvas;
    const auto centres = CircleCentres(radius);
    for (auto _ : state) {
        for (const Point& c : centres) canvas.FilledCircle(c, radius);
        canvas.Finish();
    }
    SetRates(state, kCircleCount * FilledCirclePixels(radius), kCircleCount);
}
BENCHMARK(CairoFilledCircle)
    ->Name("Cairo/FilledCircle")
    ->Arg(kCircleRadii[0])
    ->Arg(kCircleRadii[1])
    ->Arg(kCircleRadii[2]);

// ---- A plain Bresenham, one byte per pixel ------------------------------------------------

// The textbook all-octant Bresenham into a 640 x 400 byte buffer. With a clip window it tests
// every pixel against it, the plain way to clip.
template <bool kClipped>
void PlainBresenham(uint8_t* pixels, const Segment& s, const ClipWindow& clip) {
    int x = s.x0;
    int y = s.y0;
    const int dx = std::abs(s.x1 - s.x0);
    const int dy = -std::abs(s.y1 - s.y0);
    const int sx = s.x0 < s.x1 ? 1 : -1;
    const int sy = s.y0 < s.y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        if (!kClipped || clip.Contains(x, y)) pixels[y * kWidth + x] = 15;
        if (x == s.x1 && y == s.y1) break;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

// The long lines unclipped, or the short walk clipped to the window.
template <bool kClipped>
void BresenhamLines(benchmark::State& state) {
    std::vector<uint8_t> pixels(kScreenPixels);
    const auto lines = kClipped ? ShortLineWalk() : LongLines();
    for (auto _ : state) {
        for (const Segment& s : lines) PlainBresenham<kClipped>(pixels.data(), s, kClipWindow);
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
    const int64_t count = static_cast<int64_t>(lines.size());
    SetRates(state, count * (kClipped ? kShortLinePixels : kLongLinePixels), count);
}
BENCHMARK_TEMPLATE(BresenhamLines, false)->Name("Bresenham8/Line/Long600");
BENCHMARK_TEMPLATE(BresenhamLines, true)->Name("Bresenham8/Line/Short10Clipped");

}  // namespace
}  // namespace sigma400::bench
