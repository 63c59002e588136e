// Plane geometry for the converter: the affine maps of nested inserts, and curves turned into
// short lines (arcs, ellipses, polyline bulges, splines) to a tolerance in drawing units.
#pragma once

#include <vector>

#include "host/dxf/drawing.h"

namespace sigma400::dxf {

inline constexpr double kPi = 3.14159265358979323846;

// x' = a x + c y + e, y' = b x + d y + f.
struct Affine {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

    Point Apply(Point p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
    // A direction: the map without its translation.
    Point Turn(Point v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    // This map after `inner`: Apply(inner.Apply(p)).
    Affine After(const Affine& inner) const;
    double Det() const { return a * d - b * c; }
    // The largest factor by which the map stretches a length.
    double MaxStretch() const;
    // True when the map keeps circles circles (a rotation, a uniform scale, a mirror); then
    // `scale` is its factor.
    bool Similar(double* scale) const;

    static Affine Translate(double x, double y) { return {1, 0, 0, 1, x, y}; }
    static Affine Scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    static Affine Rotate(double degrees);
};

// How many straight pieces a curve of `radius` sweeping `sweep` radians needs so that no piece
// lies further than `tolerance` from it (at least 1, at most 4096; with no tolerance, 64 a
// turn).
int PiecesFor(double radius, double sweep, double tolerance);

// Appends the points of the arc around `c` from angle a1 to a2 (degrees, counter-clockwise),
// both ends included.
void FlattenArc(Point c, double r, double a1, double a2, double tolerance, std::vector<Point>& out);

// Appends the points of an ellipse from parameter t1 to t2 (radians), both ends included.
void FlattenEllipse(Point c, Point major, double ratio, double t1, double t2, double tolerance,
                    std::vector<Point>& out);

// Appends the points of the piece from p0 to p1 with `bulge` (a straight piece for 0), p1
// included and p0 not.
void FlattenBulge(Point p0, Point p1, double bulge, double tolerance, std::vector<Point>& out);

// The centre, radius and angles (degrees, counter-clockwise from a1 to a2) of a bulge's arc.
struct BulgeArc {
    Point centre;
    double radius;
    double a1, a2;
};
BulgeArc ArcOfBulge(Point p0, Point p1, double bulge);

// Appends the points of a spline: through its control points with its knots and weights, or,
// without control points, through its fit points.
void FlattenSpline(int degree, const std::vector<double>& knots, const std::vector<Point>& control,
                   const std::vector<double>& weights, const std::vector<Point>& fit, bool closed,
                   double tolerance, std::vector<Point>& out);

}  // namespace sigma400::dxf
