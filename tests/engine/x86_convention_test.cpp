// The calling convention of the real image, driven from the 16-bit host code: every slot
// removes its argument bytes with RETF n and returns with the host's SS, SP, DS, BP, SI and DI
// (the engine checks them after each call and fails the call otherwise), and far pointers
// whose data runs across the end of a segment reach the same bytes as on the native engine,
// although the emulator does not enforce the 64 KB limit of a segment.
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "engine_compare.h"
#include "frame/slot_table.h"
#include "host/memory/upper_memory.h"

namespace sigma400::host::test {
namespace {

#define REQUIRE_IMAGE() \
    if (!ImageBuilt()) GTEST_SKIP() << SIGMA400_IMAGE << " is not built"

// One far call as the host makes it, with bytes it places in memory first.
struct HostCall {
    int slot;
    std::vector<uint16_t> words;
    FarPtr data{};
    std::vector<uint8_t> bytes{};
};

std::unique_ptr<Session> Open(EngineKind kind) {
    RunOptions options;
    options.engine.kind = kind;
    options.engine.imagePath = SIGMA400_IMAGE;
    RunResult r = OpenSession(options);
    EXPECT_TRUE(r.session) << r.error;
    if (!r.session) return nullptr;
    std::ostringstream console;
    LoadInfo info;
    std::string error;
    EXPECT_TRUE(LoadDriver(*r.session, options.hostMagic, console, &info, &error)) << error;
    return std::move(r.session);
}

EngineRun Make(EngineKind kind, const std::vector<HostCall>& calls) {
    EngineRun run;
    std::unique_ptr<Session> s = Open(kind);
    if (!s) return run;
    std::ostringstream console;
    for (const HostCall& c : calls) {
        for (size_t i = 0; i < c.bytes.size(); ++i)
            s->machine->memory.WriteByte(Advance(c.data, static_cast<uint16_t>(i)), c.bytes[i]);
        SlotResult r;
        std::string error;
        if (!CallSlot(*s, c.slot, c.words.data(), c.words.size(), console, &r, &error)) {
            run.status = "DriverRefused";
            run.error = std::string(kSlots[c.slot].name) + ": " + error;
            return run;
        }
        std::ostringstream line;
        line << kSlots[c.slot].name << " ";
        if (r.kind == ResultKind::Far) {
            line << r.pointer.segment << ":" << r.pointer.offset;
        } else if (r.kind != ResultKind::None) {
            line << r.value;
        }
        run.lines.push_back(nlohmann::ordered_json(line.str()));
    }
    run.console = console.str();
    run.planes = PlaneBytes(*s->machine);
    const uint8_t* m = s->machine->memory.Data();
    run.memory.assign(m, m + HostMemory::kSize);
    run.state = StateJson(*s);
    run.imageSegment = s->imageSegment;
    run.resident = kind == EngineKind::X86 ? s->engine->ResidentParagraphs() : 0;
    return run;
}

std::string Compare(const std::vector<HostCall>& calls) {
    EngineRun native = Make(EngineKind::Native, calls);
    EngineRun x86 = Make(EngineKind::X86, calls);
    native.resident = x86.resident = std::max(native.resident, x86.resident);
    return Differences(std::move(native), std::move(x86));
}

// Arguments for slot n that keep it short: small words, far pointers to a little data in free
// conventional memory, out pointers beside it.
constexpr FarPtr kData{0x7000, 0x0100};
constexpr FarPtr kOut{0x7000, 0x0040};

HostCall Ordinary(int n) {
    HostCall c{n, {}, kData, {2, 'A', 'B', 0, 0xFF, 0x81, 0xFF, 0, 0, 0, 0, 0}};
    uint16_t out = kOut.offset;
    for (int a = 0; a < kSlots[n].argCount; ++a) {
        const ArgKind kind = kSlots[n].args[a].kind;
        if (!IsFarPointer(kind)) {
            c.words.push_back(3);
        } else if (IsOutPointer(kind)) {
            c.words.push_back(kOut.segment);
            c.words.push_back(out);
            out = static_cast<uint16_t>(out + 8);
        } else {
            c.words.push_back(kData.segment);
            c.words.push_back(kData.offset);
        }
    }
    return c;
}

TEST(X86Convention, EverySlotKeepsTheHostsStackAndRegisters) {
    REQUIRE_IMAGE();
    std::vector<HostCall> calls;
    HostCall open = Ordinary(0);  // OpenDisplay with maxZoom 3
    calls.push_back(open);
    calls.push_back(HostCall{11, {0, 0, 639, 399}, {}, {}});  // SetWindow: the whole screen
    for (int n = 0; n < kSlotCount; ++n) calls.push_back(Ordinary(n));
    const EngineRun x86 = Make(EngineKind::X86, calls);
    EXPECT_EQ(x86.status, "Ran") << x86.error;
    EXPECT_EQ(x86.lines.size(), calls.size());
    EXPECT_EQ(Compare(calls), "");
}

TEST(X86Convention, DataAcrossTheEndOfASegmentWrapsAsOnTheNativeEngine) {
    REQUIRE_IMAGE();
    // Text, points and bits that start a few bytes before offset FFFFh, so that they run on at
    // offset 0 of the same segment; out pointers whose word or descriptor crosses it; and far
    // pointers in segment FFFFh that reach past 1 MiB.
    constexpr uint16_t seg = 0x7000;
    const auto at = [](uint16_t offset) { return FarPtr{seg, offset}; };
    const std::vector<HostCall> base = {
        Ordinary(0),
        {11, {0, 0, 639, 399}, {}, {}},
    };
    const std::vector<std::vector<HostCall>> cases = {
        // BitmapText: the length byte at FFFCh, the characters across the end.
        {{37, {seg, 0xFFFC, 10, 20}, at(0xFFFC), {6, 'W', 'R', 'A', 'P', '!', '?'}}},
        // BitmapTextZ and StrokeTextZ: zero-terminated text across the end.
        {{33, {20, seg, 0xFFFE, 10, 40}, at(0xFFFE), {'A', 'B', 'C', 'D', 0}}},
        {{35, {20, seg, 0xFFFD, 100, 100, 2}, at(0xFFFD), {'X', 'Y', 'Z', 0}}},
        // PlotPoints: the second pair straddles the end.
        {{27, {3, seg, 0xFFFA}, at(0xFFFA), {10, 0, 10, 0, 5, 0, 7, 0, 3, 0, 3, 0}}},
        // DrawBitmap: rows of bits across the end.
        {{32,
          {seg, 0xFFFD, 4, 2, 50, 50, 15, 3, 0},
          at(0xFFFD),
          {0xFF, 0x81, 0xC3, 0x3C, 0x18, 0x7E, 0xE7, 0x99}}},
        // GetScreenLimits: maxXOut's word at FFFFh, its high byte at offset 0.
        {{6, {seg, 0xFFFF, seg, 0x0010}, {}, {}}},
        // SnapshotRows: the descriptor from FFFCh on.
        {{51, {0, 4, seg, 0xFFFC}, {}, {}}},
        // Segment FFFFh past 1 MiB: the address wraps to the bottom of memory (address line
        // 20 masked) on both engines.
        {{37, {0xFFFF, 0x0020, 10, 60}, FarPtr{0xFFFF, 0x0020}, {3, 'H', 'M', 'A'}}},
        {{6, {0xFFFF, 0x0030, 0xFFFF, 0x0040}, {}, {}}},
        // OpenDisplay again with its outs across the end.
        {{0, {seg, 0xFFFF, 2, seg, 0xFFFF}, {}, {}}},
    };
    for (const auto& c : cases) {
        std::vector<HostCall> calls = base;
        calls.insert(calls.end(), c.begin(), c.end());
        EXPECT_EQ(Compare(calls), "") << kSlots[c[0].slot].name;
    }
}

// A far pointer into B800h reaches the card's selected plane on both engines, as on a real
// machine: here the bits of a DrawBitmap are the plane's first row, drawn by FillRect.
TEST(X86Convention, FarPointersIntoTheWindowReadTheCardsPlane) {
    REQUIRE_IMAGE();
    const std::vector<HostCall> calls = {
        Ordinary(0),
        {11, {0, 0, 639, 399}, {}, {}},
        {8, {9}, {}, {}},
        {44, {0, 0, 200, 0}, {}, {}},
        {32, {Card::kWindowSegment, 0, 4, 20, 100, 100, 0, 0, 0}, {}, {}},
        {37, {Card::kWindowSegment, 0x0010, 10, 300}, {}, {}},
    };
    EXPECT_EQ(Compare(calls), "");
}

// What the embedder's memory holds where the x86 engine keeps its host code and stack during
// a call is there again after it.
TEST(X86Convention, TheEmbeddersMemoryUnderTheHostsCodeIsKept) {
    REQUIRE_IMAGE();
    std::unique_ptr<Session> s = Open(EngineKind::X86);
    ASSERT_TRUE(s);
    uint8_t* mem = s->machine->memory.Data();
    for (const MemoryRegion& r : {kX86HostCode, kX86HostStack})
        for (uint32_t a = r.begin; a < r.End(); ++a) mem[a] = static_cast<uint8_t>(a * 7 + 1);
    std::ostringstream console;
    for (const HostCall& c : {Ordinary(0), Ordinary(44), Ordinary(37)}) {
        SlotResult r;
        std::string error;
        ASSERT_TRUE(CallSlot(*s, c.slot, c.words.data(), c.words.size(), console, &r, &error))
            << error;
    }
    for (const MemoryRegion& r : {kX86HostCode, kX86HostStack})
        for (uint32_t a = r.begin; a < r.End(); ++a)
            ASSERT_EQ(mem[a], static_cast<uint8_t>(a * 7 + 1)) << "at linear " << a;
}

}  // namespace
}  // namespace sigma400::host::test
