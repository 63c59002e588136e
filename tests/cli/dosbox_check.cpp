// Every script the command's tests run through RunScript also runs on the dosbox engines,
// each when its emulator is built (dosbox-sigma400 and dosbox-x-sigma400 beside the command,
// or where SIGMA400_DOSBOX and SIGMA400_DOSBOX_X name them), in a
// copy of the test's folder, and must leave the same exit status, JSON lines and files, but
// for what differs by nature: LoadEntry's resident size, the segments DOS chooses, and the
// host memory --memory writes, which is DOSBox's own (only its size is held to the native
// engine's). Options of the other engines are left out.
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <sstream>

#include "cli_fixture.h"
#include "host/engines/dosbox/emulator.h"

namespace sigma400::host::test {

namespace {

// The emulator's build with the card: where its variable names it, or beside the command.
std::string Device(EngineKind kind, const char* variable) {
    const char* named = std::getenv(variable);
    if (named && *named) return named;
    const Emulator& e = *EmulatorOf(kind);
    return (fs::path(SIGMA400_BINARY).parent_path() / e.folder / e.program).string();
}

bool ForDosbox(const std::string& options) {
    for (const char* refused : {"--engine", "--image", "--count-instructions"}) {
        if (options.find(refused) != std::string::npos) return false;
    }
    return true;
}

// The text with every JSON line's DOS-chosen values left out; lines that are not JSON stay.
std::string LeaveOutDosChoices(const std::string& text) {
    std::istringstream in(text);
    std::string out;
    for (std::string line; std::getline(in, line);) {
        auto j = nlohmann::ordered_json::parse(line, nullptr, false);
        if (j.is_discarded() || !j.is_object()) {
            out += line + "\n";
            continue;
        }
        if (j.contains("slot")) {
            if (j["slot"] == "LoadEntry") {
                j.erase("result");
                j.erase("entryTable");
            }
            j.erase("scratchSegmentOut");
            if (j.contains("result") && j["result"].is_object()) j["result"].erase("segment");
            if (j.contains("descriptorOut")) j["descriptorOut"].erase("segment");
        }
        for (const char* field : {"zoomTableSegment", "scratchSegment"}) {
            if (j.contains(field)) j[field] = j[field] != 0;
        }
        out += j.dump() + "\n";
    }
    return out;
}

// The host checker's warnings in the text, one a line.
std::string Warnings(const std::string& text) {
    std::istringstream in(text);
    std::string out;
    for (std::string line; std::getline(in, line);) {
        if (line.find(": warning: ") != std::string::npos) out += line + "\n";
    }
    return out;
}

std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

bool Cli::DrewWhileClosed(const std::string& name, const std::string& options) const {
    const std::string check =
        options.find("--check-host") == std::string::npos ? " --check-host" : "";
    const Outcome o = Shell("$S run " + Quote(name) + " " + options + check);
    return o.err.find("while the display is closed") != std::string::npos;
}

void Cli::CheckOnDosbox(const std::string& name, const std::string& options,
                        const Outcome& native) const {
    if (!ForDosbox(options)) return;
    const std::pair<EngineKind, const char*> engines[] = {
        {EngineKind::Dosbox, "SIGMA400_DOSBOX"}, {EngineKind::DosboxX, "SIGMA400_DOSBOX_X"}};
    for (const auto& [kind, variable] : engines) {
        const std::string device = Device(kind, variable);
        if (fs::exists(device)) CheckOnEmulator(name, options, native, kind, device);
    }
}

void Cli::CheckOnEmulator(const std::string& name, const std::string& options,
                          const Outcome& native, EngineKind kind, const std::string& device) const {
    const std::string engine = EmulatorOf(kind)->engine;
    const fs::path twin = dir.string() + "-" + engine;
    std::error_code ec;
    fs::remove_all(twin, ec);
    // The copy is made after the native run: its outputs are left out of it.
    fs::copy(dir, twin, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
    if (ec) return;
    const Outcome dosbox =
        RunInTwin(twin, name, options, "--engine " + engine + " --dosbox " + Quote(device));
    const int status = dosbox.status;
    const std::string& out = dosbox.out;
    const std::string& err = dosbox.err;

    const std::string where = "on the " + engine + " engine, `run " + name + " " + options + "`: ";
    // The file --memory names: the memory of another machine, of the same size.
    std::string memory;
    if (const size_t at = options.find("--memory "); at != std::string::npos) {
        memory = options.substr(at + 9);
        memory = memory.substr(0, memory.find(' '));
    }
    // Without the card's answer to its query there are no planes to read through its window.
    const bool noPlanes = err.find("the card does not answer its query") != std::string::npos;
    if (!noPlanes) {
        EXPECT_EQ(native.status, status) << where << "exit status\n" << err;
        EXPECT_EQ(LeaveOutDosChoices(native.err), LeaveOutDosChoices(err))
            << where << "standard error";
    } else {
        // The host checker has watched every call all the same.
        EXPECT_EQ(Warnings(native.err), Warnings(err)) << where << "the host checker's warnings";
    }
    // Without planes a PNG or planes file named "-" is not written to standard output either.
    const std::string firstLine = native.out.substr(0, native.out.find('\n'));
    const bool fileToStandardOutput =
        !native.out.empty() && nlohmann::json::parse(firstLine, nullptr, false).is_discarded();
    if (!(noPlanes && fileToStandardOutput)) {
        EXPECT_EQ(LeaveOutDosChoices(native.out), LeaveOutDosChoices(out))
            << where << "standard output";
    }
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        if (!entry.is_regular_file()) continue;
        const fs::path relative = fs::relative(entry.path(), dir);
        if (!fs::exists(twin / relative)) {
            if (!noPlanes) ADD_FAILURE() << where << relative << " is not written";
            continue;
        }
        const std::string x = Slurp(entry.path()), y = Slurp(twin / relative);
        // A script that draws while the display is closed draws into the card on the native
        // engine, and where DOSBox keeps its own text screen under DOSBox: its pictures and
        // planes differ by nature (the host checker warns of it), and only their sizes must
        // agree.
        if (x != y && relative.extension() != ".json" && DrewWhileClosed(name, options)) {
            EXPECT_EQ(x.size(), y.size()) << where << relative;
        } else if (!memory.empty() && relative == memory) {
            EXPECT_EQ(x.size(), y.size()) << where << relative;
        } else if (relative.extension() == ".json") {
            EXPECT_EQ(LeaveOutDosChoices(x), LeaveOutDosChoices(y)) << where << relative;
        } else {
            EXPECT_TRUE(x == y) << where << relative << " differs";
        }
    }
    fs::remove_all(twin);
}

}  // namespace sigma400::host::test
