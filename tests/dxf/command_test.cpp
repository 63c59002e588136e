// `sigma400 dxf` as a user meets it: where the script goes, the picture at once, the
// warnings, an empty drawing, and files that are no DXF drawing.
#include <gtest/gtest.h>

#include "cli_fixture.h"
#include "dxf_files.h"

namespace sigma400::dxf::test {
namespace {

using host::test::Cli;

// Each test starts with d.dxf, a drawing of a single line, already written; tests that need
// another drawing write it under a name of their own.
class DxfCommand : public Cli {
  protected:
    void SetUp() override {
        Cli::SetUp();
        // The corner (631, 391) is tied to expectations further down: it gives the header's "1
        // drawing unit = 1 world units" and the windowXMax of 633 in the state. Another size here
        // changes both.
        Write("d.dxf", Dxf(Line(0, 0, 631, 391)));
    }
};

// The rfind from position 0 can match only at the very start, so it holds the header to the first
// line of the output rather than to anywhere in it.
TEST_F(DxfCommand, TheScriptGoesToStandardOutputOrToTheFileNamed) {
    const auto shown = Sigma("dxf d.dxf");
    ASSERT_EQ(shown.status, 0) << shown.err;
    // The first line says how drawing units become world units.
    EXPECT_EQ(shown.out.rfind("# sigma400 dxf d.dxf: extents (0, 0) to (631, 391) drawing units; "
                              "1 drawing unit = 1 world units",
                              0),
              0u)
        << shown.out;
    EXPECT_NE(shown.out.find("\nOpenDisplay 1\n"), std::string::npos);
    const auto written = Sigma("dxf d.dxf -o d.s4");
    ASSERT_EQ(written.status, 0) << written.err;
    EXPECT_EQ(written.out, "");
    // Both ways must give the same text byte for byte, so the header can name the drawing but not
    // the place the script went to.
    EXPECT_EQ(Read("d.s4"), shown.out);
    // The script runs as it is, with no broken host limit.
    const auto run = RunScript(Read("d.s4"), "--strict --planes run.bin", "again.s4");
    EXPECT_EQ(run.status, 0) << run.err;
}

// The reference comes from the two-step way, converting and then running the script; the one-step
// outputs below are compared with its run.png and run.bin.
TEST_F(DxfCommand, APngNameOrARunOptionDrawsThePictureAsRunWould) {
    const auto run = RunScript(Sigma("dxf d.dxf").out, "-o run.png --planes run.bin");
    ASSERT_EQ(run.status, 0) << run.err;
    const auto png = Sigma("dxf d.dxf -o d.png --scale 2 --state state.json");
    ASSERT_EQ(png.status, 0) << png.err;
    EXPECT_EQ(png.out, "") << "no JSON lines: the picture was asked for";
    // 1280 is the 640 pixels of the unscaled picture times --scale 2. This picture is checked by
    // its width alone; the byte comparisons below use runs without a scale.
    EXPECT_EQ(ReadPng("d.png").width, 1280);
    EXPECT_NE(Read("state.json").find("\"windowXMax\":633"), std::string::npos);
    const auto planes = Sigma("dxf d.dxf --planes d.bin");
    ASSERT_EQ(planes.status, 0) << planes.err;
    EXPECT_EQ(Read("d.bin"), Read("run.bin"));
    // -o with a script name and a run option: both.
    const auto both = Sigma("dxf d.dxf -o both.s4 --png both.png");
    ASSERT_EQ(both.status, 0) << both.err;
    EXPECT_TRUE(Exists("both.s4") && Exists("both.png"));
    // With "-" the PNG goes to standard output and on into cmp. The pipeline's status is cmp's, so
    // 0 means that the picture equals run.png in every byte and that nothing else was printed
    // among its bytes.
    EXPECT_EQ(Sigma("dxf d.dxf --png - | cmp - run.png && echo same", "", "").status, 0);
    // A .png name after -o already asks for the picture, so a second name from --png contradicts
    // it and the command ends with status 2. The pair above is accepted because -o there names a
    // script.
    const auto conflict = Sigma("dxf d.dxf -o a.png --png b.png");
    EXPECT_EQ(conflict.status, 2);
    // The drawing is no output's to replace.
    const auto over = Sigma("dxf d.dxf --planes d.dxf");
    EXPECT_EQ(over.status, 2) << over.err;
    EXPECT_NE(Read("d.dxf").find("LINE"), std::string::npos);
}

// The whole of stderr is compared, so a further warning fails the test too. Warnings are grouped
// by kind, not given per entity: the two rotated texts share one line. Their order is not the
// file's, since REGION is reported before the XLINE that precedes it. Singular and plural wording
// follow the count, and --strict leaves the status at 0.
TEST_F(DxfCommand, WhatCannotBeDrawnIsOneWarningPerKindWithItsCount) {
    const Pairs rotated = {{0, "TEXT"}, {8, "0"},  {10, "5"}, {20, "5"},
                           {40, "10"},  {1, "UP"}, {50, "90"}};
    const Pairs xline = {{0, "XLINE"}, {8, "0"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "0"}};
    const Pairs region = {{0, "REGION"}, {8, "0"}};
    Write("w.dxf",
          Dxf(Line(0, 0, 100, 100) + rotated + rotated + xline + region + region + region));
    const auto o = Sigma("dxf w.dxf --strict");
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err,
              "w.dxf: warning: 2 texts are rotated: the driver draws text upright only, so they "
              "are drawn horizontally from their insertion point\n"
              "w.dxf: warning: 3 REGION entities not drawn: the converter has no drawing for "
              "them\n"
              "w.dxf: warning: 1 XLINE entity not drawn: lines without end are not drawn\n");
}

// Blocks that would never end: a block inserting itself, by way of another, is left out; an
// array of arrays is cut off at kMaxPieces; an insert of a block that is not there draws
// nothing. Each is said, and the rest is drawn.
TEST_F(DxfCommand, BlocksThatWouldNeverEndAreCutOffAndSaid) {
    // Group codes 70 and 71 hold the columns and rows of the array, 44 and 45 the spacing between
    // them. With 1 and 1 it is a plain insert.
    const auto insert = [](const std::string& block, int columns, int rows) {
        return Pairs{{0, "INSERT"},
                     {8, "0"},
                     {2, block},
                     {10, "0"},
                     {20, "0"},
                     {70, std::to_string(columns)},
                     {71, std::to_string(rows)},
                     {44, "1"},
                     {45, "1"}};
    };
    // A holds a line and an insert of B, and B inserts A. Expanding the drawing's insert of A
    // gives the line, then B, then A again while A is still open: that last insert is the one
    // reported. EMPTY holds no entities at all.
    const Pairs blocks =
        Pairs{{0, "BLOCK"}, {8, "0"}, {2, "A"}, {70, "0"}, {10, "0"}, {20, "0"}} +
        Line(0, 0, 10, 10) + insert("B", 1, 1) + Pairs{{0, "ENDBLK"}} +
        Pairs{{0, "BLOCK"}, {8, "0"}, {2, "B"}, {70, "0"}, {10, "0"}, {20, "0"}} +
        insert("A", 1, 1) + Pairs{{0, "ENDBLK"}} +
        Pairs{{0, "BLOCK"}, {8, "0"}, {2, "EMPTY"}, {70, "0"}, {10, "0"}, {20, "0"}, {0, "ENDBLK"}};
    // The array of EMPTY asks for 3000 * 3000 = 9,000,000 copies, past the limit of 4,000,000. As
    // the block is empty, the limit has to count the copies themselves and not what they draw.
    Write("b.dxf",
          Dxf(insert("A", 1, 1) + insert("NOWHERE", 1, 1) + insert("EMPTY", 3000, 3000), blocks));
    const auto o = Sigma("dxf b.dxf --strict --planes b.bin");
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.err.find("b.dxf: warning: 1 insert of a block into itself: not drawn"),
              std::string::npos)
        << o.err;
    EXPECT_NE(o.err.find("b.dxf: warning: 1 insert of blocks the drawing does not define"),
              std::string::npos)
        << o.err;
    EXPECT_NE(o.err.find("b.dxf: warning: the drawing expands to more than 4000000 pieces"),
              std::string::npos)
        << o.err;
    // A's own line is drawn, once.
    EXPECT_NE(Read("b.bin").find_first_not_of('\0'), std::string::npos);
}

