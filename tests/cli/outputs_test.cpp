// The files a run writes: the PNG against the planes, the dumps, the ScratchBuffer, and the
// rule that a file is written whole or not at all. Also `slots` and `demo`.
#include "cli_fixture.h"

namespace sigma400::host::test {
namespace {

// Fifteen rectangles, one per colour, some overlapping (Or drawing mixes their colours),
// with edges that start and end inside bytes.
std::string ColourfulScript() {
    // The fifteen rectangles stay inside this window: the last, colour 15, spans x 555 to 633 and
    // y 345 to 391, so clipping plays no part in the comparison.
    std::string s = "OpenDisplay 1\nSetWindow 0 0 639 399\nSetOrigin 0 0\n";
    for (int c = 1; c < 16; ++c) {
        s += "SetColour " + std::to_string(c) + "\n";
        // For colour 1 this is FillRect 37 23 45 27: x 37 lies five pixels into byte 4, so the
        // left edge needs a partial byte.
        s += "FillRect " + std::to_string(c * 37 % 600) + " " + std::to_string(c * 23 % 360) + " " +
             std::to_string(c * 37 % 600 + 3 + c * 5) + " " +
             std::to_string(c * 23 % 360 + 1 + c * 3) + "\n";
    }
    return s;
}

TEST_F(Cli, PngShowsThePixelsOfThePlanes) {
    const Outcome o = RunScript(ColourfulScript(), "-o s.png --planes s.planes");
    ASSERT_EQ(o.status, 0) << o.err;
    const std::string planes = Read("s.planes");
    // 131072 is four times 32768; one bit a pixel over 640x400 takes 32000 bytes, so the dump
    // holds more than the visible picture.
    ASSERT_EQ(planes.size(), 131072u);
    const Png png = ReadPng("s.png");
    ASSERT_EQ(png.width, 640);
    ASSERT_EQ(png.height, 400);
    int lit = 0;
    for (int y = 0; y < 400; ++y) {
        for (int x = 0; x < 640; ++x) {
            const int v = PlanesPixel(planes, x, y);
            lit += v != 0;
            // ASSERT stops at the first wrong pixel; EXPECT could report 256,000 of them.
            ASSERT_EQ(png.index[y * 640 + x], v) << x << "," << y;
        }
    }
    // Without this a blank picture beside blank planes would pass the loop above.
    EXPECT_GT(lit, 1000);  // the rectangles are there (FillRect draws)
}

TEST_F(Cli, PaletteShowsPlaneMaskAsItsLogicalColour) {
    // An empty script still ends in a written picture, so the palette can be read without drawing
    // anything.
    const Outcome o = RunScript("", "-o p.png");
    ASSERT_EQ(o.status, 0) << o.err;
    const Png png = ReadPng("p.png");
    ASSERT_EQ(png.palette.size(), 16u);
    // Packs a palette entry as RRGGBB, so that the expected values read like ordinary hex colours.
    auto rgb = [&](int v) {
        const png_color c = png.palette[v];
        return (c.red << 16) | (c.green << 8) | c.blue;
    };
    // Plane mask 8 is logical colour 7 (light grey), mask 7 logical 8 (dark grey).
    EXPECT_EQ(rgb(0), 0x000000);
    EXPECT_EQ(rgb(1), 0x0000AA);
    EXPECT_EQ(rgb(6), 0xAA5500);
    EXPECT_EQ(rgb(7), 0x555555);
    EXPECT_EQ(rgb(8), 0xAAAAAA);
    EXPECT_EQ(rgb(9), 0x5555FF);
    EXPECT_EQ(rgb(15), 0xFFFFFF);
}

TEST_F(Cli, ScaledPngRepeatsEveryPixel) {
    const Outcome o = RunScript(ColourfulScript(), "-o s.png --scale 3 --planes s.planes");
    ASSERT_EQ(o.status, 0) << o.err;
    const std::string planes = Read("s.planes");
    const Png png = ReadPng("s.png");
    ASSERT_EQ(png.width, 1920);
    ASSERT_EQ(png.height, 1200);
    // Integer division maps each 3x3 block back to one source pixel: x 0 to 2 give 0, and x 1919
    // gives 639.
    for (int y = 0; y < 1200; ++y) {
        for (int x = 0; x < 1920; ++x)
            ASSERT_EQ(png.index[y * 1920 + x], PlanesPixel(planes, x / 3, y / 3)) << x << "," << y;
    }
}

TEST_F(Cli, DumpsHoldMemoryAndTheScratchBuffer) {
    const Outcome o = RunScript(
        "OpenDisplay 1\nSetWindow 0 0 639 399\nFillRect 0 0 639 3\n"
        "SnapshotRows 0 4\n",
        "--memory m.bin --scratch s.bin");
    ASSERT_EQ(o.status, 0) << o.err;
    const std::string memory = Read("m.bin");
    const std::string scratch = Read("s.bin");
    ASSERT_EQ(memory.size(), 1048576u);
    ASSERT_EQ(scratch.size(), 16384u);
    const unsigned segment = o.Lines()[1]["scratchSegmentOut"];
    // A real-mode segment counts 16-byte paragraphs, hence the factor 16 to reach its place in the
    // 1 MiB dump.
    EXPECT_EQ(memory.substr(segment * 16, 16384), scratch);
    // Four whole white rows in the snapshot, nothing after them.
    EXPECT_EQ(scratch.substr(0, 320), std::string(320, '\xFF'));
    EXPECT_EQ(scratch[320], '\0');
    // The image: the near jump at offset 0 and the CardName in its data.
    const unsigned image = o.Lines()[0]["entryTable"]["segment"];
    // The cast matters: where char is signed, the byte E9h would compare as -23.
    EXPECT_EQ(static_cast<uint8_t>(memory[image * 16]), 0xE9);
    EXPECT_NE(memory.find("SIGMA 400 Graphics Card 640x400  16 Color"), std::string::npos);
}

TEST_F(Cli, ScratchWithoutABufferIsAnErrorButOtherFilesAreWritten) {
    // CloseDisplay leaves the run with no ScratchBuffer to dump. Only that output fails: the exit
    // status tells of it, while the planes and the state are still written.
    const Outcome o = RunScript("OpenDisplay 1\nCloseDisplay\n",
                                "--scratch s.bin --planes p.bin --state st.json");
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.err,
              "sigma400: no ScratchBuffer exists at the end of the run, so 's.bin' is not "
              "written\n");
    EXPECT_FALSE(Exists("s.bin"));
    EXPECT_EQ(Read("p.bin").size(), 131072u);
    EXPECT_TRUE(Exists("st.json"));
}

TEST_F(Cli, UnwritableOutputIsNamedAndLeavesNothingBehind) {
    fs::create_directory(Path("taken"));
    struct Case {
        const char* option;
        const char* file;
        const char* why;
    };
    // Two ways to fail, a folder that is missing and a name that is a folder already, spread over
    // four different output options.
    for (const Case& c : {Case{"-o", "no-such-folder/x.png", "No such file or directory"},
                          Case{"--planes", "taken", "Is a directory"},
                          Case{"--state", "no-such-folder/s.json", "No such file or directory"},
                          Case{"--memory", "taken", "Is a directory"}}) {
        SCOPED_TRACE(c.option);
        const Outcome o =
            RunScript("OpenDisplay 1\n", std::string(c.option) + " " + c.file + " --scratch s.bin");
        EXPECT_EQ(o.status, 2);
        EXPECT_EQ(o.err, std::string("sigma400: cannot write '") + c.file + "': " + c.why + "\n");
        EXPECT_EQ(o.Lines().size(), 2u);          // the script ran
        EXPECT_EQ(Read("s.bin").size(), 16384u);  // and the other file is there
        EXPECT_TRUE(fs::is_directory(Path("taken")));
        // A failed output must also take its temporary file away, so no name in the test's folder
        // may contain .tmp.
        for (const auto& entry : fs::directory_iterator(dir)) {
            EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos)
                << entry.path();
        }
        // Removed so that the next case finds s.bin only if its own run wrote it.
        fs::remove(Path("s.bin"));
    }
}

