/*
 * Reads a DXF file into a Drawing in two passes: ScanGroupPairs checks the file's pairs, then
 * libdxflib parses it and calls back into Adapter. The adapter combines two sources, the library's
 * entity callbacks and the raw group pairs, because some values and the unknown entity types
 * appear only in the pairs. Entities go to the list `target_` points at, either the drawing's own
 * or that of the block being read. Vertices, knots and hatch edges arrive in later callbacks and
 * are attached to their entity through a remembered index.
 */
#include "host/dxf/reader.h"

#include <dxflib/dl_creationadapter.h>
#include <dxflib/dl_dxf.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <set>

namespace sigma400::dxf {

// The cast to unsigned char matters: toupper is undefined for the negative values a plain char can
// hold. Tables and references both go through here, so that lookups match.
std::string KeyOf(const std::string& name) {
    std::string key = name;
    for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return key;
}

namespace {

constexpr double kPi = 3.14159265358979323846;

// The entity types libdxflib reports through the creation interface, and the pairs that
// frame them; any other type in the ENTITIES or BLOCKS section is one it passes over.
const std::set<std::string, std::less<>> kReadTypes = {
    "POINT", "LINE", "XLINE", "RAY", "ARC", "CIRCLE", "ELLIPSE", "POLYLINE", "LWPOLYLINE", "SPLINE",
    "INSERT", "TRACE", "SOLID", "3DFACE", "MTEXT", "TEXT", "ATTRIB", "DIMENSION", "LEADER", "HATCH",
    "IMAGE", "ARCALIGNEDTEXT", "VERTEX", "SEQEND", "BLOCK", "ENDBLK", "SECTION", "ENDSEC", "EOF",
    // Not drawn by a CAD program either: attribute definitions show through their ATTRIBs,
    // viewports are paper space's windows onto model space.
    "ATTDEF", "VIEWPORT"};

// The pairs of one entity that the creation interface does not hand on, gathered as the
// file is read: libdxflib reports an entity only when the next one begins.
struct Extras {
    std::string type;
    int64_t line = 0;
    // Used for passed-over entities; the others take their layer from the library's attributes.
    std::string layer = "0";
    std::string name;  // group 2: a dimension's block
    Point dimensionInsert;
    double width = 0;  // group 43 of LWPOLYLINE, 40 of POLYLINE
    bool gradient = false;
    bool paperSpace = false;
    // Without groups 210 to 230 an entity lies in the ordinary plane, facing up.
    double extrusion[3] = {0, 0, 1};
};

// Collects the library's callbacks into a Drawing, which must outlive it. When an entity callback
// arrives, the group 0 pair of the next entity has already been seen, so the finished entity's
// pairs are in `previous_` and `current_` belongs to its successor. Entity callbacks must
// therefore read `previous_`.
class Adapter final : public DL_CreationAdapter {
  public:
    explicit Adapter(Drawing& d) : d_(d), target_(&d.entities) {}

    void processCodeValuePair(unsigned int code, const std::string& value) override {
        ++pairs_;
        if (code == 0) {
            // Must come before the shift below and before `section_` is cleared, since it judges
            // the entity in `current_` by the section it stood in.
            FinishPassedOver();
            previous_ = current_;
            current_ = Extras{};
            current_.type = value;
            current_.line = 2 * pairs_ - 1;
            // Empty until the section's group 2 names it, so the old name does not carry over.
            if (value == "SECTION") section_.clear();
            return;
        }
        if (current_.type == "SECTION" && code == 2) section_ = value;
        switch (code) {
            case 8:
                current_.layer = value;
                break;
            case 2:
                current_.name = value;
                break;
            case 12:
                current_.dimensionInsert.x = std::atof(value.c_str());
                break;
            case 22:
                current_.dimensionInsert.y = std::atof(value.c_str());
                break;
            case 40:
                // Group 40 means other things in other types, a circle's radius for one, so it
                // counts as a width here only for POLYLINE.
                if (current_.type == "POLYLINE") current_.width = std::atof(value.c_str());
                break;
            case 43:
                current_.width = std::atof(value.c_str());
                break;
            case 450:
                current_.gradient = std::atoi(value.c_str()) != 0;
                break;
            case 67:
                current_.paperSpace = std::atoi(value.c_str()) == 1;
                break;
            case 210:
                current_.extrusion[0] = std::atof(value.c_str());
                break;
            case 220:
                current_.extrusion[1] = std::atof(value.c_str());
                break;
            case 230:
                current_.extrusion[2] = std::atof(value.c_str());
                break;
            default:
                break;
        }
    }

