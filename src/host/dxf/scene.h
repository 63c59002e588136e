// The drawing's entities walked as a CAD program shows them: model space layer by layer in
// the file's order, inserts expanded through their blocks to any depth, colours and line
// types resolved by layer and by block, off and frozen layers left out. What is to be drawn
// reaches a Sink in the drawing's own units (y up), curves as the Sink's tolerance asks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/dxf/drawing.h"
#include "host/dxf/warnings.h"

namespace sigma400::dxf {

// How a piece is drawn: the card's colour (1 to 15), the line type's pattern (empty: solid)
// with the factor that turns its lengths into the drawing's units.
struct Ink {
    int colour = 15;
    const std::vector<double>* pattern = nullptr;
    double patternScale = 1;
};

// One line of text, anchored as its alignment says.
struct TextLine {
    enum class Across { Left, Centre, Right };
    enum class Upright { Baseline, Bottom, Middle, Top };
    std::string text;  // printable ASCII
    Point anchor;
    double height = 0;  // of capitals
    Across across = Across::Left;
    Upright upright = Upright::Baseline;
};

// The left end of the baseline of a line `width` wide with capitals `cap` high (y up).
Point TextStart(const TextLine& line, double width, double cap);

class Sink {
  public:
    virtual ~Sink() = default;
    // The largest distance, in the drawing's units, that a piece may lie from its curve; 0
    // when any will do (a coarse division).
    virtual double Tolerance() const = 0;
    virtual void Path(const std::vector<Point>& points, bool closed, const Ink& ink) = 0;
    virtual void Circle(Point centre, double radius, const Ink& ink) = 0;
    // Counter-clockwise from a1 to a2, in degrees.
    virtual void Arc(Point centre, double radius, double a1, double a2, const Ink& ink) = 0;
    virtual void Dot(Point p, const Ink& ink) = 0;
    virtual void Text(const TextLine& line, const Ink& ink) = 0;
    // The area inside the loops by the even-odd rule.
    virtual void Fill(const std::vector<std::vector<Point>>& loops, const Ink& ink) = 0;
    virtual void Disc(Point centre, double radius, const Ink& ink) = 0;
    // A polyline of constant width (in the drawing's units), its vertices with their bulges.
    virtual void WidePath(const std::vector<Vertex>& vertices, bool closed, double width,
                          const Ink& ink) = 0;
};

// The most pieces one drawing is expanded into; an insert's copy counts as one.
inline constexpr int64_t kMaxPieces = 4'000'000;

struct WalkCounts {
    int64_t entities = 0;  // entities drawn, those inside blocks counted at every insert
};

// Walks `drawing` into `sink`, counting what cannot be drawn as asked into `warnings`.
WalkCounts Walk(const Drawing& drawing, Sink& sink, Warnings& warnings);

}  // namespace sigma400::dxf
