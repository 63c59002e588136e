// The converter's parts in-process: text codes, colours, bulges, and the conversion of a
// drawing held in memory (the page's road) against that of its file.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>

#include "host/dxf/colours.h"
#include "host/dxf/convert.h"
#include "host/dxf/geometry.h"
#include "host/dxf/text.h"

namespace sigma400::dxf {
namespace {

TEST(DxfText, CodesBecomeWhatTheStrokeFontDraws) {
    const struct {
        const char* in;
        bool mtext;
        std::vector<std::string> lines;
        int missing;
    } cases[] = {
        {"R%%d 90%%p%%c5 %%u100%%%", false, {"Ro 90+-O5 100%"}, 0},
        {"50%% cut", false, {"50%% cut"}, 0},
        {"%%137x", false, {"?x"}, 1},
        {"\\U+00B0C and \xC3\xA9t\xC3\xA9", false, {"oC and ?t?"}, 2},
        {"{\\fArial|b1;Bold}\\PSecond\\~line", true, {"Bold", "Second line"}, 0},
        {"\\A1;\\H2.5x;3\\S1/2; \\C1;red\\\\x \\{y\\}", true, {"31/2 red\\x {y}"}, 0},
        {"\\S3^4;\\Lunder\\l", true, {"3/4under"}, 0},
        {"A\\Q15;\\P\\PB", true, {"A", "", "B"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        const PlainText t = c.mtext ? TextOfMText(c.in) : TextOfText(c.in);
        EXPECT_EQ(t.lines, c.lines);
        EXPECT_EQ(t.missing, c.missing);
    }
}

TEST(DxfColours, AciIndexesTakeTheNearestCardColourButBlack) {
    // The index's RGB, by the ACI's rule, and the card colour nearest to it (worked out by
    // hand: cyan at full strength is nearer light cyan, red nearer the card's red).
    const struct {
        int aci;
        Colour24 rgb;
        int card;
    } cases[] = {
        {1, {255, 0, 0}, 4},       {2, {255, 255, 0}, 14},     {3, {0, 255, 0}, 2},
        {4, {0, 255, 255}, 11},    {5, {0, 0, 255}, 1},        {6, {255, 0, 255}, 13},
        {7, {255, 255, 255}, 15},  {9, {128, 128, 128}, 7},    {10, {255, 0, 0}, 4},
        {11, {255, 127, 127}, 12}, {30, {255, 127, 0}, 12},    {31, {255, 191, 127}, 14},
        {250, {51, 51, 51}, 8},    {254, {214, 214, 214}, 15}, {255, {255, 255, 255}, 15},
        {18, {38, 0, 0}, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.aci);
        const Colour24 rgb = AciColour(c.aci);
        EXPECT_EQ(rgb.r, c.rgb.r);
        EXPECT_EQ(rgb.g, c.rgb.g);
        EXPECT_EQ(rgb.b, c.rgb.b);
        EXPECT_EQ(CardColourOfAci(c.aci), c.card);
    }
    // Black itself is drawn, in the darkest colour there is rather than not at all.
    EXPECT_NE(NearestCardColour({0, 0, 0}), 0);
}

TEST(DxfGeometry, ABulgeIsTheArcThroughItsEnds) {
    // Bulge 1 is a half circle counter-clockwise; -1 clockwise; tan(22.5 degrees) a quarter.
    const struct {
        Point p0, p1;
        double bulge;
        Point centre;
        double radius;
    } cases[] = {
        {{0, 0}, {2, 0}, 1, {1, 0}, 1},
        {{0, 0}, {2, 0}, -1, {1, 0}, 1},
        {{1, 0}, {0, 1}, std::tan(M_PI / 8), {0, 0}, 1},
        {{0, 1}, {1, 0}, -std::tan(M_PI / 8), {0, 0}, 1},
    };
    for (const auto& c : cases) {
        const BulgeArc a = ArcOfBulge(c.p0, c.p1, c.bulge);
        EXPECT_NEAR(a.centre.x, c.centre.x, 1e-9);
        EXPECT_NEAR(a.centre.y, c.centre.y, 1e-9);
        EXPECT_NEAR(a.radius, c.radius, 1e-9);
        // Every point of the flattened piece lies on the circle, on the bulge's side.
        std::vector<Point> pts;
        FlattenBulge(c.p0, c.p1, c.bulge, 0.001, pts);
        for (const Point& p : pts) {
            EXPECT_NEAR(std::hypot(p.x - c.centre.x, p.y - c.centre.y), c.radius, 1e-9);
            // Counter-clockwise from p0 to p1 keeps the arc right of the chord.
            const double side =
                (c.p1.x - c.p0.x) * (p.y - c.p0.y) - (c.p1.y - c.p0.y) * (p.x - c.p0.x);
            EXPECT_TRUE(c.bulge > 0 ? side <= 1e-9 : side >= -1e-9);
        }
        EXPECT_EQ(pts.back().x, c.p1.x);
    }
}

TEST(DxfConvert, ADrawingInMemoryConvertsAsItsFile) {
    for (const char* name : {"/usr/share/librecad/library/elektro/relay-iso/Relay-2p2w.dxf",
                             "/usr/share/librecad/library/sheets/A4_1_draw.dxf"}) {
        SCOPED_TRACE(name);
        std::ifstream in(name, std::ios::binary);
        ASSERT_TRUE(in) << "librecad-data is not installed (scripts/setup installs it)";
        const std::string bytes(std::istreambuf_iterator<char>(in), {});
        std::ostringstream fromFile, fromText;
        const Conversion a = ConvertDxf(name, "d.dxf", fromFile);
        const Conversion b = ConvertDxfText(bytes, "d.dxf", fromText);
        ASSERT_TRUE(a.ok && b.ok);
        EXPECT_EQ(fromText.str(), fromFile.str());
        EXPECT_EQ(b.warnings, a.warnings);
        EXPECT_GT(a.calls, 100);
    }
    std::ostringstream none;
    const Conversion bad = ConvertDxfText("0\nSECTION\n2\n", "bad.dxf", none);
    EXPECT_FALSE(bad.ok);
    EXPECT_EQ(bad.error, "bad.dxf:3: group code 2: the file ends before the group's value");
    EXPECT_EQ(none.str(), "");
}

}  // namespace
}  // namespace sigma400::dxf
