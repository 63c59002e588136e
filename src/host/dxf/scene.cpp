/*
 * Turns a Drawing into calls on a Sink, with positions and sizes already mapped out of the blocks
 * they came from. Walk builds a Walker, whose Run groups the model-space entities by layer and
 * passes them to Draw. Draw settles visibility, colour, line type and map, then hands the entity
 * to the routine for its kind. Inserts and dimensions come back to Draw for the entities of their
 * block, with a Context that carries the map and by-block values down. The whole recursion shares
 * one stack of open block names, which stops a block from drawing itself, and one budget of
 * pieces.
 */
#include "host/dxf/scene.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "host/dxf/colours.h"
#include "host/dxf/geometry.h"
#include "host/dxf/text.h"

namespace sigma400::dxf {

// Gives the left end of the baseline for a text of this width and capital height, with y pointing
// up. With width 40, cap 7 and an anchor of (100, 50), Right and Top give (60, 43). Left and
// Baseline leave the anchor as it is.
Point TextStart(const TextLine& t, double width, double cap) {
    Point p = t.anchor;
    if (t.across == TextLine::Across::Centre) p.x -= width / 2;
    if (t.across == TextLine::Across::Right) p.x -= width;
    // The font's descenders reach 2/7 of the capitals' height below the baseline.
    if (t.upright == TextLine::Upright::Bottom) p.y += cap * 2 / 7;
    if (t.upright == TextLine::Upright::Middle) p.y -= cap / 2;
    if (t.upright == TextLine::Upright::Top) p.y -= cap;
    return p;
}

namespace {

// Stands in for layers the drawing does not define. LayerOf returns a reference and Ink a pointer,
// so this and the empty pattern below must outlive any one call.
const Layer kDefaultLayer{};
const std::vector<double> kNoPattern;

// What an insert hands down to the entities of its block.
struct Context {
    Affine map;
    std::string layer;  // the layer that entities on layer 0 take
    bool inBlock = false;
    int blockColour = 7;
    std::string blockLinetype = "CONTINUOUS";
    double linetypeScale = 1;
    // One vector, owned by Run, is shared by every copy of the context; copying a Context copies
    // the pointer, not the stack.
    std::vector<const std::string*>* open = nullptr;  // the blocks being inserted, outermost first
};

class Walker {
  public:
    Walker(const Drawing& d, Sink& sink, Warnings& w) : d_(d), sink_(sink), w_(w) {}

    // Stacking follows layers first and file order second, since each layer's list keeps the order
    // of d_.entities. Entities inside a block are not regrouped: they are drawn in block order
    // when their insert's turn comes.
    WalkCounts Run() {
        // Layer by layer: the LAYER table's order, then layers the table does not list, as
        // they first appear.
        std::vector<std::string> order = d_.layerOrder;
        std::map<std::string, std::vector<const Entity*>> byLayer;
        for (const Entity& e : d_.entities) {
            if (e.paperSpace) {
                // A paper-space VIEWPORT is skipped without a warning; anything else there is
                // content the user will miss.
                if (e.kind != EntityKind::Unsupported || e.typeName != "VIEWPORT")
                    w_.Add(Warning::PaperSpace);
                continue;
            }
            auto [it, added] = byLayer.try_emplace(e.style.layer);
            // `added` is true just for the first entity of a layer, so an unlisted layer enters
            // the order once.
            if (added && !d_.layers.count(e.style.layer)) order.push_back(e.style.layer);
            it->second.push_back(&e);
        }
        std::vector<const std::string*> open;
        Context top;
        top.linetypeScale = d_.linetypeScale;
        top.open = &open;
        for (const std::string& layer : order) {
            const auto it = byLayer.find(layer);
            if (it == byLayer.end()) continue;
            for (const Entity* e : it->second) {
                // Leaves the inner loop only; the remaining layers then stop at their first entity
                // in the same way.
                if (truncated_) break;
                Draw(*e, top);
            }
        }
        if (truncated_) w_.Add(Warning::Truncated, kMaxPieces);
        return counts_;
    }

