// The dosbox engine on the DOSBox that Debian ships, which has no SIGMA 400 card: the load,
// the handshake, the call replay and the result files, on calls that need no card, against
// the native engine; and the calls that fault, break the convention or never return, on a
// hand-made image, each ending the run with status 1 and the script line named.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>

#include "dos_choices.h"
#include "host/engines/dosbox/engine_dosbox.h"
#include "host/outputs/outputs.h"
#include "host/run/dosbox_run.h"
#include "host/run/runner.h"
#include "host/script_run.h"
#include "script_on_engine.h"

namespace sigma400::host {
namespace {

// The resident size the image file's layout record states, read from the file's bytes: the
// word at offset 8 of the record tagged "S4IM".
unsigned ResidentParagraphsOf(const std::string& imagePath) {
    std::ifstream in(imagePath, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const size_t at = bytes.find("S4IM");
    EXPECT_NE(at, std::string::npos) << imagePath;
    if (at == std::string::npos || at + 10 > bytes.size()) return 0;
    return static_cast<uint8_t>(bytes[at + 8]) | static_cast<uint8_t>(bytes[at + 9]) << 8;
}

bool HaveDosbox() {
    return std::filesystem::exists(SIGMA400_STOCK_DOSBOX) &&
           std::filesystem::exists(SIGMA400_IMAGE);
}

#define REQUIRE_DOSBOX() \
    if (!HaveDosbox()) FAIL() << "DOSBox or the image is missing: run scripts/setup and build"

// Calls that need no card: settings, queries, the view, the buffers without the display.
TEST(DosboxEngine, CallsWithoutTheCardGiveTheNativeResultsStateAndScratch) {
    REQUIRE_DOSBOX();
    const std::string script =
        "GetColour\nSetColour 9\nGetColour\nGetScreenLimits\nGetZoom\n"
        "PrepareBuffers 4\nGetScratchBuffer\nSetZoom 3\nGetZoom\n"
        "SetWindow -100 -50 900 700\nSetOrigin 10 20\nMoveTo 5 6\nMoveRel -7 8\n"
        "SaveSettings\nSetColour 2\nSetZoom 1\nRestoreSettings\nGetColour\nGetZoom\n"
        "SetXorMode\nSetHighlightMode\nSetCursorStyle 1 12\nReserved18 1 2 3\n";
    for (uint16_t magic : {kQuietHostMagic, uint16_t{0xA55B}, uint16_t{0x1234}}) {
        RunOptions options;
        options.hostMagic = magic;
        Ran native = RunOn(EngineKind::Native, script, options);
        Ran dosbox = RunOn(EngineKind::Dosbox, script, options);
        ASSERT_EQ(dosbox.run.outcome, RunOutcome::Ran) << dosbox.run.error;
        EXPECT_NE(dosbox.lines.at(0)["entryTable"]["segment"], 0);
        // LoadEntry answers with the paragraphs the driver keeps: the image file's own count.
        EXPECT_EQ(dosbox.lines.at(0)["result"], ResidentParagraphsOf(SIGMA400_IMAGE));
        LeaveOutWhatDosChooses(native);
        LeaveOutWhatDosChooses(dosbox);
        ASSERT_EQ(native.lines.size(), dosbox.lines.size());
        for (size_t i = 0; i < native.lines.size(); ++i)
            EXPECT_EQ(native.lines[i].dump(), dosbox.lines[i].dump()) << "host magic " << magic;
        EXPECT_EQ(native.state.dump(), dosbox.state.dump()) << "host magic " << magic;
        EXPECT_EQ(native.console, dosbox.console) << "host magic " << magic;
        ASSERT_EQ(dosbox.scratch.size(), kScratchBytes);
        EXPECT_EQ(native.scratch, dosbox.scratch) << "host magic " << magic;
    }
}

// Stock DOSBox has no card: its BIOS knows neither mode 42h nor the card's query, so the
// driver finds no card and reports 20, the screen stays in text mode, and the planes cannot
// be read.
TEST(DosboxEngine, WithoutTheCardTheScreenStaysTextAndThePlanesAreNotWritten) {
    REQUIRE_DOSBOX();
    Ran r = RunOn(EngineKind::Dosbox, "OpenDisplay 1\nGetZoom\n");
    ASSERT_EQ(r.run.outcome, RunOutcome::Ran) << r.run.error;
    ASSERT_EQ(r.lines.size(), 3u);
    EXPECT_EQ(r.lines[1]["result"], 0);
    EXPECT_EQ(r.lines[1]["statusOut"], 20);
    EXPECT_EQ(r.lines[2]["result"], 1);
    EXPECT_EQ(r.state["graphicsActive"], 0);
    EXPECT_EQ(r.state["savedVideoMode"], 3);
    EXPECT_EQ(r.state["videoMode"], 3);
    EXPECT_NE(r.run.session->engine->PlanesUnavailable().find("does not answer its query"),
              std::string::npos);
}

// The emulators with the card that the dosbox engines run, each with its engine and its
// build. An emulator with the card built beside dosbox-sigma400 adds its row here, and the
// no-card test below runs on it too.
struct CardEmulator {
    const char* name;
    EngineKind kind;
    std::string path;
};
std::vector<CardEmulator> EmulatorsWithTheCard() {
    return {{"dosbox-sigma400", EngineKind::Dosbox, SIGMA400_DOSBOX_SIGMA400},
            {"dosbox-x-sigma400", EngineKind::DosboxX, SIGMA400_DOSBOX_X_SIGMA400}};
}

// A machine without the card on every engine: the models with the BIOS that knows neither
// mode 42h nor the card's query, the x86 engine on the same models, and each emulator with
// its card switched off (sigma400=false). OpenDisplay reports 20, the display stays in its
// text mode and closed, and neither block is kept. The emulator with its card on opens, so
// that it is the switch that is seen, not an emulator without the card.
TEST(NoCard, OpenDisplayReportsTwentyOnEveryEngine) {
    const std::string script = "OpenDisplay 4\nGetScratchBuffer\nGetZoom\n";
    const auto expectRefused = [](const Ran& r, const std::string& on) {
        ASSERT_EQ(r.run.outcome, RunOutcome::Ran) << on << ": " << r.run.error;
        ASSERT_EQ(r.lines.size(), 4u) << on;
        EXPECT_EQ(r.lines[1]["result"], 0) << on;
        EXPECT_EQ(r.lines[1]["statusOut"], 20) << on;
        EXPECT_EQ(r.lines[2]["result"]["segment"], 0) << on;
        EXPECT_EQ(r.lines[3]["result"], 1) << on;
        EXPECT_EQ(r.state["graphicsActive"], 0) << on;
        EXPECT_EQ(r.state["videoMode"], 3) << on;
        EXPECT_EQ(r.state["planeSelectPort"], 0) << on;
        EXPECT_EQ(r.state["zoomTableSegment"], 0) << on;
        EXPECT_EQ(r.state["scratchSegment"], 0) << on;
    };
    RunOptions off;
    off.card = false;
    for (EngineKind kind : {EngineKind::Native, EngineKind::X86}) {
        SCOPED_TRACE(kind == EngineKind::Native ? "native" : "x86");
        expectRefused(RunOn(kind, script, off), kind == EngineKind::Native ? "native" : "x86");
    }
    for (const CardEmulator& e : EmulatorsWithTheCard()) {
        if (!std::filesystem::exists(e.path)) {
            std::cout << e.name << " is not built: its no-card run is left out\n";
            continue;
        }
        RunOptions options = off;
        options.engine.dosbox.dosboxPath = e.path;
        expectRefused(RunOn(e.kind, script, options), e.name);
        options.card = true;
        const Ran on = RunOn(e.kind, script, options);
        ASSERT_EQ(on.run.outcome, RunOutcome::Ran) << e.name << ": " << on.run.error;
        EXPECT_EQ(on.lines.at(1)["statusOut"], 0) << e.name;
        EXPECT_EQ(on.state["graphicsActive"], 255) << e.name;
    }
}

TEST(DosboxEngine, ACallThatFaultsBreaksTheConventionOrHangsEndsTheRunNamingItsLine) {
    REQUIRE_DOSBOX();
    struct Case {
        std::string call;
        std::string says;
    };
    const Case cases[] = {
        {"SetWindow 0 0 1 1", "line 3: SetWindow failed inside the driver image: a divide error"},
        {"DrawGrid 2", "line 3: DrawGrid failed inside the driver image: a breakpoint (INT 3)"},
        {"MoveRel 1 1",
         "line 3: MoveRel failed inside the driver image: int 33h inside the driver image, "
         "which a driver does not raise"},
        {"SetOrigin 1 1",
         "line 3: SetOrigin failed inside the driver image: the call broke the "
         "calling convention: ESI"},
        // Each kept register the fixture's SetCursorStyle changes in turn, as the x86 engine's
        // test has them: S4RUN holds EDI, ESI, EBP and EBX to their whole 32 bits.
        {"SetCursorStyle 1 1",
         "line 3: SetCursorStyle failed inside the driver image: the call broke the calling "
         "convention: FS"},
        {"SetCursorStyle 2 1",
         "line 3: SetCursorStyle failed inside the driver image: the call broke the calling "
         "convention: GS"},
        {"SetCursorStyle 3 1",
         "line 3: SetCursorStyle failed inside the driver image: the call broke the calling "
         "convention: the high half of EBX"},
        {"SetCursorStyle 4 1",
         "line 3: SetCursorStyle failed inside the driver image: the call broke the calling "
         "convention: ESI"},
        {"SetCursorStyle 5 1",
         "line 3: SetCursorStyle failed inside the driver image: the call broke the calling "
         "convention: EDI"},
        {"SetCursorStyle 6 1",
         "line 3: SetCursorStyle failed inside the driver image: the call broke the calling "
         "convention: EBP"},
        {"SetCursorStyle 7 1",
         "line 3: SetCursorStyle failed inside the driver image: the call broke the calling "
         "convention: the direction flag set"},
        {"Line 1 2 3 4",
         "line 3: Line failed inside the driver image: the call broke the calling "
         "convention: SP"},
        // Only the high half of EDI changed: S4RUN compares the whole register.
        {"SetCursorStyle 5 1",
         "line 3: SetCursorStyle failed inside the driver image: the call broke the calling "
         "convention: EDI"},
        {"LineRel 1 1",
         "line 3: LineRel failed inside the driver image: the call did not return "
         "within the time limit of 2 seconds"},
    };
    // On stock DOSBox, and on each emulator with the card that is built.
    std::vector<CardEmulator> emulators{{"dosbox", EngineKind::Dosbox, SIGMA400_STOCK_DOSBOX}};
    for (const CardEmulator& e : EmulatorsWithTheCard()) {
        if (std::filesystem::exists(e.path)) emulators.push_back(e);
    }
    for (const CardEmulator& e : emulators) {
        for (const Case& c : cases) {
            RunOptions options;
            // Only the call that never returns waits out a limit, kept short for it; the
            // other calls have the default, which a loaded machine never comes near.
            if (c.says.find("time limit") != std::string::npos)
                options.engine.dosbox.timeLimitSeconds = 2;
            options.engine.dosbox.dosboxPath = e.path;
            Ran r = RunOn(e.kind, "SetColour 3\nGetColour\n" + c.call + "\nGetColour\n", options,
                          SIGMA400_FIXTURE_IMAGE);
            EXPECT_EQ(r.run.outcome, RunOutcome::DriverFault) << e.name << ": " << c.call;
            EXPECT_EQ(r.run.error.rfind(c.says, 0), 0u) << e.name << ": " << r.run.error;
            // The calls before it were reported.
            ASSERT_EQ(r.lines.size(), 2u) << e.name << ": " << c.call;
            EXPECT_EQ(r.lines[1]["result"], 3) << e.name << ": " << c.call;
        }
    }
}

// The time limit is a call's: a run longer than it, and than the limit with DOSBox's start
// added, whose calls keep coming back is not ended. Each grid of dots over the whole window
// takes DOSBox some 35 ms on an idle machine and a few times that on a loaded one, far
// inside the limit.
TEST(DosboxEngine, ARunLongerThanTheTimeLimitGoesOnWhileCallsReturn) {
    REQUIRE_DOSBOX();
    std::string script = "SetWindow 0 0 639 399\n";
    for (int i = 0; i < 450; ++i) script += "DrawGrid 2\nGetColour\n";
    RunOptions options;
    options.engine.dosbox.timeLimitSeconds = 1.5;
    const auto start = std::chrono::steady_clock::now();
    Ran r = RunOn(EngineKind::Dosbox, script, options);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_EQ(r.run.outcome, RunOutcome::Ran) << r.run.error;
    EXPECT_EQ(r.lines.size(), 451u);
    if (seconds < kDosboxStartSeconds + 2 * options.engine.dosbox.timeLimitSeconds)
        GTEST_SKIP() << "the calls were too quick on this machine to put the limit to the test";
}

// The host checker reads the image's own state after every call: each warning below names
// what the state held at its call, which the state at the end no longer holds (the colour is
// 2, the ZoomTable is built for 4, and a ScratchBuffer exists by then).
TEST(DosboxEngine, TheHostCheckerSeesTheStateAfterEveryCallAsOnTheNativeEngine) {
    REQUIRE_DOSBOX();
    const std::string script =
        "SetColour 9\nSetColour 16\nFillRect 0 0 5 5\nPrepareBuffers 2\nSetZoom 4\n"
        "ReleaseBuffers\nSnapshotRows 0 4\nPrepareBuffers 4\nSetZoom 4\nSetColour 2\n"
        "GetColour\n";
    std::string messages[2];
    RunOutcome outcomes[2];
    for (EngineKind kind : {EngineKind::Native, EngineKind::Dosbox}) {
        RunOptions options;
        options.engine.kind = kind;
        if (options.engine.dosbox.dosboxPath.empty())
            options.engine.dosbox.dosboxPath = SIGMA400_STOCK_DOSBOX;
        options.engine.dosbox.s4runPath = SIGMA400_S4RUN;
        options.engine.imagePath = SIGMA400_IMAGE;
        options.checkHost = options.strict = true;
        const Script parsed = Parse(script);
        std::ostringstream out, said;
        ScriptRun run(parsed, options, OutputRequest{}, said);
        const int i = kind == EngineKind::Dosbox;
        outcomes[i] = run.Whole(out).outcome;
        messages[i] = said.str();
    }
    EXPECT_EQ(outcomes[0], RunOutcome::HostLimits) << messages[0];
    EXPECT_EQ(outcomes[1], RunOutcome::HostLimits) << messages[1];
    EXPECT_EQ(messages[1], messages[0]);
    for (const char* w : {"dosbox.s4:2:11: warning: colour 16 is above 15: SetColour ignores it "
                          "and the colour stays 9",
                          "dosbox.s4:3:1: warning: FillRect draws while the display is closed",
                          "dosbox.s4:5:9: warning: SetZoom 4 is above the maximum zoom",
                          "dosbox.s4:7:1: warning: SnapshotRows works in the ScratchBuffer, but "
                          "there is none",
                          "the script broke a host limit 6 times"}) {
        EXPECT_NE(messages[1].find(w), std::string::npos) << w << "\n" << messages[1];
    }
}

// Only a run that an observer watches asks S4RUN for the state after every call.
TEST(DosboxEngine, TheCallFileAsksForEveryCallsStateOnlyForAnObserver) {
    const Script script = Parse("SetColour 9\nGetColour\n");
    struct Quiet final : CallObserver {
        void Before(const ScriptCall&, const DriverState&) override {}
        void After(const ScriptCall&, const DriverState&, const CallOuts&) override {}
    } quiet;
    for (CallObserver* observer :
         {static_cast<CallObserver*>(nullptr), static_cast<CallObserver*>(&quiet)}) {
        RunOptions options;
        options.engine.kind = EngineKind::Dosbox;
        options.engine.dosbox.dosboxPath = SIGMA400_COMMAND;  // any file: nothing is run
        options.engine.dosbox.s4runPath = SIGMA400_S4RUN;
        options.engine.imagePath = SIGMA400_IMAGE;
        options.observer = observer;
        ScriptCalls calls(script);
        DosboxRun run;
        RunResult refused;
        ASSERT_TRUE(run.Prepare(calls, options, &refused)) << refused.error;
        std::ifstream in(std::filesystem::path(run.Job().folder) / "CALLS.BIN", std::ios::binary);
        const std::vector<uint8_t> file(std::istreambuf_iterator<char>(in), {});
        ASSERT_GE(file.size(), kCallFileHeaderBytes);
        const uint16_t flags = static_cast<uint16_t>(file[8] | file[9] << 8);
        EXPECT_EQ(flags,
                  observer ? kCallFileWantsScratch | kCallFileWantsStates : kCallFileWantsScratch);
    }
}

TEST(DosboxEngine, AMissingBuildIsNamedWithHowToMakeIt) {
    RunOptions options;
    options.engine.kind = EngineKind::Dosbox;
    options.engine.dosbox.dosboxPath = "/nonexistent/dosbox-sigma400";
    std::ostringstream json, console;
    const Script script = Parse("GetColour\n");
    ScriptRun run(script, options, OutputRequest{}, console);
    if (run.Check()) run.Run(json);
    const RunResult& r = run.Result();
    EXPECT_EQ(r.outcome, RunOutcome::NoEngine);
    EXPECT_NE(r.error.find("scripts/build-dosbox"), std::string::npos) << r.error;
    EXPECT_NE(r.error.find("--dosbox PATH"), std::string::npos) << r.error;
    EXPECT_EQ(json.str(), "");
}

}  // namespace
}  // namespace sigma400::host
