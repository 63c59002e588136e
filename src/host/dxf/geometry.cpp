/*
 * Composes affine maps and turns curves into points close enough together to be joined by straight
 * lines. Arcs and ellipses take their number of pieces from PiecesFor; a bulge is first turned
 * into an arc by ArcOfBulge and then flattened as one, while splines are evaluated by DeBoor at
 * even parameter steps. The flattening functions append to `out` and leave what it already holds,
 * so a caller can chain pieces into one outline.
 */
#include "host/dxf/geometry.h"

#include <algorithm>
#include <cmath>

namespace sigma400::dxf {

// The matrix product this * in. The inner translation passes through this map's linear part before
// e and f are added, so the order of the two maps matters.
Affine Affine::After(const Affine& in) const {
    return {a * in.a + c * in.b, b * in.a + d * in.b,     a * in.c + c * in.d,
            b * in.c + d * in.d, a * in.e + c * in.f + e, b * in.e + d * in.f + f};
}

double Affine::MaxStretch() const {
    // The largest singular value of the 2 x 2 part.
    const double p = a * a + b * b, q = c * c + d * d, r = a * c + b * d;
    // These are the eigenvalues of the matrix times its transpose, as mean plus or minus spread.
    // Scale(3, 1) gives p 9, q 1, mean 5 and spread 4, hence a stretch of 3.
    const double mean = (p + q) / 2, spread = std::sqrt((p - q) * (p - q) / 4 + r * r);
    return std::sqrt(mean + spread);
}

bool Affine::Similar(double* scale) const {
    const double p = std::hypot(a, b), q = std::hypot(c, d);
    const double dot = a * c + b * d;
    // The images of the two axes must be equally long and perpendicular, within a relative 1e-9. A
    // map that collapses the x axis is refused, and `scale` is left untouched on false.
    if (p == 0 || std::fabs(p - q) > 1e-9 * p || std::fabs(dot) > 1e-9 * p * q) return false;
    *scale = p;
    return true;
}

Affine Affine::Rotate(double degrees) {
    const double t = degrees * kPi / 180, co = std::cos(t), si = std::sin(t);
    return {co, si, -si, co, 0, 0};
}

int PiecesFor(double radius, double sweep, double tolerance) {
    sweep = std::fabs(sweep);
    double pieces;
    // The negated comparisons also catch NaN. A curve no larger than the tolerance gets 8 pieces a
    // turn, which also keeps the acos argument below in range.
    if (!(tolerance > 0) || !(radius > tolerance)) {
        pieces = tolerance > 0 ? sweep / (2 * kPi) * 8 : sweep / (2 * kPi) * 64;
    } else {
        // A chord of angle t lies r (1 - cos(t/2)) from its arc.
        const double step = 2 * std::acos(1 - tolerance / radius);
        // Radius 100 with tolerance 0.25 gives a step of about 0.1414 radians, so a full turn
        // needs 44.4 pieces, rounded up to 45.
        pieces = sweep / step;
    }
    // Tested before the cast, because converting a NaN to int is undefined.
    if (!std::isfinite(pieces)) return 1;
    return static_cast<int>(std::clamp(std::ceil(pieces), 1.0, 4096.0));
}

void FlattenArc(Point c, double r, double a1, double a2, double tolerance,
                std::vector<Point>& out) {
    // From 350 to 10 degrees fmod leaves -340, and adding 360 gives a sweep of 20. Equal angles
    // give a full circle.
    double sweep = std::fmod(a2 - a1, 360.0);
    if (sweep <= 0) sweep += 360;
    const double t1 = a1 * kPi / 180, s = sweep * kPi / 180;
    const int n = PiecesFor(r, s, tolerance);
    for (int i = 0; i <= n; ++i) {
        const double t = t1 + s * i / n;
        out.push_back({c.x + r * std::cos(t), c.y + r * std::sin(t)});
    }
}

void FlattenEllipse(Point c, Point major, double ratio, double t1, double t2, double tolerance,
                    std::vector<Point>& out) {
    double sweep = std::fmod(t2 - t1, 2 * kPi);
    // The small threshold lets a sweep that rounding has left just above zero count as a full
    // turn.
    if (sweep <= 1e-12) sweep += 2 * kPi;
    // The major axis turned a quarter counter-clockwise and scaled by the ratio.
    const Point minor{-major.y * ratio, major.x * ratio};
    const double r = std::hypot(major.x, major.y);
    const int n = PiecesFor(r, sweep, tolerance);
    for (int i = 0; i <= n; ++i) {
        const double t = t1 + sweep * i / n, co = std::cos(t), si = std::sin(t);
        out.push_back({c.x + major.x * co + minor.x * si, c.y + major.y * co + minor.y * si});
    }
}

BulgeArc ArcOfBulge(Point p0, Point p1, double bulge) {
    // The sweep is 4 atan(bulge); the centre lies on the chord's perpendicular bisector.
    const double dx = p1.x - p0.x, dy = p1.y - p0.y, chord = std::hypot(dx, dy);
    // The bulge must not be zero nor the points equal, or the divisions below fail. From (0, 0) to
    // (2, 0) with bulge 1 the sweep is 180 degrees, the radius 1 and the centre (1, 0).
    const double sweep = 4 * std::atan(bulge);
    const double radius = chord / (2 * std::sin(std::fabs(sweep) / 2));
    // Distance from the chord's middle to the centre, signed towards the left of p0 -> p1.
    const double h = (1 - bulge * bulge) / (4 * bulge) * chord;
    const Point mid{(p0.x + p1.x) / 2, (p0.y + p1.y) / 2};
    const Point centre{mid.x - h * dy / chord, mid.y + h * dx / chord};
    double a0 = std::atan2(p0.y - centre.y, p0.x - centre.x) * 180 / kPi;
    double a1 = std::atan2(p1.y - centre.y, p1.x - centre.x) * 180 / kPi;
    // A negative bulge runs clockwise, but the result is counter-clockwise from a1 to a2, so the
    // ends change places. FlattenBulge reverses its points to undo this.
    if (bulge < 0) std::swap(a0, a1);
    return {centre, radius, a0, a1};
}

void FlattenBulge(Point p0, Point p1, double bulge, double tolerance, std::vector<Point>& out) {
    if (std::fabs(bulge) < 1e-9 || (p0.x == p1.x && p0.y == p1.y)) {
        out.push_back(p1);
        return;
    }
    const BulgeArc arc = ArcOfBulge(p0, p1, bulge);
    std::vector<Point> points;
    FlattenArc(arc.centre, arc.radius, arc.a1, arc.a2, tolerance, points);
    if (bulge < 0) std::reverse(points.begin(), points.end());
    // The arc's own ends, exactly where the polyline's vertices are.
    points.back() = p1;
    // The first point is p0, which the caller already has; adding it again would double the
    // vertex.
    out.insert(out.end(), points.begin() + 1, points.end());
}

namespace {

// One point of a rational B-spline by de Boor's algorithm, at u within knot span k.
Point DeBoor(int p, const std::vector<double>& t, const std::vector<Point>& c,
             const std::vector<double>& w, int k, double u) {
    // Homogeneous coordinates: x and y are carried multiplied by the weight, so plain linear
    // blending works, and the last line divides the weight out.
    struct H {
        double x, y, w;
    };
    std::vector<H> d(p + 1);
    for (int j = 0; j <= p; ++j) {
        const int i = j + k - p;
        // A missing weight, or one not above zero, counts as 1.
        const double wi = i < static_cast<int>(w.size()) && w[i] > 0 ? w[i] : 1;
        d[j] = {c[i].x * wi, c[i].y * wi, wi};
    }
    for (int r = 1; r <= p; ++r) {
        // Downwards, so that d[j - 1] still holds the value of the previous round.
        for (int j = p; j >= r; --j) {
            const int i = j + k - p;
            const double den = t[i + p - r + 1] - t[i];
            const double alpha = den == 0 ? 0 : (u - t[i]) / den;
            d[j] = {(1 - alpha) * d[j - 1].x + alpha * d[j].x,
                    (1 - alpha) * d[j - 1].y + alpha * d[j].y,
                    (1 - alpha) * d[j - 1].w + alpha * d[j].w};
        }
    }
    return {d[p].x / d[p].w, d[p].y / d[p].w};
}

}  // namespace

void FlattenSpline(int degree, const std::vector<double>& knotsIn,
                   const std::vector<Point>& control, const std::vector<double>& weights,
                   const std::vector<Point>& fit, bool closed, double tolerance,
                   std::vector<Point>& out) {
    const int n = static_cast<int>(control.size());
    if (n < 2) {
        // No control polygon: the fit points, joined.
        out.insert(out.end(), fit.begin(), fit.end());
        if (closed && fit.size() > 2) out.push_back(fit.front());
        return;
    }
    // A degree needs at least one more control point than its number, so two points give a
    // straight line whatever the degree asked for.
    const int p = std::clamp(degree, 1, n - 1);
    std::vector<double> t = knotsIn;
    bool ordered = static_cast<int>(t.size()) == n + p + 1;
    for (size_t i = 1; ordered && i < t.size(); ++i) ordered = t[i] >= t[i - 1];
    // An empty parameter range is rejected like a wrong count or descending knots.
    if (!ordered || t[p] >= t[n]) {
        // A clamped uniform knot vector in place of a missing or broken one.
        t.assign(n + p + 1, 0);
        // Five points of degree 2 give 0, 0, 0, 1/3, 2/3, 1, 1, 1: the repeated ends make the
        // curve start and end on its outer control points.
        for (int i = 0; i <= n + p; ++i)
            t[i] = std::clamp(i - p, 0, n - p) / static_cast<double>(n - p);
    }
    // Pieces by the length of the control polygon, which bounds the curve's.
    double length = 0;
    for (int i = 1; i < n; ++i)
        length += std::hypot(control[i].x - control[i - 1].x, control[i].y - control[i - 1].y);
    const double step = tolerance > 0 ? std::max(tolerance * 4, length / 4096) : length / 64;
    const double wanted = step > 0 ? std::ceil(length / step) : 1;
    // At least 8 pieces for each of the n - p spans of a simple knot vector, so a short spline
    // with many bends keeps its shape, and at most 4096.
    const int pieces = static_cast<int>(std::clamp(std::isfinite(wanted) ? wanted : 4096.0,
                                                   std::min(8.0 * (n - p), 4096.0), 4096.0));
    const double u0 = t[p], u1 = t[n];
    // The span moves forward with u and stops at n - 1, so the end parameter is evaluated in the
    // last span and DeBoor stays within the control points.
    int k = p;
    for (int i = 0; i <= pieces; ++i) {
        const double u = i == pieces ? u1 : u0 + (u1 - u0) * i / pieces;
        while (k < n - 1 && u >= t[k + 1]) ++k;
        out.push_back(DeBoor(p, t, control, weights, k, u));
    }
}

}  // namespace sigma400::dxf