  private:
    const Layer& LayerOf(const std::string& name) const {
        const auto it = d_.layers.find(name);
        return it == d_.layers.end() ? kDefaultLayer : it->second;
    }

    // Takes one piece from the budget and tells whether drawing may go on. Piece number kMaxPieces
    // is still drawn, the next one sets truncated_, and nothing resets it.
    bool Spend() {
        if (++pieces_ > kMaxPieces) truncated_ = true;
        return !truncated_;
    }

    // The colour index after by-layer and by-block.
    int AciOf(const Entity& e, const Layer& layer, const Context& ctx) const {
        int c = e.style.colour;
        // By-layer (256) must be resolved before by-block (0), because the layer's own colour may
        // itself be 0. Colour 256 on a layer of colour 3 gives 3; colour 0 outside a block gives
        // the context's default, 7. What is still outside 1 to 255 becomes 7.
        if (c == 256) c = layer.colour;
        if (c == 0) c = ctx.blockColour;
        return c >= 1 && c <= 255 ? c : 7;
    }

    std::string LinetypeOf(const Entity& e, const Layer& layer, const Context& ctx) const {
        std::string lt = e.style.linetype;
        // An empty name counts as by-layer. The by-block test comes second so that it also catches
        // a layer whose line type is BYBLOCK; outside a block that ends as CONTINUOUS.
        if (lt.empty() || lt == "BYLAYER") lt = layer.linetype;
        if (lt == "BYBLOCK") lt = ctx.blockLinetype;
        return lt;
    }

