// The call file as the command writes it for S4RUN.COM, and S4RUN's result files as the
// command reads them back: the byte layout docs/call-file.md gives.
#include <gtest/gtest.h>

#include <sstream>

#include "host/engines/dosbox/call_file.h"
#include "host/script/call_data.h"
#include "host/script/script.h"

namespace sigma400::host {
namespace {

uint16_t Word(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}

Script Parse(const std::string& text) {
    const ParseResult parsed = ParseScript(text, "calls.s4");
    EXPECT_TRUE(parsed.ok());
    return parsed.script;
}

// The call file of `script`, as the writer streams it.
std::vector<uint8_t> CallFileOf(const Script& script, uint16_t magic, uint16_t flags) {
    std::stringstream out;
    CallFileWriter writer(out, magic, flags);
    for (const ScriptCall& call : script.calls) writer.Add(call);
    EXPECT_TRUE(writer.Finish());
    const std::string s = out.str();
    return {s.begin(), s.end()};
}

TEST(CallFile, HeaderAndRecordsHoldEachCallsSlotWordsOutFieldsAndData) {
    const Script script = Parse("SetColour 9\nOpenDisplay 4\nPlotPoints 2 [10,-1 5,0]\n");
    const std::vector<uint8_t> b = CallFileOf(script, 0x1234, kCallFileWantsScratch);
    ASSERT_GE(b.size(), kCallFileHeaderBytes);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "S4CF");
    EXPECT_EQ(Word(b, 4), kCallFileVersion);
    EXPECT_EQ(Word(b, 6), 0x1234);
    EXPECT_EQ(Word(b, 8), kCallFileWantsScratch);
    EXPECT_EQ(Word(b, 10) | Word(b, 12) << 16, 3);

    size_t at = kCallFileHeaderBytes;
    // SetColour 9: one plain word, no out field, no data.
    EXPECT_EQ(b[at], 8);
    EXPECT_EQ(b[at + 1], 1);
    EXPECT_EQ(Word(b, at + 2), 0);
    EXPECT_EQ(b[at + 4], 0);
    EXPECT_EQ(Word(b, at + 6), 0);
    EXPECT_EQ(Word(b, at + 8) | Word(b, at + 10) << 16, 0);
    EXPECT_EQ(Word(b, at + 12), 9);
    at += kCallRecordFixedBytes + 2;

    // OpenDisplay 4: two out pointers (words 0-1 and 3-4 are block 0 and an offset), the out
    // fields listed with their sizes, and the data area holding 0EEh where they lie.
    const CallLayout open = LayOutCall(*script.calls[1].slot, script.calls[1].args);
    EXPECT_EQ(b[at], 0);
    ASSERT_EQ(b[at + 1], 5);
    EXPECT_EQ(Word(b, at + 2), 0b01001);
    ASSERT_EQ(b[at + 4], 2);
    const uint16_t small = Word(b, at + 6);
    EXPECT_EQ(small, open.end - kCallDataOffset);
    const size_t words = at + kCallRecordFixedBytes;
    EXPECT_EQ(Word(b, words + 0), 0);
    EXPECT_EQ(Word(b, words + 2), open.offsets[0]);
    EXPECT_EQ(Word(b, words + 4), 4);
    EXPECT_EQ(Word(b, words + 6), 0);
    EXPECT_EQ(Word(b, words + 8), open.offsets[2]);
    const size_t outs = words + 10;
    EXPECT_EQ(Word(b, outs + 0), open.offsets[0]);
    EXPECT_EQ(Word(b, outs + 2), 2);
    EXPECT_EQ(Word(b, outs + 4), open.offsets[2]);
    EXPECT_EQ(Word(b, outs + 6), 1);
    const size_t data = outs + 8;
    EXPECT_EQ(b[data + open.offsets[0] - kCallDataOffset], kOutFill);
    EXPECT_EQ(b[data + open.offsets[0] - kCallDataOffset + 1], kOutFill);
    EXPECT_EQ(b[data + open.offsets[2] - kCallDataOffset], kOutFill);
    at = data + small;

