// The driver's memory blocks as the command's dumps show them: the image's block after the
// load, the ZoomTable's words, the status the open reports when memory is short, and a saved
// rectangle in the ScratchBuffer.
#include <functional>

#include "cli_fixture.h"

namespace sigma400::host::test {
namespace {

uint16_t WordAt(const std::string& bytes, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) |
                                 static_cast<uint8_t>(bytes[at + 1]) << 8);
}

// The memory control block in the paragraph before `segment`: kind, owner, size.
struct Mcb {
    char kind;
    uint16_t owner;
    uint16_t size;
};
Mcb McbBefore(const std::string& memory, uint16_t segment) {
    const size_t at = (segment - 1u) * 16u;
    return Mcb{memory[at], WordAt(memory, at + 1), WordAt(memory, at + 3)};
}

struct TableCase {
    const char* script;
    uint16_t paragraphs;
    uint16_t zoomTableFor;
    std::function<uint16_t(uint32_t)> word;  // what word i holds
};

TEST_F(Cli, ZoomTableWordsInTheMemoryDump) {
    const TableCase cases[] = {
        {"OpenDisplay 2\n", 161, 0xFFFF, [](uint32_t i) { return i; }},
        {"OpenDisplay 51\n", 4081, 0xFFFF, [](uint32_t i) { return i; }},
        {"OpenDisplay 0\n", 4097, 0xFFFF, [](uint32_t i) { return i; }},
        {"OpenDisplay 103\n", 4097, 0xFFFF, [](uint32_t i) { return i; }},
        {"OpenDisplay 102\n", 8161, 0xFFFF, [](uint32_t i) { return i; }},
        {"OpenDisplay 4\nSetZoom 3\n", 321, 3, [](uint32_t i) { return i < 1920 ? i / 3 : i; }},
        // 1 maps without the table; 4 again finds its values there and writes nothing.
        {"OpenDisplay 4\nSetZoom 4\nSetZoom 1\nSetZoom 4\n", 321, 4,
         [](uint32_t i) { return i < 2560 ? i / 4 : i; }},
        {"OpenDisplay 200\nSetZoom 52\n", 4097, 52,
         [](uint32_t i) { return i < 32760 ? i / 52 : i; }},
        // Entries beyond 163 x 200 keep what 52 wrote there.
        {"OpenDisplay 200\nSetZoom 52\nSetZoom 200\n", 4097, 200,
         [](uint32_t i) { return i < 32600   ? i / 200
                                 : i < 32760 ? i / 52
                                             : i; }},
        {"OpenDisplay 4\nSetZoom 0\n", 321, 0, [](uint32_t i) { return i; }},
    };
    for (const TableCase& c : cases) {
        SCOPED_TRACE(c.script);
        const Outcome o = RunScript(c.script, "--memory m.bin --state s.json");
        ASSERT_EQ(o.status, 0) << o.err;
        const std::string memory = Read("m.bin");
        const Json state = Json::parse(Read("s.json"));
        EXPECT_EQ(state["zoomTableFor"], c.zoomTableFor);
        const uint16_t segment = state["zoomTableSegment"];
        ASSERT_NE(segment, 0);
        EXPECT_EQ(McbBefore(memory, segment).size, c.paragraphs);
        int wrong = 0;
        for (uint32_t i = 0; i < 8u * c.paragraphs; ++i) {
            if (WordAt(memory, segment * 16u + 2 * i) != c.word(i) && ++wrong <= 3)
                ADD_FAILURE() << "word " << i << " holds " << WordAt(memory, segment * 16u + 2 * i);
        }
        EXPECT_EQ(wrong, 0);
    }
}

// Every host ends up with the image in a block of the resident size followed by free memory:
// a 0xA55A host allocates just that, the others are given everything and the load entry's
// shrink hands the rest back, so the buffers still fit into a small machine.
TEST_F(Cli, ImageBlockHasTheResidentSizeForEveryHost) {
    for (const char* magic : {"0xA55A", "0xA55B", "0", "0x1234"}) {
        SCOPED_TRACE(magic);
        const Outcome o = RunScript("OpenDisplay 4\n", std::string("--conventional-kb 48 ") +
                                                           "--memory m.bin --host-magic " + magic);
        ASSERT_EQ(o.status, 0) << o.err;
        const std::vector<Json> lines = o.Lines();
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[1]["statusOut"], 0);
        const std::string memory = Read("m.bin");
        const uint16_t image = lines[0]["entryTable"]["segment"];
        const Mcb block = McbBefore(memory, image);
        EXPECT_EQ(block.kind, 'M');
        EXPECT_EQ(block.size, 1204);
        EXPECT_NE(block.owner, 0);
        // Between the image and the ZoomTable at the top, the space is free again.
        const Mcb after = McbBefore(memory, static_cast<uint16_t>(image + 1204 + 1));
        EXPECT_EQ(after.owner, 0);
    }
}