    void setVariableDouble(const std::string& key, double value, int) override {
        // Zero, negative or non-finite scales are ignored and the drawing keeps the value it had,
        // 1 by default.
        if (key == "$LTSCALE" && std::isfinite(value) && value > 0) d_.linetypeScale = value;
    }

    void addLayer(const DL_LayerData& data) override {
        const std::string key = KeyOf(data.name);
        Layer layer;
        const int colour = attributes.getColor();
        // The sign of a layer's colour is its on/off switch: -3 gives colour 3 with the layer off.
        layer.colour = std::abs(colour);
        layer.off = data.off || colour < 0;
        layer.frozen = (data.flags & 1) != 0;
        layer.linetype = KeyOf(attributes.getLinetype());
        // A layer defined twice keeps its first place in the order, while the later definition
        // replaces its properties.
        if (!d_.layers.count(key)) d_.layerOrder.push_back(key);
        d_.layers[key] = layer;
    }

    // A line type's dashes are handed on as they are read, before the line type itself.
    void addLinetype(const DL_LinetypeData& data) override {
        // Taking the dashes and clearing the buffer keeps them out of the next line type's
        // pattern.
        d_.linetypes[KeyOf(data.name)].pattern = std::move(dashes_);
        dashes_.clear();
    }
    void addLinetypeDash(double length) override { dashes_.push_back(length); }

    void addBlock(const DL_BlockData& data) override {
        // A block defined again under the same name starts afresh, replacing the earlier contents.
        Block& b = d_.blocks[KeyOf(data.name)];
        b.base = {data.bpx, data.bpy};
        b.entities.clear();
        // Entities go into this block until endBlock. The pointer stays good while other blocks
        // are added, because std::map does not move its elements.
        target_ = &b.entities;
    }
    void endBlock() override { target_ = &d_.entities; }

    void addPoint(const DL_PointData& p) override {
        Entity& e = Add(EntityKind::Point);
        e.vertices.push_back({{p.x, p.y}, 0});
    }
    void addLine(const DL_LineData& l) override {
        Entity& e = Add(EntityKind::Line);
        e.vertices.push_back({{l.x1, l.y1}, 0});
        e.vertices.push_back({{l.x2, l.y2}, 0});
    }
    void addXLine(const DL_XLineData&) override { Add(EntityKind::Unsupported); }
    void addRay(const DL_RayData&) override { Add(EntityKind::Unsupported); }
    void addImage(const DL_ImageData&) override { Add(EntityKind::Unsupported); }
    void addArcAlignedText(const DL_ArcAlignedTextData&) override { Add(EntityKind::Unsupported); }

    void addArc(const DL_ArcData& a) override {
        Entity& e = Add(EntityKind::Arc);
        e.centre = {a.cx, a.cy};
        e.radius = a.radius;
        e.angle1 = a.angle1;
        e.angle2 = a.angle2;
    }
    void addCircle(const DL_CircleData& c) override {
        Entity& e = Add(EntityKind::Circle);
        e.centre = {c.cx, c.cy};
        e.radius = c.radius;
    }
    void addEllipse(const DL_EllipseData& el) override {
        Entity& e = Add(EntityKind::Ellipse);
        e.centre = {el.cx, el.cy};
        e.major = {el.mx, el.my};
        e.ratio = el.ratio;
        e.angle1 = el.angle1;
        e.angle2 = el.angle2;
    }