    // Draws one entity of the drawing or of a block. The context is that of the surroundings: an
    // insert's own placement is added in Insert, not here.
    void Draw(const Entity& e, const Context& ctx) {
        // On layer 0 inside a block, the entity takes the insert's layer, and with it that layer's
        // visibility, colour and line type.
        const std::string& layerName =
            e.style.layer == "0" && ctx.inBlock ? ctx.layer : e.style.layer;
        const Layer& layer = LayerOf(layerName);
        // A frozen layer hides an insert whole; an insert on a layer that is off still shows
        // the entities of its block that lie on layers of their own.
        if (layer.frozen || (layer.off && e.kind != EntityKind::Insert)) return;
        // Comes after the visibility test, so hidden entities cost nothing. Unsupported ones do
        // use up a piece, though they are not counted in counts_.entities.
        if (!Spend()) return;
        if (e.kind == EntityKind::Unsupported) {
            w_.AddUnsupported(e.typeName);
            return;
        }
        if (e.offPlane) w_.Add(Warning::OffPlane);
        const int aci = AciOf(e, layer, ctx);
        Ink ink;
        // A true colour, packed as 0xRRGGBB with a negative value for none, wins over the index:
        // 0xFF8000 splits into 255, 128, 0.
        ink.colour = e.style.colour24 >= 0
                         ? NearestCardColour({static_cast<uint8_t>(e.style.colour24 >> 16),
                                              static_cast<uint8_t>(e.style.colour24 >> 8),
                                              static_cast<uint8_t>(e.style.colour24)})
                         : CardColourOfAci(aci);
        const std::string linetype = LinetypeOf(e, layer, ctx);
        const auto lt = d_.linetypes.find(linetype);
        // The ink points into the drawing's line type table or at the shared empty pattern, and
        // owns neither.
        ink.pattern = lt == d_.linetypes.end() ? &kNoPattern : &lt->second.pattern;
        // a.After(b) applies b first. The mirror in x therefore acts on the entity's own
        // coordinates, before the map of the block around it.
        const Affine map = e.flipped ? ctx.map.After(Affine::Scale(-1, 1)) : ctx.map;
        // Pattern lengths grow with the geometry: a context scale of 2, an entity scale of 0.5 and
        // a map that stretches by 10 give 10.
        ink.patternScale = ctx.linetypeScale * e.style.linetypeScale * map.MaxStretch();
        ++counts_.entities;

        switch (e.kind) {
            case EntityKind::Point:
                // The cases below index vertices without a check: a point needs one, a line two
                // and a solid four.
                sink_.Dot(map.Apply(e.vertices[0].p), ink);
                break;
            case EntityKind::Line:
                sink_.Path({map.Apply(e.vertices[0].p), map.Apply(e.vertices[1].p)}, false, ink);
                break;
            case EntityKind::Circle:
                Circle(e, map, ink);
                break;
            case EntityKind::Arc:
                Arc(e.centre, e.radius, e.angle1, e.angle2, map, ink);
                break;
            case EntityKind::Ellipse: {
                std::vector<Point> pts;
                FlattenEllipse(e.centre, e.major, e.ratio, e.angle1, e.angle2, Tolerance(map), pts);
                // The angles of an ellipse entity are in radians, unlike those of arcs, so a full
                // turn is 2 * kPi. A whole ellipse is sent as a closed path to join its ends.
                const bool whole = std::fabs(std::fabs(e.angle2 - e.angle1) - 2 * kPi) < 1e-9;
                Emit(pts, whole, map, ink);
                break;
            }
            case EntityKind::Polyline:
                Polyline(e, map, ink);
                break;
            case EntityKind::Spline: {
                std::vector<Point> pts;
                FlattenSpline(e.degree, e.knots, e.control, e.weights, e.fit, e.closed,
                              Tolerance(map), pts);
                Emit(pts, false, map, ink);
                break;
            }
            case EntityKind::Text:
                Text(e, map, ink);
                break;
            case EntityKind::MText:
                MText(e, map, ink);
                break;
            case EntityKind::Solid: {
                // A SOLID's third and fourth corners are crossed: the outline runs 1, 2, 4, 3.
                std::vector<Point> loop{map.Apply(e.vertices[0].p), map.Apply(e.vertices[1].p),
                                        map.Apply(e.vertices[3].p), map.Apply(e.vertices[2].p)};
                if (e.style.colour24 >= 0) w_.Add(Warning::TrueColourFill);
                sink_.Fill({loop}, ink);
                break;
            }
            case EntityKind::Face: {
                std::vector<Point> pts;
                for (const Vertex& v : e.vertices) pts.push_back(v.p);
                Emit(pts, true, map, ink);
                break;
            }
            case EntityKind::Hatch:
                Hatch(e, map, ink);
                break;
            case EntityKind::Insert:
                Insert(e, layerName, aci, linetype, ctx);
                break;
            case EntityKind::Dimension:
                Dimension(e, layerName, aci, linetype, ctx);
                break;
            case EntityKind::Unsupported:
                break;
        }
    }

    // The tolerance in an entity's own units: the sink's, shrunk by the map's stretch.
    double Tolerance(const Affine& map) const {
        const double stretch = map.MaxStretch();
        // With a sink tolerance of 0.1 and a map that stretches by 10, curves are flattened to
        // 0.01 of their own units, which the map brings back to 0.1. A map that collapses
        // everything gives 0 instead of a division by zero.
        return stretch > 0 ? sink_.Tolerance() / stretch : 0;
    }

    void Emit(const std::vector<Point>& local, bool closed, const Affine& map, const Ink& ink) {
        std::vector<Point> pts;
        pts.reserve(local.size());
        for (const Point& p : local) pts.push_back(map.Apply(p));
        if (!pts.empty()) sink_.Path(pts, closed, ink);
    }

    void Circle(const Entity& e, const Affine& map, const Ink& ink) {
        double scale = 0;
        // A circle stays a circle only under a map that scales equally in all directions; Similar
        // then also yields the scale. Under other maps it is flattened in its own units and the
        // points are mapped, which gives the right ellipse.
        if (map.Similar(&scale)) {
            sink_.Circle(map.Apply(e.centre), e.radius * scale, ink);
            return;
        }
        std::vector<Point> pts;
        FlattenArc(e.centre, e.radius, 0, 360, Tolerance(map), pts);
        Emit(pts, true, map, ink);
    }