TEST_F(Cli, OutputReplacesAnEarlierFileWhole) {
    // The old file is far larger than the new one. Writing over its start without cutting the rest
    // would leave a million bytes, which the size check below catches even if the picture itself
    // still reads well.
    Write("s.png", std::string(1000000, 'x'));
    const Outcome o = RunScript("", "-o s.png");
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(ReadPng("s.png").width, 640);
    EXPECT_LT(Read("s.png").size(), 10000u);
}

TEST_F(Cli, OutputThroughALinkReplacesItsTargetAndDevicesTakeTheBytes) {
    // The target does not exist yet: the run has to create it under the name the link holds, and
    // leave the link in place.
    fs::create_symlink("target.json", Path("link.json"));
    const Outcome o = RunScript("", "--state link.json --planes /dev/null");
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_TRUE(fs::is_symlink(Path("link.json")));
    EXPECT_EQ(Read("target.json").front(), '{');
    // Replacing an output by renaming would turn /dev/null into a regular file when the tests run
    // with enough rights; it has to stay a device.
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

TEST_F(Cli, SlotsListsAllFiftyTwo) {
    const Outcome o = Sigma("slots");
    ASSERT_EQ(o.status, 0);
    std::istringstream in(o.out);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line.rfind("slot  name              arguments ", 0), 0u) << line;
    // Number, name, arguments, argument bytes, result.
    const char* expected[] = {
        "0 OpenDisplay out-u16 scratchSegmentOut, u16 maxZoom, out-byte statusOut 10 16-bit",
        "1 CloseDisplay none 0 -",
        "2 PrepareBuffers out-u16 scratchSegmentOut, u16 maxZoom, out-byte statusOut 10 16-bit",
        "3 ReleaseBuffers none 0 -",
        "4 GetScratchBuffer none 0 far pointer",
    };
    // Lets the rows be compared without fixing the column widths: "  0   OpenDisplay  " becomes "0
    // OpenDisplay".
    auto squeezed = [](const std::string& s) {  // runs of blanks as one, none at the ends
        std::string out;
        for (char c : s) {
            // A blank is kept only after a non-blank, which drops leading blanks and shortens runs
            // in one step; at most one trailing blank is left for the loop below.
            if (c != ' ' || (!out.empty() && out.back() != ' ')) out += c;
        }
        while (!out.empty() && out.back() == ' ') out.pop_back();
        return out;
    };
    int slots = 0;
    // The table ends at the first empty line, so text after it is not counted as slots.
    while (std::getline(in, line) && !line.empty()) {
        if (slots < 5) {
            EXPECT_EQ(squeezed(line), expected[slots]);
        }
        ++slots;
    }
    EXPECT_EQ(slots, 52);
    // Searched in the raw output, blanks included, so the width of the name column is held here:
    // 12 letters and 6 blanks make 18.
    EXPECT_NE(
        o.out.find("SnapshotRows      u16 firstRow, u16 rowCount, out-descriptor descriptorOut"),
        std::string::npos);
}

