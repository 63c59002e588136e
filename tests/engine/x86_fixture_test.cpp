// The x86 engine's machine, checked with a small hand-made image (fixture_image.asm): the
// load and the call through 16-bit host code, the results, the models behind INT and OUT,
// the window, the state read from the image, and every kind of fault the engine must catch.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "cli_fixture.h"
#include "host/engines/x86/engine_x86.h"
#include "host/script_run.h"

namespace sigma400::host {
namespace {

// Reads the whole file in binary mode, so no byte is translated. A file that can't be opened gives
// an empty vector, which shows up when ReadDriverImage refuses it at the callers' ASSERT_TRUE.
std::vector<uint8_t> FixtureBytes() {
    std::ifstream in(SIGMA400_FIXTURE_IMAGE, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Everything a test looks at after a run. The session inside `run` stays alive with this object,
// so memory, card and BIOS state can still be examined once the script has ended.
struct Ran {
    RunResult run;
    std::string json;
    std::string console;
};

Ran RunFixture(const std::string& text, uint16_t hostMagic = kQuietHostMagic,
               uint64_t limit = 1000000000, bool checkFromCpuState = true) {
    const ParseResult parsed = ParseScript(text, "t");
    EXPECT_TRUE(parsed.ok());
    RunOptions options;
    options.hostMagic = hostMagic;
    options.engine.kind = EngineKind::X86;
    options.engine.imagePath = SIGMA400_FIXTURE_IMAGE;
    options.engine.x86.instructionLimit = limit;
    options.engine.x86.checkFromCpuState = checkFromCpuState;
    std::ostringstream json, console;
    Ran r;
    ScriptRun run(parsed.script, options, OutputRequest{}, console);
    if (run.Check()) run.Run(json);
    r.run = std::move(run.Result());
    r.json = json.str();
    r.console = console.str();
    return r;
}

// The output holds one JSON object per line, and the first belongs to the load entry. Without a
// newline find() gives npos, and substr then takes the whole text.
test::Json FirstLine(const std::string& json) {
    return test::Json::parse(json.substr(0, json.find('\n')));
}

TEST(X86Fixture, LoadEntryRunsThroughTheHostCodeForBothKindsOfHost) {
    std::string why;
    const auto image = ReadDriverImage(FixtureBytes(), &why);
    ASSERT_TRUE(image) << why;
    const uint16_t resident = image->layout.residentParagraphs;

    const Ran quiet = RunFixture("");
    ASSERT_EQ(quiet.run.outcome, RunOutcome::Ran) << quiet.run.error;
    const test::Json q = FirstLine(quiet.json);
    EXPECT_EQ(q["result"], resident);
    EXPECT_EQ(q["interfaceCode"], 13);
    EXPECT_EQ(q["colourCount"], 16);
    EXPECT_EQ(q["signOnPrinted"], false);
    EXPECT_EQ(q["entryTable"]["segment"], quiet.run.session->imageSegment);
    EXPECT_TRUE(quiet.console.empty());

    // Another host hands the image all free memory; the load entry's resize (int 21h 4Ah)
    // and its notice (09h) reach the DOS model.
    const Ran loud = RunFixture("", 0x1234);
    ASSERT_EQ(loud.run.outcome, RunOutcome::Ran) << loud.run.error;
    const test::Json l = FirstLine(loud.json);
    EXPECT_EQ(l["colourCount"], 0xEEEE);
    EXPECT_EQ(l["signOnPrinted"], true);
    EXPECT_EQ(loud.console, "fixture driver for the engine tests\n");
    const Session& s = *loud.run.session;
    const FarPtr mcb{static_cast<uint16_t>(s.imageSegment - 1), 0};
    EXPECT_EQ(s.machine->memory.ReadWord(Advance(mcb, 3)), resident);
    // The CardName pointer is relocated to where the image was loaded.
    const FarPtr header{s.imageSegment, 0};
    EXPECT_EQ(s.machine->memory.ReadWord(Advance(header, 5)),
              s.imageSegment + image->layout.dataParagraph);
}

TEST(X86Fixture, ResultsAreReadFromTheRegistersTheirKindNames) {
    const Ran r = RunFixture("SetColour 9\nGetColour\nGetScratchBuffer\n");
    ASSERT_EQ(r.run.outcome, RunOutcome::Ran) << r.run.error;
    std::istringstream lines(r.json);
    std::vector<test::Json> j;
    for (std::string line; std::getline(lines, line);) j.push_back(test::Json::parse(line));
    ASSERT_EQ(j.size(), 3u);
    EXPECT_EQ(j[1]["result"], 9);  // AL only: the image leaves ABh in AH
    EXPECT_EQ(j[2]["result"]["segment"], 0x1234);
    EXPECT_EQ(j[2]["result"]["offset"], 0x5678);
    EXPECT_EQ(DriverStateOf(*r.run.session).colour, 9);  // the image's own DriverState
}

TEST(X86Fixture, TheWindowShowsTheSelectedPlaneAndHostMemoryKeepsNoTraceOfTheCall) {
    const Ran r = RunFixture("OpenDisplay 1\nFillRect 0 0 1 1\n");
    ASSERT_EQ(r.run.outcome, RunOutcome::Ran) << r.run.error;
    const Session& s = *r.run.session;
    const DriverState state = DriverStateOf(s);
    EXPECT_EQ(state.planeSelectPort, s.machine->card.IoBase() + Card::kPlaneSelectOffset);
    EXPECT_EQ(s.machine->bios.GetMode().mode, VideoBios::kCardMode);
    for (int p = 0; p < Card::kPlanes; ++p) {
        EXPECT_EQ(s.machine->card.Plane(p)[0], 0x10 + p) << "plane " << p;
        EXPECT_EQ(s.machine->card.Plane(p)[1], 0) << "plane " << p;
    }
    EXPECT_EQ(s.machine->card.SelectedPlane(), 3);
    // The window and the host code's area read 0, as on the native engine.
    const uint8_t* mem = s.machine->memory.Data();
    const std::vector<uint8_t> zeros(0x8000, 0);
    EXPECT_EQ(std::memcmp(mem + 0xB8000, zeros.data(), 0x8000), 0);
    EXPECT_EQ(std::memcmp(mem + 0xD0000, zeros.data(), 0x8000), 0);
}

TEST(X86Fixture, EveryKindOfFaultEndsTheRunNamingTheLine) {
    const struct {
        const char* call;
        const char* why;
    } cases[] = {
        {"SetZoom 2", "an IN from port 03DAh"},
        {"SetWindow 0 0 1 1", "CPU exception 0"},
        {"SetOrigin 1 1", "returned with SI 0001h"},
        {"SaveSettings", "the CPU stopped at"},
        {"Line 0 0 1 1", "returned with SP 1FF8h, the host's was 2000h (8 argument bytes"},
        {"MoveTo 1 1", "an OUT of 8 bits to port 0080h"},
        {"MoveRel 1 1", "int 33h, which nothing on this machine answers"},
        {"DrawGrid 2", "CPU exception 3"},
        {"LineRel 1 1", "the call ran away: more than 100000 instructions"},
        // Accesses past offset FFFFh, which a 386 faults on and the emulator would let through.
        {"GetZoom", "an access of 1 bytes at DS:00010000h"},
        {"RestoreSettings", "an access of 2 bytes at DS:FFFFh"},
        {"ReleaseBuffers", "an access of 2 bytes at ES:FFF0h (segment 7000h) runs past the"},
        {"PrepareBuffers 1", "took the whole of the driver's stack"},
        // Each register the host keeps, changed in turn.
        {"SetCursorStyle 0 1", "returned with ES 1234h"},
        {"SetCursorStyle 1 1", "returned with FS 1234h"},
        {"SetCursorStyle 2 1", "returned with GS 1234h"},
        {"SetCursorStyle 3 1", "returned with the high half of EBX"},
        {"SetCursorStyle 4 1", "returned with the high half of ESI"},
        {"SetCursorStyle 5 1", "returned with the high half of EDI"},
        {"SetCursorStyle 6 1", "returned with the high half of EBP"},
        {"SetCursorStyle 7 1", "returned with the direction flag set"},
        // A slot without its CLD hands back the direction flag the host called it with.
        {"PlaceCursor 1 1 1", "returned with the direction flag set"},
        {"SetCursorStyle 8 1", "returned with DI"},
        {"SetCursorStyle 9 1", "returned with BP"},
        {"SetCursorStyle 10 1", "returned with DS 1234h"},
    };
    for (const auto& c : cases) {
        const Ran r = RunFixture(std::string("SetColour 1\n") + c.call + "\nSetColour 2\n",
                                 kQuietHostMagic, 100000);
        EXPECT_EQ(r.run.outcome, RunOutcome::DriverFault) << c.call;
        const std::string name(c.call, std::strcspn(c.call, " "));
        EXPECT_EQ(r.run.error.rfind("line 2: " + name + " failed inside the driver image: ", 0), 0u)
            << r.run.error;
        EXPECT_NE(r.run.error.find(c.why), std::string::npos) << r.run.error;
        // A faulting access does not happen: ReleaseBuffers's string of words never starts.
        ASSERT_TRUE(r.run.session);
        EXPECT_EQ(r.run.session->machine->memory.ReadLinear(0x7FFF0), 0) << c.call;
    }
}

// The check decodes an instruction the first time it runs and answers it from then on from
// what it kept: an access is caught when the same instruction passes the end on a later call,
// whichever way the check reads the registers.
TEST(X86Fixture, AnInstructionThatStayedWithinItsSegmentIsCaughtWhenItLaterPassesTheEnd) {
    const struct {
        const char* call;  // after the same call within the segment
        const char* why;   // empty: no fault
    } cases[] = {
        {"Reserved18 0 65534 32766", ""},  // the word ends at FFFFh, the doubleword too
        {"Reserved18 0 65535 16", "an access of 2 bytes at DS:FFFFh"},
        {"Reserved18 0 16 32767", "an access of 4 bytes at DS:FFFEh"},
    };
    for (const bool fromState : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.call) + (fromState ? ", from the CPU state" : ""));
            const Ran r =
                RunFixture(std::string("Reserved18 0 16 16\nReserved18 0 32 8\n") + c.call + "\n",
                           kQuietHostMagic, 1000000000, fromState);
            if (*c.why == 0) {
                EXPECT_EQ(r.run.outcome, RunOutcome::Ran) << r.run.error;
                continue;
            }
            EXPECT_EQ(r.run.outcome, RunOutcome::DriverFault);
            EXPECT_EQ(r.run.error.rfind("line 3: Reserved18 failed inside the driver image: ", 0),
                      0u)
                << r.run.error;
            EXPECT_NE(r.run.error.find(c.why), std::string::npos) << r.run.error;
        }
    }
}

TEST(X86Fixture, AccessesThatEndAtTheSegmentsLastByteRunAndTheStackIsMeasured) {
    const Ran r = RunFixture("CloseDisplay\nShowSignOn\nSetColour 1\n");
    ASSERT_EQ(r.run.outcome, RunOutcome::Ran) << r.run.error;
    const StackUse stack = r.run.session->engine->Stack();
    EXPECT_GE(stack.stackBytes, 256u);
    EXPECT_EQ(stack.deepest, 12u);     // ShowSignOn's six words
    EXPECT_EQ(stack.deepestCall, 2u);  // after LoadEntry and CloseDisplay
    EXPECT_EQ(stack.lastCall, 0u);     // SetColour runs on the host's stack

    // Without the check the same planted accesses run through, as on the emulator alone.
    RunOptions options;
    options.engine.kind = EngineKind::X86;
    options.engine.imagePath = SIGMA400_FIXTURE_IMAGE;
    options.engine.x86.checkSegmentEnds = false;
    std::ostringstream json, console;
    const ParseResult parsed = ParseScript("GetZoom\nRestoreSettings\n", "t");
    ScriptRun run(parsed.script, options, OutputRequest{}, console);
    if (run.Check()) run.Run(json);
    EXPECT_EQ(run.Result().outcome, RunOutcome::Ran) << run.Result().error;
}

TEST(X86Fixture, AnImageWhoseRecordDisagreesIsRefusedBeforeAnythingRuns) {
    const std::vector<uint8_t> good = FixtureBytes();
    std::string why;
    const auto image = ReadDriverImage(good, &why);
    ASSERT_TRUE(image) << why;
    const size_t at = size_t{image->layout.dataParagraph} * 16;
    const auto patched = [&](size_t offset, uint8_t value) {
        std::vector<uint8_t> b = good;
        b[at + offset] = value;
        return b;
    };
    std::vector<uint8_t> truncated(good.begin(), good.end() - 2);
    std::vector<uint8_t> tooBig = good;
    tooBig.resize(kMaxImageBytes + 1);
    const struct {
        std::vector<uint8_t> bytes;
        const char* why;
    } cases[] = {
        {patched(0, 'X'), "no image layout record"},
        {patched(6, 0x7F), "no image layout record"},  // names another paragraph
        {patched(4, 3), "version 3"},
        {truncated, "the file has"},
        {patched(8, 0), "resident size"},
        {patched(16, 0x7F), "its DriverState is"},
        {tooBig, "more than a code and a data segment"},
    };
    for (const auto& c : cases) {
        std::string reason;
        EXPECT_FALSE(ReadDriverImage(c.bytes, &reason));
        EXPECT_NE(reason.find(c.why), std::string::npos) << reason;
    }
}

class X86FixtureCli : public test::Cli {};

// The first call succeeds and the second fails, yet none of the three requested files may exist:
// output is not written for the part that did run.
TEST_F(X86FixtureCli, AFaultWritesNoOutputFile) {
    const test::Outcome o = RunScript(
        "SetColour 1\nMoveTo 1 1\n", std::string("--engine x86 --image ") + SIGMA400_FIXTURE_IMAGE +
                                         " -o t.png --state s.json --memory m.bin");
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find("line 2: MoveTo failed inside the driver image: an OUT"),
              std::string::npos)
        << o.err;
    EXPECT_FALSE(Exists("t.png") || Exists("s.json") || Exists("m.bin"));
}