    void Arc(Point c, double r, double a1, double a2, const Affine& map, const Ink& ink) {
        double scale = 0;
        if (map.Similar(&scale)) {
            // Maps a direction rather than a point, so the angle follows rotation and mirroring.
            const auto angle = [&](double a) {
                const Point v = map.Turn({std::cos(a * kPi / 180), std::sin(a * kPi / 180)});
                return std::atan2(v.y, v.x) * 180 / kPi;
            };
            double b1 = angle(a1), b2 = angle(a2);
            // The sweep is taken from the original angles, where it is unambiguous: 350 to 10
            // gives -340, then 20. Equal angles give 0 and so a full circle.
            double sweep = std::fmod(a2 - a1, 360.0);
            if (sweep <= 0) sweep += 360;
            // A mirror turns the arc's direction: it runs counter-clockwise from its end.
            if (map.Det() < 0) std::swap(b1, b2);
            // Keeps the end above the start, which atan2 alone does not, as its results wrap at
            // 180. An arc from 0 to 90 mirrored in x has mapped directions 180 and 90; swapped, it
            // starts at 90 and ends at 180.
            b2 = b1 + sweep;
            sink_.Arc(map.Apply(c), r * scale, b1, b2, ink);
            return;
        }
        std::vector<Point> pts;
        FlattenArc(c, r, a1, a2, Tolerance(map), pts);
        Emit(pts, false, map, ink);
    }

    void Polyline(const Entity& e, const Affine& map, const Ink& ink) {
        if (e.vertices.empty()) return;
        double scale = 0;
        if (e.width > 0 && map.Similar(&scale)) {
            std::vector<Vertex> vs;
            // A bulge's sign tells which side the arc bends to, and a mirror swaps the sides.
            const double turn = map.Det() < 0 ? -1 : 1;
            for (const Vertex& v : e.vertices) vs.push_back({map.Apply(v.p), v.bulge * turn});
            sink_.WidePath(vs, e.closed, e.width * scale, ink);
            return;
        }
        // Reached for zero width, and also for a wide polyline under an uneven map, which is then
        // drawn as a plain path without its width.
        const double tol = Tolerance(map);
        std::vector<Point> pts{e.vertices[0].p};
        const size_t n = e.vertices.size();
        for (size_t i = 0; i + 1 < n; ++i)
            FlattenBulge(e.vertices[i].p, e.vertices[i + 1].p, e.vertices[i].bulge, tol, pts);
        // The last vertex's bulge shapes the closing segment. As this brings the path back to its
        // first point, it is emitted as open below.
        if (e.closed && n > 1)
            FlattenBulge(e.vertices[n - 1].p, e.vertices[0].p, e.vertices[n - 1].bulge, tol, pts);
        Emit(pts, false, map, ink);
    }

    // A text's height and direction after the map; counts it when it no longer runs along x.
    void Place(TextLine& line, double height, double angle, const Affine& map) {
        const double t = angle * kPi / 180;
        const Point along = map.Turn({std::cos(t), std::sin(t)});
        const Point up = map.Turn({-std::sin(t), std::cos(t)});
        // The height follows the stretch of the text's own upward direction, which may differ from
        // that along the line under an uneven map.
        line.height = height * std::hypot(up.x, up.y);
        double turned = std::fmod(std::atan2(along.y, along.x) * 180 / kPi + 360, 360);
        // Measures the distance from 0 both ways round, so 359.8 counts as 0.2 degrees off and
        // passes. The caller resets rotated_ first and warns once per entity, however many lines
        // it has.
        if (std::min(turned, 360 - turned) > 0.5) ++rotated_;
    }

    void DrawLines(const PlainText& plain, TextLine line, const Ink& ink) {
        if (plain.missing) w_.Add(Warning::MissingGlyphs, plain.missing);
        line.text = plain.lines.empty() ? std::string() : plain.lines[0];
        if (!line.text.empty()) sink_.Text(line, ink);
    }

