// The screen through the C API: the planes, the pixel values and the colours shown.
#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>

#include "screen.h"

#include "display/tables.h"
#include "frame/driver.h"
#include "handles.h"
#include "host/outputs/outputs.h"
#include "host/outputs/palette.h"
#include "host/outputs/png_writer.h"
#include "host/run/state_fields.h"

using namespace sigma400;
using sigma400::lib::Embedded;
using sigma400::lib::Fail;
using sigma400::lib::OnMachine;
using sigma400::lib::Room;

namespace {

constexpr int kWidth = SIGMA400_SCREEN_WIDTH;
constexpr int kHeight = SIGMA400_SCREEN_HEIGHT;

// Byte k of Spread(b) is bit 7 - k of b: a plane byte's eight pixels, leftmost first.
constexpr uint64_t Spread(uint8_t b) {
    uint64_t out = 0;
    for (int k = 0; k < 8; ++k) out |= uint64_t{(b >> (7 - k)) & 1u} << (8 * k);
    return out;
}

struct SpreadTable {
    uint64_t byte[256];
};

constexpr SpreadTable MakeSpreadTable() {
    SpreadTable t{};
    for (int b = 0; b < 256; ++b) t.byte[b] = Spread(static_cast<uint8_t>(b));
    return t;
}

constexpr SpreadTable kSpread = MakeSpreadTable();
// The word's bytes are stored lowest first, so that byte k lands on pixel k.
static_assert(std::endian::native == std::endian::little);

}  // namespace

namespace sigma400::lib {

sigma400_status Room(const void* out, size_t size, size_t needed) {
    if (!out) return Fail(SIGMA400_ERROR_NULL_ARGUMENT, "the output buffer is NULL");
    if (size >= needed) return SIGMA400_OK;
    return Fail(SIGMA400_ERROR_BUFFER_TOO_SMALL, "the buffer holds " + std::to_string(size) +
                                                     " bytes; " + std::to_string(needed) +
                                                     " are needed");
}

// Eight pixels at a time, the four planes' bytes spread into one 64-bit word each and
// shifted to their bit.
void ScreenIndices(const Card& card, uint8_t* out) {
    const uint8_t* planes[Card::kPlanes];
    for (int p = 0; p < Card::kPlanes; ++p) planes[p] = card.Plane(p);
    for (int y = 0; y < kHeight; ++y) {
        const uint32_t row = kRowOffsetTable.row[y];
        uint8_t* line = out + static_cast<size_t>(y) * kWidth;
        for (int b = 0; b < kWidth / 8; ++b) {
            uint64_t v = 0;
            for (int p = 0; p < Card::kPlanes; ++p) v |= kSpread.byte[planes[p][row + b]] << p;
            std::memcpy(line + 8 * b, &v, 8);
        }
    }
}

void PaletteRgba(uint8_t* rgba) {
    for (int v = 0; v < 16; ++v) {
        const host::Rgb c = host::DisplayedColour(v);
        rgba[4 * v] = c.r;
        rgba[4 * v + 1] = c.g;
        rgba[4 * v + 2] = c.b;
        rgba[4 * v + 3] = 0xFF;
    }
}

// The values first, into the last quarter of the buffer, then each spread to its four bytes
// from the front: a write never passes the value still to be read.
void ScreenRgba(const Card& card, uint8_t* rgba) {
    uint8_t* values = rgba + 3 * SIGMA400_INDEX_BYTES;
    ScreenIndices(card, values);
    uint32_t palette[16];
    uint8_t bytes[64];
    PaletteRgba(bytes);
    std::memcpy(palette, bytes, sizeof palette);
    for (uint32_t i = 0; i < SIGMA400_INDEX_BYTES; ++i)
        std::memcpy(rgba + 4 * i, &palette[values[i]], 4);
}

}  // namespace sigma400::lib

