// `sigma400 run`: the load handshake, the JSON lines of results and out pointers, the state.
#include "cli_fixture.h"

namespace sigma400::host::test {
namespace {

// One --host-magic value and what the load line must then show. A colourCount of 0xEEEE means the
// load left that word as it was filled beforehand, the same filler
// OutPointersAreFilledBeforeEveryCall looks for.
struct LoadCase {
    const char* magic;
    uint16_t colourCount;
    bool printed;
};

// An empty script still gives one line, numbered 0, for the load itself, so the handshake can be
// tested without calls. The rows cover the quiet host, its neighbour 0xA55B in lower-case hex, an
// unrelated decimal number and a negative one.
TEST_F(Cli, LoadEntryLineForEachKindOfHost) {
    for (const LoadCase& c : {LoadCase{"0xA55A", 16, false}, LoadCase{"0xa55b", 16, true},
                              LoadCase{"1234", 0xEEEE, true}, LoadCase{"-1", 0xEEEE, true}}) {
        SCOPED_TRACE(c.magic);
        const Outcome o = RunScript("", std::string("--host-magic ") + c.magic);
        ASSERT_EQ(o.status, 0) << o.err;
        const std::vector<Json> lines = o.Lines();
        ASSERT_EQ(lines.size(), 1u);
        const Json& j = lines[0];
        // The prefix is compared as text because parsed access would not notice a change of key
        // order or spacing. The literal is exactly 54 characters long, so the two numbers must
        // change together.
        EXPECT_EQ(j.dump().substr(0, 54),
                  R"({"line":0,"slot":"LoadEntry","result":1204,"interfaceC)");
        EXPECT_EQ(j["interfaceCode"], 13);
        EXPECT_EQ(j["entryTable"]["offset"], 0x80);
        EXPECT_EQ(j["colourCount"], c.colourCount);
        EXPECT_EQ(j["signOnPrinted"], c.printed);
        std::vector<std::string> keys;
        for (auto& [k, v] : j.items()) keys.push_back(k);
        // This holds only while Json keeps keys in the order they were printed; a type that sorts
        // them would put colourCount first.
        EXPECT_EQ(keys, (std::vector<std::string>{"line", "slot", "result", "interfaceCode",
                                                  "entryTable", "colourCount", "signOnPrinted"}));
        // The notice goes to standard error, once, and never into the JSON lines.
        const bool noticed = o.err.find("SIGMA 400") != std::string::npos;
        // Comparing both ways also catches a notice printed for the quiet host, not just one
        // missing for the others.
        EXPECT_EQ(noticed, c.printed) << o.err;
    }
}

TEST_F(Cli, NonQuietHostGivesTheImageAllMemoryAndTheShrinkHandsItBack) {
    // After the shrink the buffers land at the top of memory just as for a 0xA55A host.
    const Outcome quiet = RunScript("OpenDisplay 1\n");
    const Outcome loud = RunScript("OpenDisplay 1\n", "--host-magic 0xA55B");
    ASSERT_EQ(quiet.status, 0);
    ASSERT_EQ(loud.status, 0);
    EXPECT_EQ(quiet.Lines()[1], loud.Lines()[1]);
    // Only the entry table is compared here, since signOnPrinted rightly differs between the two
    // hosts.
    EXPECT_EQ(quiet.Lines()[0]["entryTable"], loud.Lines()[0]["entryTable"]);
}

TEST_F(Cli, ResultsAndOutPointersAreReportedInCallOrder) {
    const Outcome o = RunScript(
        "# results and out pointers\n"
        "\n"
        "OpenDisplay 4\n"
        "GetScratchBuffer\n"
        "GetScreenLimits\n"
        "GetColour\n"
        "SetColour 0x0105   # no result: no line\n"
        "GetColour\n"
        "SnapshotRows 390 20\n"
        "GetZoom\n");
    ASSERT_EQ(o.status, 0) << o.err;
    const std::vector<Json> lines = o.Lines();
    ASSERT_EQ(lines.size(), 8u);
    // The segment depends on how memory is laid out, so it is taken from the output and spliced
    // into the expected texts. This also proves that OpenDisplay, GetScratchBuffer and
    // SnapshotRows name the same buffer.
    const uint16_t scratch = lines[1]["scratchSegmentOut"];
    const std::string s = std::to_string(scratch);
    EXPECT_EQ(lines[1].dump(), R"({"line":3,"slot":"OpenDisplay","result":0,"statusOut":0,)"
                               R"("scratchSegmentOut":)" +
                                   s + "}");
    EXPECT_EQ(lines[2].dump(), R"({"line":4,"slot":"GetScratchBuffer","result":{"segment":)" + s +
                                   R"(,"offset":0}})");
    EXPECT_EQ(lines[3].dump(),
              R"({"line":5,"slot":"GetScreenLimits","maxXOut":639,"maxYOut":399})");
    EXPECT_EQ(lines[4].dump(), R"({"line":6,"slot":"GetColour","result":15})");
    // The script set 0x0105 and 5 comes back, so the high byte of the word does not reach the
    // colour.
    EXPECT_EQ(lines[5].dump(), R"({"line":8,"slot":"GetColour","result":5})");
    // A slot without a result has no "result" key at all. The 80 bytes per row are 640 pixels
    // (maxXOut 639) at eight to the byte.
    EXPECT_EQ(lines[6].dump(), R"({"line":9,"slot":"SnapshotRows","descriptorOut":{"offset":0,)"
                               R"("segment":)" +
                                   s + R"(,"bytesPerRow":80}})");
    EXPECT_EQ(lines[7].dump(), R"({"line":10,"slot":"GetZoom","result":1})");
}

TEST_F(Cli, OutPointersAreFilledBeforeEveryCall) {
    // The first call writes the scratch segment; the second fails for want of memory for
    // the ZoomTable and writes only the status byte, so its segment word reads 0xEEEE.
    const Outcome o =
        RunScript("OpenDisplay 1\nCloseDisplay\nPrepareBuffers 51\n", "--conventional-kb 64");
    ASSERT_EQ(o.status, 0) << o.err;
    const std::vector<Json> lines = o.Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1]["statusOut"], 0);
    // A kilobyte holds 64 paragraphs of 16 bytes, so 64 KB end at segment 4,096 and a real buffer
    // must start below that. The filler 0xEEEE is 61,166, which no segment in this memory can
    // equal.
    EXPECT_LT(lines[1]["scratchSegmentOut"], 64 * 64);
    EXPECT_EQ(lines[2]["statusOut"], 8);
    EXPECT_EQ(lines[2]["scratchSegmentOut"], 0xEEEE);
}

