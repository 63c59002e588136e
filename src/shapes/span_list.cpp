/*
 * Collapses border points, recorded in any order, into one left and right x per row, held in host
 * memory rather than in the object. The constructor fixes the row range and starting values, Begin
 * writes them out, Record widens entries and Row reads them back. Begin must therefore run before
 * the first Record, or old memory contents would pass for runs.
 */
#include "shapes/span_list.h"

#include "frame/driver.h"

namespace sigma400 {
namespace {

int32_t Clamp16(int32_t v) {
    return v < -32768 ? -32768 : (v > 32767 ? 32767 : v);
}

}  // namespace

int32_t SpanList::LastViewRow(const DriverState& s) {
    int32_t below = int32_t{s.windowYMax} - s.windowYMin;
    // Rows that fit below windowYMin's screen row: with originY 50 and windowYMin 100, 399 - 50 =
    // 349, so the last row is at most 449.
    const int32_t screenRows = Driver::kMaxY - int32_t{s.originY};
    if (screenRows < below) below = screenRows;
    const int32_t last = s.windowYMin + below;
    return last > 32767 ? 32767 : last;
}

int32_t SpanList::LastRow(const DriverState& s) {
    const int32_t last = LastViewRow(s);
    const int32_t cap = int32_t{s.windowYMin} + kMaxEntries - 1;
    return last < cap ? last : cap;
}

SpanList::SpanList(HostMemory& memory, const DriverState& s)
    : memory_(memory),
      base_(s.scratchFirstHalf),
      firstRow_(s.windowYMin),
      lastRow_(LastRow(s)),
      // An untouched row starts beyond the window on both sides: its leftmost x lies right of
      // windowXMax and its rightmost x left of windowXMin. The values are held to the 16-bit
      // range instead of wrapping, so that an untouched row always has leftmost > rightmost.
      startLeft_(static_cast<int16_t>(Clamp16(int32_t{s.windowXMax} + 2))),
      startRight_(static_cast<int16_t>(Clamp16(int32_t{s.windowXMin} - 2))) {
    // Otherwise rows_ stays 0, which turns Begin, Record and loops over Rows() into no-ops.
    if (s.HasScratch() && lastRow_ >= firstRow_) {
        rows_ = lastRow_ - firstRow_ + 1;
    }
}

void SpanList::KeepUntouchedRowsEmpty() {
    if (startLeft_ <= startRight_) {
        startLeft_ = 32767;
        startRight_ = -32768;
    }
}

bool SpanList::Begin() {
    for (int32_t i = 0; i < rows_; ++i) {
        const FarPtr e = Advance(base_, static_cast<uint16_t>(i * kEntryBytes));
        memory_.WriteWord(e, static_cast<uint16_t>(startLeft_));
        memory_.WriteWord(Advance(e, 2), static_cast<uint16_t>(startRight_));
    }
    return rows_ > 0;
}

void SpanList::Record(int32_t x, int32_t y) {
    // The range test alone is not enough: without a ScratchBuffer firstRow_ to lastRow_ can still
    // be a valid range.
    if (y < firstRow_ || y > lastRow_ || rows_ == 0) return;
    const FarPtr e = Advance(base_, static_cast<uint16_t>((y - firstRow_) * kEntryBytes));
    const int16_t v = static_cast<int16_t>(Clamp16(x));
    if (v < static_cast<int16_t>(memory_.ReadWord(e)))
        memory_.WriteWord(e, static_cast<uint16_t>(v));
    const FarPtr r = Advance(e, 2);
    // Not an else: a row's first point must replace both starting values, so x = 20 turns (641,
    // -2) into (20, 20).
    if (v > static_cast<int16_t>(memory_.ReadWord(r)))
        memory_.WriteWord(r, static_cast<uint16_t>(v));
}

// i is not checked; callers keep it within 0 to Rows() - 1.
bool SpanList::Row(int32_t i, int16_t* left, int16_t* right) const {
    const FarPtr e = Advance(base_, static_cast<uint16_t>(i * kEntryBytes));
    *left = static_cast<int16_t>(memory_.ReadWord(e));
    *right = static_cast<int16_t>(memory_.ReadWord(Advance(e, 2)));
    return *left <= *right;
}

}  // namespace sigma400