extern "C" {

sigma400_status sigma400_read_planes(sigma400_machine* machine, uint8_t* planes, size_t size) {
    return OnMachine(machine, [&](Embedded& m) -> sigma400_status {
        if (const sigma400_status s = Room(planes, size, SIGMA400_PLANES_BYTES)) return s;
        const Card& card = m.session->machine->card;
        for (int p = 0; p < Card::kPlanes; ++p)
            std::memcpy(planes + p * Card::kPlaneBytes, card.Plane(p), Card::kPlaneBytes);
        return SIGMA400_OK;
    });
}

sigma400_status sigma400_screen_indices(sigma400_machine* machine, uint8_t* pixels, size_t size) {
    return OnMachine(machine, [&](Embedded& m) -> sigma400_status {
        if (const sigma400_status s = Room(pixels, size, SIGMA400_INDEX_BYTES)) return s;
        lib::ScreenIndices(m.session->machine->card, pixels);
        return SIGMA400_OK;
    });
}

sigma400_status sigma400_screen_rgba(sigma400_machine* machine, uint8_t* rgba, size_t size) {
    return OnMachine(machine, [&](Embedded& m) -> sigma400_status {
        if (const sigma400_status s = Room(rgba, size, SIGMA400_RGBA_BYTES)) return s;
        lib::ScreenRgba(m.session->machine->card, rgba);
        return SIGMA400_OK;
    });
}

sigma400_status sigma400_screen_png(sigma400_machine* machine, int scale, const uint8_t** png,
                                    size_t* size) {
    return OnMachine(machine, [&](Embedded& m) -> sigma400_status {
        if (!png || !size) return Fail(SIGMA400_ERROR_NULL_ARGUMENT, "png or size is NULL");
        if (scale < 1 || scale > host::kMaxScale) {
            return Fail(SIGMA400_ERROR_INVALID_ARGUMENT, "scale " + std::to_string(scale) +
                                                             " is outside 1 to " +
                                                             std::to_string(host::kMaxScale));
        }
        std::string why;
        std::vector<uint8_t> bytes =
            host::EncodePng(host::PlaneBytes(*m.session->machine), scale, &why);
        if (bytes.empty()) return Fail(SIGMA400_ERROR_INTERNAL, "libpng failed: " + why);
        m.png = std::move(bytes);
        *png = m.png.data();
        *size = m.png.size();
        return SIGMA400_OK;
    });
}

// Every world coordinate of the window, mapped to the screen by the driver's own mapping over
// the state the run left (its ZoomTable read from host memory as the driver reads it); each
// column and row keeps the least and the greatest coordinate that lands on it.
sigma400_status sigma400_screen_world(sigma400_machine* machine, sigma400_world_span* columns,
                                      sigma400_world_span* rows) {
    return OnMachine(machine, [&](Embedded& m) -> sigma400_status {
        if (!columns || !rows) return Fail(SIGMA400_ERROR_NULL_ARGUMENT, "columns or rows is NULL");
        auto driver = std::make_unique<Driver>(*m.session->machine);
        driver->State() = host::ReportedStateOf(*m.session).driver;
        const DriverState& s = driver->State();
        const auto spans = [](sigma400_world_span* out, int count, int lo, int hi, auto map) {
            for (int i = 0; i < count; ++i) out[i] = sigma400_world_span{1, 0};
            for (int w = lo; w <= hi; ++w) {
                const int at = map(static_cast<int16_t>(w));
                if (at < 0 || at >= count) continue;
                sigma400_world_span& span = out[at];
                if (span.first > span.last) span = sigma400_world_span{w, w};
                span.first = std::min(span.first, w);
                span.last = std::max(span.last, w);
            }
        };
        spans(columns, kWidth, s.windowXMin, s.windowXMax,
              [&](int16_t x) { return driver->MapX(x); });
        spans(rows, kHeight, s.windowYMin, s.windowYMax,
              [&](int16_t y) { return driver->MapY(y); });
        return SIGMA400_OK;
    });
}

sigma400_status sigma400_palette_rgba(uint8_t rgba[64]) {
    return lib::Guard([&]() -> sigma400_status {
        if (!rgba) return Fail(SIGMA400_ERROR_NULL_ARGUMENT, "rgba is NULL");
        lib::PaletteRgba(rgba);
        return SIGMA400_OK;
    });
}

}  // extern "C"