    void addPolyline(const DL_PolylineData& p) override {
        // Meshes and polyface meshes are surfaces; their vertices are no outline.
        Entity& e = Add((p.flags & (16 | 64)) ? EntityKind::Unsupported : EntityKind::Polyline);
        e.closed = (p.flags & 1) != 0;
        // Gathered from the raw pairs, group 43 or 40 depending on the type.
        e.width = previous_.width;
        // An index and not a pointer, because the vector may move its entities when it grows.
        polyline_ = target_->size() - 1;
    }
    void addVertex(const DL_VertexData& v) override {
        if (Entity* e = Last(polyline_, EntityKind::Polyline))
            e->vertices.push_back({{v.x, v.y}, v.bulge});
    }
    // Shares `polyline_` with addPolyline, so whichever of the two came last receives the vertices
    // that follow.
    void addLeader(const DL_LeaderData&) override {
        Add(EntityKind::Polyline);
        polyline_ = target_->size() - 1;
    }
    void addLeaderVertex(const DL_LeaderVertexData& v) override {
        if (Entity* e = Last(polyline_, EntityKind::Polyline))
            e->vertices.push_back({{v.x, v.y}, 0});
    }

    void addSpline(const DL_SplineData& s) override {
        Entity& e = Add(EntityKind::Spline);
        e.degree = static_cast<int>(s.degree);
        e.closed = (s.flags & 1) != 0;
        spline_ = target_->size() - 1;
    }
    // Knots, control points and fit points arrive one at a time after addSpline; without a spline
    // to take them they are ignored.
    void addKnot(const DL_KnotData& k) override {
        if (Entity* e = Last(spline_, EntityKind::Spline)) e->knots.push_back(k.k);
    }
    void addControlPoint(const DL_ControlPointData& c) override {
        if (Entity* e = Last(spline_, EntityKind::Spline)) {
            e->control.push_back({c.x, c.y});
            // One weight is stored per control point, so the two lists stay parallel, as DeBoor
            // indexes them.
            e->weights.push_back(c.w);
        }
    }
    void addFitPoint(const DL_FitPointData& f) override {
        if (Entity* e = Last(spline_, EntityKind::Spline)) e->fit.push_back({f.x, f.y});
    }

    void addInsert(const DL_InsertData& i) override {
        Entity& e = Add(EntityKind::Insert);
        e.block = KeyOf(i.name);
        e.insertion = {i.ipx, i.ipy};
        e.scale = {i.sx, i.sy};
        // Stored without conversion, unlike the angles of texts, which arrive in radians.
        e.angle = i.angle;
        e.columns = i.cols;
        e.rows = i.rows;
        e.columnSpacing = i.colSp;
        e.rowSpacing = i.rowSp;
    }

    void addTrace(const DL_TraceData& t) override { Corners(EntityKind::Solid, t); }
    void addSolid(const DL_SolidData& s) override { Corners(EntityKind::Solid, s); }
    void add3dFace(const DL_3dFaceData& f) override { Corners(EntityKind::Face, f); }

    void addText(const DL_TextData& t) override { Text(t); }
    void addAttribute(const DL_AttributeData& a) override { Text(a); }
    // Long text arrives in pieces ahead of its MTEXT; they are joined in order and addMText puts
    // its own text after them.
    void addMTextChunk(const std::string& chunk) override { mtextChunks_ += chunk; }
    void addMText(const DL_MTextData& m) override {
        Entity& e = Add(EntityKind::MText);
        e.text = mtextChunks_ + m.text;
        // Otherwise the next MTEXT would begin with this one's text.
        mtextChunks_.clear();
        e.insertion = {m.ipx, m.ipy};
        e.height = m.height;
        e.angle = m.angle * 180 / kPi;
        e.attachment = m.attachmentPoint;
        // A factor that is not positive falls back to single spacing.
        e.lineSpacing = m.lineSpacingFactor > 0 ? m.lineSpacingFactor : 1;
    }

