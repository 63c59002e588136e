// Copies between display memory and the ScratchBuffer: a saved rectangle of all four planes
// that can be put back once, and one-bit snapshots of whole screen rows. The buffer is host
// memory, reached through far pointers like every other block of it.
#include <type_traits>

#include "display/plane_writer.h"
#include "display/tables.h"
#include "frame/driver.h"

namespace sigma400 {

// Host memory's copies take a whole segment's count on both sides of the platform seam, so a
// copy of 65,536 bytes means the same in the image as in the hosted model.
static_assert(std::is_same_v<decltype(&HostMemory::WriteBytes),
                             void (HostMemory::*)(FarPtr, const uint8_t*, HostByteCount)>);
static_assert(std::is_same_v<decltype(&HostMemory::ReadBytes),
                             void (HostMemory::*)(FarPtr, uint8_t*, HostByteCount) const>);
static_assert(std::is_same_v<decltype(&HostMemory::FillBytes),
                             void (HostMemory::*)(FarPtr, uint8_t, HostByteCount)>);

namespace {

constexpr uint16_t kRowBytes = CardFacts::kRowBytes;
// Whole snapshot rows the buffer holds: 204 (16,320 bytes).
constexpr uint16_t kSnapshotRowsMax = kScratchBytes / kRowBytes;

// Whether there is a ScratchBuffer to copy into. DOS hands out blocks inside conventional
// memory, so the 16 KB never wrap past the end of the address space; the check keeps it so
// whatever the segment.
bool ScratchUsable(const Driver& d) {
    return d.HasScratch() &&
           LinearAddress(d.State().scratchFirstHalf) + kScratchBytes <= HostMemory::kSize;
}

// n bytes of a plane's row into host memory, and back. With the wide plane operations the
// window is a plain pointer, which goes to host memory's copies as it is; otherwise the bytes
// go through a row of the driver's own.
template <class Window>
void PlaneRowToHost(HostMemory& memory, FarPtr to, Window from, uint16_t n) {
    if constexpr (kWidePlaneOps) {
        memory.WriteBytes(to, from, n);
    } else {
        uint8_t row[kRowBytes];
        CopyFromWindow(row, from, n);
        memory.WriteBytes(to, row, n);
    }
}
template <class Window>
void HostToPlaneRow(const HostMemory& memory, FarPtr from, Window to, uint16_t n) {
    if constexpr (kWidePlaneOps) {
        memory.ReadBytes(from, to, n);
    } else {
        uint8_t row[kRowBytes];
        memory.ReadBytes(from, row, n);
        CopyToWindow(to, row, n);
    }
}

// to |= a plane's row, eight bytes at a time with the wide plane operations.
template <class Window>
void OrRow(uint8_t* to, Window from) {
    if constexpr (kWidePlaneOps) {
        for (uint16_t i = 0; i < kRowBytes; i += 8) {
            uint64_t a, b;
            __builtin_memcpy(&a, to + i, 8);
            __builtin_memcpy(&b, from + i, 8);
            a |= b;
            __builtin_memcpy(to + i, &a, 8);
        }
    } else {
        for (uint16_t i = 0; i < kRowBytes; ++i) to[i] = static_cast<uint8_t>(to[i] | from[i]);
    }
}

}  // namespace

// The rectangle is widened to whole bytes and kept plane by plane, plane 0 first, each
// plane's rows top down without gaps.
//
// Guards for calls outside the host's limits, each chosen so that nothing is read or written
// outside the planes and the buffer:
// - Corners beyond the screen are cut to 0..639 x 0..399.
// - Reversed corners (x1 > x2 or y1 > y2 after the cut, which includes a rectangle wholly
//   off the screen) and a missing ScratchBuffer save nothing: the call still replaces any
//   rectangle held before, so regionSaved becomes 0 and a following RestoreRegion does
//   nothing. The other fields keep their values.
// - A rectangle of more than 16,384 bytes in its four planes keeps only as many rows from
//   the top as fit; savedRegionRows records that number, so RestoreRegion puts back exactly
//   what was kept.
void Driver::SaveRegion(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    int left = x1 < 0 ? 0 : x1;
    int top = y1 < 0 ? 0 : y1;
    const int right = x2 > kMaxX ? kMaxX : x2;
    const int bottom = y2 > kMaxY ? kMaxY : y2;
    if (!ScratchUsable(*this) || left > right || top > bottom) {
        s_.regionSaved = 0;
        return;
    }
    s_.regionSaved = 0xFF;
    left &= ~7;
    const uint16_t start = PixelAddress(left, top);
    const uint16_t bytesPerRow = static_cast<uint16_t>((right - left) / 8 + 1);
    uint16_t rows = static_cast<uint16_t>(bottom - top + 1);
    const uint16_t rowsThatFit = static_cast<uint16_t>(kScratchBytes / 4 / bytesPerRow);
    if (rows > rowsThatFit) rows = rowsThatFit;
    s_.savedRegionStart = FarPtr{Card::kWindowSegment, start};
    s_.savedRegionBytesPerRow = bytesPerRow;
    s_.savedRegionRows = rows;

    FarPtr to = s_.scratchFirstHalf;
    ForEachPlane(*this, 0x0F, [&](PlaneWindow window, int) {
        uint16_t offset = start;
        for (uint16_t r = 0; r < rows; ++r) {
            PlaneRowToHost(m_.memory, to, window + offset, bytesPerRow);
            to = Advance(to, bytesPerRow);
            offset = RowStepDown(offset);
        }
    });
}

// Without a ScratchBuffer (released since the save) the restore is spent and copies
// nothing.
void Driver::RestoreRegion() {
    if (s_.regionSaved == 0) return;
    s_.regionSaved = 0;
    if (!ScratchUsable(*this)) return;
    FarPtr from = s_.scratchFirstHalf;
    const uint16_t bytesPerRow = s_.savedRegionBytesPerRow;
    ForEachPlane(*this, 0x0F, [&](PlaneWindow window, int) {
        uint16_t offset = s_.savedRegionStart.offset;
        for (uint16_t r = 0; r < s_.savedRegionRows; ++r) {
            HostToPlaneRow(m_.memory, from, window + offset, bytesPerRow);
            from = Advance(from, bytesPerRow);
            offset = RowStepDown(offset);
        }
    });
}

// Row i of the band goes to offset 80 x i: each byte is the OR of the four planes' bytes, so
// a bit is set wherever the pixel's colour is not 0. Each row is read from the four planes in
// turn (plane 0 copied, planes 1 to 3 ORed in) and written once, which gives the same bytes
// as reading the four planes byte by byte and leaves plane 3 selected as that does.
//
// Guards for calls outside the host's limits:
// - The descriptor is always written; without a ScratchBuffer its segment is 0, as
//   GetScratchBuffer reports, and nothing is cleared or copied.
// - The clear of 80 x rowCount bytes (modulo 65,536) stops at the end of the buffer.
// - Rows are copied only from firstRow to the last screen row, never more than the 204
//   whole rows the buffer holds: firstRow beyond 399 or rowCount 0 copies nothing.
void Driver::SnapshotRows(uint16_t firstRow, uint16_t rowCount, FarPtr descriptorOut) {
    m_.memory.WriteWord(descriptorOut, 0);
    m_.memory.WriteWord(Advance(descriptorOut, 2), s_.scratchFirstHalf.segment);
    m_.memory.WriteWord(Advance(descriptorOut, 4), kRowBytes);
    if (!ScratchUsable(*this)) return;

    uint16_t clear = static_cast<uint16_t>(kRowBytes * rowCount);
    if (clear > kScratchBytes) clear = kScratchBytes;
    m_.memory.FillBytes(s_.scratchFirstHalf, 0, clear);

    if (firstRow > kMaxY) return;
    uint16_t rows = rowCount;
    if (rows > kMaxY + 1 - firstRow) rows = static_cast<uint16_t>(kMaxY + 1 - firstRow);
    if (rows > kSnapshotRowsMax) rows = kSnapshotRowsMax;
    if (rows == 0) return;

    uint16_t offset = kRowOffsetTable.row[firstRow];
    FarPtr to = s_.scratchFirstHalf;
    for (uint16_t r = 0; r < rows; ++r, to = Advance(to, kRowBytes)) {
        uint8_t row[kRowBytes];
        ForEachPlane(
            *this, 0x0F,
            [&](PlaneWindow window, int) { CopyFromWindow(row, window + offset, kRowBytes); },
            [&](PlaneWindow window, int) { OrRow(row, window + offset); });
        m_.memory.WriteBytes(to, row, kRowBytes);
        offset = RowStepDown(offset);
    }
}

}  // namespace sigma400