TEST_F(Cli, ConventionalMemoryTooSmallForTheHostIsAUsageError) {
    // Everything below the top must fit: the low memory DOS keeps, the two blocks and their
    // control blocks. 24 KB is just too little, 25 KB enough.
    const Outcome o = RunScript("GetColour\n", "--conventional-kb 24 -o t.png");
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.err,
              "sigma400: conventional memory of 24 KB (24,576 bytes) cannot hold the low memory "
              "kept for the interrupt vectors, the BIOS and DOS (1,536 bytes), the runner's data "
              "(4,096 bytes) and the driver image (19,264 bytes), with a 16-byte memory control "
              "block before each of the two: 1,536 + 16 + 4,096 + 16 + 19,264 = 24,928 bytes; it "
              "takes at least 25 KB\n");
    // The refusal comes before any output file is made, even though -o asked for one.
    EXPECT_FALSE(Exists("t.png"));
    // The limit must be the same for a quiet host and for one whose magic is not recognised.
    for (const char* magic : {"0xA55A", "0"}) {
        const Outcome fits =
            RunScript("GetColour\n", std::string("--conventional-kb 25 --host-magic ") + magic);
        EXPECT_EQ(fits.status, 0) << magic << ": " << fits.err;
    }
    // Values just outside their range, and text that is no number: 641 is one above the largest
    // memory size, 0x10000 one more than 16 bits hold, and A55A lacks its 0x.
    for (const char* bad : {"--conventional-kb 0", "--conventional-kb 641", "--host-magic 0x10000",
                            "--host-magic A55A", "--scale 0", "--no-such-option"}) {
        const Outcome u = RunScript("GetColour\n", bad);
        EXPECT_EQ(u.status, 2) << bad;
        // Not even the load line may appear, so options have to be checked before the run starts.
        EXPECT_TRUE(u.out.empty()) << bad;
    }
}

TEST_F(Cli, ScriptFromStandardInput) {
    const Outcome o = Sigma("run -", "GetColour\nSetColour 3\nGetColour\n");
    ASSERT_EQ(o.status, 0) << o.err;
    ASSERT_EQ(o.Lines().size(), 3u);
    // Index 2 is the second GetColour: index 0 is the load line, and SetColour 3 prints none.
    EXPECT_EQ(o.Lines()[2]["result"], 3);
    const Outcome bad = Sigma("run -", "GetColour\nNoSuchSlot\n");
    EXPECT_EQ(bad.status, 2);
    // The script's name is given as "-" but shown as <stdin> in messages, followed by line and
    // column, both counted from 1.
    EXPECT_NE(bad.err.find("<stdin>:2:1: error: unknown slot 'NoSuchSlot'"), std::string::npos)
        << bad.err;
}

