// The shape subsystem's working storage, held by the Driver.
#pragma once

#include <cstdint>

namespace sigma400 {

// A filled circle's rows are cut into pieces, sixteen bytes of a row with the pixels the
// circle sets in them, and then written plane by plane. The two rows of a pair share their
// pieces: a piece holds the offsets of one or both. A row of 640 pixels takes at most six
// pieces, and so does a row pair; a longer sequence of rows is written out whenever the store
// fills up.
struct alignas(16) RowPiece {
    uint8_t mask[16];
    uint16_t offset[2];  // of the first byte; the sixteen bytes never leave the row
    uint8_t rows;        // 1 or 2 offsets
};

struct ShapeStorage {
    static constexpr int kRowPieceCapacity = 256;
    static constexpr int kRowPairPieces = 6;
    RowPiece rowPieces[kRowPieceCapacity];
};

}  // namespace sigma400
