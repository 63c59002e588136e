// Single points relative to the pen, and point lists: PlotRelativePoint, PlotPoints.
#include "display/plane_writer.h"
#include "frame/driver.h"
#include "lines/line_internals.h"

namespace sigma400 {

void Driver::PlotRelativePoint(int16_t dx, int16_t dy) {
    PixelBatch batch(*this);
    BatchRelativePoint(*this, batch, dx, dy);
}

void BatchRelativePoint(const Driver& d, PixelBatch& batch, int16_t dx, int16_t dy) {
    const DriverState& s = d.State();
    const int16_t x = static_cast<int16_t>(s.penX + dx);
    const int16_t y = static_cast<int16_t>(s.penY + dy);
    if (x > s.windowXMax || y > s.windowYMax || x < s.windowXMin || y < s.windowYMin) return;
    batch.Plot(d.MapX(x), d.MapY(y));  // a mapped point off the screen is discarded there
}

// A list of `count` pairs (x, y) of words: the base, then offsets from the base, ended
// early by a pair (0, 0). A count of 0 or below still plots the base.
void Driver::PlotPoints(int16_t count, FarPtr points) {
    // The list is read within the segment of `points`, whose offset wraps as the 8086's
    // does, and one segment holds 16,384 pairs: a count beyond that would only read the
    // same bytes again, so the list is taken to end there. Every read stays inside host
    // memory, and a list that fits its segment is read whole.
    constexpr int kPairsPerSegment = 0x10000 / 4;
    const int pairs = count < kPairsPerSegment ? count : kPairsPerSegment;

    const int16_t keptX = s_.penX;
    const int16_t keptY = s_.penY;
    s_.penX = static_cast<int16_t>(m_.memory.ReadWord(points));
    s_.penY = static_cast<int16_t>(m_.memory.ReadWord(Advance(points, 2)));
    {
        PixelBatch batch(*this);
        BatchRelativePoint(*this, batch, 0, 0);
        for (int k = 1; k < pairs; ++k) {
            const FarPtr pair = Advance(points, static_cast<uint16_t>(4 * k));
            const int16_t dx = static_cast<int16_t>(m_.memory.ReadWord(pair));
            const int16_t dy = static_cast<int16_t>(m_.memory.ReadWord(Advance(pair, 2)));
            if (dx == 0 && dy == 0) break;
            BatchRelativePoint(*this, batch, dx, dy);
        }
    }
    s_.penX = keptX;
    s_.penY = keptY;
}

}  // namespace sigma400