TEST_F(Cli, DemoRendersTheSheet) {
    // With no options the sheet goes to demo.png in the current folder and standard output stays
    // empty.
    const Outcome o = Sigma("demo");
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_TRUE(o.out.empty());
    const Png png = ReadPng("demo.png");
    ASSERT_EQ(png.width, 640);
    ASSERT_EQ(png.height, 400);
    // Index 1 is the plane mask that the palette test above finds to be 0000AAh.
    EXPECT_EQ(png.index[5 * 640 + 600], 1);  // the title band
    const Outcome named = Sigma("demo -o d.png --scale 2");
    ASSERT_EQ(named.status, 0) << named.err;
    EXPECT_EQ(ReadPng("d.png").width, 1280);
}

TEST_F(Cli, HelpAndUsage) {
    for (const char* args : {"--help", "run --help", "demo --help", "slots --help"}) {
        const Outcome o = Sigma(args);
        EXPECT_EQ(o.status, 0) << args;
        EXPECT_NE(o.out.find("Usage"), std::string::npos) << args;
    }
    // The empty string stands for the command given no arguments at all; like an unknown command,
    // a missing script or a surplus argument, it must end with status 2.
    for (const char* args : {"", "paint", "run", "demo extra"})
        EXPECT_EQ(Sigma(args).status, 2) << args;
}

}  // namespace
}  // namespace sigma400::host::test
