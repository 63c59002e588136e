// Runs one script on both engines in-process and says where their outputs differ: the JSON
// lines, what the driver printed, the exit status and error, the planes, the driver state and
// the whole of host memory. The two differ by design only in LoadEntry's resident size, the
// EntryTable's offset and the image's own block, which the comparison leaves out.
#pragma once

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "host/outputs/outputs.h"
#include "host/script_run.h"

namespace sigma400::host::test {

inline bool ImageBuilt() {
    return std::ifstream(SIGMA400_IMAGE, std::ios::binary).good();
}

struct EngineRun {
    std::string status = "Ran";  // the run's outcome
    std::string error;
    std::vector<nlohmann::ordered_json> lines;
    std::string console;
    std::vector<uint8_t> planes;
    std::vector<uint8_t> memory;
    std::string state;
    uint16_t imageSegment = 0;
    uint32_t resident = 0;  // LoadEntry's result, in paragraphs
};

inline EngineRun RunOn(const Script& script, EngineKind kind, RunOptions options = {}) {
    options.engine.kind = kind;
    options.engine.imagePath = SIGMA400_IMAGE;
    std::ostringstream json, console;
    ScriptRun run(script, options, OutputRequest{}, console);
    if (run.Check()) run.Run(json);
    RunResult& r = run.Result();
    EngineRun out;
    out.status = OutcomeName(r.outcome);
    out.error = r.error;
    out.console = console.str();
    std::istringstream in(json.str());
    for (std::string line; std::getline(in, line);)
        out.lines.push_back(nlohmann::ordered_json::parse(line));
    if (!out.lines.empty() && out.lines[0]["slot"] == "LoadEntry") {
        out.resident = out.lines[0]["result"].get<uint32_t>();
        // The two images differ in size and in where their EntryTable lies.
        out.lines[0].erase("result");
        out.lines[0]["entryTable"].erase("offset");
    }
    if (r.session && !r.Faulted()) {
        out.planes = PlaneBytes(*r.session->machine);
        const uint8_t* m = r.session->machine->memory.Data();
        out.memory.assign(m, m + HostMemory::kSize);
        out.state = StateJson(*r.session);
        out.imageSegment = r.session->imageSegment;
    }
    return out;
}

// Empty when the runs agree; otherwise the first difference of each kind.
inline std::string Differences(EngineRun native, EngineRun x86) {
    std::ostringstream why;
    if (native.status != x86.status || native.error != x86.error)
        why << "status " << native.status << " \"" << native.error << "\" on native, " << x86.status
            << " \"" << x86.error << "\" on x86\n";
    for (size_t i = 0; i < std::max(native.lines.size(), x86.lines.size()); ++i) {
        const std::string a = i < native.lines.size() ? native.lines[i].dump() : "(none)";
        const std::string b = i < x86.lines.size() ? x86.lines[i].dump() : "(none)";
        if (a != b) {
            why << "JSON line " << i << ": native " << a << ", x86 " << b << '\n';
            break;
        }
    }
    if (native.console != x86.console) why << "the printed text differs\n";
    if (native.state != x86.state)
        why << "state: native " << native.state << "       x86    " << x86.state;
    if (native.planes != x86.planes) {
        const auto d = std::mismatch(native.planes.begin(), native.planes.end(), x86.planes.begin(),
                                     x86.planes.end());
        why << "planes differ first at byte " << (d.first - native.planes.begin()) << '\n';
    }
    if (!native.memory.empty() && !x86.memory.empty()) {
        // The image's block, from its control block to the control block after the larger
        // of the two images, holds different code.
        const uint32_t from = (uint32_t{native.imageSegment} - 1) * 16u;
        const uint32_t to =
            (uint32_t{native.imageSegment} + std::max(native.resident, x86.resident) + 1) * 16u;
        for (uint32_t a = from; a < to && a < HostMemory::kSize; ++a)
            native.memory[a] = x86.memory[a] = 0;
        if (native.imageSegment != x86.imageSegment)
            why << "the images lie at different segments\n";
        const auto d = std::mismatch(native.memory.begin(), native.memory.end(), x86.memory.begin(),
                                     x86.memory.end());
        if (d.first != native.memory.end())
            why << "host memory differs first at linear " << (d.first - native.memory.begin())
                << ": native " << int{*d.first} << ", x86 " << int{*d.second} << '\n';
    } else if (native.memory.empty() != x86.memory.empty()) {
        why << "only one engine left its outputs\n";
    }
    return why.str();
}

inline std::string Differences(const Script& script, const RunOptions& options = {}) {
    return Differences(RunOn(script, EngineKind::Native, options),
                       RunOn(script, EngineKind::X86, options));
}

}  // namespace sigma400::host::test