    // The seven kinds of dimension are treated alike: their measurements are not used, since the
    // block that Dim names holds the picture.
    void addDimAlign(const DL_DimensionData& d, const DL_DimAlignedData&) override { Dim(d); }
    void addDimLinear(const DL_DimensionData& d, const DL_DimLinearData&) override { Dim(d); }
    void addDimRadial(const DL_DimensionData& d, const DL_DimRadialData&) override { Dim(d); }
    void addDimDiametric(const DL_DimensionData& d, const DL_DimDiametricData&) override { Dim(d); }
    void addDimAngular(const DL_DimensionData& d, const DL_DimAngular2LData&) override { Dim(d); }
    void addDimAngular3P(const DL_DimensionData& d, const DL_DimAngular3PData&) override { Dim(d); }
    void addDimOrdinate(const DL_DimensionData& d, const DL_DimOrdinateData&) override { Dim(d); }

    void addHatch(const DL_HatchData& h) override {
        Entity& e = Add(EntityKind::Hatch);
        e.solid = h.solid;
        // Not part of the hatch data handed over, so it comes from group 450 among the raw pairs.
        e.gradient = previous_.gradient;
        hatch_ = target_->size() - 1;
    }
    void addHatchLoop(const DL_HatchLoopData&) override {
        // Opens an empty loop, which the edges that follow fill until the next one opens.
        if (Entity* e = Last(hatch_, EntityKind::Hatch)) e->loops.emplace_back();
    }
    void addHatchEdge(const DL_HatchEdgeData& h) override {
        Entity* e = Last(hatch_, EntityKind::Hatch);
        if (!e || !h.defined) return;
        // An edge that arrives before its loop opens one, so that back() below has an element to
        // return.
        if (e->loops.empty()) e->loops.emplace_back();
        HatchEdge edge;
        switch (h.type) {
            case 1:
                edge.type = HatchEdge::Type::Line;
                edge.a = {h.x1, h.y1};
                edge.b = {h.x2, h.y2};
                break;
            case 2:
                edge.type = HatchEdge::Type::Arc;
                edge.centre = {h.cx, h.cy};
                edge.radius = h.radius;
                // The library gives hatch angles in radians and HatchEdge keeps degrees: pi / 2
                // becomes 90. The ellipse below is converted in the same way, though its angles
                // are parameters.
                edge.angle1 = h.angle1 * 180 / kPi;
                edge.angle2 = h.angle2 * 180 / kPi;
                edge.ccw = h.ccw;
                break;
            case 3:
                edge.type = HatchEdge::Type::Ellipse;
                edge.centre = {h.cx, h.cy};
                edge.major = {h.mx, h.my};
                edge.ratio = h.ratio;
                edge.angle1 = h.angle1 * 180 / kPi;
                edge.angle2 = h.angle2 * 180 / kPi;
                edge.ccw = h.ccw;
                break;
            case 4:
                edge.type = HatchEdge::Type::Spline;
                edge.degree = static_cast<int>(h.degree);
                edge.knots = h.knots;
                // Points come as lists of coordinates; those with fewer than two are skipped, and
                // further coordinates are dropped.
                for (const auto& c : h.controlPoints)
                    if (c.size() >= 2) edge.control.push_back({c[0], c[1]});
                edge.weights = h.weights;
                for (const auto& f : h.fitPoints)
                    if (f.size() >= 2) edge.fit.push_back({f[0], f[1]});
                break;
            default:
                // An edge of another type is left out, while its loop stays with the edges it has.
                return;
        }
        e->loops.back().push_back(std::move(edge));
    }

    // The last entity read, when it was the one passed over because libdxflib does not know
    // its type: kept to be counted.
    void FinishPassedOver() {
        // The type is empty before the first group 0 pair. Types in kReadTypes either have a
        // callback of their own or are left out on purpose, so adding them here would count them
        // twice or wrongly.
        if (current_.type.empty() || kReadTypes.count(current_.type)) return;
        // Records of other sections, such as the entries of TABLES, also begin with group 0 but
        // are not entities.
        if (section_ != "ENTITIES" && section_ != "BLOCKS") return;
        Entity e;
        e.kind = EntityKind::Unsupported;
        e.typeName = current_.type;
        e.line = current_.line;
        e.style.layer = KeyOf(current_.layer);
        e.paperSpace = current_.paperSpace;
        // Added when its successor begins, the same moment at which the library reports an entity
        // it knows, so the list keeps the file's order.
        target_->push_back(std::move(e));
    }

