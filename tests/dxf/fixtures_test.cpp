// Small DXF files, each of one kind of entity at known coordinates, drawn by `sigma400 dxf`
// and held pixel for pixel to the calls a host programmer writes for the same drawing. The
// coordinates are chosen so that the fit is worked out by hand: extents 631 x 391 drawing
// units fill the screen less its margin of 4 pixels at one pixel a unit, with the picture's
// top left corner at (4, 4) and world y = 391 - y.
#include <gtest/gtest.h>

#include "cli_fixture.h"
#include "dxf_files.h"

namespace sigma400::dxf::test {
namespace {

using host::test::Cli;

// The view of extents (0, 0)-(631, 391): the window 2 pixels wider on every side than the
// picture, its corner (-2, -2) at screen (2, 2).
const std::string kWholeScreen =
    "OpenDisplay 1\nSetWindow -2 -2 633 393\nSetOrigin 2 2\nSetZoom 1\n";

struct Case {
    const char* name;
    std::string dxf;
    std::string calls;  // the host programmer's script
};

Pairs Circle(double x, double y, double r) {
    return {{0, "CIRCLE"}, {8, "0"}, {10, Num(x)}, {20, Num(y)}, {40, Num(r)}};
}
Pairs Arc(double x, double y, double r, double a1, double a2) {
    return {{0, "ARC"},   {8, "0"},      {10, Num(x)}, {20, Num(y)},
            {40, Num(r)}, {50, Num(a1)}, {51, Num(a2)}};
}
Pairs Point(double x, double y) {
    return {{0, "POINT"}, {8, "0"}, {10, Num(x)}, {20, Num(y)}};
}
Pairs Text(const std::string& s, double x, double y, double h) {
    return {{0, "TEXT"}, {8, "0"}, {10, Num(x)}, {20, Num(y)}, {40, Num(h)}, {1, s}};
}
Pairs Insert(const std::string& block, double x, double y, double angle = 0, double sx = 1,
             int columns = 1, double columnSpacing = 0) {
    return {{0, "INSERT"},
            {8, "0"},
            {2, block},
            {10, Num(x)},
            {20, Num(y)},
            {41, Num(sx)},
            {42, "1"},
            {50, Num(angle)},
            {70, std::to_string(columns)},
            {44, Num(columnSpacing)}};
}
Pairs Block(const std::string& name, const Pairs& entities) {
    return Pairs{{0, "BLOCK"}, {8, "0"}, {2, name}, {70, "0"}, {10, "0"}, {20, "0"}} + entities +
           Pairs{{0, "ENDBLK"}};
}
// A solid hatch of one loop of edges.
Pairs Hatch(int colour, const Pairs& edges, int count) {
    return Pairs{{0, "HATCH"}, {8, "0"},  {62, std::to_string(colour)},
                 {10, "0"},    {20, "0"}, {30, "0"},
                 {2, "SOLID"}, {70, "1"}, {71, "0"},
                 {91, "1"},    {92, "1"}, {93, std::to_string(count)}} +
           edges + Pairs{{97, "0"}, {75, "0"}, {76, "1"}, {98, "0"}};
}
Pairs Edge(double x1, double y1, double x2, double y2) {
    return {{72, "1"}, {10, Num(x1)}, {20, Num(y1)}, {11, Num(x2)}, {21, Num(y2)}};
}
Pairs Table(const std::string& name, const Pairs& entries) {
    return Pairs{{0, "TABLE"}, {2, name}, {70, "1"}} + entries + Pairs{{0, "ENDTAB"}};
}
Pairs Layer(const std::string& name, int colour, int flags) {
    return {{0, "LAYER"},
            {2, name},
            {70, std::to_string(flags)},
            {62, std::to_string(colour)},
            {6, "CONTINUOUS"}};
}
Pairs Linetype(const std::string& name, double dash, double gap) {
    return {{0, "LTYPE"},          {2, name},       {70, "0"},     {3, name}, {72, "65"}, {73, "2"},
            {40, Num(dash - gap)}, {49, Num(dash)}, {49, Num(gap)}};
}

std::vector<Case> Cases() {
    std::vector<Case> cases;
    cases.push_back({"lines",
                     Dxf(Line(0, 0, 631, 391) + Line(0, 391, 631, 0) + Line(100, 50, 500, 50, 1)),
                     kWholeScreen + "SetColour 15\nLine 0 391 631 0\nLine 0 0 631 391\n"
                                    "SetColour 4\nLine 100 341 500 341\n"});
    cases.push_back({"circles", Dxf(Circle(100, 100, 100) + Circle(531, 291, 100)),
                     kWholeScreen + "SetColour 15\nDrawOval 100 291 100 100 0\n"
                                    "DrawOval 531 100 100 100 0\n"});
    // Arcs where the circle runs steeply, drawn as bands of width 1. Extents: x 0 to 631, y
    // 200 - 191 sin 45 = 64.94 to 335.06 from the left arc and 55.94 to 326.06 from the right
    // one: 631 x 279 pixels at one a unit, its corner at (4, 60); world y = 335.06 - y.
    cases.push_back({"arcs", Dxf(Arc(191, 200, 191, 135, 225) + Arc(440, 191, 191, 315, 45)),
                     "OpenDisplay 1\nSetWindow -2 -2 633 281\nSetOrigin 2 58\nSetZoom 1\n"
                     "SetColour 15\n"
                     "DrawArcBand 191 135 91 235 91 35 191 1\n"
                     "DrawArcBand 440 144 540 44 540 244 191 1\n"});
    cases.push_back(
        {"polylines",
         Dxf(Pairs{{0, "LWPOLYLINE"}, {8, "0"},      {90, "4"},       {70, "1"},   {10, "0"},
                   {20, "0"},         {10, "631"},   {20, "0"},       {10, "631"}, {20, "391"},
                   {10, "0"},         {20, "391"},   {0, "POLYLINE"}, {8, "0"},    {66, "1"},
                   {70, "0"},         {0, "VERTEX"}, {8, "0"},        {10, "100"}, {20, "100"},
                   {0, "VERTEX"},     {8, "0"},      {10, "200"},     {20, "300"}, {0, "SEQEND"},
                   {8, "0"}}),
         kWholeScreen + "SetColour 15\nMoveTo 0 391\nLineRel 631 0\nLineRel 0 -391\n"
                        "LineRel -631 0\nLineRel 0 391\nLine 100 291 200 91\n"});
    // A polyline 10 units wide: tracks for its straight pieces and, for the clockwise half
    // circle of radius 100 at its end (bulge -1), a band for each half of the circle it
    // crosses; both widths made odd, 11, the band from radius 95 to 105, and the column
    // below the centre that the two halves leave between them. The extents take in half the
    // width on every side.
    cases.push_back({"wide polyline",
                     Dxf(Pairs{{0, "LWPOLYLINE"},
                               {8, "0"},
                               {90, "4"},
                               {70, "0"},
                               {43, "10"},
                               {10, "5"},
                               {20, "5"},
                               {10, "626"},
                               {20, "5"},
                               {10, "626"},
                               {20, "386"},
                               {42, "-1"},
                               {10, "426"},
                               {20, "386"}}),
                     kWholeScreen + "SetColour 15\nDrawTrack 5 386 626 386 11 2\n"
                                    "DrawTrack 626 386 626 5 11 2\n"
                                    "DrawArcBand 526 5 526 105 426 5 95 11\n"
                                    "Line 526 100 526 110\n"
                                    "DrawArcBand 526 5 626 5 526 105 95 11\n"});
    cases.push_back({"points", Dxf(Point(0, 0) + Point(631, 391) + Point(300, 200)),
                     kWholeScreen + "SetColour 15\nPlotPoints 1 [0,391]\nPlotPoints 1 [631,0]\n"
                                    "PlotPoints 1 [300,191]\n"});
    // A SOLID's corners: the third and fourth cross, 1 2 4 3 round the outline.
    cases.push_back({"solid",
                     Dxf(Pairs{{0, "SOLID"},
                               {8, "0"},
                               {62, "3"},
                               {10, "0"},
                               {20, "0"},
                               {11, "631"},
                               {21, "0"},
                               {12, "0"},
                               {22, "391"},
                               {13, "631"},
                               {23, "391"}}),
                     kWholeScreen + "SetColour 2\nFillRect 0 0 631 391\n"});
    cases.push_back({"hatches",
                     Dxf(Hatch(1,
                               Edge(0, 0, 631, 0) + Edge(631, 0, 631, 391) +
                                   Edge(631, 391, 0, 391) + Edge(0, 391, 0, 0),
                               4) +
                         Hatch(2,
                               Pairs{{72, "2"},
                                     {10, "400"},
                                     {20, "200"},
                                     {40, "100"},
                                     {50, "0"},
                                     {51, "360"},
                                     {73, "1"}},
                               1)),
                     kWholeScreen + "SetColour 4\nFillRect 0 0 631 391\n"
                                    "SetColour 14\nDrawOval 400 191 100 100 1\n"});
    // Text of capitals 7 units high is stroke text of size 1 (7 pixels). In the extents its
    // box reaches 2/7 of that below the baseline and 0.7 of it a character across, as a CAD
    // font's: extents x 0 to 621.2 + 9.8, y -2 to 389; world y = 389 - y.
    cases.push_back({"texts", Dxf(Text("AB", 0, 0, 7) + Text("CD", 621.2, 382, 7)),
                     kWholeScreen + "SetColour 15\nStrokeText \"AB\" 0 389 1\n"
                                    "StrokeText \"CD\" 621 7 1\n"});
    // A block turned a quarter round and stretched, an array of two, and a block inserting
    // the block.
    cases.push_back(
        {"inserts",
         Dxf(Insert("B", 0, 0, 90, 3.91) + Insert("B", 0, 0, 0, 1, 2, 531) + Insert("C", 0, 0),
             Block("B", Line(0, 0, 100, 0)) + Block("C", Insert("B", 0, 391))),
         kWholeScreen + "SetColour 15\nLine 0 391 0 0\nLine 0 391 100 391\n"
                        "Line 531 391 631 391\nLine 0 0 100 0\n"});
    // A dimension is drawn through its block, which holds what AutoCAD drew for it.
    cases.push_back({"dimension",
                     Dxf(Line(0, 0, 631, 391) + Pairs{{0, "DIMENSION"},
                                                      {8, "0"},
                                                      {2, "*D1"},
                                                      {10, "0"},
                                                      {20, "0"},
                                                      {11, "0"},
                                                      {21, "0"},
                                                      {70, "0"},
                                                      {13, "0"},
                                                      {23, "0"},
                                                      {14, "0"},
                                                      {24, "0"}},
                         Block("*D1", Line(100, 200, 300, 200, 1))),
                     kWholeScreen + "SetColour 15\nLine 0 391 631 0\nSetColour 4\n"
                                    "Line 100 191 300 191\n"});
    // Layers that are off or frozen draw nothing and take no part in the fit.
    cases.push_back(
        {"layers",
         Dxf(Line(0, 0, 631, 391) + Line(1000, 1000, 2000, 2000, 256, "OFF") +
                 Line(-500, 0, 0, -800, 256, "FROZEN"),
             {}, Table("LAYER", Layer("0", 7, 0) + Layer("OFF", -1, 0) + Layer("FROZEN", 3, 1))),
         kWholeScreen + "SetColour 15\nLine 0 391 631 0\n"});
    // A line type of 2 on and 2 off at one unit a pixel is the driver's dash pattern; one of
    // 50 on and 50 off is nothing like it and is drawn solid.
    cases.push_back({"linetypes", "", ""});
    cases.back().dxf =
        Dxf(Pairs{{0, "LINE"},
                  {8, "0"},
                  {6, "FINE"},
                  {10, "0"},
                  {20, "0"},
                  {11, "631"},
                  {21, "391"},
                  {0, "LINE"},
                  {8, "0"},
                  {6, "COARSE"},
                  {10, "0"},
                  {20, "391"},
                  {11, "631"},
                  {21, "0"}},
            {}, Table("LTYPE", Linetype("FINE", 2, -2) + Linetype("COARSE", 50, -50)));
    cases.back().calls = kWholeScreen + "SetColour 15\nPatternLine 0 391 631 0\nLine 0 0 631 391\n";
    return cases;
}

class DxfFixtures : public Cli {};

TEST_F(DxfFixtures, EachKindDrawsTheHandWrittenCallsPixelForPixel) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        Write("d.dxf", c.dxf);
        const auto converted = Sigma("dxf d.dxf --planes converted.bin");
        ASSERT_EQ(converted.status, 0) << converted.err;
        EXPECT_EQ(converted.err, "");
        const auto hand = RunScript(c.calls, "--planes hand.bin --strict", "hand.s4");
        ASSERT_EQ(hand.status, 0) << hand.err;
        const std::string picture = Read("hand.bin");
        ASSERT_NE(picture.find_first_not_of('\0'), std::string::npos) << "nothing drawn";
        EXPECT_EQ(Read("converted.bin") == picture, true) << Sigma("dxf d.dxf").out;
        // The x86 engine draws the converted script the same.
        const auto x86 = Sigma("dxf d.dxf --planes x86.bin --engine x86 --strict");
        ASSERT_EQ(x86.status, 0) << x86.err;
        EXPECT_EQ(Read("x86.bin") == picture, true);
    }
}

}  // namespace
}  // namespace sigma400::dxf::test
