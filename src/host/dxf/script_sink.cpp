#include "host/dxf/script_sink.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "host/dxf/fill.h"
#include "host/dxf/geometry.h"

namespace sigma400::dxf {

// ---- extents

void BoundsSink::Take(Point p) {
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
}

void BoundsSink::Path(const std::vector<Point>& points, bool, const Ink&) {
    for (const Point& p : points) Take(p);
}

void BoundsSink::Circle(Point c, double r, const Ink&) {
    Take({c.x - r, c.y - r});
    Take({c.x + r, c.y + r});
}

void BoundsSink::Arc(Point c, double r, double a1, double a2, const Ink&) {
    // The ends, and the points where the arc crosses an axis.
    const auto at = [&](double a) {
        Take({c.x + r * std::cos(a * kPi / 180), c.y + r * std::sin(a * kPi / 180)});
    };
    at(a1);
    at(a2);
    for (double q = std::ceil(a1 / 90) * 90; q < a2; q += 90) at(q);
}

void BoundsSink::Dot(Point p, const Ink&) {
    Take(p);
}

void BoundsSink::Text(const TextLine& line, const Ink&) {
    // A CAD font's characters are some 0.7 of their height apart; the stroke font's are 8/7
    // of it, so text drawn at the nearest size may run on past its box, where the window clips
    // it, rather than shrink the whole drawing for the sake of its labels.
    const double width = static_cast<double>(line.text.size()) * line.height * kCadAdvance;
    const Point start = TextStart(line, width, line.height);
    Take({start.x, start.y - line.height * 2 / 7});
    Take({start.x + width, start.y + line.height});
}

void BoundsSink::Fill(const std::vector<std::vector<Point>>& loops, const Ink&) {
    for (const auto& loop : loops)
        for (const Point& p : loop) Take(p);
}

void BoundsSink::Disc(Point c, double r, const Ink& ink) {
    Circle(c, r, ink);
}

void BoundsSink::WidePath(const std::vector<Vertex>& vertices, bool closed, double width,
                          const Ink&) {
    std::vector<Point> pts{vertices[0].p};
    const size_t n = vertices.size();
    for (size_t i = 0; i + 1 < n || (closed && i < n && n > 1); ++i)
        FlattenBulge(vertices[i].p, vertices[(i + 1) % n].p, vertices[i].bulge, 0, pts);
    for (const Point& p : pts) {
        Take({p.x - width / 2, p.y - width / 2});
        Take({p.x + width / 2, p.y + width / 2});
    }
}

Fit FitExtents(const BoundsSink& b) {
    Fit fit;
    if (b.Empty()) return fit;
    const double spanX = b.maxX - b.minX, spanY = b.maxY - b.minY;
    constexpr double kRoomX = 639 - 2 * kMargin, kRoomY = 399 - 2 * kMargin;
    double scale = INFINITY;
    if (spanX > 0) scale = kRoomX / spanX;
    if (spanY > 0) scale = std::min(scale, kRoomY / spanY);
    if (!std::isfinite(scale) || !(scale > 0)) scale = 1;
    fit.scale = scale;
    fit.minX = b.minX;
    fit.maxY = b.maxY;
    fit.width = static_cast<int>(std::clamp(std::lround(spanX * scale), 0L, 639L));
    fit.height = static_cast<int>(std::clamp(std::lround(spanY * scale), 0L, 399L));
    fit.originX = (639 - fit.width) / 2;
    fit.originY = (399 - fit.height) / 2;
    return fit;
}

// ---- the script

double ScriptSink::Tolerance() const {
    return 0.3 / fit_.scale;
}

void ScriptSink::Call(const std::string& line) {
    out_ << line << '\n';
    ++calls_;
}

ScriptSink::Screen ScriptSink::Map(Point p) const {
    return {(p.x - fit_.minX) * fit_.scale, (fit_.maxY - p.y) * fit_.scale};
}

int ScriptSink::Round(double v) {
    if (!(v > -32768)) return -32768;
    if (!(v < 32767)) return 32767;
    return static_cast<int>(std::lround(v));
}

int ScriptSink::TextSize(double pixels) {
    return static_cast<int>(std::clamp(std::lround(pixels / 7), 1L, 1000L));
}

void ScriptSink::Colour(int colour) {
    if (colour == colour_) return;
    Call("SetColour " + std::to_string(colour));
    colour_ = colour;
}

bool ScriptSink::Dashed(const Ink& ink) const {
    // The driver's one pattern is two pixels on and two off; a line type whose own period
    // comes to between 2 and 8 pixels on the screen is drawn with it.
    if (!ink.pattern || ink.pattern->empty()) return false;
    double period = 0;
    bool gap = false;
    for (double e : *ink.pattern) {
        period += std::fabs(e);
        gap = gap || e < 0;
    }
    period *= ink.patternScale * fit_.scale;
    return gap && period >= 2 && period <= 8;
}

void ScriptSink::Polyline(const std::vector<Screen>& points, bool dashed) {
    std::vector<std::pair<int, int>> p;
    for (const Screen& s : points) {
        const std::pair<int, int> q{Round(s.x), Round(s.y)};
        if (p.empty() || p.back() != q) p.push_back(q);
    }
    if (p.empty()) return;
    const auto xy = [](std::pair<int, int> q) {
        return std::to_string(q.first) + " " + std::to_string(q.second);
    };
    if (p.size() == 1) {
        Call("Line " + xy(p[0]) + " " + xy(p[0]));
        return;
    }
    if (p.size() == 2) {
        Call(std::string(dashed ? "PatternLine " : "Line ") + xy(p[0]) + " " + xy(p[1]));
        return;
    }
    Call("MoveTo " + xy(p[0]));
    for (size_t i = 1; i < p.size(); ++i)
        Call(std::string(dashed ? "PatternLineRel " : "LineRel ") +
             xy({p[i].first - p[i - 1].first, p[i].second - p[i - 1].second}));
}

void ScriptSink::Path(const std::vector<Point>& points, bool closed, const Ink& ink) {
    Colour(ink.colour);
    std::vector<Screen> s;
    s.reserve(points.size() + 1);
    for (const Point& p : points) s.push_back(Map(p));
    if (closed && points.size() > 2) s.push_back(s.front());
    Polyline(s, Dashed(ink));
}

void ScriptSink::Dot(Point p, const Ink& ink) {
    Colour(ink.colour);
    const Screen s = Map(p);
    Call("PlotPoints 1 [" + std::to_string(Round(s.x)) + "," + std::to_string(Round(s.y)) + "]");
}

void ScriptSink::Circle(Point c, double r, const Ink& ink) {
    if (Dashed(ink)) {
        std::vector<Point> pts;
        FlattenArc(c, r, 0, 360, Tolerance(), pts);
        Path(pts, false, ink);
        return;
    }
    Oval(c, r, ink, 0);
}

void ScriptSink::Disc(Point c, double r, const Ink& ink) {
    Oval(c, r, ink, 1);
}

void ScriptSink::Oval(Point c, double r, const Ink& ink, int fill) {
    const int radius = Round(r * fit_.scale);
    if (radius < 1) return Dot(c, ink);
    Colour(ink.colour);
    const Screen s = Map(c);
    const std::string rr = std::to_string(radius);
    Call("DrawOval " + std::to_string(Round(s.x)) + " " + std::to_string(Round(s.y)) + " " + rr +
         " " + rr + " " + std::to_string(fill));
}

// A band from drawing angle a1 counter-clockwise to a2, within one half of the circle. The
// driver runs a band clockwise on the screen from its start ray to its end ray, so the start
// is the arc's end.
void ScriptSink::Band(int cx, int cy, int radius, int width, double a1, double a2) {
    constexpr double kRay = 1000;  // only the rays' directions count
    const auto ray = [&](double a) {
        return std::to_string(cx + Round(kRay * std::cos(a * kPi / 180))) + " " +
               std::to_string(cy - Round(kRay * std::sin(a * kPi / 180)));
    };
    Call("DrawArcBand " + std::to_string(cx) + " " + std::to_string(cy) + " " + ray(a2) + " " +
         ray(a1) + " " + std::to_string(radius) + " " + std::to_string(width));
}

// A thin arc: a band of width 1 where the circle runs steeply (within 45 degrees of the
// horizontal diameter), where its one point per row touches the next; short lines where it
// runs flat, where a band's points would stand apart.
void ScriptSink::ArcPieces(Screen centre, int radius, double a1, double a2, const Ink&) {
    const int cx = Round(centre.x), cy = Round(centre.y);
    double t = a1;
    while (t < a2 - 1e-9) {
        double next = std::floor((t - 45) / 90 + 1) * 90 + 45;
        if (next <= t + 1e-9) next += 90;
        const double end = std::min(next, a2);
        const double middle = (t + end) / 2 * kPi / 180;
        if (std::fabs(std::cos(middle)) > std::cos(kPi / 4)) {
            Band(cx, cy, radius, 1, t, end);
        } else {
            std::vector<Screen> pts;
            const int n = PiecesFor(radius, (end - t) * kPi / 180, 0.3);
            for (int i = 0; i <= n; ++i) {
                const double a = (t + (end - t) * i / n) * kPi / 180;
                pts.push_back({cx + radius * std::cos(a), cy - radius * std::sin(a)});
            }
            Polyline(pts, false);
        }
        t = end;
    }
}

void ScriptSink::Arc(Point c, double r, double a1, double a2, const Ink& ink) {
    double sweep = std::fmod(a2 - a1, 360.0);
    if (sweep <= 1e-9) sweep += 360;
    if (Dashed(ink)) {
        std::vector<Point> pts;
        FlattenArc(c, r, a1, a1 + sweep, Tolerance(), pts);
        Path(pts, false, ink);
        return;
    }
    const int radius = Round(r * fit_.scale);
    if (radius < 1) return Dot(c, ink);
    Colour(ink.colour);
    ArcPieces(Map(c), radius, a1, a1 + sweep, ink);
}

void ScriptSink::Text(const TextLine& line, const Ink& ink) {
    const int size = TextSize(line.height * fit_.scale);
    const double advance = 8.0 * size / fit_.scale;  // a character, in drawing units
    const Point start =
        TextStart(line, advance * static_cast<double>(line.text.size()), 7.0 * size / fit_.scale);
    Colour(ink.colour);
    // A text literal holds at most 255 bytes; a longer line goes on in the next call.
    for (size_t from = 0; from < line.text.size(); from += 255) {
        const Screen s = Map({start.x + advance * static_cast<double>(from), start.y});
        std::string literal = "\"";
        for (char c : line.text.substr(from, 255)) {
            if (c == '"' || c == '\\') literal += '\\';
            literal += c;
        }
        literal += '"';
        Call("StrokeText " + literal + " " + std::to_string(Round(s.x)) + " " +
             std::to_string(Round(s.y)) + " " + std::to_string(size));
    }
}

void ScriptSink::Fill(const std::vector<std::vector<Point>>& loops, const Ink& ink) {
    std::vector<std::vector<Point>> screen;
    for (const auto& loop : loops) {
        std::vector<Point> s;
        for (const Point& p : loop) {
            const Screen m = Map(p);
            s.push_back({m.x, m.y});
        }
        screen.push_back(std::move(s));
    }
    const std::vector<Rect> rects = FillRects(screen);
    if (rects.empty()) {
        for (const auto& loop : loops) Path(loop, true, ink);
        return;
    }
    Colour(ink.colour);
    for (const Rect& r : rects)
        Call("FillRect " + std::to_string(r.x1) + " " + std::to_string(r.y1) + " " +
             std::to_string(r.x2) + " " + std::to_string(r.y2));
}

void ScriptSink::WidePath(const std::vector<Vertex>& vertices, bool closed, double width,
                          const Ink& ink) {
    const double pixels = width * fit_.scale;
    const size_t n = vertices.size();
    if (pixels < 1.5 || n < 2) {
        std::vector<Point> pts{vertices[0].p};
        for (size_t i = 0; i + 1 < n || (closed && i < n && n > 1); ++i)
            FlattenBulge(vertices[i].p, vertices[(i + 1) % n].p, vertices[i].bulge, Tolerance(),
                         pts);
        Path(pts, false, ink);
        return;
    }
    Colour(ink.colour);
    // The driver makes a track's and a band's width odd; made odd here, the band's inner
    // radius puts the polyline's own line in its middle.
    const int w = Round(pixels) | 1;
    for (size_t i = 0; i + 1 < n || (closed && i < n); ++i) {
        const Vertex& v = vertices[i];
        const Point q = vertices[(i + 1) % n].p;
        if (std::fabs(v.bulge) < 1e-9) {
            const Screen a = Map(v.p), b = Map(q);
            // Style 2: rounded ends, so that the pieces of a polyline join without notches.
            Call("DrawTrack " + std::to_string(Round(a.x)) + " " + std::to_string(Round(a.y)) +
                 " " + std::to_string(Round(b.x)) + " " + std::to_string(Round(b.y)) + " " +
                 std::to_string(w) + " 2");
            continue;
        }
        // A band as wide as the polyline, one call for each half of the circle it crosses.
        const BulgeArc arc = ArcOfBulge(v.p, q, v.bulge);
        const Screen c = Map(arc.centre);
        const int inner = std::max(1, Round(arc.radius * fit_.scale) - (w - 1) / 2);
        double a1 = arc.a1, a2 = arc.a2;
        while (a2 <= a1) a2 += 360;
        for (double t = a1; t < a2 - 1e-9;) {
            double next = std::floor((t - 90) / 180 + 1) * 180 + 90;
            if (next <= t + 1e-9) next += 180;
            const double end = std::min(next, a2);
            Band(Round(c.x), Round(c.y), inner, w, t, end);
            if (end < a2 - 1e-9) {
                // Where the band goes on into the other half, neither half draws the centre's
                // column (a band's top and bottom rows end one unit short of it): the host
                // closes the notch with that column's piece of the ring.
                const int cx = Round(c.x), cy = Round(c.y);
                const int side = std::sin(end * kPi / 180) > 0 ? -1 : 1;  // up the screen at 90
                Call("Line " + std::to_string(cx) + " " + std::to_string(cy + side * inner) + " " +
                     std::to_string(cx) + " " + std::to_string(cy + side * (inner + w - 1)));
            }
            t = end;
        }
    }
}

}  // namespace sigma400::dxf
