/*
 * Carries out the subcommands that run a script or recording, turn a recording into a script and
 * list the slots, and turns their outcomes into exit statuses. The input of a run is opened as a
 * ByteSource and wrapped in a PeekedSource, whose first bytes choose the path: a script goes
 * straight to a ScriptRun, a recording is read whole and converted to script text first. On that
 * second path a RecordingCheck observes the run, and with --strict its differences change the exit
 * status. Input that cannot be opened or peeked, and a refused recording, end with status 2 before
 * a ScriptRun is made.
 */
#include "commands.h"

#include <algorithm>
#include <cstdio>
#include <iomanip>
#include <iostream>
#include <iterator>
#include <sstream>
#include <vector>

#include "host/files/read_file.h"
#include "host/recording/recording.h"
#include "host/script/script.h"
#include "host/script/suggest.h"
#include "host/script_run.h"

namespace sigma400::cli {

// The command is a client of the host layer and speaks in its names.
using namespace sigma400::host;

int ExitStatus(RunOutcome outcome) {
    switch (outcome) {
        case RunOutcome::Ran:
            return 0;
        case RunOutcome::DriverRefused:
        case RunOutcome::DriverFault:
            return 1;
        case RunOutcome::HostLimits:
            return 4;
        default:
            return 2;
    }
}

namespace {

// The most of a recording read: far more than any DOS program's run writes.
constexpr size_t kMostRecordingBytes = size_t{1} << 31;

// A source whose first bytes were read to tell a recording from a script: they come first,
// then the rest, and a rewind goes back to the source's own start.
class PeekedSource final : public ByteSource {
  public:
    explicit PeekedSource(ByteSource& source) : source_(source) {}
    // Reads the first bytes; false (with `why`) when the source fails.
    bool Peek(std::string* why) {
        // One Read may return fewer bytes than asked for, as a pipe does, so reading goes on until
        // the head is full or the source ends. A source shorter than the head is no error: size_
        // then holds what there was.
        while (size_ < sizeof head_) {
            const ptrdiff_t n = source_.Read(head_ + size_, sizeof head_ - size_, why);
            if (n < 0) return false;
            if (n == 0) break;
            size_ += static_cast<size_t>(n);
        }
        return true;
    }
    bool IsRecording() const {
        return LooksLikeRecording(
            std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(head_), size_));
    }
    ptrdiff_t Read(char* to, size_t n, std::string* why) override {
        // The head is handed out alone, even when more was asked for, so a caller must accept
        // short reads. With 3 head bytes left, a request for 100 returns 3, and the next call goes
        // to the source.
        if (given_ < size_ && n > 0) {
            const size_t k = std::min(n, size_ - given_);
            std::copy(head_ + given_, head_ + given_ + k, to);
            given_ += k;
            return static_cast<ptrdiff_t>(k);
        }
        return source_.Read(to, n, why);
    }
    bool Rewind(std::string* why) override {
        // The rewound source delivers its first bytes again itself. Marking the head as used up
        // keeps them from being given twice.
        given_ = size_;
        return source_.Rewind(why);
    }
    uint64_t Size() const override { return source_.Size(); }

