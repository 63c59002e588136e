// Bitmap images of 64 x 64 pixels for every transform code, and cursor moves in both styles.
// Beside the driver, pixman composites the same one-bit image through a solid colour onto an
// 8-bit 640 x 400 picture, straight and turned a quarter, as the peer a user would reach for.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdint>
#include <vector>

#include "bench_host.h"

namespace sigma400::bench {
namespace {

constexpr int kSide = 64;
constexpr int kStride = kSide / 8;
constexpr int kImageBytes = kStride * kSide;
constexpr int64_t kImagePixels = int64_t{kSide} * kSide;

// A fixed half-filled 64 x 64 image.
std::vector<uint8_t> ImageBits() {
    Lcg rng(0x64u);
    std::vector<uint8_t> bits(kImageBytes);
    for (uint8_t& b : bits) b = static_cast<uint8_t>(rng.Next());
    return bits;
}

// Image corners spread over the screen, at every column phase.
std::vector<std::pair<int16_t, int16_t>> Corners() {
    Lcg rng(0xC0u);
    std::vector<std::pair<int16_t, int16_t>> out;
    for (int i = 0; i < 64; ++i) {
        out.emplace_back(static_cast<int16_t>(rng.Below(640 - kSide)),
                         static_cast<int16_t>(rng.Below(400 - kSide)));
    }
    return out;
}

void SetImageRates(benchmark::State& state, int64_t images) {
    state.counters["images"] = benchmark::Counter(static_cast<double>(images * state.iterations()),
                                                  benchmark::Counter::kIsRate);
    state.counters["pixels"] =
        benchmark::Counter(static_cast<double>(images * kImagePixels * state.iterations()),
                           benchmark::Counter::kIsRate);
}

// The argument is the transform code; a 64 x 64 source gives a 64 x 64 result for each.
void DriverDrawBitmap(benchmark::State& state) {
    const uint8_t code = static_cast<uint8_t>(state.range(0));
    BenchHost host;
    const auto bits = ImageBits();
    const FarPtr image{host.dataSegment, 0x100};
    for (int i = 0; i < kImageBytes; ++i) {
        host.machine->memory.WriteByte(Advance(image, static_cast<uint16_t>(i)), bits[i]);
    }
    const auto corners = Corners();
    host.d().SetColour(15);
    for (auto _ : state) {
        for (auto [x, y] : corners) {
            host.d().State().penX = x;
            host.d().State().penY = y;
            host.d().DrawBitmap(image, kSide, kStride, 0, 0, kSide - 1, kSide - 1, code);
        }
        benchmark::ClobberMemory();
    }
    SetImageRates(state, static_cast<int64_t>(corners.size()));
}
BENCHMARK(DriverDrawBitmap)->Name("Driver/DrawBitmap/64x64/Code")->DenseRange(0, 7);

// pixman: the same image as an a1 mask under a solid source, OVER an 8-bit picture; the
// argument 1 turns the mask a quarter through a transform with nearest sampling.
void PixmanCompositeBitmap(benchmark::State& state) {
    const bool turned = state.range(0) != 0;
    std::vector<uint32_t> screen(640 * 400 / 4);
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8, 640, 400, screen.data(), 640);
    // pixman's a1 format is 32-bit words with the leftmost pixel in the lowest bit on
    // little-endian hosts; the pixel pattern does not matter for the rate.
    std::vector<uint32_t> maskBits(kSide * kSide / 32);
    Lcg rng(0x64u);
    for (uint32_t& w : maskBits) w = rng.Next() ^ (rng.Next() << 8);
    pixman_image_t* mask =
        pixman_image_create_bits(PIXMAN_a1, kSide, kSide, maskBits.data(), kSide / 8);
    if (turned) {
        pixman_transform_t t;
        pixman_transform_init_rotate(&t, 0, pixman_fixed_1);  // a quarter turn
        pixman_transform_translate(&t, nullptr, pixman_int_to_fixed(kSide), 0);
        pixman_image_set_transform(mask, &t);
        pixman_image_set_filter(mask, PIXMAN_FILTER_NEAREST, nullptr, 0);
    }
    const pixman_color_t white{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    pixman_image_t* solid = pixman_image_create_solid_fill(&white);
    const auto corners = Corners();
    for (auto _ : state) {
        for (auto [x, y] : corners) {
            pixman_image_composite32(PIXMAN_OP_OVER, solid, mask, dst, 0, 0, 0, 0, x, y, kSide,
                                     kSide);
        }
        benchmark::ClobberMemory();
    }
    SetImageRates(state, static_cast<int64_t>(corners.size()));
    pixman_image_unref(solid);
    pixman_image_unref(mask);
    pixman_image_unref(dst);
}
BENCHMARK(PixmanCompositeBitmap)->Name("Pixman/CompositeA1/64x64/Turned")->Arg(0)->Arg(1);

// One move is a PlaceCursor that removes the shown cursor and draws it at the next
// position; the argument is the style (0 sprite, 1 crosshair of arm 10).
void DriverPlaceCursor(benchmark::State& state) {
    BenchHost host;
    host.d().SetCursorStyle(static_cast<uint8_t>(state.range(0)), 10);
    std::vector<std::pair<int16_t, int16_t>> walk;
    Lcg rng(0xCu);
    for (int i = 0; i < 256; ++i) {
        walk.emplace_back(static_cast<int16_t>(rng.Below(620)),
                          static_cast<int16_t>(rng.Below(380)));
    }
    for (auto _ : state) {
        for (auto [x, y] : walk) host.d().PlaceCursor(1, x, y);
        benchmark::ClobberMemory();
    }
    state.counters["moves"] = benchmark::Counter(
        static_cast<double>(walk.size() * state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(DriverPlaceCursor)->Name("Driver/PlaceCursor/Style")->Arg(0)->Arg(1);

}  // namespace
}  // namespace sigma400::bench