    // PlotPoints: the count, then the point list's pointer; the points in the large block,
    // where every literal lies (the call data segment), and nothing in the data block.
    const CallLayout plot = LayOutCall(*script.calls[2].slot, script.calls[2].args);
    EXPECT_EQ(b[at], 27);
    ASSERT_EQ(b[at + 1], 3);
    EXPECT_EQ(Word(b, at + 2), 0b010);
    EXPECT_EQ(Word(b, at + kCallRecordFixedBytes + 2), 1);  // the large block
    EXPECT_EQ(Word(b, at + 6), 0);
    const size_t large = at + kCallRecordFixedBytes + 6;
    const size_t first = large + plot.offsets[1];
    EXPECT_EQ(Word(b, first), 10);
    EXPECT_EQ(Word(b, first + 2), 0xFFFF);
    EXPECT_EQ(Word(b, first + 4), 5);
    EXPECT_EQ(large + (Word(b, at + 8) | Word(b, at + 10) << 16), b.size());
}

TEST(CallFile, ALiteralTooLargeForTheDataBlockGoesToTheLargeBlock) {
    const Script script = Parse("DrawBitmap <" + std::string(2 * 6000, 'F') + "> 1 1 0 0 0 0 0\n");
    const std::vector<uint8_t> b = CallFileOf(script, 0xA55A, 0);
    const size_t at = kCallFileHeaderBytes;
    EXPECT_EQ(Word(b, at + 2), 1);  // word 0 is a segment
    EXPECT_EQ(Word(b, at + 8) | Word(b, at + 10) << 16, 6000);
    EXPECT_EQ(Word(b, at + kCallRecordFixedBytes), 1);  // the large block
    EXPECT_EQ(b.back(), 0xFF);
}

// RESULTS.BIN read against the call file: the LoadEntry record, then as many whole call
// records as it holds, each as long as its call's out fields (and state) make it.
struct ReadBack {
    bool loaded = false;
    ReplayedLoad load;
    std::vector<ReplayedCall> calls;
};

ReadBack ReadResults(const Script& script, const std::vector<uint8_t>& results,
                     size_t stateBytes = 0) {
    const std::vector<uint8_t> file = CallFileOf(script, 0xA55A, 0);
    std::istringstream calls(std::string(file.begin(), file.end()));
    std::istringstream in(std::string(results.begin(), results.end()));
    ReplayReader reader(calls, in, stateBytes);
    ReadBack r;
    EXPECT_TRUE(reader.Start());
    EXPECT_EQ(reader.Calls(), script.calls.size());
    r.loaded = reader.Load(&r.load);
    for (ReplayedCall c; r.loaded && reader.Next(&c);) r.calls.push_back(c);
    EXPECT_EQ(reader.Read(), r.calls.size());
    return r;
}

TEST(CallFile, ResultsAreReadAsFarAsWholeRecordsGo) {
    const Script script = Parse("GetColour\nGetScreenLimits\nGetZoom\n");
    std::vector<uint8_t> bytes = {0xD8, 0x15, 13,   0,    0x80, 0, 0x95, 0x22,
                                  0x34, 0x12, 0xEE, 0xEE, 7,    0, 0,    0};
    EXPECT_FALSE(ReadResults(script, {bytes.begin(), bytes.end() - 1}).loaded);
    const std::vector<uint8_t> calls = {
        0x0F, 0x07, 0, 0,                          // GetColour: AX
        1,    2,    3, 4, 0x7F, 0x02, 0x8F, 0x01,  // GetScreenLimits: AX, DX, 639, 399
        1,    0,                                   // GetZoom, cut short
    };
    bytes.insert(bytes.end(), calls.begin(), calls.end());
    const ReadBack r = ReadResults(script, bytes);
    ASSERT_TRUE(r.loaded);
    EXPECT_EQ(r.load.ax, 0x15D8);
    EXPECT_EQ(r.load.handshake[0], 13);
    EXPECT_EQ(r.load.handshake[6], 0x34);
    EXPECT_EQ(r.load.consoleBytes, 7u);
    ASSERT_EQ(r.calls.size(), 2u);
    EXPECT_EQ(r.calls[0].ax, 0x070F);
    EXPECT_EQ(r.calls[1].outs, (std::vector<uint8_t>{0x7F, 0x02, 0x8F, 0x01}));
    // Each out field names the argument word that holds its pointer's segment.
    ASSERT_EQ(r.calls[1].outFields.size(), 2u);
    EXPECT_EQ(r.calls[1].outFields[0].word, 0u);
    EXPECT_EQ(r.calls[1].outFields[1].word, 2u);
    EXPECT_EQ(r.calls[1].outFields[1].bytes, 2u);
}

// Asked for, the DriverState after each call ends each record, the LoadEntry record's too;
// a record whose state is cut short is not read.
TEST(CallFile, WithEveryCallsStateEachRecordEndsInIt) {
    const Script script = Parse("GetColour\nGetScreenLimits\n");
    std::vector<uint8_t> bytes(kLoadRecordBytes, 0);
    const std::vector<uint8_t> records = {
        0xA1, 0xA2, 0xA3,                                         // the state after LoadEntry
        0x0F, 0x07, 0,    0, 0xB1, 0xB2, 0xB3,                    // GetColour: AX, DX, the state
        1,    2,    3,    4, 0x7F, 0x02, 0x8F, 0x01, 0xC1, 0xC2,  // GetScreenLimits, cut short
    };
    bytes.insert(bytes.end(), records.begin(), records.end());
    EXPECT_FALSE(
        ReadResults(script, {bytes.begin(), bytes.begin() + kLoadRecordBytes + 2}, 3).loaded);
    ReadBack r = ReadResults(script, bytes, 3);
    ASSERT_TRUE(r.loaded);
    EXPECT_EQ(r.load.state, (std::vector<uint8_t>{0xA1, 0xA2, 0xA3}));
    ASSERT_EQ(r.calls.size(), 1u);
    EXPECT_EQ(r.calls[0].ax, 0x070F);
    EXPECT_TRUE(r.calls[0].outs.empty());
    EXPECT_EQ(r.calls[0].state, (std::vector<uint8_t>{0xB1, 0xB2, 0xB3}));
    bytes.push_back(0xC3);
    r = ReadResults(script, bytes, 3);
    ASSERT_EQ(r.calls.size(), 2u);
    EXPECT_EQ(r.calls[1].outs, (std::vector<uint8_t>{0x7F, 0x02, 0x8F, 0x01}));
    EXPECT_EQ(r.calls[1].state, (std::vector<uint8_t>{0xC1, 0xC2, 0xC3}));
}

TEST(CallFile, TheEndRecordNamesTheCallAndWhatWentWrong) {
    struct Case {
        std::vector<uint8_t> bytes;
        ReplayStatus status;
        uint32_t call;
        std::string says;
    };
    const Case cases[] = {
        {{0, 0, 0, 0, 3, 0, 0, 0, 0x42, 0, 1, 0}, ReplayStatus::Done, 3, "the run ended"},
        {{1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0}, ReplayStatus::Fault, 2, "divide error"},
        {{1, 0, 6, 0, 2, 0, 0, 0, 3, 0, 0, 0}, ReplayStatus::Fault, 2, "invalid opcode"},
        {{2, 0, 0x11, 0, 0, 0, 0, 0, 3, 0, 0, 0}, ReplayStatus::Convention, 0, "SP, EBP"},
        {{4, 0, 1, 0, 0xFF, 0xFF, 0xFF, 0xFF, 3, 0, 0, 0},
         ReplayStatus::Load,
         kLoadEntryIndex,
         "cannot open"},
    };
    for (const Case& c : cases) {
        const auto end = ReadReplayEnd(c.bytes);
        ASSERT_TRUE(end);
        EXPECT_EQ(end->status, c.status);
        EXPECT_EQ(end->call, c.call);
        EXPECT_NE(DescribeReplayEnd(*end).find(c.says), std::string::npos)
            << DescribeReplayEnd(*end);
    }
    EXPECT_TRUE(ReadReplayEnd(cases[0].bytes)->planesWritten);
    EXPECT_EQ(ReadReplayEnd(cases[0].bytes)->videoMode, 0x42);
    EXPECT_FALSE(ReadReplayEnd({9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(ReadReplayEnd({0, 0, 0}));
}

}  // namespace
}  // namespace sigma400::host
