// The two sinks of a conversion: the extents of what is drawn, and the call script that draws
// it fitted to the screen.
#pragma once

#include <cmath>
#include <cstdint>
#include <ostream>

#include "host/dxf/scene.h"

namespace sigma400::dxf {

// How far apart a CAD font's characters are, as a part of their height.
inline constexpr double kCadAdvance = 0.7;

// The drawing's extents in its own units, from what the walk draws.
class BoundsSink final : public Sink {
  public:
    double Tolerance() const override { return 0; }
    void Path(const std::vector<Point>& points, bool closed, const Ink& ink) override;
    void Circle(Point centre, double radius, const Ink& ink) override;
    void Arc(Point centre, double radius, double a1, double a2, const Ink& ink) override;
    void Dot(Point p, const Ink& ink) override;
    void Text(const TextLine& line, const Ink& ink) override;
    void Fill(const std::vector<std::vector<Point>>& loops, const Ink& ink) override;
    void Disc(Point centre, double radius, const Ink& ink) override;
    void WidePath(const std::vector<Vertex>& vertices, bool closed, double width,
                  const Ink& ink) override;

    bool Empty() const { return !(minX <= maxX); }
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;

  private:
    void Take(Point p);
};

// How the drawing lies on the screen: world units are screen pixels (zoom 1); world x is
// (x - minX) x scale, world y (maxY - y) x scale, so that the picture is upright with world y
// growing downwards as the screen's does; the window is (0, 0)-(width, height), placed at the
// origin so that it sits in the middle of the screen.
struct Fit {
    double minX = 0, maxY = 0;
    double scale = 1;  // world units (pixels) per drawing unit
    int width = 0, height = 0;
    int originX = 0, originY = 0;
};

// The pixels left free around the picture on every side, and how far into them the window
// reaches.
inline constexpr int kMargin = 4;
inline constexpr int kSlack = 2;

// The largest scale at which the extents fit the screen, keeping their proportions in pixels.
Fit FitExtents(const BoundsSink& bounds);

// Writes the calls that draw what it is given, as the fit places it.
class ScriptSink final : public Sink {
  public:
    ScriptSink(const Fit& fit, std::ostream& out) : fit_(fit), out_(out) {}
    double Tolerance() const override;
    void Path(const std::vector<Point>& points, bool closed, const Ink& ink) override;
    void Circle(Point centre, double radius, const Ink& ink) override;
    void Arc(Point centre, double radius, double a1, double a2, const Ink& ink) override;
    void Dot(Point p, const Ink& ink) override;
    void Text(const TextLine& line, const Ink& ink) override;
    void Fill(const std::vector<std::vector<Point>>& loops, const Ink& ink) override;
    void Disc(Point centre, double radius, const Ink& ink) override;
    void WidePath(const std::vector<Vertex>& vertices, bool closed, double width,
                  const Ink& ink) override;

    int64_t Calls() const { return calls_; }
    // A line of the script: a call (counted) or a comment.
    void Call(const std::string& line);
    void Comment(const std::string& text) { out_ << "# " << text << '\n'; }

    // The stroke-text size whose capitals (7 x size pixels) are nearest to `pixels`, at least 1.
    static int TextSize(double pixels);

  private:
    struct Screen {
        double x, y;
    };
    Screen Map(Point p) const;
    // A circle (fill 0) or a disc (fill 1) as the driver's oval; a dot when it is under a pixel.
    void Oval(Point c, double r, const Ink& ink, int fill);
    static int Round(double v);
    void Colour(int colour);
    bool Dashed(const Ink& ink) const;
    void Polyline(const std::vector<Screen>& points, bool dashed);
    void ArcPieces(Screen centre, int radius, double a1, double a2, const Ink& ink);
    void Band(int cx, int cy, int radius, int width, double a1, double a2);

    Fit fit_;
    std::ostream& out_;
    int colour_ = -1;
    int64_t calls_ = 0;
};

}  // namespace sigma400::dxf
