// The glyphs and indexes of StrokeFont.
#include "text/stroke_font.h"

namespace sigma400 {
namespace {

using stroke_words::D;
using stroke_words::M;

// Holds the vector glyphs as chains of relative strokes and pen moves, and indexes them by
// character code in kStrokeFont. RenderStrokeText picks a chain from the main index, or from the
// alternate one for a first character below 32 after the marker, and DrawStrokeGlyph multiplies
// its offsets by the size until it reads the 0 word. No advance width is stored: where one glyph
// leaves the pen, the next one starts. The offsets of a printable glyph must therefore add up to
// (8, 0), moves included, and an edit to one stroke has to be balanced in another word of the same
// chain.
constexpr uint16_t kSpace[] = {M(8, 0), 0};
// A square spiral filling the cell
constexpr uint16_t kChar127[] = {D(0, -7), D(6, 0),  D(0, 7),  D(-5, 0), D(0, -6),
                                 D(4, 0),  D(0, 5),  D(-3, 0), D(0, -4), D(2, 0),
                                 D(0, 3),  D(-1, 0), D(0, -2), M(5, 4),  0};

// Symbol glyphs of the main index; they do not follow the 8-unit advance.
// Wedge 8 long, 3 high, thick end at the left
constexpr uint16_t kSymbol0[] = {D(8, 0), D(-8, -3), D(0, 3), 0};
// Wedge 8 long, 3 high, thick end at the right
constexpr uint16_t kSymbol1[] = {D(8, 0), D(0, -3), D(-8, 3), 0};
// Chevron pointing right with centre line
constexpr uint16_t kSymbol2[] = {D(8, -3), D(-8, -3), M(0, 3), D(8, 0), 0};
// Chevron pointing left with centre line
constexpr uint16_t kSymbol3[] = {M(8, 0), D(-8, -3), D(8, -3), M(0, 3), D(-8, 0), 0};
// Two chevrons pointing outwards, joined by a centre line
constexpr uint16_t kSymbol4[] = {M(8, 0),  D(-8, -3), D(8, -3),  M(2, 0), D(8, 3),
                                 D(-8, 3), M(8, -3),  D(-18, 0), 0};
// Open chevron pointing right
constexpr uint16_t kSymbol5[] = {D(8, -3), D(-8, -3), 0};
// Open chevron pointing left
constexpr uint16_t kSymbol6[] = {M(8, 0), D(-8, -3), D(8, -3), 0};
// Cross, 6 by 6
constexpr uint16_t kSymbol7[] = {D(6, -6), M(-6, 0), D(6, 6), 0};
// Arch, 4 wide, 6 high
constexpr uint16_t kSymbol8[] = {D(0, -5), D(1, -1), D(2, 0), D(1, 1), D(0, 5), 0};
// Triangle pointing down
constexpr uint16_t kSymbol9[] = {M(0, -6), D(6, 0), D(-3, 6), D(-3, -6), 0};
// Triangle pointing right
constexpr uint16_t kSymbol10[] = {D(0, -6), D(6, 3), D(-6, 3), 0};
// Triangle pointing left
constexpr uint16_t kSymbol11[] = {M(0, -3), D(6, -3), D(0, 6), D(-6, -3), 0};
// Diamond with horizontal diagonal, on a baseline segment
constexpr uint16_t kSymbol12[] = {D(6, 0),  M(-3, 0),  D(-3, -3), D(3, -3), D(3, 3),
                                  D(-3, 3), M(-3, -3), D(6, 0),   0};
// Diamond with horizontal diagonal, under a top segment
constexpr uint16_t kSymbol13[] = {M(0, -6), D(6, 0),  M(-3, 6),  D(-3, -3), D(3, -3),
                                  D(3, 3),  D(-3, 3), M(-3, -3), D(6, 0),   0};
// Diamond
constexpr uint16_t kSymbol14[] = {M(3, 0), D(-3, -3), D(3, -3), D(3, 3), D(-3, 3), 0};
// Diamond under a top segment
constexpr uint16_t kSymbol15[] = {M(0, -6), D(6, 0), M(-3, 6), D(-3, -3),
                                  D(3, -3), D(3, 3), D(-3, 3), 0};
// Diamond on a baseline segment
constexpr uint16_t kSymbol16[] = {D(6, 0), M(-3, 0), D(-3, -3), D(3, -3), D(3, 3), D(-3, 3), 0};
// Top and right side of a square
constexpr uint16_t kSymbol17[] = {M(0, -6), D(6, 0), D(0, 6), 0};
// Two interlocked steps
constexpr uint16_t kSymbol18[] = {D(8, 0), D(0, -6), M(-6, 6), D(0, -6), D(8, 0), 0};
// Square pulse
constexpr uint16_t kSymbol19[] = {D(6, 0), D(0, -6), D(6, 0), D(0, 6), D(6, 0), 0};
// Arrow pointing right
constexpr uint16_t kSymbol20[] = {D(10, 0), D(-4, -2), D(0, 4), D(4, -2), 0};
// Arrow pointing left
constexpr uint16_t kSymbol21[] = {M(10, 0), D(-10, 0), D(4, -2), D(0, 4), D(-4, -2), 0};

// The alternate set: larger symbols and five mathematical signs.
// As main 0, 12 by 6
constexpr uint16_t kAlternate0[] = {D(12, 0), D(-12, -6), D(0, 6), 0};
// As main 1, 12 by 6
constexpr uint16_t kAlternate1[] = {D(12, 0), D(0, -6), D(-12, 6), 0};
// As main 2, 12 by 8
constexpr uint16_t kAlternate2[] = {D(12, -4), D(-12, -4), M(0, 4), D(12, 0), 0};
// As main 3, 12 by 8
constexpr uint16_t kAlternate3[] = {M(12, 0), D(-12, -4), D(12, -4), M(0, 4), D(-12, 0), 0};
// As main 4, 26 by 8
constexpr uint16_t kAlternate4[] = {M(12, 0),  D(-12, -4), D(12, -4), M(2, 0), D(12, 4),
                                    D(-12, 4), M(12, -4),  D(-26, 0), 0};
// As main 5, 12 by 8
constexpr uint16_t kAlternate5[] = {D(12, -4), D(-12, -4), 0};
// As main 6, 12 by 8
constexpr uint16_t kAlternate6[] = {M(12, 0), D(-12, -4), D(12, -4), 0};
// Cross, 8 by 8
constexpr uint16_t kAlternate7[] = {D(8, -8), M(-8, 0), D(8, 8), 0};
// Arch, 6 wide, 8 high
constexpr uint16_t kAlternate8[] = {D(0, -6), D(2, -2), D(2, 0), D(2, 2), D(0, 6), 0};
// Triangle pointing down, 8
constexpr uint16_t kAlternate9[] = {M(0, -8), D(8, 0), D(-4, 8), D(-4, -8), 0};
// Triangle pointing right, 8
constexpr uint16_t kAlternate10[] = {D(0, -8), D(8, 4), D(-8, 4), 0};
// Triangle pointing left, 8
constexpr uint16_t kAlternate11[] = {M(0, -4), D(8, -4), D(0, 8), D(-8, -4), 0};
// As main 12, 8
constexpr uint16_t kAlternate12[] = {D(8, 0),  M(-4, 0),  D(-4, -4), D(4, -4), D(4, 4),
                                     D(-4, 4), M(-4, -4), D(8, 0),   0};
// As main 13, 8
constexpr uint16_t kAlternate13[] = {M(0, -8), D(8, 0),  M(-4, 8),  D(-4, -4), D(4, -4),
                                     D(4, 4),  D(-4, 4), M(-4, -4), D(8, 0),   0};
// Diamond, 8
constexpr uint16_t kAlternate14[] = {M(4, 0), D(-4, -4), D(4, -4), D(4, 4), D(-4, 4), 0};
// As main 15, 8
constexpr uint16_t kAlternate15[] = {M(0, -8), D(8, 0), M(-4, 8), D(-4, -4),
                                     D(4, -4), D(4, 4), D(-4, 4), 0};
// As main 16, 8
constexpr uint16_t kAlternate16[] = {D(8, 0), M(-4, 0), D(-4, -4), D(4, -4), D(4, 4), D(-4, 4), 0};
// As main 17, 8
constexpr uint16_t kAlternate17[] = {M(0, -8), D(8, 0), D(0, 8), 0};
// As main 18, larger
constexpr uint16_t kAlternate18[] = {D(12, 0), D(0, -8), M(-8, 8), D(0, -8), D(12, 0), 0};
// Square pulse, 24 by 8
constexpr uint16_t kAlternate19[] = {D(8, 0), D(0, -8), D(8, 0), D(0, 8), D(8, 0), 0};
// Arrow pointing right, 12 long
constexpr uint16_t kAlternate20[] = {D(12, 0), D(-6, -2), D(0, 4), D(6, -2), 0};
// Arrow pointing left, 12 long
constexpr uint16_t kAlternate21[] = {M(12, 0), D(-12, 0), D(6, -2), D(0, 4), D(-6, -2), 0};
// Less-or-equal
constexpr uint16_t kAlternate22[] = {M(0, -1), D(4, 0), M(0, -1), D(-4, -2), D(4, -2), 0};
// Greater-or-equal
constexpr uint16_t kAlternate23[] = {M(0, -1), D(4, 0), M(-4, -1), D(4, -2), D(-4, -2), 0};
// Not-equal
constexpr uint16_t kAlternate24[] = {M(0, -2), D(6, 0), M(0, -2), D(-6, 0), M(5, -2), D(-4, 6), 0};
// Capital sigma
constexpr uint16_t kAlternate25[] = {M(7, -1),  D(0, 1), D(-7, 0), D(3, -3),
                                     D(-3, -3), D(7, 0), D(0, 1),  0};
// Pi
constexpr uint16_t kAlternate26[] = {M(2, 0), D(0, -6), M(-2, 0), D(7, 0), D(-2, 0), D(0, 6), 0};

// The printable characters, 33 to 126, in a cell x 0 to 4, y 0 to -7; each ends 8 right.
constexpr uint16_t kChar33[] = {M(2, -7), D(0, 5), M(0, 1), D(0, 1), M(6, 0), 0};   // !
// In these notes (x, y) is the pen position in font units from the glyph origin. The pen goes to
// (1, -7), draws to (1, -5), moves to (3, -7), draws to (3, -5), and M(5, 5) brings it to (8, 0).
// At size 3 that last move is (15, 15) and the advance 24.
constexpr uint16_t kChar34[] = {M(1, -7), D(0, 2), M(2, -2), D(0, 2), M(5, 5), 0};  // "
// The uprights run from y -6 to -1 at x 1 and 3, the bars from x 0 to 4 at y -5 and -2, so each
// line sticks out past the crossings.
constexpr uint16_t kChar35[] = {M(1, -6), D(0, 5),  M(2, -5), D(0, 5), M(-3, -4),
                                D(4, 0),  M(-4, 3), D(4, 0),  M(4, 2), 0};  // #
// The S shape is squeezed into y -6 to -1, one unit less at either end than the letter S, so that
// the bar from (2, -7) to (2, 0) shows above and below it.
constexpr uint16_t kChar36[] = {M(4, -5), D(-1, -1), D(-2, 0), D(-1, 1), D(1, 1),
                                D(2, 1),  D(1, 1),   D(-1, 1), D(-2, 0), D(-1, -1),
                                M(2, -5), D(0, 7),   M(6, 0),  0};  // $
// The slash comes first and leaves the pen at (4, -7). Each ring is a closed unit square: the
// first starts and ends at (0, -7), the second at (3, -1), which is why M(5, 1) closes the glyph.
constexpr uint16_t kChar37[] = {D(4, -7), M(-4, 0), D(1, 0),  D(0, 1),  D(-1, 0), D(0, -1), M(3, 6),
                                D(1, 0),  D(0, 1),  D(-1, 0), D(0, -1), M(5, 1),  0};  // %
// One unbroken line from the lower right: (4, 0) up to (1, -5), round the top loop by (2, -7) to
// (3, -5), down across itself to (0, -2), round the bottom and up to (4, -2). M(4, 2) then returns
// to the baseline.
constexpr uint16_t kChar38[] = {M(4, 0), D(-3, -5), D(0, -1), D(1, -1), D(1, 1), D(0, 1), D(-3, 3),
                                D(0, 1), D(1, 1),   D(1, 0),  D(2, -2), M(4, 2), 0};  // &
constexpr uint16_t kChar39[] = {M(2, -7), D(0, 2), M(6, 5), 0};                       // '
// The arc touches x 3 at its ends and x 1 in the middle. The closing parenthesis has the same
// points with x replaced by 4 - x, so the two should be changed together.
constexpr uint16_t kChar40[] = {M(3, -7), D(-2, 2), D(0, 3), D(2, 2), M(5, 0), 0};    // (
constexpr uint16_t kChar41[] = {M(1, -7), D(2, 2), D(0, 3), D(-2, 2), M(7, 0), 0};    // )
// The three lines share the centre (2, -4): the upright spans y -6 to -2, and the slanted ones run
// (0, -5) to (4, -3) and (0, -3) to (4, -5).
constexpr uint16_t kChar42[] = {M(2, -6), D(0, 4),  M(-2, -3), D(4, 2),
                                M(-4, 0), D(4, -2), M(4, 5),   0};                   // *
// The bar lies at y -3, the height of the minus sign, so the two signs line up in a row of text.
constexpr uint16_t kChar43[] = {M(2, -5), D(0, 4), M(-2, -2), D(4, 0), M(4, 3), 0};  // +
// The tail ends at (1, 1), one unit below the baseline, so the closing move has to rise: M(7, -1)
// gives (8, 0).
constexpr uint16_t kChar44[] = {M(2, -1), D(0, 1), D(-1, 1), M(7, -1), 0};           // ,
constexpr uint16_t kChar45[] = {M(0, -3), D(4, 0), M(4, 3), 0};                      // -
// The dot is a stroke one unit long, from (2, -1) to (2, 0), so it grows with the size. The dots
// of the colon, the exclamation mark and the question mark are built the same way.
constexpr uint16_t kChar46[] = {M(2, -1), D(0, 1), M(6, 0), 0};                      // .
constexpr uint16_t kChar47[] = {D(4, -7), M(4, 7), 0};                               // /
// The slash from (0, 0) to (4, -7) sets this glyph apart from the letter O, whose outline has the
// same corners. The outline starts and ends at (3, -7), hence M(5, 7) at the end.
constexpr uint16_t kChar48[] = {D(4, -7), M(-1, 0), D(-2, 0), D(-1, 1),  D(0, 5), D(1, 1),
                                D(2, 0),  D(1, -1), D(0, -5), D(-1, -1), M(5, 7), 0};         // 0
constexpr uint16_t kChar49[] = {M(1, -6), D(1, -1), D(0, 7), M(-1, 0), D(2, 0), M(5, 0), 0};  // 1
// The long diagonal D(-4, 4) runs from (4, -4) to the baseline at (0, 0), where the foot starts
// without a pen move.
constexpr uint16_t kChar50[] = {M(0, -6), D(1, -1), D(2, 0), D(1, 1), D(0, 2),
                                D(-4, 4), D(4, 0),  M(4, 0), 0};  // 2
// The outer curve runs from (0, -6) to (0, -1) with its notch at (3, -4). M(3, -3) goes back to
// that notch for the middle bar, which ends at (1, -4), so the last move is (7, 4).
constexpr uint16_t kChar51[] = {M(0, -6),  D(1, -1), D(2, 0),  D(1, 1),  D(0, 1),
                                D(-1, 1),  D(1, 1),  D(0, 2),  D(-1, 1), D(-2, 0),
                                D(-1, -1), M(3, -3), D(-2, 0), M(7, 4),  0};        // 3
// The stem is drawn upwards first, so the diagonal can go straight on from its top at (3, -7) to
// (0, -2). The crossbar then passes the stem by one unit, to x 4.
constexpr uint16_t kChar52[] = {M(3, 0), D(0, -7), D(-3, 5), D(4, 0), M(4, 2), 0};  // 4
constexpr uint16_t kChar53[] = {M(4, -7), D(-4, 0), D(0, 3),   D(3, 0), D(1, 1), D(0, 2),
                                D(-1, 1), D(-2, 0), D(-1, -1), M(8, 1), 0};  // 5
// The nine is this figure turned by half a turn: each corner (x, y) here appears there as (4 - x,
// -7 - y), for example (0, -6) as (4, -1).
constexpr uint16_t kChar54[] = {M(3, -7), D(-2, 0), D(-1, 1),  D(0, 5),  D(1, 1), D(2, 0),
                                D(1, -1), D(0, -2), D(-1, -1), D(-3, 0), M(8, 4), 0};  // 6
constexpr uint16_t kChar55[] = {M(0, -7), D(4, 0), D(0, 1), D(-3, 6), M(7, 0), 0};     // 7
// The waist at y -4 belongs to both loops but is drawn once, when the upper loop closes from (3,
// -4) to (1, -4). The lower loop then goes on from there and ends at (3, -4), so the closing move
// is (5, 4).
constexpr uint16_t kChar56[] = {M(1, -4), D(-1, -1), D(0, -1), D(1, -1),  D(2, 0), D(1, 1),
                                D(0, 1),  D(-1, 1),  D(-2, 0), D(-1, 1),  D(0, 2), D(1, 1),
                                D(2, 0),  D(1, -1),  D(0, -2), D(-1, -1), M(5, 4), 0};  // 8
constexpr uint16_t kChar57[] = {M(4, -3), D(-3, 0), D(-1, -1), D(0, -2), D(1, -1), D(2, 0),
                                D(1, 1),  D(0, 5),  D(-1, 1),  D(-2, 0), M(7, 0),  0};        // 9
constexpr uint16_t kChar58[] = {M(2, -5), D(0, 1), M(0, 3), D(0, 1), M(6, 0), 0};             // :
// The upper dot and the lower dot match the colon. The tail continues from (2, 0) to (1, 1) like
// that of the comma, and the last move again climbs one unit.
constexpr uint16_t kChar59[] = {M(2, -5), D(0, 1), M(0, 3), D(0, 1), D(-1, 1), M(7, -1), 0};  // ;
constexpr uint16_t kChar60[] = {M(4, -6), D(-4, 3), D(4, 3), M(4, 0), 0};                     // <
// The bars lie at y -4 and -2, one unit either side of the minus sign's height.
constexpr uint16_t kChar61[] = {M(0, -4), D(4, 0), M(-4, 2), D(4, 0), M(4, 2), 0};            // =
constexpr uint16_t kChar62[] = {M(0, -6), D(4, 3), D(-4, 3), M(8, 0), 0};                     // >
// The hook ends in a short stem at (2, -2). The gap M(0, 1) separates it from the dot, which runs
// from (2, -1) to (2, 0).
constexpr uint16_t kChar63[] = {M(0, -6), D(1, -1), D(2, 0), D(1, 1), D(0, 1), D(-2, 2),
                                D(0, 1),  M(0, 1),  D(0, 1), M(6, 0), 0};  // ?
// The outer line begins at (4, -2), goes anticlockwise over the top and ends at (4, 0). M(0, -2)
// returns to the start, from which the inner loop turns back to (4, -5).
constexpr uint16_t kChar64[] = {M(4, -2), D(0, -4), D(-1, -1), D(-2, 0), D(-1, 1),  D(0, 5),
                                D(1, 1),  D(3, 0),  M(0, -2),  D(-2, 0), D(-1, -1), D(0, -1),
                                D(1, -1), D(2, 0),  M(4, 5),   0};  // @
constexpr uint16_t kChar65[] = {D(0, -6), D(1, -1), D(2, 0), D(1, 1), D(0, 6),
                                M(0, -3), D(-4, 0), M(8, 3), 0};  // A
// The upper bowl ends on the stem at (0, -4). M(3, 0) passes back over the waist without drawing
// it again, and the lower bowl ends at (0, 0), so M(8, 0) is the whole advance.
constexpr uint16_t kChar66[] = {D(0, -7), D(3, 0), D(1, 1),  D(0, 1),  D(-1, 1), D(-3, 0), M(3, 0),
                                D(1, 1),  D(0, 2), D(-1, 1), D(-3, 0), M(8, 0),  0};  // B
constexpr uint16_t kChar67[] = {M(4, -6), D(-1, -1), D(-2, 0), D(-1, 1), D(0, 5),
                                D(1, 1),  D(2, 0),   D(1, -1), M(4, 1),  0};  // C
constexpr uint16_t kChar68[] = {D(0, -7), D(2, 0),  D(2, 2), D(0, 3),
                                D(-2, 2), D(-2, 0), M(8, 0), 0};  // D
// The middle bar stops at x 3, one unit short of the outer bars. Its end at (3, -4) explains the
// closing M(5, 4).
constexpr uint16_t kChar69[] = {M(4, -7),  D(-4, 0), D(0, 7), D(4, 0),
                                M(-4, -4), D(3, 0),  M(5, 4), 0};                             // E
constexpr uint16_t kChar70[] = {M(4, -7), D(-4, 0), D(0, 7), M(0, -4), D(3, 0), M(5, 4), 0};  // F
// This follows the corners of the C as far as (4, -1), then rises to (4, -3) and turns inwards to
// (2, -3) for the spur.
constexpr uint16_t kChar71[] = {M(4, -6), D(-1, -1), D(-2, 0), D(-1, 1), D(0, 5), D(1, 1),
                                D(2, 0),  D(1, -1),  D(0, -2), D(-2, 0), M(6, 3), 0};         // G
constexpr uint16_t kChar72[] = {D(0, -7), M(4, 0), D(0, 7), M(-4, -4), D(4, 0), M(4, 4), 0};  // H
constexpr uint16_t kChar73[] = {M(1, -7), D(2, 0), M(-1, 0), D(0, 7),
                                M(-1, 0), D(2, 0), M(5, 0),  0};  // I
constexpr uint16_t kChar74[] = {M(2, -7), D(2, 0),   M(-1, 0), D(0, 6), D(-1, 1),
                                D(-1, 0), D(-1, -1), M(8, 1),  0};  // J
// The arm runs from (4, -7) to the stem at (0, -3). M(1, -1) then steps back onto the arm at (1,
// -4), so that the leg branches off the arm and not off the stem.
constexpr uint16_t kChar75[] = {M(0, -7), D(0, 7), M(4, -7), D(-4, 4),
                                M(1, -1), D(3, 4), M(4, 0),  0};                    // K
constexpr uint16_t kChar76[] = {M(0, -7), D(0, 7), D(4, 0), M(4, 0), 0};            // L
constexpr uint16_t kChar77[] = {D(0, -7), D(2, 3), D(2, -3), D(0, 7), M(4, 0), 0};  // M
constexpr uint16_t kChar78[] = {D(0, -7), D(4, 7), D(0, -7), M(4, 7), 0};           // N
// The corners are cut by one unit, as in C, G and Q. The line closes at its start (1, 0), leaving
// M(7, 0) to complete the advance of 8.
constexpr uint16_t kChar79[] = {M(1, 0), D(-1, -1), D(0, -5), D(1, -1), D(2, 0), D(1, 1),
                                D(0, 5), D(-1, 1),  D(-2, 0), M(7, 0),  0};  // O
constexpr uint16_t kChar80[] = {D(0, -7), D(3, 0),  D(1, 1), D(0, 2),
                                D(-1, 1), D(-3, 0), M(8, 3), 0};  // P
// The outline is that of the O, corner for corner. The tail starts inside it at (2, -2) and ends
// at (4, 0) on the baseline, so the letter does not go below the line.
constexpr uint16_t kChar81[] = {M(1, 0),  D(-1, -1), D(0, -5), D(1, -1), D(2, 0), D(1, 1), D(0, 5),
                                D(-1, 1), D(-2, 0),  M(1, -2), D(2, 2),  M(4, 0), 0};  // Q
// Up to (0, -3) this is the P. The leg then starts at (2, -3), on the underside of the bowl, and
// reaches the baseline at (4, 0).
constexpr uint16_t kChar82[] = {D(0, -7), D(3, 0), D(1, 1), D(0, 2), D(-1, 1),
                                D(-3, 0), M(2, 0), D(2, 3), M(4, 0), 0};  // R
// The middle falls from (1, -4) to (3, -3), a slope of one in two, which joins an upper and a
// lower curve of equal height.
constexpr uint16_t kChar83[] = {M(4, -6), D(-1, -1), D(-2, 0), D(-1, 1), D(0, 1),
                                D(1, 1),  D(2, 1),   D(1, 1),  D(0, 1),  D(-1, 1),
                                D(-2, 0), D(-1, -1), M(8, 1),  0};                  // S
constexpr uint16_t kChar84[] = {M(0, -7), D(4, 0), M(-2, 0), D(0, 7), M(6, 0), 0};  // T
constexpr uint16_t kChar85[] = {M(0, -7), D(0, 6),  D(1, 1), D(2, 0),
                                D(1, -1), D(0, -6), M(4, 7), 0};                              // U
constexpr uint16_t kChar86[] = {M(0, -7), D(2, 7), D(2, -7), M(4, 7), 0};                     // V
// The middle peak reaches y -4, not the full height of 7. The lower-case w is drawn alike, with
// its peak at y -3 under arms that start at y -4.
constexpr uint16_t kChar87[] = {M(0, -7), D(1, 7), D(1, -4), D(1, 4), D(1, -7), M(4, 7), 0};  // W
constexpr uint16_t kChar88[] = {M(0, -7), D(4, 7), M(-4, 0), D(4, -7), M(4, 7), 0};           // X
// The arms meet at (2, -4). The second arm ends at (4, -7), so M(-2, 3) has to bring the pen back
// to the junction before the stem.
constexpr uint16_t kChar89[] = {M(0, -7), D(2, 3), D(2, -3), M(-2, 3), D(0, 4), M(6, 0), 0};  // Y
constexpr uint16_t kChar90[] = {M(0, -7), D(4, 0), D(-4, 7), D(4, 0), M(4, 0), 0};            // Z
constexpr uint16_t kChar91[] = {M(3, -7), D(-2, 0), D(0, 7), D(2, 0), M(5, 0), 0};            // [
constexpr uint16_t kChar92[] = {M(0, -7), D(4, 7), M(4, 0), 0};                     // backslash
constexpr uint16_t kChar93[] = {M(1, -7), D(2, 0), D(0, 7), D(-2, 0), M(7, 0), 0};  // ]
constexpr uint16_t kChar94[] = {M(0, -5), D(2, -2), D(2, 2), M(4, 5), 0};           // ^
// The stroke is as long as the whole advance, x 0 to 8 at y 1, so a run of these characters makes
// an unbroken rule below the baseline. The other printable glyphs keep their strokes within x 0 to
// 4.
constexpr uint16_t kChar95[] = {M(0, 1), D(8, 0), M(0, -1), 0};                     // _
constexpr uint16_t kChar96[] = {M(1, -7), D(2, 2), M(5, 5), 0};                     // `
// Small letters without ascenders reach y -4. Here the bowl leaves the stem at the baseline,
// bulges to (0, -1) and returns to the stem at (4, -2), which the last move M(4, 2) makes good.
constexpr uint16_t kChar97[] = {M(1, -4),  D(2, 0),  D(1, 1), D(0, 3), D(-3, 0),
                                D(-1, -1), D(1, -1), D(3, 0), M(4, 2), 0};  // a
// The bowl goes from the foot of the stem round to (0, -4). The d has the same shape with x
// replaced by 4 - x.
constexpr uint16_t kChar98[] = {M(0, -7),  D(0, 7),  D(3, 0), D(1, -1), D(0, -2),
                                D(-1, -1), D(-3, 0), M(8, 4), 0};  // b
constexpr uint16_t kChar99[] = {M(4, -4), D(-3, 0), D(-1, 1), D(0, 2),
                                D(1, 1),  D(3, 0),  M(4, 0),  0};  // c
constexpr uint16_t kChar100[] = {M(4, -7), D(0, 7), D(-3, 0), D(-1, -1), D(0, -2),
                                 D(1, -1), D(3, 0), M(4, 4),  0};  // d
// The line starts with the crossbar at y -2 and goes round over the top. On its way down the left
// side it passes its own starting point (0, -2).
constexpr uint16_t kChar101[] = {M(0, -2), D(4, 0), D(0, -1), D(-1, -1), D(-2, 0), D(-1, 1),
                                 D(0, 2),  D(1, 1), D(3, 0),  M(4, 0),   0};  // e
constexpr uint16_t kChar102[] = {M(4, -6),  D(-1, -1), D(-1, 0), D(-1, 1), D(0, 6),
                                 M(-1, -4), D(3, 0),   M(5, 4),  0};  // f
// The descender is drawn first, from (1, 2) up the right side to (4, -4), and the bowl last. The
// pen thus ends on the baseline and M(4, 0) is enough.
constexpr uint16_t kChar103[] = {M(1, 2), D(2, 0), D(1, -1), D(0, -5), D(-3, 0), D(-1, 1),
                                 D(0, 2), D(1, 1), D(3, 0),  M(4, 0),  0};  // g
constexpr uint16_t kChar104[] = {M(0, -7), D(0, 7), M(0, -4), D(3, 0),
                                 D(1, 1),  D(0, 3), M(4, 0),  0};                    // h
constexpr uint16_t kChar105[] = {M(2, -4), D(0, 4), M(0, -7), D(0, 1), M(6, 6), 0};  // i
// The hook goes down to y 2 and ends at (0, 1). M(3, -8) jumps from there to the dot, whose lower
// end (3, -6) gives the closing M(5, 6).
constexpr uint16_t kChar106[] = {M(3, -4), D(0, 5), D(-1, 1), D(-1, 0), D(-1, -1),
                                 M(3, -8), D(0, 1), M(5, 6),  0};  // j
// The arm runs from (4, -4) to (0, -2), and M(2, -1) returns to its middle, (2, -3), where the leg
// begins.
constexpr uint16_t kChar107[] = {M(0, -7), D(0, 7), M(4, -4), D(-4, 2),
                                 M(2, -1), D(2, 3), M(4, 0),  0};                   // k
constexpr uint16_t kChar108[] = {M(1, -7), D(1, 0), D(0, 6), D(1, 1), M(5, 0), 0};  // l
// M(0, 1) goes back down to (0, -3) so that the first arch springs from just below the top of the
// stem. After the middle leg, M(0, -3) returns to (2, -3) in the same way for the second arch.
constexpr uint16_t kChar109[] = {D(0, -4), M(0, 1), D(1, -1), D(1, 1), D(0, 3), M(0, -3),
                                 D(1, -1), D(1, 1), D(0, 3),  M(4, 0), 0};  // m
constexpr uint16_t kChar110[] = {D(0, -4), M(0, 1), D(1, -1), D(2, 0),
                                 D(1, 1),  D(0, 3), M(4, 0),  0};  // n
constexpr uint16_t kChar111[] = {M(1, 0), D(-1, -1), D(0, -2), D(1, -1), D(2, 0), D(1, 1),
                                 D(0, 2), D(-1, 1),  D(-2, 0), M(7, 0),  0};  // o
// The stem starts two units below the baseline and is drawn upwards. The bowl ends at (0, 0), so
// the descender needs no correction in the last move. The q has these points with x replaced by 4
// - x.
constexpr uint16_t kChar112[] = {M(0, 2),  D(0, -6), D(3, 0), D(1, 1), D(0, 2),
                                 D(-1, 1), D(-3, 0), M(8, 0), 0};  // p
constexpr uint16_t kChar113[] = {M(4, 2), D(0, -6), D(-3, 0), D(-1, 1), D(0, 2),
                                 D(1, 1), D(3, 0),  M(4, 0),  0};                             // q
constexpr uint16_t kChar114[] = {D(0, -4), M(0, 1), D(1, -1), D(2, 0), D(1, 1), M(4, 3), 0};  // r
constexpr uint16_t kChar115[] = {M(4, -4), D(-3, 0), D(-1, 1), D(1, 1), D(2, 0),
                                 D(1, 1),  D(-1, 1), D(-3, 0), M(8, 0), 0};  // s
// The stem and its foot end at (4, -1). M(-4, -3) then goes to (0, -4) for the crossbar, at the
// height of the small letters and of the crossbar of the f.
constexpr uint16_t kChar116[] = {M(1, -6),  D(0, 5), D(1, 1), D(1, 0), D(1, -1),
                                 M(-4, -3), D(3, 0), M(5, 4), 0};  // t
// The curve stops at (4, -1). The right stem is a stroke of its own from (4, -4) to the baseline,
// which gives the letter its lower right corner.
constexpr uint16_t kChar117[] = {M(0, -4), D(0, 3), D(1, 1), D(2, 0), D(1, -1),
                                 M(0, -3), D(0, 4), M(4, 0), 0};                               // u
constexpr uint16_t kChar118[] = {M(0, -4), D(2, 4), D(2, -4), M(4, 4), 0};                     // v
constexpr uint16_t kChar119[] = {M(0, -4), D(1, 4), D(1, -3), D(1, 3), D(1, -4), M(4, 4), 0};  // w
constexpr uint16_t kChar120[] = {M(0, -4), D(4, 4), M(-4, 0), D(4, -4), M(4, 4), 0};           // x
// The left side and the base end at (4, 0). M(0, -4) then lifts the pen to the top of the right
// stem, which goes on below the baseline into a tail ending at (1, 2), hence M(7, -2).
constexpr uint16_t kChar121[] = {M(0, -4), D(0, 3),  D(1, 1),  D(3, 0),  M(0, -4),
                                 D(0, 5),  D(-1, 1), D(-2, 0), M(7, -2), 0};         // y
constexpr uint16_t kChar122[] = {M(0, -4), D(4, 0), D(-4, 4), D(4, 0), M(4, 0), 0};  // z
// The braces point their middle out by two units, so that at small sizes they do not read
// as parentheses.
constexpr uint16_t kChar123[] = {M(3, -7), D(-1, 1), D(0, 2), D(-2, 1), D(2, 1),
                                 D(0, 1),  D(1, 1),  M(5, 0), 0};  // {
constexpr uint16_t kChar124[] = {M(2, -7), D(0, 7), M(6, 0), 0};   // |
// Each corner is that of the opening brace with x replaced by 4 - x, the point at (4, -3)
// included. A change to one brace needs the same change in the other.
constexpr uint16_t kChar125[] = {M(1, -7), D(1, 1),  D(0, 2), D(2, 1), D(-2, 1),
                                 D(0, 1),  D(-1, 1), M(7, 0), 0};                     // }
// A wave about y -4: from (0, -4) up to (1, -5), down to (3, -3) and back to (4, -4).
constexpr uint16_t kChar126[] = {M(0, -4), D(1, -1), D(2, 2), D(1, -1), M(4, 4), 0};  // ~

}  // namespace

// The position of an entry is its code, so one left out would shift those after it and leave a
// null pointer at the end, which DrawStrokeGlyph would read without a test. kSpace therefore fills
// main codes 22 to 31 beside 32, and alternate codes 27 to 31. Symbols may leave the pen elsewhere
// than at 8: after main code 0 it is back at (0, 0) and the next character overlaps the wedge,
// after code 20 it is at (10, 0). The extern declaration in the header gives this constexpr object
// the external linkage that stroke_text.cpp needs.
constexpr StrokeFont kStrokeFont = {
    {
        kSymbol0,  kSymbol1,  kSymbol2,  kSymbol3,  kSymbol4,  kSymbol5,  kSymbol6,  kSymbol7,
        kSymbol8,  kSymbol9,  kSymbol10, kSymbol11, kSymbol12, kSymbol13, kSymbol14, kSymbol15,
        kSymbol16, kSymbol17, kSymbol18, kSymbol19, kSymbol20, kSymbol21, kSpace,    kSpace,
        kSpace,    kSpace,    kSpace,    kSpace,    kSpace,    kSpace,    kSpace,    kSpace,
        kSpace,    kChar33,   kChar34,   kChar35,   kChar36,   kChar37,   kChar38,   kChar39,
        kChar40,   kChar41,   kChar42,   kChar43,   kChar44,   kChar45,   kChar46,   kChar47,
        kChar48,   kChar49,   kChar50,   kChar51,   kChar52,   kChar53,   kChar54,   kChar55,
        kChar56,   kChar57,   kChar58,   kChar59,   kChar60,   kChar61,   kChar62,   kChar63,
        kChar64,   kChar65,   kChar66,   kChar67,   kChar68,   kChar69,   kChar70,   kChar71,
        kChar72,   kChar73,   kChar74,   kChar75,   kChar76,   kChar77,   kChar78,   kChar79,
        kChar80,   kChar81,   kChar82,   kChar83,   kChar84,   kChar85,   kChar86,   kChar87,
        kChar88,   kChar89,   kChar90,   kChar91,   kChar92,   kChar93,   kChar94,   kChar95,
        kChar96,   kChar97,   kChar98,   kChar99,   kChar100,  kChar101,  kChar102,  kChar103,
        kChar104,  kChar105,  kChar106,  kChar107,  kChar108,  kChar109,  kChar110,  kChar111,
        kChar112,  kChar113,  kChar114,  kChar115,  kChar116,  kChar117,  kChar118,  kChar119,
        kChar120,  kChar121,  kChar122,  kChar123,  kChar124,  kChar125,  kChar126,  kChar127,
    },
    {
        kAlternate0,  kAlternate1,  kAlternate2,  kAlternate3,  kAlternate4,  kAlternate5,
        kAlternate6,  kAlternate7,  kAlternate8,  kAlternate9,  kAlternate10, kAlternate11,
        kAlternate12, kAlternate13, kAlternate14, kAlternate15, kAlternate16, kAlternate17,
        kAlternate18, kAlternate19, kAlternate20, kAlternate21, kAlternate22, kAlternate23,
        kAlternate24, kAlternate25, kAlternate26, kSpace,       kSpace,       kSpace,
        kSpace,       kSpace,
    },
};

}  // namespace sigma400