  private:
    // Appends an entity with what the types have in common: its origin in the file, style, space
    // and orientation. The reference returned holds only until the list next grows, so callers
    // fill the entity in at once and keep an index for later.
    Entity& Add(EntityKind kind) {
        Entity e;
        e.kind = kind;
        e.typeName = previous_.type;
        e.line = previous_.line;
        e.style.layer = KeyOf(attributes.getLayer());
        e.style.colour = attributes.getColor();
        e.style.colour24 = attributes.getColor24();
        e.style.linetype = KeyOf(attributes.getLinetype());
        const double scale = attributes.getLinetypeScale();
        // A scale of zero, below zero or not finite counts as 1.
        e.style.linetypeScale = std::isfinite(scale) && scale > 0 ? scale : 1;
        e.paperSpace = previous_.paperSpace || attributes.isInPaperSpace();
        const double* x = previous_.extrusion;
        // The length of the normal is not looked at: (0, 0, -1) is flipped and not off the plane,
        // (0, 1, 0) is off the plane and not flipped.
        const bool alongZ = std::fabs(x[0]) < 1e-9 && std::fabs(x[1]) < 1e-9;
        e.flipped = alongZ && x[2] < 0;
        e.offPlane = !alongZ;
        target_->push_back(std::move(e));
        return target_->back();
    }

    // The entity that later data belongs to, or null. The index starts at SIZE_MAX, which fails
    // the bounds test until an entity is remembered, and the kind is checked because `target_` may
    // have switched to another list since.
    Entity* Last(size_t index, EntityKind kind) {
        if (index >= target_->size() || (*target_)[index].kind != kind) return nullptr;
        return &(*target_)[index];
    }

    template <typename Data>
    void Corners(EntityKind kind, const Data& data) {
        Entity& e = Add(kind);
        // Kept in DXF's own order, in which the third and fourth corners of a SOLID lie crosswise
        // and not around the outline.
        for (int i = 0; i < 4; ++i) e.vertices.push_back({{data.x[i], data.y[i]}, 0});
    }

    void Text(const DL_TextData& t) {
        Entity& e = Add(EntityKind::Text);
        e.text = t.text;
        e.insertion = {t.ipx, t.ipy};
        e.alignment = {t.apx, t.apy};
        e.height = t.height;
        e.angle = t.angle * 180 / kPi;
        e.hJustification = t.hJustification;
        e.vJustification = t.vJustification;
    }

    void Dim(const DL_DimensionData&) {
        Entity& e = Add(EntityKind::Dimension);
        // A dimension names its block in group 2 and its place in groups 12 and 22; both come from
        // the raw pairs.
        e.block = KeyOf(previous_.name);
        e.insertion = previous_.dimensionInsert;
    }

    Drawing& d_;
    // Points at the drawing's own entities or at those of a block in `d_`, and is not owned.
    std::vector<Entity>* target_;
    std::vector<double> dashes_;
    int64_t pairs_ = 0;
    std::string section_;
    Extras current_, previous_;
    size_t polyline_ = SIZE_MAX, spline_ = SIZE_MAX, hatch_ = SIZE_MAX;
    std::string mtextChunks_;
};

}  // namespace

bool ReadDrawing(const std::string& path, Drawing* drawing, ScanError* error) {
    {
        // The inner scope closes this stream before the library opens the file by its path.
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            *error = ScanError{0, -1, "cannot be opened"};
            return false;
        }
        // Checked in full first, so a file that fails here leaves `drawing` as it was, with
        // `error` filled in by the scan.
        if (!ScanGroupPairs(in, error)) return false;
    }
    Adapter adapter(*drawing);
    DL_Dxf reader;
    if (!reader.in(path, &adapter)) {
        *error = ScanError{0, -1, "cannot be opened"};
        return false;
    }
    // Passed-over entities are normally noticed at the next group 0 pair, and the last one has
    // none after it. When the file ends with EOF this adds nothing, as EOF is in kReadTypes.
    adapter.FinishPassedOver();
    return true;
}

}  // namespace sigma400::dxf
