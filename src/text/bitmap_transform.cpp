// BitmapTransform: the eight orientations of a one-bit image, built in the ScratchBuffer.
//
// Codes 1 to 3 turn the image (a quarter turn counter-clockwise, a half turn, a quarter turn
// clockwise) into the first half. Codes 4 to 7 first copy the image mirrored top-bottom into
// the second half; code 6 is that copy, and 4, 5 and 7 turn it on into the first half
// (mirror left-right, transpose, mirror in the other diagonal).
#include "text/bitmap_transform.h"

#include "frame/driver.h"
#include "text/text_internals.h"

namespace sigma400 {

namespace {

constexpr uint32_t kHalfBytes = kTransformHalfBytes;
constexpr uint32_t kMaxStride = kTransformMaxStride;

inline bool BitAt(const HostMemory& memory, FarPtr row, uint32_t column) {
    return memory.ReadByte(Advance(row, static_cast<uint16_t>(column >> 3))) &
           (0x80u >> (column & 7));
}

inline void SetBit(HostMemory& memory, FarPtr half, uint32_t stride, uint32_t column,
                   uint32_t row) {
    const FarPtr at = Advance(half, static_cast<uint16_t>(row * stride + (column >> 3)));
    memory.WriteByte(at, static_cast<uint8_t>(memory.ReadByte(at) | (0x80u >> (column & 7))));
}

}  // namespace

// Builds the transformed copy of `image` (lastColumn + 1 pixels by lastRow + 1 rows, rows of
// lastColumn div 8 + 1 bytes) and points `image` at it. Returns false, having written
// nothing, when the transform is refused; the caller then draws nothing:
// - without a ScratchBuffer: there is nowhere to build the copy, and an untransformed image
//   would be a different picture;
// - for codes above 7, which name no orientation;
// - when a row stride passes 127 bytes, or the cleared area, the result or the mirrored
//   copy would not fit in its 8 KB half.
bool BitmapTransform(Driver& d, FarPtr& image, uint16_t lastColumn, uint16_t lastRow,
                     uint8_t code) {
    const DriverState& state = d.State();
    if (!d.HasScratch() || code > 7) return false;
    const uint32_t c = lastColumn;
    const uint32_t r = lastRow;
    const uint32_t srcStride = c / 8 + 1;
    const uint32_t dstStride = r / 8 + 1;
    const bool mirror = code & 4;
    // The turn that follows the top-bottom mirror: 4, 5, 6, 7 become 2, 3, 0, 1.
    const uint32_t turn = mirror ? ((code ^ 2u) & 3u) : code;
    const uint64_t clearWords = TransformClearWords(c, r);

    if (srcStride > kMaxStride) return false;
    if (mirror && srcStride * (r + 1) > kHalfBytes) return false;
    if (turn != 0) {
        if (2 * clearWords > kHalfBytes) return false;
        const bool quarter = turn != 2;
        if (quarter && dstStride > kMaxStride) return false;
        if ((quarter ? dstStride * (c + 1) : srcStride * (r + 1)) > kHalfBytes) return false;
    }

    HostMemory& memory = d.machine().memory;
    FarPtr source = image;
    if (mirror) {
        // The second half is written from its start, taking the source's last row first.
        for (uint32_t k = 0; k <= r; ++k) {
            const FarPtr from = Advance(image, static_cast<uint16_t>((r - k) * srcStride));
            const FarPtr to =
                Advance(state.scratchSecondHalf, static_cast<uint16_t>(k * srcStride));
            for (uint32_t b = 0; b < srcStride; ++b) {
                const uint16_t o = static_cast<uint16_t>(b);
                memory.WriteByte(Advance(to, o), memory.ReadByte(Advance(from, o)));
            }
        }
        source = state.scratchSecondHalf;
        if (turn == 0) {
            image = source;
            return true;
        }
    }

    const FarPtr result = state.scratchFirstHalf;
    for (uint32_t w = 0; w < static_cast<uint32_t>(clearWords); ++w) {
        memory.WriteWord(Advance(result, static_cast<uint16_t>(2 * w)), 0);
    }
    for (uint32_t j = 0; j <= r; ++j) {
        const FarPtr row = Advance(source, static_cast<uint16_t>(j * srcStride));
        for (uint32_t i = 0; i <= c; ++i) {
            if ((i & 7) == 0 && memory.ReadByte(Advance(row, static_cast<uint16_t>(i >> 3))) == 0) {
                i += 7;  // eight clear pixels
                continue;
            }
            if (!BitAt(memory, row, i)) continue;
            if (turn == 3) {
                SetBit(memory, result, dstStride, r - j, i);
            } else if (turn == 1) {
                SetBit(memory, result, dstStride, j, c - i);
            } else {
                SetBit(memory, result, srcStride, c - i, r - j);
            }
        }
    }
    image = result;
    return true;
}

}  // namespace sigma400