  private:
    // Held by reference: the wrapped source must outlive this object.
    ByteSource& source_;
    char head_[sizeof kRecordingTag] = {};
    size_t size_ = 0;
    size_t given_ = 0;
};

// Appends to `bytes` chunk by chunk until the source ends. On failure the bytes read so far stay
// in `bytes`, so the caller must go by the return value.
bool ReadAll(ByteSource& source, std::vector<uint8_t>* bytes, std::string* why) {
    char chunk[65536];
    for (;;) {
        const ptrdiff_t n = source.Read(chunk, sizeof chunk, why);
        if (n < 0) return false;
        if (n == 0) return true;
        // Tested before the chunk is appended, so the vector does not grow past the limit; a
        // recording of exactly the limit is still accepted.
        if (bytes->size() + static_cast<size_t>(n) > kMostRecordingBytes) {
            *why = "it is larger than " + std::to_string(kMostRecordingBytes) + " bytes";
            return false;
        }
        bytes->insert(bytes->end(), chunk, chunk + n);
    }
}

// A recording's records, its warnings on `err`; nothing (and the message) when it is refused.
std::optional<Recording> ReadRecordingOf(const std::string& shown, std::span<const uint8_t> bytes,
                                         std::ostream& err) {
    RecordingError error;
    std::optional<Recording> rec = ReadRecording(bytes, &error);
    if (!rec) {
        err << "sigma400: recording '" << shown << "': " << FormatRecordingError(error) << '\n';
        return std::nullopt;
    }
    for (const std::string& w : rec->warnings) err << "[recording] " << shown << ": " << w << '\n';
    return rec;
}

// `run` on a recording: its call script run as any script, each call held to its record.
int RunRecording(const std::string& path, ByteSource& source, RunOptions options,
                 const OutputRequest& request, std::ostream& out, std::ostream& err) {
    const std::string shown = path == "-" ? "<stdin>" : path;
    std::vector<uint8_t> bytes;
    std::string why;
    if (!ReadAll(source, &bytes, &why)) {
        err << "sigma400: cannot read recording '" << shown << "': " << why << '\n';
        return 2;
    }
    const std::optional<Recording> rec = ReadRecordingOf(shown, bytes, err);
    if (!rec) return 2;
    // The raw bytes may take up to 2 GB. They are released before the run, which works from `rec`
    // and the script text.
    bytes.clear();
    bytes.shrink_to_fit();
    const std::string script = RecordingScript(*rec);
    std::unique_ptr<ByteSource> text = MemorySource(script);
    RecordingCheck check(*rec, err);
    // `options` is this function's own copy, so the pointer to the local `check` does not reach
    // the caller's options. `check` is declared before `run` and therefore outlives it.
    options.observer = &check;
    ScriptPlace place;
    place.shownPath = shown;
    place.scriptFile = path;
    ScriptRun run(*text, place, options, request, err);
    RunResult& result = run.Whole(out);
    // The count is read only after the whole run. Differences matter here only if the run itself
    // ended as Ran; a driver fault, for example, keeps its status 1. Without --strict they leave
    // the status alone.
    if (options.strict && result.outcome == RunOutcome::Ran && check.Differences() > 0) {
        err << "sigma400: --strict: the replay differed from the recording " << check.Differences()
            << (check.Differences() == 1 ? " time" : " times") << " (exit status 4)\n";
        // HostLimits is borrowed for its status 4; the run's own outcome was Ran.
        return ExitStatus(RunOutcome::HostLimits);
    }
    return ExitStatus(result.outcome);
}

}  // namespace

int ScriptCommand(const std::string& path, std::ostream& out, std::ostream& err) {
    std::string why;
    const std::optional<std::vector<uint8_t>> bytes =
        ReadFileBytes(path, kMostRecordingBytes, &why);
    if (!bytes) {
        err << "sigma400: cannot read recording '" << path << "': " << why << '\n';
        return 2;
    }
    if (bytes->size() > kMostRecordingBytes) {
        err << "sigma400: cannot read recording '" << path << "': it is larger than "
            << kMostRecordingBytes << " bytes\n";
        return 2;
    }
    const std::optional<Recording> rec = ReadRecordingOf(path, *bytes, err);
    if (!rec) return 2;
    out << RecordingScript(*rec);
    // Buffered output may fail only when it is flushed, so the flush has to come before the stream
    // is tested for the exit status.
    out.flush();
    return out ? 0 : 2;
}

