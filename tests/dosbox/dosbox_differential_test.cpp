// The dosbox engines on dosbox-sigma400 and dosbox-x-sigma400, DOSBox 0.74-3 and DOSBox-X
// with the SIGMA 400 card, each held to the native engine's outputs: every example script and
// seeded random scripts give the same JSON lines, printed text, state, ScratchBuffer and planes,
// apart from what DOS chooses (segments). Starting DOSBox costs most of a second, so the scripts
// run in batches, many to one DOSBox. A difference is reported with the script shrunk to the few
// lines that still show it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>

#include "dos_choices.h"
#include "emulator_builds.h"
#include "host/check/host_check.h"
#include "host/outputs/outputs.h"
#include "host/recording/recording.h"
#include "host/run/dosbox_run.h"
#include "host/script_run.h"
#include "random_script.h"

namespace sigma400::host::test {
namespace {

namespace fs = std::filesystem;

class DosboxDifferential : public testing::TestWithParam<EmulatorBuild> {};

#define REQUIRE_DEVICE()                                                                          \
    if (!fs::exists(GetParam().Path()))                                                           \
    GTEST_SKIP() << GetParam().Path() << " is not built (" << GetParam().Of().buildScript << "; " \
                 << GetParam().variable << " names another build)"

Script Parse(const std::string& text, const std::string& path = "random.s4") {
    const ParseResult parsed = ParseScript(text, path);
    EXPECT_TRUE(parsed.ok()) << text;
    return parsed.script;
}

// One run's outputs with what DOS chooses left out.
struct Outputs {
    std::string outcome;
    std::string error;
    std::vector<std::string> lines;
    std::string console;
    std::string state;
    std::vector<uint8_t> planes;
    std::vector<uint8_t> scratch;
    std::string planesUnavailable;  // why the engine could not read the planes
    std::string warnings;           // the host checker's, when the options ask for it
    // Native: the script drew while the display was closed, where the card's window is not
    // mapped under DOSBox and the drawing lands in DOSBox's own memory (a difference by
    // nature, of a script outside the host's limits).
    bool drewClosed = false;
};

// With options.checkHost, a run's own host checker, whose warnings are kept apart from the
// printed text.
struct Checker {
    explicit Checker(RunOptions& options) {
        if (!options.checkHost) return;
        checker = std::make_unique<HostChecker>("random.s4", warnings);
        options.observer = checker.get();
        options.checkHost = false;  // the run makes no checker of its own
    }
    std::string Warnings() {
        if (checker) checker->Finish();
        return warnings.str();
    }
    std::ostringstream warnings;
    std::unique_ptr<HostChecker> checker;
};

Outputs Collect(RunResult& r, const std::string& json, const std::string& console) {
    Outputs o;
    o.outcome = OutcomeName(r.outcome);
    o.error = r.error;
    o.console = console;
    std::istringstream in(json);
    for (std::string line; std::getline(in, line);) {
        nlohmann::ordered_json j = nlohmann::ordered_json::parse(line);
        LeaveOutWhatDosChoosesInLine(j);
        o.lines.push_back(j.dump());
    }
    if (r.session && !r.Faulted()) {
        nlohmann::json state = nlohmann::json::parse(StateJson(*r.session));
        LeaveOutWhatDosChoosesInState(state);
        o.state = state.dump();
        o.planesUnavailable = r.session->engine->PlanesUnavailable();
        if (o.planesUnavailable.empty()) o.planes = PlaneBytes(*r.session->machine);
        const uint16_t seg = r.session->engine->State().scratchFirstHalf.segment;
        for (uint32_t i = 0; seg && i < kScratchBytes; ++i)
            o.scratch.push_back(r.session->machine->memory.ReadLinear(seg * 16u + i));
    }
    return o;
}

Outputs Native(const Script& script, RunOptions options) {
    std::ostringstream json, console;
    RunOptions watched = options;
    watched.checkHost = true;
    Checker watch(watched);  // the host checker always watches the native run
    Checker checker(options);
    if (!options.observer) options.observer = watch.checker.get();
    ScriptRun run(script, options, OutputRequest{}, console);
    if (run.Check()) run.Run(json);
    Outputs o = Collect(run.Result(), json.str(), console.str());
    o.warnings = checker.Warnings();
    const std::string all = options.observer == watch.checker.get() ? watch.Warnings() : o.warnings;
    o.drewClosed = all.find("while the display is closed") != std::string::npos;
    return o;
}

// The scripts on dosbox, all in one DOSBox; with `recordings`, through the recording driver,
// script i's recording kept at recordings/i.rec.
std::vector<Outputs> OnDosbox(const EmulatorBuild& build, const std::vector<Script>& scripts,
                              RunOptions options, const fs::path& recordings = {}) {
    options.engine.kind = build.kind;
    options.engine.dosbox.dosboxPath = build.Path();
    options.engine.dosbox.s4runPath = SIGMA400_S4RUN;
    options.engine.imagePath = SIGMA400_IMAGE;
    std::vector<std::unique_ptr<DosboxRun>> runs;
    std::vector<std::unique_ptr<Checker>> checkers;
    std::vector<DosboxJob*> jobs;
    for (const Script& script : scripts) {
        ScriptCalls calls(script);
        auto run = std::make_unique<DosboxRun>();
        RunOptions own = options;
        if (!recordings.empty()) {
            own.engine.dosbox.recorderPath = SIGMA400_S4REC;
            own.engine.dosbox.recordPath = (recordings / (std::to_string(runs.size()) + ".rec"));
        }
        checkers.push_back(std::make_unique<Checker>(own));
        RunResult refused;
        EXPECT_TRUE(run->Prepare(calls, own, &refused)) << refused.error;
        jobs.push_back(&run->Job());
        runs.push_back(std::move(run));
    }
    std::string why;
    EXPECT_TRUE(RunDosboxJobs(runs.at(0)->Setup(), jobs, &why)) << why;
    std::vector<Outputs> out;
    for (size_t i = 0; i < runs.size(); ++i) {
        std::ostringstream json, console;
        ScriptCalls again(scripts[i]);
        RunResult r = runs[i]->Finish(again, json, console);
        out.push_back(Collect(r, json.str(), console.str()));
        out.back().warnings = checkers[i]->Warnings();
    }
    return out;
}

// Empty when the two agree; otherwise the first difference of each kind.
std::string Differences(const Outputs& native, const Outputs& dosbox) {
    std::ostringstream why;
    if (native.outcome != dosbox.outcome || native.error != dosbox.error)
        why << "outcome " << native.outcome << " \"" << native.error << "\" on native, "
            << dosbox.outcome << " \"" << dosbox.error << "\" on dosbox\n";
    for (size_t i = 0; i < std::max(native.lines.size(), dosbox.lines.size()); ++i) {
        const std::string a = i < native.lines.size() ? native.lines[i] : "(none)";
        const std::string b = i < dosbox.lines.size() ? dosbox.lines[i] : "(none)";
        if (a != b) {
            why << "JSON line " << i << ": native " << a << ", dosbox " << b << '\n';
            break;
        }
    }
    if (native.console != dosbox.console) why << "the printed text differs\n";
    if (native.state != dosbox.state)
        why << "state: native " << native.state << "\n       dosbox " << dosbox.state << '\n';
    // S4RUN reads the planes through the window, shown for it by mode C2h whatever the mode.
    if (!dosbox.planesUnavailable.empty()) {
        why << "no planes from dosbox: " << dosbox.planesUnavailable << '\n';
    } else if (!native.drewClosed && native.planes != dosbox.planes) {
        const auto d = std::mismatch(native.planes.begin(), native.planes.end(),
                                     dosbox.planes.begin(), dosbox.planes.end());
        why << "planes differ first at byte " << (d.first - native.planes.begin()) << '\n';
    }
    if (native.scratch != dosbox.scratch) why << "the ScratchBuffers differ\n";
    if (native.warnings != dosbox.warnings)
        why << "host checker: native\n" << native.warnings << "dosbox\n" << dosbox.warnings;
    return why.str();
}

std::string Differences(const EmulatorBuild& build, const std::string& text,
                        const RunOptions& options = {}) {
    const Script script = Parse(text);
    return Differences(Native(script, options), OnDosbox(build, {script}, options).at(0));
}

// Every example script, its path in `names`.
std::vector<Script> ExampleScripts(std::vector<std::string>* names) {
    std::vector<Script> scripts;
    for (const auto& entry : fs::recursive_directory_iterator(SIGMA400_EXAMPLES)) {
        if (entry.path().extension() != ".s4") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        scripts.push_back(
            Parse(std::string(std::istreambuf_iterator<char>(in), {}), entry.path().string()));
        names->push_back(entry.path().string());
    }
    return scripts;
}

TEST_P(DosboxDifferential, EveryExampleScript) {
    REQUIRE_DEVICE();
    std::vector<std::string> names;
    std::vector<Script> scripts = ExampleScripts(&names);
    ASSERT_GT(scripts.size(), 5u);
    for (uint16_t magic : {kQuietHostMagic, uint16_t{0x1234}}) {
        RunOptions options;
        options.hostMagic = magic;
        const std::vector<Outputs> dosbox = OnDosbox(GetParam(), scripts, options);
        for (size_t i = 0; i < scripts.size(); ++i) {
            EXPECT_EQ(Differences(Native(scripts[i], options), dosbox[i]), "")
                << names[i] << " with host magic " << magic;
        }
    }
}

// The first batch runs under the host checker, which on dosbox reads the image's own state
// after every call: its warnings must be the native engine's too.
TEST_P(DosboxDifferential, SeededRandomScripts) {
    REQUIRE_DEVICE();
    constexpr uint32_t kScripts = 300;
    constexpr uint32_t kBatch = 100;
    for (uint32_t first = 1; first <= kScripts; first += kBatch) {
        RunOptions options;
        options.checkHost = first == 1;
        std::vector<std::string> texts;
        std::vector<Script> scripts;
        for (uint32_t seed = first; seed < first + kBatch; ++seed) {
            texts.push_back(RandomScript(seed * 2246822519u));
            scripts.push_back(Parse(texts.back()));
        }
        const std::vector<Outputs> dosbox = OnDosbox(GetParam(), scripts, options);
        for (size_t i = 0; i < scripts.size(); ++i) {
            const std::string why = Differences(Native(scripts[i], options), dosbox[i]);
            if (why.empty()) continue;
            const std::string small = Shrink(texts[i], [&](const std::string& t) {
                return !Differences(GetParam(), t, options).empty();
            });
            ADD_FAILURE() << "seed " << first + i << ": the engines differ:\n"
                          << why << "shrunk to:\n"
                          << small << "which gives:\n"
                          << Differences(GetParam(), small, options);
            return;  // one shrunk failure says more than many
        }
    }
}

// Each call's words and, for data, the bytes the slot read: the recording's copy against the
// script's literal, which the cleared call data continues with zeros.
std::string CallsDiffer(const Script& original, const Script& recorded) {
    if (original.calls.size() != recorded.calls.size())
        return std::to_string(original.calls.size()) + " calls, the recording's script has " +
               std::to_string(recorded.calls.size());
    for (size_t i = 0; i < original.calls.size(); ++i) {
        const ScriptCall& a = original.calls[i];
        const ScriptCall& b = recorded.calls[i];
        const std::string where = "line " + std::to_string(a.line) + ": ";
        if (a.slot != b.slot) return where + "the slot differs";
        for (size_t k = 0; k < a.args.size(); ++k) {
            if (!a.args[k].isData) {
                if (a.args[k].word != b.args[k].word) return where + "a word differs";
                continue;
            }
            const std::span<const uint8_t> lit = a.args[k].Data(), copy = b.args[k].Data();
            for (size_t j = 0; j < copy.size(); ++j) {
                if (copy[j] != (j < lit.size() ? lit[j] : 0))
                    return where + "the data differs at byte " + std::to_string(j);
            }
        }
    }
    return "";
}

// Through the recording driver in front of the image, every example and seeded random
// scripts give the JSON lines, state, ScratchBuffer and planes they give natively (S4RUN
// checks the calling convention around every call); the recording's script holds the same
// calls and data, and replays natively to the same planes with no [recording] warning.
TEST_P(DosboxDifferential, ThroughTheRecorderScriptsGiveTheSameAndTheirRecordingReplays) {
    REQUIRE_DEVICE();
    std::vector<std::string> names;
    std::vector<Script> scripts = ExampleScripts(&names);
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        scripts.push_back(Parse(RandomScript(seed * 2654435761u)));
        names.push_back("random seed " + std::to_string(seed));
    }
    // A folder of this process's own and this emulator's: other builds may run the same test
    // at the same time.
    const fs::path folder =
        fs::path(testing::TempDir()) /
        ("recorder-differential-" + GetParam().TestName() + "-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    for (uint16_t magic : {kQuietHostMagic, uint16_t{0x1234}}) {
        RunOptions options;
        options.hostMagic = magic;
        const std::vector<Outputs> recorded = OnDosbox(GetParam(), scripts, options, folder);
        for (size_t i = 0; i < scripts.size(); ++i) {
            const std::string name = names[i] + " with host magic " + std::to_string(magic);
            const Outputs native = Native(scripts[i], options);
            EXPECT_EQ(Differences(native, recorded[i]), "") << name;
            std::ifstream in(folder / (std::to_string(i) + ".rec"), std::ios::binary);
            const std::vector<uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
            RecordingError error;
            const std::optional<Recording> rec = ReadRecording(bytes, &error);
            ASSERT_TRUE(rec) << name << ": " << FormatRecordingError(error);
            EXPECT_TRUE(rec->warnings.empty()) << name << ": " << rec->warnings.at(0);
            EXPECT_EQ(rec->hostMagic, magic);
            const ParseResult again = ParseScript(RecordingScript(*rec), names[i]);
            ASSERT_TRUE(again.ok()) << name << ": " << again.errors.at(0).message;
            EXPECT_EQ(CallsDiffer(scripts[i], again.script), "") << name;
            std::ostringstream warnings;
            RecordingCheck check(*rec, warnings);
            RunOptions replay = options;
            replay.observer = &check;
            const Outputs replayed = Native(again.script, replay);
            EXPECT_EQ(warnings.str(), "") << name;
            EXPECT_EQ(replayed.planes, native.planes) << name;
        }
    }
    fs::remove_all(folder);
}

// The command itself: `sigma400 demo --engine dosbox` (and dosbox-x) writes the native
// engine's picture.
TEST_P(DosboxDifferential, TheDemoCommandWritesTheNativePicture) {
    REQUIRE_DEVICE();
    const fs::path dir = fs::path(testing::TempDir()) /
                         (GetParam().TestName() + "-demo-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path native = dir / "native.png", dosbox = dir / "dosbox.png";
    const std::string command = std::string("'") + SIGMA400_COMMAND + "' demo -o '";
    ASSERT_EQ(std::system((command + native.string() + "'").c_str()), 0);
    ASSERT_EQ(std::system((command + dosbox.string() + "' --engine " + GetParam().Of().engine +
                           " --dosbox '" + GetParam().Path() + "'")
                              .c_str()),
              0);
    const auto bytes = [](const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_FALSE(bytes(native).empty());
    EXPECT_EQ(bytes(native), bytes(dosbox));
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Dosbox, DosboxDifferential, testing::ValuesIn(EmulatorBuilds()),
                         [](const testing::TestParamInfo<EmulatorBuild>& info) {
                             return info.param.TestName();
                         });

}  // namespace
}  // namespace sigma400::host::test
