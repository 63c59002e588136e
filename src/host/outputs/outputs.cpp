/*
 * Gathers what a finished run left in its session and writes it to the files the request names, or
 * to a stream for "-". CheckOutputs compares the identities of the script, its inputs and the
 * outputs, so that a name used twice is found without writing anything. WriteOutputs then builds
 * each output in memory and passes it to one writing step; a failure is reported and remembered,
 * and the remaining outputs are still tried.
 */
#include "host/outputs/outputs.h"

#include <nlohmann/json.hpp>

#include "host/files/output_file.h"
#include "host/outputs/png_writer.h"
#include "host/run/state_fields.h"

namespace sigma400::host {

namespace {

using Json = nlohmann::ordered_json;

// A field's value as --state writes it: numbers as numbers, the drawing mode by its name,
// the colour map as an array and the saved Settings as an object of their own.
template <typename T>
Json FieldJson(const T& v) {
    return v;
}
// These plain overloads win over the template above for their exact types; without them an enum or
// an array would go through the library's generic conversion.
Json FieldJson(DrawMode mode) {
    return mode == DrawMode::Or ? "Or" : "Xor";
}
Json FieldJson(const uint8_t (&map)[16]) {
    Json j = Json::array();
    for (uint8_t c : map) j.push_back(c);
    return j;
}
Json FieldJson(const Settings& k) {
    Json j;
// The key's spelling in the field list becomes the JSON key, and ordered_json keeps the list's
// order in the text. StateObject expands the same macro, which is why it stays defined until
// there.
#define SIGMA400_JSON_FIELD(key, member, value) j[#key] = FieldJson(value);
    SIGMA400_SETTINGS_FIELDS(SIGMA400_JSON_FIELD)
    return j;
}

Json StateObject(const Session& session) {
    const ReportedState r = ReportedStateOf(session);
    Json j;
    SIGMA400_STATE_FIELDS(SIGMA400_JSON_FIELD)
#undef SIGMA400_JSON_FIELD
    return j;
}

// An empty `why` means success. Callers write `Report(...) && ok` with the call on the left, so
// that an earlier failure cannot short-circuit a later write or its message.
bool Report(std::ostream& err, const std::string& path, const std::string& why) {
    if (why.empty()) return true;
    err << "sigma400: cannot write '" << path << "': " << why << '\n';
    return false;
}

}  // namespace

std::vector<uint8_t> PlaneBytes(const Machine& machine) {
    std::vector<uint8_t> out;
    out.reserve(Card::kPlanes * Card::kPlaneBytes);
    for (int p = 0; p < Card::kPlanes; ++p)
        out.insert(out.end(), machine.card.Plane(p), machine.card.Plane(p) + Card::kPlaneBytes);
    return out;
}

std::string StateJson(const Session& session) {
    return StateObject(session).dump() + "\n";
}

namespace {

struct Named {
    const char* option;
    const std::string* path;
};

// The entries point into `r`, so the list must not outlive the request. Its order also decides
// which option a clash is blamed on: the later one.
std::vector<Named> Outputs(const OutputRequest& r) {
    return {{"--png", &r.png},
            {"--planes", &r.planes},
            {"--scratch", &r.scratch},
            {"--memory", &r.memory},
            {"--state", &r.state}};
}

}  // namespace

bool OutputRequest::WritesStandardOutput() const {
    for (const Named& n : Outputs(*this)) {
        if (!n.path->empty() && NamesStandardOutput(*n.path)) return true;
    }
    return false;
}

std::string CheckOutputs(const OutputRequest& request, const std::string& script,
                         const std::set<std::string, std::less<>>& inputs) {
    // What each name is: the script, an input or an output (option).
    std::vector<std::pair<std::string, std::string>> seen;
    // A script named "-" gets no entry, so an output named "-" does not clash with it.
    if (script != "-") seen.emplace_back(OutputIdentity(script), "is the script itself");
    for (const std::string& input : inputs)
        seen.emplace_back(OutputIdentity(input), "the script reads as '@" + input + "'");
    // Streams (pipes, devices: no identity) may be named by several outputs.
    for (const Named& n : Outputs(request)) {
        if (n.path->empty()) continue;
        // "-" serves as its own identity, so a second output on standard output is refused: with
        // --png - and --state - the answer is that --state names - (standard output), which --png
        // names already.
        const std::string id = *n.path == "-" ? std::string("-") : OutputIdentity(*n.path);
        for (const auto& [other, what] : seen) {
            if (other != id || id.empty()) continue;
            const std::string shown = *n.path == "-" ? "- (standard output)" : "'" + *n.path + "'";
            return std::string(n.option) + " names " + shown + ", which " + what;
        }
        seen.emplace_back(id, std::string(n.option) + " names already");
    }
    return {};
}

int WriteOutputs(const Session& session, const OutputRequest& request, std::ostream& err) {
    return WriteOutputs(session, request, err, err);
}

int WriteOutputs(const Session& session, const OutputRequest& request, std::ostream& out,
                 std::ostream& err) {
    bool ok = true;
    const Machine& machine = *session.machine;
    // A file, or standard output for "-".
    auto put = [&](const std::string& path, const std::vector<uint8_t>& bytes) {
        if (path != "-") return Report(err, path, WriteFileWhole(path, bytes));
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        // Flushed before the state is tested, since a buffered stream may only show a failed write
        // once its bytes are pushed out.
        out.flush();
        return Report(err, "-", out ? std::string() : std::string("the write failed"));
    };
    // An engine that could not read the planes writes neither file rather than a blank one.
    const std::string planesUnknown = session.engine ? session.engine->PlanesUnavailable() : "";
    if (!planesUnknown.empty()) {
        for (const std::string* path : {&request.png, &request.planes})
            if (!path->empty()) ok = Report(err, *path, planesUnknown) && ok;
    } else if (!request.png.empty()) {
        std::string why;
        const std::vector<uint8_t> png =
            EncodePng(PlaneBytes(machine), request.scale, &why, request.crop);
        // No valid PNG is empty, so an empty vector can stand for failure, with the reason in
        // `why`.
        if (png.empty()) {
            ok = Report(err, request.png, why) && ok;
        } else {
            ok = put(request.png, png) && ok;
        }
    }
    if (planesUnknown.empty() && !request.planes.empty())
        ok = put(request.planes, PlaneBytes(machine)) && ok;
    if (!request.scratch.empty()) {
        // Segment 0 is taken as no buffer. A dump that was asked for but cannot be made counts as
        // a failure, so the result is 2 even if every other file was written.
        const uint16_t segment = DriverStateOf(session).scratchFirstHalf.segment;
        if (segment == 0) {
            err << "sigma400: no ScratchBuffer exists at the end of the run, so '"
                << request.scratch << "' is not written\n";
            ok = false;
        } else {
            // The dump starts at offset 0 of the first half's segment and runs on in linear
            // addresses for kScratchBytes, so no segment wrap comes into it.
            const uint32_t base = LinearAddress(FarPtr{segment, 0});
            std::vector<uint8_t> bytes(kScratchBytes);
            for (uint32_t i = 0; i < kScratchBytes; ++i)
                bytes[i] = machine.memory.ReadLinear(base + i);
            ok = put(request.scratch, bytes) && ok;
        }
    }
    if (!request.memory.empty()) {
        // The memory of the machine the driver ran on, where that is not the host's own.
        const uint8_t* foreign = session.engine ? session.engine->ForeignMemory() : nullptr;
        const uint8_t* data = foreign ? foreign : machine.memory.Data();
        ok = put(request.memory, std::vector<uint8_t>(data, data + HostMemory::kSize)) && ok;
    }
    if (!request.state.empty()) {
        const std::string text = StateJson(session);
        ok = put(request.state, std::vector<uint8_t>(text.begin(), text.end())) && ok;
    }
    return ok ? 0 : 2;
}

}  // namespace sigma400::host