TEST_F(Cli, StateHoldsEveryFieldInOrderWithSignedWorldValues) {
    // The order of calls matters: SaveSettings comes after the window, origin and colour are set,
    // so the saved copy holds them, and before SetXorMode and MoveTo, which change only the live
    // state.
    const Outcome o = RunScript(
        "OpenDisplay 4\n"
        "SetWindow -100 -50 539 349\n"
        "SetOrigin -3 7\n"
        "SetColour 7\n"
        "SaveSettings\n"
        "SetXorMode\n"
        "MoveTo -20 -30\n",
        "--state state.json");
    ASSERT_EQ(o.status, 0) << o.err;
    const Json s = Json::parse(Read("state.json"));
    std::vector<std::string> keys;
    for (auto& [k, v] : s.items()) keys.push_back(k);
    // The order of the keys is part of the format, so a new field has to be added here at its own
    // place.
    EXPECT_EQ(keys, (std::vector<std::string>{"penX",
                                              "penY",
                                              "colour",
                                              "hardwareColour",
                                              "drawMode",
                                              "colourMap",
                                              "zoom",
                                              "zoomTableFor",
                                              "zoomTableSegment",
                                              "windowXMin",
                                              "windowYMin",
                                              "windowXMax",
                                              "windowYMax",
                                              "originX",
                                              "originY",
                                              "cursorX",
                                              "cursorY",
                                              "cursorShown",
                                              "cursorStyle",
                                              "cursorSize",
                                              "savedSettings",
                                              "graphicsActive",
                                              "savedVideoMode",
                                              "savedVideoPage",
                                              "regionSaved",
                                              "savedRegionBytesPerRow",
                                              "savedRegionRows",
                                              "altGlyphPending",
                                              "scratchSegment",
                                              "videoMode",
                                              "videoPage",
                                              "planeSelectPort"}));
    std::vector<std::string> saved;
    for (auto& [k, v] : s["savedSettings"].items()) saved.push_back(k);
    // The saved block has its own order, with colour and zoom before the pen, unlike the outer
    // object.
    EXPECT_EQ(saved, (std::vector<std::string>{"colour", "zoom", "penX", "penY", "windowXMin",
                                               "windowYMin", "windowXMax", "windowYMax", "originX",
                                               "originY"}));
    // World values are printed signed: as a plain 16-bit word -100 would read 65,436.
    // zoomTableFor, checked below, is the opposite case and must read 65,535, not -1.
    EXPECT_EQ(s["windowXMin"], -100);
    EXPECT_EQ(s["windowYMin"], -50);
    EXPECT_EQ(s["originX"], -3);
    EXPECT_EQ(s["savedSettings"]["windowXMin"], -100);
    EXPECT_EQ(s["savedSettings"]["colour"], 7);
    EXPECT_EQ(s["colour"], 7);
    // The colour asked for and the hardware colour are separate fields, 7 and 8 here, so swapping
    // them would show.
    EXPECT_EQ(s["hardwareColour"], 8);
    EXPECT_EQ(s["drawMode"], "Xor");
    EXPECT_EQ(s["colourMap"].size(), 16u);
    EXPECT_EQ(s["cursorSize"], 10);
    EXPECT_EQ(s["graphicsActive"], 255);
    // The mode in force before OpenDisplay is kept here while videoMode shows the new one;
    // StateBeforeOpenDisplayHasNoScratchBuffer finds the same 3 as the current mode.
    EXPECT_EQ(s["savedVideoMode"], 3);
    EXPECT_EQ(s["videoMode"], 0x42);
    EXPECT_EQ(s["planeSelectPort"], 0x24E);
    EXPECT_NE(s["scratchSegment"], 0);
    EXPECT_EQ(s["zoomTableFor"], 0xFFFF);
}

TEST_F(Cli, StateBeforeOpenDisplayHasNoScratchBuffer) {
    const Outcome o = RunScript("GetColour\n", "--state s.json");
    ASSERT_EQ(o.status, 0) << o.err;
    const Json s = Json::parse(Read("s.json"));
    // Zero stands for no buffer yet; the test above requires another value once OpenDisplay has
    // run.
    EXPECT_EQ(s["scratchSegment"], 0);
    EXPECT_EQ(s["videoMode"], 3);
    EXPECT_EQ(s["drawMode"], "Or");
}

