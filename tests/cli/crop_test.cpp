// --crop: the PNG shows one rectangle of the screen, enlarged by --scale like the whole.
#include "cli_fixture.h"

namespace sigma400::host::test {
namespace {

class Crop : public Cli {};

TEST_F(Crop, ShowsTheRectangleAndNothingElse) {
    const std::string script =
        "OpenDisplay 1\nSetWindow 0 0 639 399\nSetColour 14\nFillRect 10 20 13 21\n"
        "SetColour 9\nLine 0 399 639 0\n";
    ASSERT_EQ(RunScript(script, "-o whole.png").status, 0);
    // The crop is left, top, width and height in screen pixels, so 24 by 6 at scale 3 gives 72 by
    // 18.
    const Outcome o = RunScript(script, "-o part.png --crop 8,18,24,6 --scale 3");
    ASSERT_EQ(o.status, 0) << o.err;
    const Png whole = ReadPng("whole.png");
    const Png part = ReadPng("part.png");
    ASSERT_EQ(part.width, 72);
    ASSERT_EQ(part.height, 18);
    for (int y = 0; y < part.height; ++y) {
        for (int x = 0; x < part.width; ++x) {
            // Integer division sends each 3 by 3 block to one screen pixel: x = 71 gives 8 + 23 =
            // 31, the last column of the crop.
            const int sx = 8 + x / 3, sy = 18 + y / 3;
            ASSERT_EQ(part.index[y * part.width + x], whole.index[sy * whole.width + sx])
                << x << "," << y;
        }
    }
    // The fill's first corner, screen (10, 20), lands at column 6, row 6. Naming its colour keeps
    // the comparison above from passing on two blank pictures.
    EXPECT_EQ(part.index[(20 - 18) * 3 * part.width + (10 - 8) * 3], 14);

    // The last column is still inside, and the line in colour 9 ends on that pixel.
    const Outcome corner = RunScript(script, "-o corner.png --crop 639,0,1,1");
    EXPECT_EQ(corner.status, 0);
    EXPECT_EQ(ReadPng("corner.png").index, std::vector<uint8_t>{9});
}

TEST_F(Crop, ARectangleOffTheScreenIsAUsageError) {
    for (const char* crop : {"0,0,641,1", "639,0,2,1", "0,0,0,1", "1,2,3", "1,2,3,4,5", "a,b,c,d",
                             "-1,0,4,4", "0,0,99999,1", ""}) {
        // Quoting keeps the empty case as an argument of its own, which the shell would otherwise
        // drop.
        const Outcome o =
            RunScript("OpenDisplay 1\n", std::string("-o c.png --crop ") + Quote(crop));
        EXPECT_EQ(o.status, 2) << crop;
        EXPECT_NE(o.err.find("--crop"), std::string::npos) << crop << ": " << o.err;
        EXPECT_FALSE(Exists("c.png")) << crop;
    }
}

}  // namespace
}  // namespace sigma400::host::test
