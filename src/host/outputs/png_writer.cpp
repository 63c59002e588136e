/*
 * Turns a planes dump into an indexed PNG held in memory. EncodePng checks the area, packs its
 * pixels into 4-bit rows, and then hands the rows to libpng, whose output callback appends to a
 * vector. An error inside libpng comes back by a long jump to the one cleanup point in EncodePng,
 * with the message left in the caller's string.
 */
#include "host/outputs/png_writer.h"

#include <png.h>

#include <csetjmp>

#include "display/tables.h"
#include "host/outputs/palette.h"
#include "platform/card.h"

namespace sigma400::host {

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 400;

void Append(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void Flush(png_structp) {}

// libpng requires that an error handler does not return, hence the jump. The message is copied
// first, since the code jumped to reads it from `why`.
void Fail(png_structp png, png_const_charp message) {
    auto* why = static_cast<std::string*>(png_get_error_ptr(png));
    *why = message;
    png_longjmp(png, 1);
}

void Warn(png_structp, png_const_charp) {}

}  // namespace

// The planes lie one after another, so the same offset and mask serve in each. Pixel x = 10 is bit
// position 2 of byte 1 of its row; if it is set in planes 0 and 2 only, the value is 1 + 4 = 5.
int PixelValue(const std::vector<uint8_t>& planes, int x, int y) {
    const uint32_t offset = kRowOffsetTable.row[y] + static_cast<uint32_t>(x / 8);
    const uint8_t mask = kBitMaskTable[x % 8];
    int v = 0;
    for (int p = 0; p < Card::kPlanes; ++p) {
        if (planes[p * Card::kPlaneBytes + offset] & mask) v |= 1 << p;
    }
    return v;
}

bool OnScreen(const ScreenArea& area) {
    return area.x >= 0 && area.y >= 0 && area.width >= 1 && area.height >= 1 &&
           area.x + area.width <= kWidth && area.y + area.height <= kHeight;
}

std::vector<uint8_t> EncodePng(const std::vector<uint8_t>& planes, int scale, std::string* why,
                               const ScreenArea& area) {
    if (!OnScreen(area)) {
        *why = "the area to show does not lie on the 640 x 400 screen";
        return {};
    }
    // `scale` must be at least 1, as the row loop below divides by it.
    const int width = area.width * scale;
    const int height = area.height * scale;
    // Two 4-bit pixels to a byte, the left one in the high nibble; each screen row once.
    std::vector<std::vector<uint8_t>> rows(area.height, std::vector<uint8_t>((width + 1) / 2));
    for (int y = 0; y < area.height; ++y) {
        for (int x = 0; x < area.width; ++x) {
            const auto v = static_cast<uint8_t>(PixelValue(planes, area.x + x, area.y + y));
            for (int k = 0; k < scale; ++k) {
                const int px = x * scale + k;
                // OR works because the rows start as zeros. With scale 3, pixel x = 1 covers px 3,
                // 4 and 5: the low half of byte 1, then both halves of byte 2.
                rows[y][px / 2] |= (px % 2 == 0) ? static_cast<uint8_t>(v << 4) : v;
            }
        }
    }
    // `out` and `rows` are built before setjmp, so that the jump passes over no vector's
    // construction and both are destroyed normally on the failure return.
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, why, Fail, Warn);
    if (!png) {
        *why = "libpng could not start";
        return {};
    }
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        if (why->empty()) *why = "libpng could not start";
        return {};
    }
    png_set_write_fn(png, &out, Append, Flush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 4,
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_color palette[16];
    for (int v = 0; v < 16; ++v) {
        const Rgb c = DisplayedColour(v);
        palette[v] = png_color{c.r, c.g, c.b};
    }
    png_set_PLTE(png, info, palette, 16);
    png_write_info(png, info);
    // Each stored row is written `scale` times: with scale 2, output rows 0 and 1 both come from
    // row 0.
    for (int y = 0; y < height; ++y) png_write_row(png, rows[y / scale].data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

}  // namespace sigma400::host
