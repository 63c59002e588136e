// A DXF drawing as the converter holds it once libdxflib has read it: the layers and line
// types of the tables, the blocks, and the entities of model space in the file's order. Names
// of layers, line types and blocks are case-blind in DXF and are kept upper-cased here.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace sigma400::dxf {

struct Point {
    double x = 0;
    double y = 0;
};

// What an entity is drawn in: its layer, its colour (an AutoCAD colour index: 0 by block,
// 256 by layer, 1 to 255 a colour; or a 24-bit colour beside it), its line type and the
// entity's own scale of that line type.
struct Style {
    std::string layer = "0";
    int colour = 256;
    int colour24 = -1;  // 0xRRGGBB, -1 when the entity has none
    std::string linetype = "BYLAYER";
    double linetypeScale = 1;
};

enum class EntityKind {
    Point,
    Line,
    Circle,
    Arc,
    Ellipse,
    Polyline,  // LWPOLYLINE, POLYLINE and LEADER: vertices with bulges
    Spline,
    Text,   // TEXT and ATTRIB
    MText,  // MTEXT
    Solid,  // SOLID and TRACE: three or four corners, filled
    Face,   // 3DFACE: its edges
    Hatch,
    Insert,
    Dimension,    // drawn through its block, like an insert at the block's own place
    Unsupported,  // kept only to be counted: `typeName` says what it is
};

struct Vertex {
    Point p;
    double bulge = 0;  // tan(sweep / 4) of the arc to the next vertex, counter-clockwise > 0
};

// One edge of a hatch boundary: a line, an arc, an elliptic arc or a spline, as DXF gives them.
struct HatchEdge {
    enum class Type { Line, Arc, Ellipse, Spline } type = Type::Line;
    Point a, b;    // a line's ends
    Point centre;  // arc and ellipse
    double radius = 0;
    Point major;                    // ellipse: the end of the major axis, from the centre
    double ratio = 1;               // ellipse: minor over major
    double angle1 = 0, angle2 = 0;  // degrees for arcs and ellipses (ellipse: parameters)
    bool ccw = true;
    int degree = 3;  // spline
    std::vector<double> knots;
    std::vector<Point> control;
    std::vector<double> weights;
    std::vector<Point> fit;
};

struct Entity {
    EntityKind kind = EntityKind::Unsupported;
    std::string typeName;  // the DXF entity type, as the file names it (LINE, LWPOLYLINE, ...)
    Style style;
    int64_t line = 0;       // the line of the file where the entity begins
    bool flipped = false;   // extrusion (0, 0, -1): the entity's own x axis runs the other way
    bool offPlane = false;  // extrusion neither (0, 0, 1) nor (0, 0, -1)
    bool paperSpace = false;

    // Point, Line (two), Polyline, Solid and Face (four corners as DXF orders them).
    std::vector<Vertex> vertices;
    bool closed = false;
    double width = 0;  // a polyline's constant width

    // Circle, Arc, Ellipse; for a Point its place is vertices[0].
    Point centre;
    double radius = 0;
    double angle1 = 0, angle2 = 0;  // Arc: degrees; Ellipse: parameters in radians
    Point major;                    // Ellipse: the end of the major axis, from the centre
    double ratio = 1;

    // Spline.
    int degree = 3;
    std::vector<double> knots;
    std::vector<Point> control;
    std::vector<double> weights;
    std::vector<Point> fit;

    // Text and MText: the text as the file holds it, with its codes.
    std::string text;
    Point insertion;
    Point alignment;
    double height = 0;
    double angle = 0;  // degrees
    int hJustification = 0;
    int vJustification = 0;
    int attachment = 1;  // MText: 1 top left ... 9 bottom right
    double lineSpacing = 1;

    // Insert and Dimension.
    std::string block;
    Point scale{1, 1};
    int columns = 1, rows = 1;
    double columnSpacing = 0, rowSpacing = 0;

    // Hatch.
    bool solid = false;
    bool gradient = false;
    std::vector<std::vector<HatchEdge>> loops;
};

struct Layer {
    int colour = 7;
    bool off = false;
    bool frozen = false;
    std::string linetype = "CONTINUOUS";
};

struct Linetype {
    // The pattern's elements in drawing units: dashes > 0, gaps < 0, dots 0.
    std::vector<double> pattern;
};

struct Block {
    Point base;
    std::vector<Entity> entities;
};

struct Drawing {
    std::map<std::string, Layer> layers;
    std::vector<std::string> layerOrder;  // as the LAYER table lists them
    std::map<std::string, Linetype> linetypes;
    std::map<std::string, Block> blocks;
    std::vector<Entity> entities;  // model space and paper space, in the file's order
    double linetypeScale = 1;      // $LTSCALE
};

// A name as the drawing keys it.
std::string KeyOf(const std::string& name);

}  // namespace sigma400::dxf