    void Text(const Entity& e, const Affine& map, const Ink& ink) {
        TextLine line;
        const int h = e.hJustification, v = e.vJustification;
        const bool aligned = h == 3 || h == 5;  // between the two points
        // The insertion point places the text only when both justifications are 0; otherwise the
        // alignment point does.
        Point anchor = h == 0 && v == 0 ? e.insertion : e.alignment;
        // Fitted text is centred midway between its two points: (0, 0) and (10, 0) give (5, 0).
        // Its height is not adjusted to fill the span.
        if (aligned)
            anchor = {(e.insertion.x + e.alignment.x) / 2, (e.insertion.y + e.alignment.y) / 2};
        line.anchor = map.Apply(anchor);
        line.across = h == 0   ? TextLine::Across::Left
                      : h == 2 ? TextLine::Across::Right
                               : TextLine::Across::Centre;
        // Horizontal code 4 centres the text both ways, so it is tested before the vertical code.
        line.upright = h == 4   ? TextLine::Upright::Middle
                       : v == 1 ? TextLine::Upright::Bottom
                       : v == 2 ? TextLine::Upright::Middle
                       : v == 3 ? TextLine::Upright::Top
                                : TextLine::Upright::Baseline;
        rotated_ = 0;
        Place(line, e.height, e.angle, map);
        if (rotated_) w_.Add(Warning::RotatedText);
        DrawLines(TextOfText(e.text), line, ink);
    }

    void MText(const Entity& e, const Affine& map, const Ink& ink) {
        const PlainText plain = TextOfMText(e.text);
        if (plain.missing) w_.Add(Warning::MissingGlyphs, plain.missing);
        // Attachment counts 1 to 9 row by row from the top left: 6 becomes 5, which is row 1,
        // column 2, the middle right. Values out of range count as top left.
        const int a = e.attachment >= 1 && e.attachment <= 9 ? e.attachment - 1 : 0;
        const int row = a / 3, column = a % 3;
        const double t = e.angle * kPi / 180;
        // The direction from one line to the next, at right angles to the text: (0, -1) at angle
        // 0.
        const Point down{std::sin(t), -std::cos(t)};
        // A height of 3 with line spacing 1 sets the baselines 5 apart.
        const double pitch = e.height * 5 / 3 * e.lineSpacing;
        const int n = static_cast<int>(plain.lines.size());
        rotated_ = 0;
        for (int i = 0; i < n; ++i) {
            // A blank line draws nothing but keeps its place, since the offset is worked out from
            // i.
            if (plain.lines[i].empty()) continue;
            // Top rows hang below the insertion point, bottom rows stand above it, middle
            // rows are centred on it.
            const double k = row == 0 ? i : row == 1 ? i - (n - 1) / 2.0 : i - (n - 1);
            TextLine line;
            line.text = plain.lines[i];
            line.anchor =
                map.Apply({e.insertion.x + down.x * pitch * k, e.insertion.y + down.y * pitch * k});
            line.across = column == 0   ? TextLine::Across::Left
                          : column == 1 ? TextLine::Across::Centre
                                        : TextLine::Across::Right;
            line.upright = row == 0   ? TextLine::Upright::Top
                           : row == 1 ? TextLine::Upright::Middle
                                      : TextLine::Upright::Bottom;
            Place(line, e.height, e.angle, map);
            sink_.Text(line, ink);
        }
        if (rotated_) w_.Add(Warning::RotatedText);
    }