TEST_F(X86FixtureCli, CountingGivesEveryCallALineAndTheEngineOptionsAreChecked) {
    const std::string image = std::string(" --image ") + SIGMA400_FIXTURE_IMAGE;
    const test::Outcome counted =
        RunScript("SetColour 1\nGetColour\n", "--engine x86 --count-instructions" + image);
    ASSERT_EQ(counted.status, 0) << counted.err;
    const auto lines = counted.Lines();
    ASSERT_EQ(lines.size(), 3u);
    for (const auto& l : lines) EXPECT_GT(l["instructions"], 0) << l.dump();
    EXPECT_EQ(lines[1]["slot"], "SetColour");
    EXPECT_EQ(lines[2].items().front().first, "line");
    EXPECT_EQ(lines[2].items().back().first, "instructions");

    EXPECT_EQ(RunScript("SetColour 1\n", image.substr(1)).status, 2);
    EXPECT_EQ(RunScript("SetColour 1\n", "--count-instructions").status, 2);
    EXPECT_EQ(RunScript("SetColour 1\n", "--engine z80").status, 2);
    const test::Outcome missing = RunScript("SetColour 1\n", "--engine x86 --image nothing.drv");
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("cannot read the driver image 'nothing.drv'"), std::string::npos)
        << missing.err;
    EXPECT_TRUE(missing.out.empty());

    // The default image missing beside the command: the message says how to build it.
    const std::filesystem::path lone = Path("lone");
    std::filesystem::create_directory(lone);
    std::filesystem::copy_file(SIGMA400_BINARY, lone / "sigma400");
    Write("t1.s4", "SetColour 1\n");
    const test::Outcome unbuilt = Shell("lone/sigma400 run t1.s4 --engine x86");
    EXPECT_EQ(unbuilt.status, 2);
    EXPECT_NE(
        unbuilt.err.find("; the build makes it: cmake --build " +
                         std::filesystem::canonical(lone).string() + " --target sigma400_image"),
        std::string::npos)
        << unbuilt.err;
}

}  // namespace
}  // namespace sigma400::host
