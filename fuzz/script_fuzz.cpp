// Fuzz target: the command's script reader and runner on arbitrary bytes. Every input must
// end as either a checked script that runs, or errors that name a line and column inside
// the text; nothing is read from or written to the file system (@PATH literals get bytes
// made up from their name). Text that begins as a recording does ("S4RC") is read as one:
// refused at a record and a byte inside the input, or turned into a script the checker
// accepts whole, one call a record, which runs held to the recording.
//
// Input: the first byte chooses the host (bits 0-1: magic, bits 2-4: conventional memory),
// the rest is the script text.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "host/check/host_check.h"
#include "host/files/write_sink.h"
#include "host/outputs/outputs.h"
#include "host/recording/recording.h"
#include "host/script/script.h"
#include "host/script_run.h"

namespace {

using namespace sigma400;
using namespace sigma400::host;

[[noreturn]] void Fail(const char* what, long detail = 0) {
    std::fprintf(stderr, "script_fuzz: %s (detail %ld)\n", what, detail);
    std::abort();
}

// Calls run from one input; a longer script is cut here, so that one input stays well below
// the time limit per input whatever its length.
constexpr size_t kMaxCalls = 4;

constexpr uint16_t kHostMagic[4] = {0xA55A, 0xA55B, 0x0000, 0x1234};
constexpr uint16_t kConventionalKb[8] = {640, 640, 640, 512, 128, 64, 32, 1};

// A stream that discards everything.
class NullBuffer final : public WriteSink {
  protected:
    std::streamsize Put(const char*, std::streamsize n) override { return n; }
};

// @PATH literals: a name ending in "missing" cannot be read; any other gives bytes made from
// the name, as long as the loader's limit allows (one more, as the reader's contract says).
std::optional<std::vector<uint8_t>> MadeUpFile(const std::string& path, size_t limit,
                                               std::string* why) {
    if (path.size() >= 7 && path.compare(path.size() - 7, 7, "missing") == 0) {
        *why = "no such file";
        return std::nullopt;
    }
    std::vector<uint8_t> bytes(path.begin(), path.end());
    if (path.find("big") != std::string::npos) bytes.resize(limit + 1, 0x5A);
    if (bytes.size() > limit + 1) bytes.resize(limit + 1);
    return bytes;
}

// The length of every line of the text, the line end (LF, CR LF or CR) and a leading
// byte-order mark left out.
std::vector<size_t> LineLengths(std::string_view text) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    std::vector<size_t> lengths{0};
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        if (text[i] == '\n' || text[i] == '\r') {
            lengths.push_back(0);
        } else {
            ++lengths.back();
        }
    }
    return lengths;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t setup = data[0];
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

    std::optional<Recording> recording;
    std::string recordingScript;
    const std::span<const uint8_t> bytes(data + 1, size - 1);
    if (LooksLikeRecording(bytes)) {
        RecordingError error;
        recording = ReadRecording(bytes, &error);
        if (!recording) {
            if (error.offset > bytes.size()) Fail("a refusal past the recording's end");
            if (error.message.empty()) Fail("a refusal without a message");
            return 0;
        }
        recordingScript = RecordingScript(*recording);
    }
    ParseResult parsed = ParseScript(recording ? std::string_view(recordingScript) : text,
                                     "fuzz/script.s4", MadeUpFile);
    if (recording && (!parsed.ok() || parsed.script.calls.size() != recording->records.size()))
        Fail("a recording's script is not its records", static_cast<long>(parsed.errors.size()));
    if (!parsed.ok()) {
        if (parsed.errors.size() > kMaxReportedErrors) Fail("too many errors reported");
        const std::vector<size_t> lengths = LineLengths(text);
        for (const ScriptError& e : parsed.errors) {
            if (e.line < 1 || e.line > static_cast<int>(lengths.size()))
                Fail("error line outside the script", e.line);
            // A column names a character of the line, or the place just after its end.
            if (e.column < 1 || static_cast<size_t>(e.column) > lengths[e.line - 1] + 1)
                Fail("error column outside its line", e.column);
            if (e.message.empty()) Fail("error without a message");
            const std::string shown = FormatError("fuzz/script.s4", e);
            if (shown.find(": error: ") == std::string::npos) Fail("error format");
        }
        return 0;
    }
    for (const ScriptCall& call : parsed.script.calls) {
        if (call.slot == nullptr) Fail("a checked call without a slot", call.line);
        size_t given = 0;
        for (int a = 0; a < call.slot->argCount; ++a)
            given += !IsOutPointer(call.slot->args[a].kind);
        if (call.args.size() != given)
            Fail("a checked call with the wrong argument count", call.line);
    }
    if (parsed.script.calls.size() > kMaxCalls) parsed.script.calls.resize(kMaxCalls);

    RunOptions options;
    options.hostMagic = kHostMagic[setup & 3];
    options.conventionalKb = kConventionalKb[(setup >> 2) & 7];
    NullBuffer null;
    std::ostream json(&null);
    std::ostream console(&null);
    // Half the inputs also run under the host checker, which reads every call's arguments.
    options.checkHost = (setup & 0x20) != 0;
    std::ostringstream differences;
    std::optional<RecordingCheck> check;
    if (recording) {
        check.emplace(*recording, differences);
        options.observer = &*check;
    }
    ScriptRun whole(parsed.script, options, OutputRequest{}, console);
    RunResult& run = whole.Whole(json);
    if (run.outcome != RunOutcome::Ran && run.error.empty())
        Fail("a failed run without a message", static_cast<int>(run.outcome));
    if (run.session) {
        // What the output files would hold, built in memory only.
        if (PlaneBytes(*run.session->machine).size() != 4u * 32768u) Fail("plane bytes");
        if (StateJson(*run.session).empty()) Fail("state JSON");
    }
    return 0;
}
