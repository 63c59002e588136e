// Filled circles: the rows Line would draw for each step of the midpoint walk, cut into
// pieces of sixteen bytes and written plane by plane.
//
// A filled circle is the rows Line(centreX - a, y, centreX + a, y) of the midpoint walk would
// draw, one pair of rows (below and above the centre) per step. Each row takes Line's own
// arithmetic for a horizontal line (ClampRun, the view's mapping, the cut to the screen): the
// row is dropped unless y lies in the window, the run is clamped to the window, both ends are
// mapped to the screen (a single pixel when they map to one), and the run is cut to the
// screen. Every row of the sequence is kept, the centre row twice: under XOR drawing a row
// drawn twice cancels. The combining operations commute, so the order of the rows is free.
#include "display/plane_writer.h"
#include "display/tables.h"
#include "frame/driver.h"
#include "lines/line_internals.h"
#include "shapes/geometry.h"
#include "shapes/shape_internals.h"

namespace sigma400 {
namespace {

// A row pair of a filled circle: the rows b below and above the centre, reaching a to either
// side.
struct Reach {
    int32_t a, b;
};

// The rows of a filled circle of radius r: calls rowPair(a, b) for each row pair in the order
// of the midpoint walk, and returns the last pair. x grows by one per step and y never grows,
// so the walk ends within r steps.
template <class RowPair>
constexpr Reach WalkRowPairs(int32_t r, RowPair&& rowPair) {
    shapes::Midpoint m(r);
    Reach last{};
    const auto visit = [&rowPair, &last](int32_t a, int32_t b) {
        rowPair(a, b);
        last = {a, b};
    };
    do {
        visit(m.y, m.x);
        const int32_t x = m.x, y = m.y;
        if (m.Advance()) visit(x, y);
    } while (m.x < m.y);
    if (m.x == m.y) visit(m.y, m.x);
    return last;
}

// The offsets of a row pair scaled up by the zoom (low 16 bits), so that the mapping scales
// them down again and the disc keeps r screen pixels at every zoom.
inline int32_t ScaleByZoom(int32_t v, uint16_t zoom) {
    return zoom == 1 ? v : static_cast<uint16_t>(v * zoom);
}

#if !defined(SIGMA400_NARROW_PLANE_OPS)

// Masks of sixteen bytes, 128 pixels: from[p] holds pixels p to 127, to[p] pixels 0 to p, so
// that pixels p0..p1 are the bytewise AND of from[p0] and to[p1].
struct PieceMasks {
    uint8_t from[128][16];
    uint8_t to[128][16];
};

constexpr PieceMasks MakePieceMasks() {
    PieceMasks t{};
    for (int p = 0; p < 128; ++p) {
        for (int j = 0; j < 16; ++j) {
            t.from[p][j] = j < p / 8 ? 0 : j == p / 8 ? kLeftMaskTable[p % 8] : 0xFF;
            t.to[p][j] = j < p / 8 ? 0xFF : j == p / 8 ? kRightMaskTable[p % 8] : 0;
        }
    }
    return t;
}

inline constexpr PieceMasks kPieceMasks = MakePieceMasks();

// The defining property, checked on every entry: pixel q of from[p] is set exactly when
// q >= p, of to[p] exactly when q <= p.
constexpr bool PieceMasksHold() {
    for (int p = 0; p < 128; ++p) {
        for (int q = 0; q < 128; ++q) {
            const bool from = (kPieceMasks.from[p][q / 8] >> (7 - q % 8)) & 1;
            const bool to = (kPieceMasks.to[p][q / 8] >> (7 - q % 8)) & 1;
            if (from != (q >= p) || to != (q <= p)) return false;
        }
    }
    return true;
}
static_assert(PieceMasksHold());

// The largest radius whose rows, at most 2r + 1 = 121 pixels, one piece holds wherever they
// start: 7 pixels before them in the first byte leave 121 of the 128.
constexpr int32_t kOnePieceRadius = 60;

// The first byte of the piece that begins with pixel x's byte, held back to byte 64 so that
// the sixteen bytes never leave the row.
inline int PieceStart(int x) {
    return x >> 3 < 64 ? x >> 3 : 64;
}

// The mask of pixels p0..p1 (0 <= p0 <= p1 <= 127) of a piece, written to out.
inline void PieceMask(uint8_t* out, int p0, int p1) {
    Store16(out, Load16(kPieceMasks.from[p0]) & Load16(kPieceMasks.to[p1]));
}

// Screen pixels x0..x1 (0 <= x0 <= x1 <= kMaxX) of the n rows starting at rows[], from
// pieces[0] on: pieces of sixteen bytes from the run's first byte on, the last one moved back
// to end on the row's last byte, so that no piece leaves the row; a piece never takes a pixel
// an earlier piece of the row has taken. Returns the number of pieces then held.
inline int AddRunPieces(RowPiece* pieces, int count, const uint16_t* rows, int n, int x0, int x1) {
    int start = PieceStart(x0);
    for (;;) {
        // Pixels p0..p1 of the piece's 128.
        const int p0 = x0 - 8 * start;
        const int p1 = x1 - 8 * start < 127 ? x1 - 8 * start : 127;
        RowPiece& piece = pieces[count++];
        PieceMask(piece.mask, p0, p1);
        piece.rows = static_cast<uint8_t>(n);
        for (int k = 0; k < n; ++k) piece.offset[k] = static_cast<uint16_t>(rows[k] + start);
        if (p1 == x1 - 8 * start) return count;
        x0 = 8 * start + 128;
        start = PieceStart(x0);
    }
}

// The screen rows ys[0], ys[1] of a disc of at most kOnePieceRadius, pixels x0..x1, as its
// one piece.
inline void AddPairPiece(RowPiece* piece, const int* ys, int x0, int x1) {
    const int start = PieceStart(x0);
    PieceMask(piece->mask, x0 - 8 * start, x1 - 8 * start);
    piece->rows = 2;
    for (int k = 0; k < 2; ++k) {
        piece->offset[k] = static_cast<uint16_t>(kRowOffsetTable.row[ys[k]] + start);
    }
}

// One piece into the plane window, in each of its `rows` rows (1 or 2).
template <class Op>
inline void ApplyPiece(PlaneWindow window, const RowPiece& piece, int rows) {
    Op::ApplyPiece(window + piece.offset[0], piece.mask);
    if (rows == 2) Op::ApplyPiece(window + piece.offset[1], piece.mask);
}

// A piece from the store: its count of rows is read only after the first write, where the
// comparison takes it straight from the piece and holds no register across the write.
template <class Op>
inline void ApplyStoredPiece(PlaneWindow window, const RowPiece& piece) {
    Op::ApplyPiece(window + piece.offset[0], piece.mask);
    if (piece.rows == 2) Op::ApplyPiece(window + piece.offset[1], piece.mask);
}

#else

// A byte at a time a piece is the row's whole run, so every disc on the screen goes the way
// of the small ones.
constexpr int32_t kOnePieceRadius = Driver::kMaxY / 2;

// The run of screen pixels x0..x1 (0 <= x0 <= x1 <= kMaxX) of the n rows starting at rows[]
// as one piece, pieces[count]; returns the number of pieces then held.
[[gnu::always_inline]] inline int AddRunPieces(RowPiece* pieces, int count, const uint16_t* rows,
                                               int n, int x0, int x1) {
    RowPiece* const piece = pieces + count;
    const auto first = static_cast<uint16_t>(static_cast<unsigned>(x0) >> 3);
    const auto last = static_cast<uint16_t>(static_cast<unsigned>(x1) >> 3);
    piece->bytes = static_cast<uint8_t>(last - first + 1);
    piece->firstMask = kLeftMaskTable[x0 & 7];
    piece->lastMask = kRightMaskTable[x1 & 7];
    if (first == last) piece->firstMask = static_cast<uint8_t>(piece->firstMask & piece->lastMask);
    piece->rows = static_cast<uint8_t>(n);
    for (int k = 0; k < n; ++k) piece->offset[k] = static_cast<uint16_t>(rows[k] + first);
    return count + 1;
}

// The run of a piece in one row from p on: its first byte, the whole bytes, its last byte.
template <class Op>
[[gnu::always_inline]] inline void ApplyRun(PlaneWindow p, int bytes, uint8_t firstMask,
                                            uint8_t lastMask) {
    Op::Apply(p, firstMask);
    if (bytes == 1) return;
    Op::Whole(p + 1, bytes - 2);
    Op::Apply(p + bytes - 1, lastMask);
}
// The screen rows ys[0], ys[1] of a disc, pixels x0..x1, as its one piece.
[[gnu::always_inline]] inline void AddPairPiece(RowPiece* piece, const int* ys, int x0, int x1) {
    const uint16_t rows[2] = {kRowOffsetTable.row[ys[0]], kRowOffsetTable.row[ys[1]]};
    AddRunPieces(piece, 0, rows, 2, x0, x1);
}

// One piece into the plane window, in each of its `rows` rows (1 or 2). The piece's fields
// are read before the writes into the window.
template <class Op>
[[gnu::always_inline]] inline void ApplyPiece(PlaneWindow window, const RowPiece& piece, int rows) {
    const int bytes = piece.bytes;
    const uint8_t firstMask = piece.firstMask;
    const uint8_t lastMask = piece.lastMask;
    const uint16_t second = piece.offset[1];
    ApplyRun<Op>(window + piece.offset[0], bytes, firstMask, lastMask);
    if (rows == 2) ApplyRun<Op>(window + second, bytes, firstMask, lastMask);
}
// A piece from the store, in its own count of rows.
template <class Op>
[[gnu::always_inline]] inline void ApplyStoredPiece(PlaneWindow window, const RowPiece& piece) {
    ApplyPiece<Op>(window, piece, piece.rows);
}

#endif

// A disc of at most kOnePieceRadius keeps all its pieces in the store at once, one a row
// pair: checked for every such radius by walking its rows.
constexpr bool OnePieceDiscsFit() {
    for (int32_t r = 0; r <= kOnePieceRadius; ++r) {
        int pairs = 0;
        WalkRowPairs(r, [&pairs](int32_t, int32_t) { ++pairs; });
        if (pairs > ShapeStorage::kRowPieceCapacity) return false;
    }
    return true;
}
static_assert(OnePieceDiscsFit());

// Combines count pieces with one plane's window by Op. Kept out of line so that the window
// stays one pointer instead of being rebuilt from the card's storage for every piece.
template <class Op>
[[gnu::noinline]] void ApplyPieces(PlaneWindow window, const RowPiece* pieces, int count) {
    const RowPiece* end = pieces + count;
    // Four pieces of sixteen bytes a round: the loop's own steps are shared. A byte at a
    // time, the piece's own work outweighs the loop's.
    if constexpr (kWidePlaneOps) {
        for (; end - pieces >= 4; pieces += 4) {
            ApplyStoredPiece<Op>(window, pieces[0]);
            ApplyStoredPiece<Op>(window, pieces[1]);
            ApplyStoredPiece<Op>(window, pieces[2]);
            ApplyStoredPiece<Op>(window, pieces[3]);
        }
    }
    for (; pieces != end; ++pieces) ApplyStoredPiece<Op>(window, *pieces);
}

// The driver's store of pieces, written into the planes whenever it fills and at the end.
class PieceStore {
  public:
    explicit PieceStore(Driver& d) : d_(d), pieces_(d.shapeStorage.rowPieces) {}