int RunCommand(const std::string& path, const RunOptions& options, const OutputRequest& request,
               std::istream& in, std::ostream& out, std::ostream& err) {
    std::string why;
    std::unique_ptr<ByteSource> source;
    if (path != "-") {
        source = OpenScriptFile(path, options.spoolLimit, &why);
    } else if (&in == &std::cin) {
        source = DescriptorSource(0, options.spoolLimit, &why);  // read directly, not through stdio
    } else {
        source = StreamSource(in, options.spoolLimit, &why);
    }
    if (!source) {
        err << "sigma400: cannot read script '" << path << "': " << why << '\n';
        return 2;
    }
    // From here on both paths must read through `peeked`: the first bytes are already gone from
    // `source`, and reading that directly would lose them.
    PeekedSource peeked(*source);
    if (!peeked.Peek(&why)) {
        err << "sigma400: cannot read script '" << path << "': " << why << '\n';
        return 2;
    }
    if (peeked.IsRecording()) return RunRecording(path, peeked, options, request, out, err);
    ScriptPlace place;
    place.path = path;
    place.shownPath = path == "-" ? "<stdin>" : path;
    place.scriptFile = path;
    ScriptRun run(peeked, place, options, request, err);
    return ExitStatus(run.Whole(out).outcome);
}

int UnknownCommand(int argc, const char* const* argv, const std::vector<std::string_view>& commands,
                   std::ostream& err) {
    std::string list;
    for (size_t i = 0; i < commands.size(); ++i) {
        // The last name is joined with "and", the earlier ones with commas: a, b, c gives "a, b
        // and c".
        if (i > 0) list += i + 1 == commands.size() ? " and " : ", ";
        list += commands[i];
    }
    // Must come before argv[1] is read, which is no word when argc is below 2.
    if (argc < 2) {
        err << "sigma400: a command is needed; the commands are " << list
            << " (sigma400 --help tells more)\n";
        return 2;
    }
    const std::string_view word = argv[1];
    // An empty word or an option is not judged here; 0 leaves it to the caller.
    if (word.empty() || word[0] == '-') return 0;
    for (std::string_view c : commands) {
        if (c == word) return 0;
    }
    err << "sigma400: unknown command '" << Shown(word) << "'"
        << DidYouMean(NearestNames(word, commands)) << "; the commands are " << list
        << " (sigma400 --help tells more)\n";
    return 2;
}

std::string ArgumentSummary(const SlotInfo& s) {
    std::string list;
    for (int a = 0; a < s.argCount; ++a) {
        if (a) list += ", ";
        list += std::string(ArgKindBrief(s.args[a].kind)) + " " + s.args[a].name;
    }
    return list.empty() ? "none" : list;
}

void ListSlots(std::ostream& out) {
    std::vector<std::string> args(kSlotCount);
    // The width of the heading "arguments", so that the column fits its title even if every
    // summary is shorter.
    size_t width = 9;
    for (const SlotInfo& s : kSlots) {
        // Filled by slot number, not by position in kSlots, so each number must be below
        // kSlotCount. This first pass finds the widest summary before any row is printed.
        args[s.number] = ArgumentSummary(s);
        width = std::max(width, args[s.number].size());
    }
    out << "slot  name              " << std::left << std::setw(static_cast<int>(width))
        << "arguments"
        << "  bytes  result\n";
    for (const SlotInfo& s : kSlots) {
        // setw holds for one item only and is repeated, while left and right stay in force until
        // changed. The widths 4, 18 and 7 match the spacing of the heading.
        out << std::right << std::setw(4) << int{s.number} << "  " << std::left << std::setw(18)
            << s.name << std::setw(static_cast<int>(width)) << args[s.number] << std::right
            << std::setw(7) << int{s.bytes} << "  " << ResultText(s.result) << '\n';
    }
    out << "\nu16, s16: a 16-bit word, unsigned or signed; byte: a word whose low byte is read.\n"
           "far-text (length-prefixed), far-textz (zero-terminated), far-points, far-bits: data\n"
           "the script writes as a literal and the runner passes by far pointer. out-...: far\n"
           "pointers the runner supplies and reports; the script leaves them out.\n";
}

}  // namespace sigma400::cli