TEST_F(Cli, FileLiteralIsReadRelativeToTheScriptsFolder) {
    Write("sub/bits.bin", std::string("\xFF\x81\xFF", 3));
    // The three bytes are three rows of one byte, drawn over the 8 by 3 pixels from 0,0 to 7,2.
    Write("sub/t.s4", "OpenDisplay 1\nDrawBitmap @bits.bin 3 1 0 0 7 2 0\n");
    const Outcome o = Sigma("run sub/t.s4");
    EXPECT_EQ(o.status, 0) << o.err;
    // This script does not lie in sub, so the same name finds no file: the folder that counts is
    // the script's own.
    const Outcome missing = RunScript("DrawBitmap @bits.bin 3 1 0 0 7 2 0\n");
    EXPECT_EQ(missing.status, 2);
}

// Data beyond the 4 KB data block lies in upper memory: a whole-width image of 100 rows
// (8,000 bytes) and a list of 1,200 points draw as their smaller forms do.
TEST_F(Cli, LargeLiteralsAreHandedOverWhole) {
    Write("image.bin", std::string(8000, '\xFF'));
    std::string points = "[";
    // Each x gives two points, on rows 5 and 7, so 600 turns make 1,200 points. At two words a
    // point that is 4,800 bytes, more than the 4,096 of the data block.
    for (int x = 0; x < 600; ++x) points += std::to_string(x) + ",5 " + std::to_string(x) + ",7 ";
    points += "]";
    const Outcome big = RunScript(
        "OpenDisplay 1\nSetWindow 0 0 639 399\n"
        "DrawBitmap @image.bin 100 80 0 0 639 99 0\n"
        "PlotPoints 1200 " +
            points + "\n",
        "--planes big.bin --memory m.bin");
    ASSERT_EQ(big.status, 0) << big.err;
    // The point list took the image's place, and nothing of the image is left behind it.
    const std::string memory = Read("m.bin");
    // The first two points, 0,5 and 0,7, as little-endian words. The explicit length 8 is needed
    // because the text holds zero bytes, and the first would otherwise end it.
    EXPECT_EQ(memory.substr(0xC0000, 8), std::string("\0\0\x05\0\0\0\x07\0", 8));
    // 8,000 image bytes less 4,800 of points leave 3,200. The image was all 0xFF, so any byte not
    // cleared would show.
    EXPECT_EQ(memory.substr(0xC0000 + 4800, 3200), std::string(3200, '\0'));
    const Outcome small = RunScript(
        "OpenDisplay 1\nSetWindow 0 0 639 399\n"
        "FillRect 0 0 639 99\n"
        "SetColour 0\nPlotPoints 1 [0,0]\nSetColour 15\n"
        "FillRect 0 5 599 5\nFillRect 0 7 599 7\n",
        "--planes small.bin");
    ASSERT_EQ(small.status, 0) << small.err;
    // A plain comparison inside EXPECT_TRUE keeps a mismatch from dumping both binary files into
    // the test log.
    EXPECT_TRUE(Read("big.bin") == Read("small.bin"));
}

// Empty literals place no bytes: the call gets a pointer to its cleared data area, and the
// run goes on (the sanitizers watch the placing of nothing).
TEST_F(Cli, EmptyLiteralsAreHandedOverAsClearedData) {
    const Outcome o = RunScript(
        "OpenDisplay 1\nSetWindow 0 0 639 399\n"
        "PlotPoints 0 []\nBitmapTextZ 5 \"\" 10 10\nBitmapText \"\" 0 0\n"
        "GetColour\n");
    ASSERT_EQ(o.status, 0) << o.err;
    // A last line from GetColour shows that the run got past the three empty calls.
    EXPECT_EQ(o.Lines().back()["slot"], "GetColour");
}

TEST_F(Cli, LongValidScriptRuns) {
    std::string script;
    for (int i = 0; i < 50000; ++i) script += "SetColour " + std::to_string(i % 16) + "\n";
    script += "GetColour\n";
    const Outcome o = RunScript(script);
    ASSERT_EQ(o.status, 0) << o.err;
    ASSERT_EQ(o.Lines().size(), 2u);
    EXPECT_EQ(o.Lines()[1]["line"], 50001);
    EXPECT_EQ(o.Lines()[1]["result"], 49999 % 16);
}

}  // namespace
}  // namespace sigma400::host::test
