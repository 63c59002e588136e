// BitmapBlit: the image writer. Eight pixels at a time into every plane of the current colour,
// ORed in normal drawing and XORed in XOR drawing; clear bits leave the screen alone.
#include "display/plane_writer.h"
#include "display/tables.h"
#include "frame/driver.h"
#include "text/text_internals.h"

namespace sigma400 {

namespace {

constexpr int kRowBytes = CardFacts::kRowBytes;
constexpr int kRows = CardFacts::kHeight;

}  // namespace

// n rows of m bytes, consecutive from `bits`, the first bit of the first byte at screen point
// (sx, sy). A byte-aligned image puts each source byte on one frame-buffer byte; otherwise
// each source byte is split over two neighbours, so a row touches m + 1 bytes.
//
// The window and origin may put the image partly or wholly off the screen: rows above row 0
// or below row 399 and frame-buffer bytes left of column 0 or right of column 79 are
// discarded, so nothing lands outside the frame buffer and no row spills into the next. The
// source offsets wrap within the image's segment as on the 8086, so every read stays in host
// memory.
void BitmapBlit(Driver& d, FarPtr bits, int n, int m, int sx, int sy) {
    const int firstRow = sy < 0 ? -sy : 0;
    const int endRow = n < kRows - sy ? n : kRows - sy;
    if (firstRow >= endRow || m <= 0) return;

    const int column = sx >> 3;  // rounds toward minus infinity, also left of the screen
    const int shift = sx & 7;
    // Source bytes that reach the screen: for a split byte it is enough that one half does.
    const int lowest = shift == 0 ? -column : -column - 1;
    const int firstByte = lowest > 0 ? lowest : 0;
    const int endByte = m < kRowBytes - column ? m : kRowBytes - column;
    if (firstByte >= endByte) return;

    const HostMemory& memory = d.machine().memory;
    ForEachColourPlane(d, [&](PlaneWindow window, auto op) {
        using Op = decltype(op);
        uint16_t rowStart = kRowOffsetTable.row[sy + firstRow];
        for (int j = firstRow; j < endRow; ++j, rowStart = Driver::RowStepDown(rowStart)) {
            const FarPtr source =
                Advance(bits, static_cast<uint16_t>(static_cast<uint32_t>(j) * m + firstByte));
            if (shift == 0) {
                PlaneWindow target = window + rowStart + column + firstByte;
                for (int i = 0; i < endByte - firstByte; ++i) {
                    const uint8_t b = memory.ReadByte(Advance(source, static_cast<uint16_t>(i)));
                    if (b) Op::Apply(target + i, b);
                }
                continue;
            }
            for (int i = firstByte; i < endByte; ++i) {
                const uint8_t b =
                    memory.ReadByte(Advance(source, static_cast<uint16_t>(i - firstByte)));
                if (!b) continue;
                const int left = column + i;
                if (left >= 0)
                    Op::Apply(window + rowStart + left, static_cast<uint8_t>(b >> shift));
                if (left + 1 < kRowBytes) {
                    Op::Apply(window + rowStart + left + 1, static_cast<uint8_t>(b << (8 - shift)));
                }
            }
        }
    });
}

}  // namespace sigma400
