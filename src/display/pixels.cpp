// Span cutting and the single-pixel writers.
#include "display/plane_writer.h"
#include "display/tables.h"
#include "frame/driver.h"

namespace sigma400 {

// Cuts the columns x1 to x2, both included, into byte offsets and masks, left to right; x1 must
// not exceed x2. For 3 to 20 it gives byte 0 from bit column 3, byte 1 whole and byte 2 up to
// column 4, and returns 3.
int Driver::SplitSpan(int x1, int x2, SpanPair* pairs) {
    const int b = x1 >> 3;
    const int k = x1 & 7;
    int n = 0;
    int s = x1;
    if (k != 0) {
        if (x2 - 8 * b <= 7) {
            pairs[0] = {static_cast<uint16_t>(b),
                        static_cast<uint8_t>(kLeftMaskTable[k] & kRightMaskTable[x2 - 8 * b])};
            return 1;
        }
        pairs[n++] = {static_cast<uint16_t>(b), kLeftMaskTable[k]};
        s = 8 * (b + 1);
    }
    const int r = x2 - s;
    for (int i = 0; i < r / 8; ++i) pairs[n++] = {static_cast<uint16_t>(s / 8 + i), 0xFF};
    pairs[n++] = {static_cast<uint16_t>(s / 8 + r / 8), kRightMaskTable[r % 8]};
    return n;
}

void PixelBatch::PlotOnScreen(int x, int y) {
    // Emptying a full list first keeps the next write inside the array.
    if (count_ == LineStorage::kByteWrites) Flush();
    d_.lineStorage.byteWrites[count_++] = {Driver::PixelAddress(x, y), kBitMaskTable[x & 7]};
}

void PixelBatch::Flush() {
    if (count_ == 0) return;
    const ByteWrite* const writes = d_.lineStorage.byteWrites;
    const int count = count_;
    ForEachColourPlane(d_, [writes, count](PlaneWindow w, auto op) {
        ApplyWrites<decltype(op)>(w, writes, writes + count);
    });
    count_ = 0;
}

// A batch of one pixel.
void Driver::PlotPixel(int x, int y) {
    // The batch's destructor flushes it, so the pixel is drawn by the time this returns.
    PixelBatch batch(*this);
    batch.Plot(x, y);
}

}  // namespace sigma400
