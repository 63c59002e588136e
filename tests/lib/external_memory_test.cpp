// The embedder's own 1 MiB as host memory: the driver reads the host's data from it and
// writes its results, tables and buffers into it, and nothing is kept anywhere else.
#include <algorithm>
#include <cstring>
#include <memory>

#include "api_fixture.h"

namespace sigma400::lib::test {
namespace {

constexpr uint8_t kFill = 0x5C;

struct External {
    std::unique_ptr<uint8_t[]> ram{new uint8_t[SIGMA400_MEMORY_BYTES]};
    sigma400_options options;
    External() {
        std::fill_n(ram.get(), SIGMA400_MEMORY_BYTES, kFill);
        sigma400_options_init(&options);
        options.memory = ram.get();
    }
    uint16_t Word(uint32_t a) const { return static_cast<uint16_t>(ram[a] | ram[a + 1] << 8); }
};

TEST(ExternalMemory, TheDriverWorksInTheEmbeddersBuffer) {
    External e;
    Machine m(&e.options, false);
    sigma400_load_info load;
    ASSERT_EQ(sigma400_load(m, &load), SIGMA400_OK);
    uint16_t seg = 0, off = 0, room = 0;
    sigma400_data_area(m, &seg, &off, &room);
    // The HandshakeRecord the driver filled is in the buffer, and so is the EntryTable.
    const uint32_t handshake = seg * 16u;
    EXPECT_EQ(e.Word(handshake), load.interface_code);
    EXPECT_EQ(e.Word(handshake + 2), load.entry_table_offset);
    EXPECT_EQ(e.Word(handshake + 4), load.entry_table_segment);
    EXPECT_NE(e.Word(load.entry_table_segment * 16u + load.entry_table_offset), 0x5C5C);

    // Text the embedder writes straight into its RAM is what the driver draws.
    std::vector<uint16_t> outs;
    Call(m, "OpenDisplay", {Arg::OutPtr(), 8, Arg::OutPtr()}, &outs);
    ASSERT_EQ(outs.size(), 2u);
    const uint16_t scratch = outs[0];
    EXPECT_EQ(e.Word(seg * 16u + off), scratch);  // the out pointer's word, in the buffer
    Call(m, "SetWindow", {0, 0, 639, 399});
    const char text[] = "\x05HELLO";
    std::memcpy(&e.ram[seg * 16u + off + 64], text, 6);
    int slot = 0;
    sigma400_find_slot("BitmapText", &slot);
    const uint16_t words[4] = {seg, static_cast<uint16_t>(off + 64), 20, 20};
    ASSERT_EQ(sigma400_call(m, slot, words, 4, nullptr), SIGMA400_OK);

    Machine own;  // the same drawing over the machine's own memory
    Call(own, "OpenDisplay", {Arg::OutPtr(), 8, Arg::OutPtr()});
    Call(own, "SetWindow", {0, 0, 639, 399});
    Call(own, "BitmapText", {Arg::Text("HELLO"), 20, 20});
    EXPECT_EQ(Planes(m), Planes(own));
    EXPECT_NE(Planes(m), std::vector<uint8_t>(SIGMA400_PLANES_BYTES, 0));

    // The ScratchBuffer lies in the buffer: a SnapshotRows copy lands there.
    Call(m, "SetColour", {12});
    Call(m, "FillRect", {0, 0, 639, 3});
    Call(m, "SnapshotRows", {0, 1, Arg::OutPtr()});
    EXPECT_EQ(e.ram[scratch * 16u], 0xFF) << "row 0 of a filled band, copied to the scratch";

    // Reads and writes through the API are the buffer's bytes.
    uint8_t back[4];
    ASSERT_EQ(sigma400_read_memory(m, 0xB0000, back, 4), SIGMA400_OK);
    EXPECT_EQ(back[0], kFill);
    const uint8_t put[3] = {1, 2, 3};
    ASSERT_EQ(sigma400_write_memory(m, 0x9FFF0, put, 3), SIGMA400_OK);
    EXPECT_EQ(e.ram[0x9FFF2], 3);
    // Above conventional memory nothing was touched.
    EXPECT_TRUE(std::all_of(&e.ram[0xA0000], &e.ram[SIGMA400_MEMORY_BYTES],
                            [](uint8_t b) { return b == kFill; }));
}

TEST(ExternalMemory, AScriptRunsInTheBufferAndTheBufferOutlivesTheMachine) {
    External e;
    const std::string script =
        "OpenDisplay 4\nSetZoom 2\nSetColour 9\nFillRect 5 5 50 50\nGetScratchBuffer\n";
    {
        Machine m(&e.options, false);
        ASSERT_EQ(sigma400_run_script(m, script.data(), script.size(), nullptr), SIGMA400_OK)
            << sigma400_last_error();
        sigma400_state state;
        ASSERT_EQ(sigma400_read_state(m, &state), SIGMA400_OK);
        ASSERT_NE(state.zoom_table_segment, 0);
        // The ZoomTable the driver filled for divisor 2 is in the buffer: entry w is w / 2.
        const uint32_t table = state.zoom_table_segment * 16u;
        EXPECT_EQ(e.Word(table + 2 * 101), 50);
        // Direct changes to the buffer are what the machine reads.
        e.ram[0x90000] = 0xAB;
        uint8_t b = 0;
        sigma400_read_memory(m, 0x90000, &b, 1);
        EXPECT_EQ(b, 0xAB);
    }
    // Destroyed: the buffer is still the embedder's, as the driver left it.
    EXPECT_EQ(e.ram[0x90000], 0xAB);
    EXPECT_EQ(e.ram[0xB0000], kFill);
}

}  // namespace
}  // namespace sigma400::lib::test
