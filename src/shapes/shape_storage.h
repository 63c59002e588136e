// The shape subsystem's working storage, held by the Driver.
#pragma once

#include <cstdint>

#include "platform/seam_types.h"

namespace sigma400 {

// A filled circle's rows are cut into pieces and then written plane by plane. The two rows of
// a pair share their pieces: a piece holds the offsets of one or both. A longer sequence of
// rows than the store holds is written out whenever the store fills up.
#if defined(SIGMA400_NARROW_PLANE_OPS)
// A byte at a time, a piece is a row's whole run: its first byte with firstMask, the whole
// bytes after it, and its last byte with lastMask (a run in one byte has only firstMask).
// A disc on the screen has a radius of at most (kHeight - 1) / 2, and the walk gives at most
// r + 2 row pairs: the store holds them all.
struct RowPiece {
    uint16_t offset[2];  // of the run's first byte in either row
    uint8_t rows;        // 1 or 2 offsets
    uint8_t bytes;       // bytes the run touches, 1 to kRowBytes
    uint8_t firstMask, lastMask;
};

struct ShapeStorage {
    static constexpr int kRowPairPieces = 1;
    static constexpr int kRowPieceCapacity = (CardFacts::kHeight - 1) / 2 + 2;
    RowPiece rowPieces[kRowPieceCapacity] = {};
};
#else
// With the wide plane operations a piece is sixteen bytes of a row with the pixels the circle
// sets in them, combined with the screen in one step. A row of 640 pixels takes at most six
// pieces, and so does a row pair.
struct alignas(16) RowPiece {
    uint8_t mask[16];
    uint16_t offset[2];  // of the first byte; the sixteen bytes never leave the row
    uint8_t rows;        // 1 or 2 offsets
};

struct ShapeStorage {
    static constexpr int kRowPieceCapacity = 256;
    static constexpr int kRowPairPieces = 6;
    RowPiece rowPieces[kRowPieceCapacity] = {};
};
#endif

}  // namespace sigma400