struct ShortCase {
    const char* script;
    int kb;
    int status;  // of the last open, the line before GetScratchBuffer
    bool scratch;
    bool table;
};

TEST_F(Cli, OpenReportsShortMemoryThroughItsOutPointers) {
    for (const ShortCase& c : {
             // No room for the ScratchBuffer: DOS's code 8, the segment word left as filled.
             ShortCase{"OpenDisplay 4\nGetScratchBuffer\n", 44, 8, false, true},
             // No room for a 32,768-entry table, but the ScratchBuffer fits: the open reports
             // the missing table as 8 and writes the segment, and no table exists.
             ShortCase{"OpenDisplay 0\nGetScratchBuffer\n", 48, 8, true, false},
             // A second open without the ScratchBuffer reports its 8 again, not 0.
             ShortCase{"OpenDisplay 1\nOpenDisplay 1\nGetScratchBuffer\n", 40, 8, false, false},
             // PrepareBuffers stops at the failed table: 8, and no ScratchBuffer.
             ShortCase{"PrepareBuffers 0\nGetScratchBuffer\n", 48, 8, false, false},
         }) {
        SCOPED_TRACE(c.script);
        const Outcome o =
            RunScript(c.script, "--state s.json --conventional-kb " + std::to_string(c.kb));
        ASSERT_EQ(o.status, 0) << o.err;
        const std::vector<Json> lines = o.Lines();
        ASSERT_GE(lines.size(), 3u);
        const Json& open = lines[lines.size() - 2];
        EXPECT_EQ(open["statusOut"], c.status);
        const Json state = Json::parse(Read("s.json"));
        EXPECT_EQ(state["zoomTableSegment"] != 0, c.table);
        const unsigned segment = lines.back()["result"]["segment"];
        if (c.scratch) {
            EXPECT_NE(segment, 0u);
            EXPECT_EQ(open["scratchSegmentOut"], segment);
        } else {
            EXPECT_EQ(segment, 0u);
            EXPECT_EQ(open["scratchSegmentOut"], 0xEEEE);
        }
        EXPECT_EQ(state["scratchSegment"], segment);
    }
}

TEST_F(Cli, SavedRectangleInTheScratchDump) {
    // Pixels 0-3 in plane 0, 4-9 in plane 1, 12-15 in plane 2, 15-16 in plane 3 (colour 7);
    // SaveRegion(3, 0, 10, 0) keeps bytes 0 and 1 of row 0 of each plane.
    const Outcome o = RunScript(
        "OpenDisplay 1\nSetWindow 0 0 639 399\n"
        "SetColour 1\nFillRect 0 0 3 0\nSetColour 2\nFillRect 4 0 9 0\n"
        "SetColour 4\nFillRect 12 0 15 0\nSetColour 7\nFillRect 15 0 16 0\n"
        "SetColour 15\nFillRect 0 1 639 1\n"
        "SaveRegion 3 0 10 0\n",
        "--scratch sc.bin --state s.json");
    ASSERT_EQ(o.status, 0) << o.err;
    const std::string scratch = Read("sc.bin");
    ASSERT_EQ(scratch.size(), 16384u);
    EXPECT_EQ(scratch.substr(0, 8), std::string("\xF0\x00\x0F\xC0\x00\x0F\x00\x01", 8));
    EXPECT_EQ(scratch.substr(8, 16), std::string(16, '\0'));
    const Json state = Json::parse(Read("s.json"));
    EXPECT_EQ(state["regionSaved"], 255);
    EXPECT_EQ(state["savedRegionBytesPerRow"], 2);
    EXPECT_EQ(state["savedRegionRows"], 1);
}

}  // namespace
}  // namespace sigma400::host::test
