// Circles and obrounds: outlines from the midpoint circle algorithm plotted around the pen,
// filled circles as the rows Line would draw, written plane by plane, filled obrounds as
// tracks with rounded ends.
#include <utility>

#include "display/plane_writer.h"
#include "display/tables.h"
#include "frame/driver.h"

namespace sigma400 {
namespace {

enum class OvalKind : uint8_t { Circle, Horizontal, Vertical };

// The second-order midpoint circle algorithm. The state is kept wide: for radii above 16,383
// the decision value and the south-east increment would leave 16 bits.
struct Midpoint {
    int32_t x, y, e, incE, incSE;

    explicit Midpoint(int32_t r) : x(0), y(r), e(1 - r), incE(1), incSE(1 - 2 * r) {}

    // One step east or south-east; reports whether it went south-east.
    bool Advance() {
        incE += 2;
        const bool southEast = e >= 0;
        if (southEast) {
            incSE += 4;
            e += incSE;
            --y;
        } else {
            incSE += 2;
            e += incE;
        }
        ++x;
        return southEast;
    }
};

// A row pair of a filled circle: the rows b below and above the centre, reaching a to either
// side.
struct Reach {
    int32_t a, b;
};

// The rows of a filled circle of radius r: calls rowPair(a, b) for each row pair in the order
// of the midpoint walk, and returns the last pair. x grows by one per step and y never grows,
// so the walk ends within r steps.
template <class RowPair>
Reach WalkRowPairs(int32_t r, RowPair&& rowPair) {
    Midpoint m(r);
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

// The largest radius whose rows, at most 2r + 1 = 121 pixels, one piece holds wherever they
// start: 7 pixels before them in the first byte leave 121 of the 128.
constexpr int32_t kOnePieceRadius = 60;

}  // namespace

void Driver::DrawOvalRel(int16_t dx, int16_t dy, uint16_t radiusX, uint16_t radiusY, uint8_t fill) {
    DrawOval(static_cast<int16_t>(s_.penX + dx), static_cast<int16_t>(s_.penY + dy), radiusX,
             radiusY, fill);
}

void Driver::DrawOval(int16_t centreX, int16_t centreY, uint16_t radiusX, uint16_t radiusY,
                      uint8_t fill) {
    s_.penX = centreX;
    s_.penY = centreY;
    // A radius of 32768 or more (a negative one, as the host writes it) reaches beyond every
    // world coordinate: such a shape draws nothing and leaves the pen at the centre.
    if (radiusX > 32767 || radiusY > 32767) return;
    if (int32_t{centreX} - radiusX > s_.windowXMax || int32_t{centreX} + radiusX < s_.windowXMin ||
        int32_t{centreY} - radiusY > s_.windowYMax || int32_t{centreY} + radiusY < s_.windowYMin) {
        return;
    }
    OvalKind kind = OvalKind::Circle;
    int32_t r = radiusX;
    int32_t d = 0;
    if (radiusX > radiusY) {
        kind = OvalKind::Horizontal;
        r = radiusY;
        d = radiusX - radiusY;
    } else if (radiusY > radiusX) {
        kind = OvalKind::Vertical;
        d = radiusY - radiusX;
    }
    if (radiusX == 0 || radiusY == 0) return;

    if (fill == 0) {
        OvalOutline(centreX, centreY, radiusX, radiusY);
    } else if (kind == OvalKind::Circle) {
        FilledCircle(centreX, centreY, r);
    } else if (kind == OvalKind::Horizontal) {
        // A radius of 16,384 or more asks for a track of width 32,768 or more, which
        // DrawTrack refuses; the pen then still ends at the track's second point.
        DrawTrack(static_cast<int16_t>(centreX - d), centreY, static_cast<int16_t>(centreX + d),
                  centreY, static_cast<uint16_t>(2 * radiusY + 1), 2);
    } else {
        DrawTrack(centreX, static_cast<int16_t>(centreY - d), centreX,
                  static_cast<int16_t>(centreY + d), static_cast<uint16_t>(2 * radiusX + 1), 2);
    }
}

void Driver::OvalOutline(int16_t centreX, int16_t centreY, uint16_t radiusX, uint16_t radiusY) {
    const auto line = [this](int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        Line(static_cast<int16_t>(x1), static_cast<int16_t>(y1), static_cast<int16_t>(x2),
             static_cast<int16_t>(y2));
    };
    // The straight sides come first; they move the pen, which the points then need back on
    // the centre.
    int32_t r = radiusX, dx = 0, dy = 0;
    if (radiusX > radiusY) {
        r = radiusY;
        dx = radiusX - radiusY;
        line(centreX - dx, centreY + radiusY, centreX + dx, centreY + radiusY);
        line(centreX - dx, centreY - radiusY, centreX + dx, centreY - radiusY);
    } else if (radiusY > radiusX) {
        dy = radiusY - radiusX;
        line(centreX + radiusX, centreY - dy, centreX + radiusX, centreY + dy);
        line(centreX - radiusX, centreY - dy, centreX - radiusX, centreY + dy);
    }
    s_.penX = centreX;
    s_.penY = centreY;

    // The eight symmetric points of (x, y), the right (lower) half moved out by dx (dy) and
    // the left (upper) half by -dx (-dy). Coincident points are plotted as often as they come.
    const auto plot = [this, dx, dy](int32_t x, int32_t y) {
        const int32_t points[8][2] = {{x + dx, y + dy},   {y + dx, x + dy},  {y + dx, -x - dy},
                                      {-y - dx, -x - dy}, {-y - dx, x + dy}, {x + dx, -y - dy},
                                      {-x - dx, -y - dy}, {-x - dx, y + dy}};
        for (const auto& p : points) {
            PlotRelativePoint(static_cast<int16_t>(p[0]), static_cast<int16_t>(p[1]));
        }
    };
    // x grows by one per step and y never grows, so the loop ends within r steps.
    Midpoint m(r);
    do {
        plot(m.x, m.y);
        m.Advance();
    } while (m.x < m.y);
    if (m.x == m.y) plot(m.x, m.y);
}

// A filled circle is the rows Line(centreX - a, y, centreX + a, y) of the midpoint walk would
// draw, one pair of rows (below and above the centre) per step. Each row takes Line's own
// arithmetic for a horizontal line: the row is dropped unless y lies in the window, the run
// is clamped to the window, both ends are mapped to the screen (a single pixel when they
// map to one), and the run is cut to the screen. The rows are then written plane by plane.
// Every row of the sequence is kept, the centre row twice: under XOR drawing a row drawn
// twice cancels. The combining operations commute, so the order of the rows is free.
void Driver::FilledCircle(int16_t centreX, int16_t centreY, int32_t r) {
    int count = 0;
    // Screen pixels x0..x1 (0 <= x0 <= x1 <= kMaxX) of the n rows starting at rows[]: pieces
    // of sixteen bytes from the run's first byte on, the last one moved back to end on the
    // row's last byte, so that no piece leaves the row; a piece never takes a pixel an earlier
    // piece of the row has taken.
    const auto addRun = [this, &count](const uint16_t* rows, int n, int x0, int x1) {
        if (count > kRowPieceCapacity - kRowPairPieces) {
            WriteRowPieces(count);
            count = 0;
        }
        int start = x0 >> 3 < 64 ? x0 >> 3 : 64;
        for (;;) {
            // Pixels p0..p1 of the piece's 128.
            const int p0 = x0 - 8 * start;
            const int p1 = x1 - 8 * start < 127 ? x1 - 8 * start : 127;
            RowPiece& piece = rowPieces_[count++];
            Store16(piece.mask, Load16(kPieceMasks.from[p0]) & Load16(kPieceMasks.to[p1]));
            piece.rows = static_cast<uint8_t>(n);
            for (int k = 0; k < n; ++k) piece.offset[k] = static_cast<uint16_t>(rows[k] + start);
            if (p1 == x1 - 8 * start) return;
            x0 = 8 * start + 128;
            start = start + 16 < 64 ? start + 16 : 64;
        }
    };

    Reach last{};
    // The offsets are scaled up by the zoom (low 16 bits) so that the mapping scales them
    // down again and the disc keeps r screen pixels at every zoom.
    const uint16_t zoom = s_.zoom;
    const auto scale = [zoom](int32_t v) -> int32_t {
        return zoom == 1 ? v : static_cast<uint16_t>(v * zoom);
    };
    const int32_t screenX = int32_t{centreX} - s_.windowXMin + s_.originX;
    const int32_t screenY = int32_t{centreY} - s_.windowYMin + s_.originY;
    if (zoom == 1 && centreX - r >= s_.windowXMin && centreX + r <= s_.windowXMax &&
        centreY - r >= s_.windowYMin && centreY + r <= s_.windowYMax && screenX - r >= 0 &&
        screenX + r <= kMaxX && screenY - r >= 0 && screenY + r <= kMaxY) {
        // The whole disc lies in the window and maps, unscaled, onto the screen: no row is
        // clamped or dropped, and each maps by the same shift.
        if (r <= kOnePieceRadius) {
            // One piece a row pair, and the walk's r + 1 row pairs fit the store. The rows go
            // straight into the first plane as the walk finds them, and from the store into
            // the others.
            bool walked = false;
            const auto first = [&](PlaneWindow window, auto op) {
                using Op = decltype(op);
                walked = true;
                RowPiece* piece = rowPieces_;
                last = WalkRowPairs(r, [&piece, window, screenX, screenY](int32_t a, int32_t b) {
                    const int x0 = screenX - a;
                    const int start = x0 >> 3 < 64 ? x0 >> 3 : 64;
                    const Bytes16 mask = Load16(kPieceMasks.from[x0 - 8 * start]) &
                                         Load16(kPieceMasks.to[screenX + a - 8 * start]);
                    Store16(piece->mask, mask);
                    piece->rows = 2;
                    for (int k = 0; k < 2; ++k) {
                        const auto offset = static_cast<uint16_t>(
                            kRowOffsetTable.row[k == 0 ? screenY + b : screenY - b] + start);
                        piece->offset[k] = offset;
                        Op::ApplyPiece(window + offset, piece->mask);
                    }
                    ++piece;
                });
                count = static_cast<int>(piece - rowPieces_);
            };
            const auto rest = [this, &count](PlaneWindow window, auto op) {
                CombinePieces<decltype(op)>(window, rowPieces_, count);
            };
            ForEachColourPlane(*this, first, rest);
            // Without a plane to draw into, the walk still places the pen.
            if (!walked) last = WalkRowPairs(r, [](int32_t, int32_t) {});
            count = 0;  // every plane written
        } else {
            last = WalkRowPairs(r, [&](int32_t a, int32_t b) {
                const uint16_t rows[2] = {kRowOffsetTable.row[screenY + b],
                                          kRowOffsetTable.row[screenY - b]};
                addRun(rows, 2, screenX - a, screenX + a);
            });
        }
    } else {
        const int16_t xMin = s_.windowXMin, xMax = s_.windowXMax;
        const int16_t yMin = s_.windowYMin, yMax = s_.windowYMax;
        last = WalkRowPairs(r, [&](int32_t a, int32_t b) {
            a = scale(a);
            b = scale(b);
            const auto x1 = static_cast<int16_t>(centreX - a);
            const auto x2 = static_cast<int16_t>(centreX + a);
            int16_t lo = x1 < x2 ? x1 : x2;
            int16_t hi = x1 < x2 ? x2 : x1;
            if (lo > xMax || hi < xMin) return;
            if (lo < xMin) lo = xMin;
            if (hi > xMax) hi = xMax;
            int sx0 = MapX(lo);
            int sx1 = MapX(hi);
            if (sx0 > sx1) std::swap(sx0, sx1);
            if (sx0 < 0) sx0 = 0;
            if (sx1 > kMaxX) sx1 = kMaxX;
            if (sx0 > sx1) return;

            uint16_t rows[2];
            int n = 0;
            for (const int32_t y : {centreY + b, centreY - b}) {
                const auto wy = static_cast<int16_t>(y);
                if (wy < yMin || wy > yMax) continue;
                const int sy = MapY(wy);
                if (sy >= 0 && sy <= kMaxY) rows[n++] = kRowOffsetTable.row[sy];
            }
            if (n > 0) addRun(rows, n, sx0, sx1);
        });
    }
    if (count > 0) WriteRowPieces(count);
    // Line leaves the pen on its second point: the end of the last row above the centre.
    s_.penX = static_cast<int16_t>(centreX + scale(last.a));
    s_.penY = static_cast<int16_t>(centreY - scale(last.b));
}

// Kept out of line so that the window stays one pointer instead of being rebuilt from the
// card's storage for every piece.
template <class Op>
[[gnu::noinline]] void Driver::CombinePieces(PlaneWindow window, const RowPiece* pieces,
                                             int count) {
    const auto combine = [window](const RowPiece& piece) {
        Op::ApplyPiece(window + piece.offset[0], piece.mask);
        if (piece.rows == 2) Op::ApplyPiece(window + piece.offset[1], piece.mask);
    };
    // Four pieces a round: the loop's own steps are shared.
    const RowPiece* end = pieces + count;
    for (; end - pieces >= 4; pieces += 4) {
        combine(pieces[0]);
        combine(pieces[1]);
        combine(pieces[2]);
        combine(pieces[3]);
    }
    for (; pieces != end; ++pieces) combine(*pieces);
}

void Driver::WriteRowPieces(int count) {
    const RowPiece* pieces = rowPieces_;
    ForEachColourPlane(*this, [pieces, count](PlaneWindow window, auto op) {
        CombinePieces<decltype(op)>(window, pieces, count);
    });
}

}  // namespace sigma400
