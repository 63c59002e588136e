// The inputs that the driver's primitives and their references are measured on: every side
// of a comparison draws exactly these rectangles, lines and circles, in screen coordinates
// of a 640 x 400 picture (the driver's world coordinates equal them: zoom 1, origin at the
// window's top left corner).
#pragma once

#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench_host.h"

namespace sigma400::bench {

constexpr int kWidth = 640;
constexpr int kHeight = 400;
constexpr int64_t kScreenPixels = int64_t{kWidth} * kHeight;
// The bytes a full-screen fill in all four planes must write: 400 rows of 80 bytes, 4 times.
constexpr int64_t kFullScreenPlaneBytes = 32000;

struct Segment {
    int x0, y0, x1, y1;
};

// The clip window of the short-line comparison, smaller than the screen on every side, so
// that about a quarter of a random walk over the screen is clipped or wholly outside.
struct ClipWindow {
    int xMin, yMin, xMax, yMax;
    bool Contains(int x, int y) const { return x >= xMin && x <= xMax && y >= yMin && y <= yMax; }
};
constexpr ClipWindow kClipWindow{32, 32, 607, 367};

// Long lines of exactly kLongLinePixels pixels: x-major with |dx| = 599, both ends at random
// rows, given in a random direction.
constexpr int kLongLineCount = 256;
constexpr int kLongLinePixels = 600;
inline std::vector<Segment> LongLines() {
    Lcg rng(0x600u);
    std::vector<Segment> lines;
    for (int i = 0; i < kLongLineCount; ++i) {
        const int x0 = rng.Below(kWidth - kLongLinePixels + 1);
        Segment s{x0, rng.Below(kHeight), x0 + kLongLinePixels - 1, rng.Below(kHeight)};
        if (rng.Below(2)) s = Segment{s.x1, s.y1, s.x0, s.y0};
        lines.push_back(s);
    }
    return lines;
}

// Short lines of kShortLinePixels pixels as a random walk over the whole screen: each line
// starts where the previous one ended, so the driver draws them with LineRel from the pen.
// The major step is 9 (10 pixels), the minor one -9 to 9; a step that would leave the screen
// is turned back.
constexpr int kShortLineCount = 4096;
constexpr int kShortLinePixels = 10;
inline std::vector<Segment> ShortLineWalk() {
    Lcg rng(0x10u);
    std::vector<Segment> lines;
    int x = kWidth / 2;
    int y = kHeight / 2;
    for (int i = 0; i < kShortLineCount; ++i) {
        const int major = rng.Below(2) ? kShortLinePixels - 1 : -(kShortLinePixels - 1);
        const int minor = rng.Below(2 * kShortLinePixels - 1) - (kShortLinePixels - 1);
        const bool xMajor = rng.Below(2) != 0;
        int dx = xMajor ? major : minor;
        int dy = xMajor ? minor : major;
        if (x + dx < 0 || x + dx >= kWidth) dx = -dx;
        if (y + dy < 0 || y + dy >= kHeight) dy = -dy;
        lines.push_back(Segment{x, y, x + dx, y + dy});
        x += dx;
        y += dy;
    }
    return lines;
}

// Centres of filled circles of one radius, each circle wholly on the screen.
constexpr int kCircleCount = 64;
struct Point {
    int x, y;
};
inline std::vector<Point> CircleCentres(int radius) {
    Lcg rng(0xC000u + static_cast<uint32_t>(radius));
    std::vector<Point> centres;
    for (int i = 0; i < kCircleCount; ++i) {
        centres.push_back(Point{radius + rng.Below(kWidth - 2 * radius),
                                radius + rng.Below(kHeight - 2 * radius)});
    }
    return centres;
}

// The pixels of a filled circle as the midpoint walk covers it: the widest half-length met
// on each row offset from the centre.
inline int64_t FilledCirclePixels(int radius) {
    std::vector<int> halfWidth(static_cast<size_t>(radius) + 1, -1);
    auto row = [&](int a, int b) {
        if (a > halfWidth[static_cast<size_t>(b)]) halfWidth[static_cast<size_t>(b)] = a;
    };
    int x = 0, y = radius, e = 1 - radius, incE = 1, incSE = 1 - 2 * radius;
    while (x < y) {
        row(y, x);
        incE += 2;
        if (e < 0) {
            incSE += 2;
            e += incE;
        } else {
            row(x, y);
            incSE += 4;
            e += incSE;
            --y;
        }
        ++x;
    }
    if (x == y) row(y, x);
    int64_t pixels = 0;
    for (size_t b = 0; b < halfWidth.size(); ++b) {
        if (halfWidth[b] >= 0) pixels += (b == 0 ? 1 : 2) * (2 * int64_t{halfWidth[b]} + 1);
    }
    return pixels;
}

// The radii of the circle comparisons: small, middle and nearly the screen's height.
constexpr int kCircleRadii[] = {5, 50, 190};

// The rates every side of a comparison reports, per second of real time: the pixels its
// input asks for (lines count their full length also where the clip cuts them) and the
// shapes (rectangles, lines, circles) it draws.
inline void SetRates(benchmark::State& state, int64_t pixelsPerIteration,
                     int64_t shapesPerIteration) {
    const double iterations = static_cast<double>(state.iterations());
    state.counters["pixels"] = benchmark::Counter(
        iterations * static_cast<double>(pixelsPerIteration), benchmark::Counter::kIsRate);
    state.counters["shapes"] = benchmark::Counter(
        iterations * static_cast<double>(shapesPerIteration), benchmark::Counter::kIsRate);
}

}  // namespace sigma400::bench