TEST_F(DxfCommand, AnEmptyDrawingOpensAndClosesTheDisplay) {
    Write("e.dxf", Dxf({}));
    const auto o = Sigma("dxf e.dxf");
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err,
              "e.dxf: warning: the drawing has nothing to draw: the script only opens and closes "
              "the display\n");
    // Everything from OpenDisplay to the end is compared, so no call may stand between the two or
    // after them; the header before them is left out of the comparison.
    EXPECT_EQ(o.out.substr(o.out.find("\nOpenDisplay")), "\nOpenDisplay 1\nCloseDisplay\n");
    EXPECT_EQ(Sigma("dxf e.dxf --strict --planes e.bin").status, 0);
}

TEST_F(DxfCommand, ABadFileIsNamedByLineAndGroupCode) {
    const std::string good = Dxf(Line(0, 0, 1, 1));
    const struct {
        const char* name;
        std::string bytes;
        std::string message;
    } cases[] = {
        {"code", "0\nSECTION\n2\nENTITIES\nabc\nLINE\n", "bad.dxf:5: 'abc' is no group code"},
        {"number", "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n1.5x\n",
         "bad.dxf:8: group code 10: '1.5x' is no finite number"},
        {"integer", "0\nSECTION\n2\nENTITIES\n0\nLINE\n62\nred\n",
         "bad.dxf:8: group code 62: 'red' is no integer"},
        {"cut in a pair", good.substr(0, good.size() - 4),
         "bad.dxf:" + std::to_string(std::count(good.begin(), good.end(), '\n') - 1) +
             ": group code 0: the file ends before the group's value"},
        {"no end", good.substr(0, good.find("0\nEOF")),
         "bad.dxf:" + std::to_string(std::count(good.begin(), good.end(), '\n') - 2) +
             ": the file ends without the 0/EOF pair that closes a drawing"},
        // Counts libdxflib sizes its arrays by may not pass what follows (a huge one crashes
        // it).
        {"spline count",
         "0\nSECTION\n2\nENTITIES\n0\nSPLINE\n73\n2000000000\n10\n1\n20\n2\n0\nENDSEC\n0\nEOF\n",
         "bad.dxf:8: group code 73: the SPLINE gives 2000000000 control points but holds only 1"},
        {"vertex count",
         "0\nSECTION\n2\nENTITIES\n0\nLWPOLYLINE\n90\n3\n10\n1\n20\n2\n10\n3\n20\n4\n0\nENDSEC\n0\n"
         "EOF\n",
         "bad.dxf:8: group code 90: the LWPOLYLINE gives 3 vertices but holds only 2"},
        {"empty", "", "bad.dxf: the file is empty"},
        {"binary", std::string("AutoCAD Binary DXF\r\n\x1a\0", 22),
         "bad.dxf:1: a binary DXF file: only ASCII DXF is read"},
        {"long line", "0\nSECTION\n999\n" + std::string(1100, 'x') + "\n",
         "bad.dxf:4: group code 999: a line longer than 1,024 characters"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Write("bad.dxf", c.bytes);
        const auto o = Sigma("dxf bad.dxf -o bad.png");
        EXPECT_EQ(o.status, 2);
        // Comparing all of stderr also shows that reading stops at the first error, with one
        // message.
        EXPECT_EQ(o.err, "sigma400: " + c.message + "\n");
        EXPECT_FALSE(Exists("bad.png"));
    }
    // A file that cannot be opened has no line to name, but ends with the same status 2.
    const auto missing = Sigma("dxf none.dxf");
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err, "sigma400: none.dxf: cannot be opened\n");
}

}  // namespace
}  // namespace sigma400::dxf::test