    void Hatch(const Entity& e, const Affine& map, const Ink& ink) {
        const double tol = Tolerance(map);
        if (e.solid) {
            if (e.gradient) w_.Add(Warning::GradientFill);
            if (e.style.colour24 >= 0) w_.Add(Warning::TrueColourFill);
            // A disc is the driver's own fill.
            double scale = 0;
            // One loop of one arc through a full turn, under a map that keeps it round. Direction
            // and start angle make no difference to a full disc.
            if (e.loops.size() == 1 && e.loops[0].size() == 1 &&
                e.loops[0][0].type == HatchEdge::Type::Arc &&
                std::fabs(std::fabs(e.loops[0][0].angle2 - e.loops[0][0].angle1) - 360) < 1e-6 &&
                map.Similar(&scale)) {
                sink_.Disc(map.Apply(e.loops[0][0].centre), e.loops[0][0].radius * scale, ink);
                return;
            }
        } else {
            w_.Add(Warning::PatternHatch);
        }
        std::vector<std::vector<Point>> loops;
        for (const auto& loop : e.loops) {
            std::vector<Point> pts;
            for (const HatchEdge& edge : loop) {
                switch (edge.type) {
                    case HatchEdge::Type::Line:
                        pts.push_back(edge.a);
                        pts.push_back(edge.b);
                        break;
                    case HatchEdge::Type::Arc:
                    case HatchEdge::Type::Ellipse: {
                        // A clockwise edge keeps its angles as if counter-clockwise: its real
                        // angles are their negatives, the curve mirrored in its major axis.
                        std::vector<Point> curve;
                        // The mirror axis for clockwise edges: the x axis for an arc, the unit
                        // major axis for an ellipse. A major axis of zero length leaves the x axis
                        // and avoids a division by zero.
                        Point axis{1, 0};
                        if (edge.type == HatchEdge::Type::Arc) {
                            // Each curve is flattened into a list of its own, so that the
                            // mirroring below leaves the loop's earlier edges alone.
                            FlattenArc(edge.centre, edge.radius, edge.angle1, edge.angle2, tol,
                                       curve);
                        } else {
                            // Hatch edges hold degrees even for ellipses, while FlattenEllipse
                            // takes radians.
                            FlattenEllipse(edge.centre, edge.major, edge.ratio,
                                           edge.angle1 * kPi / 180, edge.angle2 * kPi / 180, tol,
                                           curve);
                            const double l = std::hypot(edge.major.x, edge.major.y);
                            if (l > 0) axis = {edge.major.x / l, edge.major.y / l};
                        }
                        // Reflects each point in the axis through the centre: the part along the
                        // axis stays, the part across it changes sign. On an arc, the offset (0,
                        // 5) becomes (0, -5). The points keep their order, so the edge still runs
                        // from its start to its end.
                        if (!edge.ccw) {
                            for (Point& p : curve) {
                                const Point v{p.x - edge.centre.x, p.y - edge.centre.y};
                                const double along = v.x * axis.x + v.y * axis.y;
                                p = {edge.centre.x + 2 * along * axis.x - v.x,
                                     edge.centre.y + 2 * along * axis.y - v.y};
                            }
                        }
                        pts.insert(pts.end(), curve.begin(), curve.end());
                        break;
                    }
                    case HatchEdge::Type::Spline:
                        FlattenSpline(edge.degree, edge.knots, edge.control, edge.weights, edge.fit,
                                      false, tol, pts);
                        break;
                }
            }
            std::vector<Point> mapped;
            for (const Point& p : pts) mapped.push_back(map.Apply(p));
            // A loop of fewer than two points has no outline and is dropped.
            if (mapped.size() >= 2) loops.push_back(std::move(mapped));
        }
        if (loops.empty()) return;
        if (e.solid) {
            // The loops go in one call, so the sink sees outer boundaries and islands together. A
            // pattern hatch shows just its outlines.
            sink_.Fill(loops, ink);
        } else {
            for (const auto& loop : loops) sink_.Path(loop, true, ink);
        }
    }

    // Builds the context for a block's entities from the insert's resolved values, so by-block
    // passes through nested inserts. An insert on layer 0 inside one on WALLS hands down WALLS.
    // The map is still the outer one; the caller must replace it before drawing.
    Context Inside(const std::string& layer, int aci, const std::string& linetype, const Entity& e,
                   const Context& ctx) const {
        Context in = ctx;
        in.layer = layer;
        in.inBlock = true;
        in.blockColour = aci;
        in.blockLinetype = linetype;
        in.linetypeScale = ctx.linetypeScale * e.style.linetypeScale;
        return in;
    }

