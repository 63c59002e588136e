// The SpanList: the leftmost and rightmost world x recorded in every world row of the window,
// kept at the start of the ScratchBuffer. The arc band and the general track fill walk their
// borders into it and then draw one run per row.
#pragma once

#include <cstdint>

#include "frame/driver_state.h"
#include "platform/machine.h"

namespace sigma400 {

class SpanList {
  public:
    static constexpr int32_t kEntryBytes = 4;
    // The whole ScratchBuffer holds 16,384 bytes; the list never reaches beyond it.
    static constexpr int32_t kMaxEntries = kScratchBytes / kEntryBytes;

    // The last row of the view: the rows of the window, but none below the world row that
    // lands on screen row 399 at zoom 1. Computed wide, so that extreme windows and origins do
    // not wrap, and kept within the 16-bit world range. Below windowYMin when the view has no
    // rows. A shape that draws through Line tests against this row.
    static int32_t LastViewRow(const DriverState& s);

    // The last list row L: the last row of the view, further kept within kMaxEntries rows of
    // windowYMin (an origin far above the screen would otherwise ask for more rows than the
    // ScratchBuffer holds). Only what is recorded into the list needs this cap.
    static int32_t LastRow(const DriverState& s);

    SpanList(HostMemory& memory, const DriverState& s);

    // Sets every entry to its starting value and reports whether there is anything to record
    // into. There is not when no ScratchBuffer exists (the list is never written to segment 0)
    // or when L lies above windowYMin.
    bool Begin();

    // With a window reversed across (windowXMin more than 3 units right of windowXMax) the
    // starting values (windowXMax + 2, windowXMin - 2) read as a run, and a fill that draws
    // every run would draw rows no point reached. A fill that tells untouched rows apart by
    // leftmost > rightmost calls this before Begin: untouched rows then start as
    // (32767, -32768). The arc band needs no such help: it passes over every row whose run
    // misses the window.
    void KeepUntouchedRowsEmpty();

    int32_t FirstRow() const { return firstRow_; }
    int32_t Last() const { return lastRow_; }
    int32_t Rows() const { return rows_; }

    // Widens row y's run to take in x. Rows outside the list are passed over; x is not clipped
    // but kept in the 16-bit range the entries hold.
    void Record(int32_t x, int32_t y);

    // Entry i's run; false when no point reached the row.
    bool Row(int32_t i, int16_t* left, int16_t* right) const;

  private:
    HostMemory& memory_;
    FarPtr base_;
    int32_t firstRow_;
    int32_t lastRow_;
    int32_t rows_ = 0;
    int16_t startLeft_;
    int16_t startRight_;
};

}  // namespace sigma400