    // Screen pixels x0..x1 (0 <= x0 <= x1 <= kMaxX) of the n rows starting at rows[], as
    // AddRunPieces cuts them.
    void AddRun(const uint16_t* rows, int n, int x0, int x1) {
        if (count_ > ShapeStorage::kRowPieceCapacity - ShapeStorage::kRowPairPieces) WriteOut();
        count_ = AddRunPieces(pieces_, count_, rows, n, x0, x1);
    }

    // Every piece into every plane of the colour, in the drawing mode; the store is then
    // empty.
    void WriteOut() {
        if (count_ == 0) return;
        const RowPiece* pieces = pieces_;
        const int count = count_;
        ForEachColourPlane(d_, [pieces, count](PlaneWindow window, auto op) {
            ApplyPieces<decltype(op)>(window, pieces, count);
        });
        count_ = 0;
    }

  private:
    Driver& d_;
    RowPiece* pieces_;
    int count_ = 0;
};

// A disc of at most kOnePieceRadius on the screen around (screenX, screenY): one piece a row
// pair, and its row pairs fit the store (OnePieceDiscsFit). The rows go straight into the first
// plane as the walk finds them, and from the store into the others.
Reach OnePieceDisc(Driver& d, int screenX, int screenY, int32_t r) {
    RowPiece* const pieces = d.shapeStorage.rowPieces;
    int count = 0;
    bool walked = false;
    Reach last{};
    const auto first = [&](PlaneWindow window, auto op) {
        using Op = decltype(op);
        walked = true;
        RowPiece* piece = pieces;
        last = WalkRowPairs(r, [&piece, window, screenX, screenY](int32_t a, int32_t b) {
            const int ys[2] = {screenY + b, screenY - b};
            AddPairPiece(piece, ys, screenX - a, screenX + a);
            ApplyPiece<Op>(window, *piece, 2);
            ++piece;
        });
        count = static_cast<int>(piece - pieces);
    };
    const auto rest = [pieces, &count](PlaneWindow window, auto op) {
        ApplyPieces<decltype(op)>(window, pieces, count);
    };
    ForEachColourPlane(d, first, rest);
    // Without a plane to draw into, the walk still places the pen.
    if (!walked) last = WalkRowPairs(r, [](int32_t, int32_t) {});
    return last;
}

// A disc that lies wholly in the window and maps, unscaled, onto the screen around (screenX,
// screenY): no row is clamped or dropped, and each maps by the same shift.
Reach OnScreenDisc(Driver& d, int screenX, int screenY, int32_t r) {
    if (r <= kOnePieceRadius) return OnePieceDisc(d, screenX, screenY, r);
    PieceStore store(d);
    const Reach last = WalkRowPairs(r, [&](int32_t a, int32_t b) {
        const uint16_t rows[2] = {kRowOffsetTable.row[screenY + b],
                                  kRowOffsetTable.row[screenY - b]};
        store.AddRun(rows, 2, screenX - a, screenX + a);
    });
    store.WriteOut();
    return last;
}

// Every other disc: each row clamped to the window and mapped as Line clamps and maps a
// horizontal line, the offsets scaled by the zoom.
Reach ClippedDisc(Driver& d, int16_t centreX, int16_t centreY, int32_t r) {
    const DriverState& s = d.State();
    PieceStore store(d);
    const Reach last = WalkRowPairs(r, [&](int32_t a, int32_t b) {
        a = ScaleByZoom(a, s.zoom);
        b = ScaleByZoom(b, s.zoom);
        const auto x1 = static_cast<int16_t>(centreX - a);
        const auto x2 = static_cast<int16_t>(centreX + a);
        // The two rows share their run: the clamp and the mapping of x are the same for both.
        uint16_t rows[2];
        int n = 0;
        int sx0 = 0, sx1 = 0;
        const int32_t ys[2] = {centreY + b, centreY - b};
        for (const int32_t y : ys) {
            const auto wy = static_cast<int16_t>(y);
            int16_t lo, hi;
            if (!ClampRun(wy, s.windowYMin, s.windowYMax, x1, x2, s.windowXMin, s.windowXMax, lo,
                          hi)) {
                continue;
            }
            if (n == 0) {
                sx0 = d.MapX(lo);
                sx1 = d.MapX(hi);
                if (!CutRunToScreen(sx0, sx1)) return;
            }
            const int sy = d.MapY(wy);
            if (sy >= 0 && sy <= Driver::kMaxY) rows[n++] = kRowOffsetTable.row[sy];
        }
        if (n > 0) store.AddRun(rows, n, sx0, sx1);
    });
    store.WriteOut();
    return last;
}

}  // namespace

void FilledCircle(Driver& d, int16_t centreX, int16_t centreY, int32_t r) {
    DriverState& s = d.State();
    const int32_t screenX = int32_t{centreX} - s.windowXMin + s.originX;
    const int32_t screenY = int32_t{centreY} - s.windowYMin + s.originY;
    const bool onScreen =
        s.zoom == 1 && centreX - r >= s.windowXMin && centreX + r <= s.windowXMax &&
        centreY - r >= s.windowYMin && centreY + r <= s.windowYMax && screenX - r >= 0 &&
        screenX + r <= Driver::kMaxX && screenY - r >= 0 && screenY + r <= Driver::kMaxY;
    const Reach last =
        onScreen ? OnScreenDisc(d, screenX, screenY, r) : ClippedDisc(d, centreX, centreY, r);
    // Line leaves the pen on its second point: the end of the last row above the centre.
    s.penX = static_cast<int16_t>(centreX + ScaleByZoom(last.a, s.zoom));
    s.penY = static_cast<int16_t>(centreY - ScaleByZoom(last.b, s.zoom));
}

}  // namespace sigma400