    // Finds the block, or warns and returns null when it is undefined or already being drawn
    // further out. Without the second test, a block that inserts itself, directly or through
    // others, would recurse until the piece budget ran out.
    const Block* Enter(const Entity& e, const Context& ctx) {
        const auto it = d_.blocks.find(e.block);
        if (it == d_.blocks.end()) {
            w_.Add(Warning::MissingBlock);
            return nullptr;
        }
        for (const std::string* name : *ctx.open) {
            if (*name == e.block) {
                w_.Add(Warning::RecursiveBlock);
                return nullptr;
            }
        }
        return &it->second;
    }

    void DrawBlock(const Block& block, const std::string& name, const Context& in) {
        // The stack keeps the address of the name, which lies in the inserting entity and so lives
        // as long as the drawing. The pop must match it, or a later insert of the same block would
        // be taken for recursion.
        in.open->push_back(&name);
        for (const Entity& child : block.entities) {
            if (truncated_) break;
            Draw(child, in);
        }
        in.open->pop_back();
    }

    void Insert(const Entity& e, const std::string& layer, int aci, const std::string& linetype,
                const Context& ctx) {
        const Block* block = Enter(e, ctx);
        if (!block) return;
        Context in = Inside(layer, aci, linetype, e, ctx);
        const Affine outer = e.flipped ? ctx.map.After(Affine::Scale(-1, 1)) : ctx.map;
        // Read from the last step back: the base point goes to the origin, then come scale, cell
        // offset, rotation and insertion point. Spacing is thus rotated but not scaled. With scale
        // 2, a quarter turn counter-clockwise, column spacing 10 and insertion at (100, 0), a
        // point 1 right of the base lands in column 1 at (100, 12).
        const Affine placed = outer.After(Affine::Translate(e.insertion.x, e.insertion.y))
                                  .After(Affine::Rotate(e.angle));
        const Affine shape = Affine::Scale(e.scale.x, e.scale.y)
                                 .After(Affine::Translate(-block->base.x, -block->base.y));
        // A count of zero or less still draws one copy.
        const int rows = std::max(1, e.rows), columns = std::max(1, e.columns);
        for (int r = 0; r < rows && !truncated_; ++r) {
            for (int c = 0; c < columns && !truncated_; ++c) {
                // Draw has paid for the first cell. Charging for the others bounds a huge array
                // even when its block is empty and no child would use up the budget.
                if ((r || c) && !Spend()) break;
                in.map = placed.After(Affine::Translate(c * e.columnSpacing, r * e.rowSpacing))
                             .After(shape);
                DrawBlock(*block, e.block, in);
            }
        }
    }

    void Dimension(const Entity& e, const std::string& layer, int aci, const std::string& linetype,
                   const Context& ctx) {
        const Block* block = Enter(e, ctx);
        if (!block) return;
        Context in = Inside(layer, aci, linetype, e, ctx);
        // A dimension is drawn from its block of ready-made geometry, which is only shifted: no
        // scale, rotation or array applies.
        in.map = ctx.map.After(Affine::Translate(e.insertion.x, e.insertion.y))
                     .After(Affine::Translate(-block->base.x, -block->base.y));
        DrawBlock(*block, e.block, in);
    }

    const Drawing& d_;
    Sink& sink_;
    Warnings& w_;
    WalkCounts counts_;
    // Counts across all levels of nesting, so blocks that multiply one another still meet the one
    // limit.
    int64_t pieces_ = 0;
    bool truncated_ = false;
    int rotated_ = 0;
};

}  // namespace

// Each call starts with a fresh budget and counts; the warnings are added to those the caller
// passes in.
WalkCounts Walk(const Drawing& drawing, Sink& sink, Warnings& warnings) {
    return Walker(drawing, sink, warnings).Run();
}

}  // namespace sigma400::dxf
