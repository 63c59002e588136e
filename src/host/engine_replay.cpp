// The dosbox engine's run: the calls collected into a call file, replayed by S4RUN.COM in
// dosbox-sigma400, and then handed to the runner one by one through the engine seam, so that
// the JSON lines and the output files come from the same code as on the other engines.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "host/call_data.h"
#include "host/engine_dosbox.h"
#include "host/engine_x86.h"

namespace sigma400::cli {

namespace {

// Answers calls by their position, not by their target: the first FarCall is LoadEntry and call n
// after it takes result n - 1. The runner must therefore make the same calls in the same order as
// the call file holds them.
class ReplayEngine final : public Engine {
  public:
    ReplayEngine(std::shared_ptr<const DosboxReplay> replay, Machine& machine)
        : r_(std::move(replay)), m_(machine) {}

    uint16_t ResidentParagraphs() const override { return r_->residentParagraphs; }

    // Nothing to place: the driver has already run, in DOSBox's memory.
    void Load(uint16_t) override {}

    CallStatus FarCall(FarPtr, const uint16_t* words, size_t count, ResultKind kind,
                       SlotResult* result, std::string* why) override {
        const size_t call = next_++;
        if (call == 0) return LoadEntry(words, count, result, why);
        const size_t index = call - 1;
        // Fewer results than calls means the run stopped early. The first call without a result
        // becomes the fault, and Failure says why.
        if (index >= r_->results.calls.size()) {
            *why = Failure(static_cast<uint32_t>(index));
            return CallStatus::Fault;
        }
        const ReplayedCall& c = r_->results.calls[index];
        const SlotInfo& slot = *r_->slots[index];
        // The out fields' bytes, written where the runner's pointers point.
        size_t w = 0, at = 0;
        // Walks the argument words as they were passed: a far pointer takes two, any other
        // argument one. w follows the words and at the recorded out bytes, which lie end to end in
        // argument order.
        for (int a = 0; a < slot.argCount && w < count; ++a) {
            const ArgKind k = slot.args[a].kind;
            if (!IsFarPointer(k)) {
                ++w;
                continue;
            }
            const FarPtr p{words[w], words[w + 1]};
            w += 2;
            // An input pointer uses up its two words but has no bytes in outs, so at stays where
            // it is.
            if (!IsOutPointer(k)) continue;
            const size_t n = static_cast<size_t>(OutBytes(k));
            // If the record is shorter than the field, the rest of the field keeps what host
            // memory held.
            for (size_t i = 0; i < n && at + i < c.outs.size(); ++i)
                m_.memory.WriteByte(Advance(p, static_cast<uint16_t>(i)), c.outs[at + i]);
            // Out fields of 2 and 4 bytes take outs[0..1] and outs[2..5].
            at += n;
        }
        result->kind = kind;
        result->value = c.ax;
        // A far pointer comes back in DX:AX, segment in DX. Both forms are filled in, and kind
        // tells which one applies.
        result->pointer = FarPtr{c.dx, c.ax};
        if (index + 1 == r_->slots.size()) Finish();
        return CallStatus::Done;
    }

    // The state at the end of the run, whichever call was replayed last. Bytes of another size are
    // not copied, since they could not be a DriverState.
    DriverState State() const override {
        DriverState s;
        if (r_->state.size() == sizeof s) std::memcpy(&s, r_->state.data(), sizeof s);
        return s;
    }

    std::string PlanesUnavailable() const override {
        if (r_->end.planesWritten) return "";
        return "the card's screen is not shown at the end of the run (video mode " +
               std::to_string(r_->end.videoMode) +
               "), so the planes cannot be read through its window under DOSBox";
    }

  private:
    CallStatus LoadEntry(const uint16_t* words, size_t count, SlotResult* result,
                         std::string* why) {
        if (!r_->loaded) {
            *why = Failure(kLoadEntryIndex);
            return CallStatus::Fault;
        }
        // The first two words point to the handshake, whose 10 bytes are written back as the
        // driver left them.
        if (count >= 2) {
            const FarPtr hs{words[0], words[1]};
            for (uint16_t i = 0; i < 10; ++i)
                m_.memory.WriteByte(Advance(hs, i), r_->results.load.handshake[i]);
        }
        // The console text is split at consoleBytes. With 120 of 300 bytes, 0 to 119 are printed
        // here and 120 to 299 by Finish; the min keeps a shorter console in range.
        Print(0, std::min<size_t>(r_->results.load.consoleBytes, r_->console.size()));
        result->kind = ResultKind::Word;
        result->value = r_->results.load.ax;
        // With no calls after LoadEntry, FarCall would never reach its own Finish.
        if (r_->slots.empty()) Finish();
        return CallStatus::Done;
    }

    // The run is over: the machine shows what S4RUN read back at its end.
    void Finish() {
        const size_t from = std::min<size_t>(r_->results.load.consoleBytes, r_->console.size());
        Print(from, r_->console.size());
        m_.bios.SetMode(static_cast<uint8_t>(r_->end.videoMode | 0x80));  // keeps the planes
        m_.bios.SelectPage(r_->end.videoPage);
        // Planes are copied only as a complete set; otherwise the card keeps what it has.
        if (r_->planes.size() == Card::kPlanes * Card::kPlaneBytes) {
            for (int p = 0; p < Card::kPlanes; ++p)
                std::memcpy(m_.card.Plane(p), r_->planes.data() + p * Card::kPlaneBytes,
                            Card::kPlaneBytes);
        }
        // The scratch buffer goes back to the segment the driver's own state names. Segment 0 is
        // skipped, as the copy would land on the bottom of memory.
        const uint16_t scratch = State().scratchFirstHalf.segment;
        if (scratch != 0 && r_->scratch.size() == kScratchBytes)
            m_.memory.WriteBytes(FarPtr{scratch, 0}, r_->scratch.data(), kScratchBytes);
    }

    // Text that went to DOS's console, as the driver printed it through DOS.
    void Print(size_t from, size_t to) {
        if (to <= from) return;
        const FarPtr at{kLargeDataSegment, 0};
        uint16_t n = 0;
        // '$' ends a string for DOS's print function, so one inside the text is left out. The
        // bound on n keeps the text and its closing '$' within one segment.
        for (size_t i = from; i < to && n < 0xFFF0; ++i) {
            const char c = r_->console[i];
            if (c == '$') continue;
            m_.memory.WriteByte(Advance(at, n++), static_cast<uint8_t>(c));
        }
        m_.memory.WriteByte(Advance(at, n), '$');
        m_.dos.PrintString(at);
        // Clears the borrowed bytes, the '$' included: 6 bytes for 5 characters.
        m_.memory.FillBytes(at, 0, n + 1u);
    }

    // index counts from 0 after LoadEntry, which has its own kLoadEntryIndex. An end that S4RUN
    // reported for this call comes first, then a timeout during it.
    std::string Failure(uint32_t index) const {
        if (r_->finished && r_->end.status != ReplayStatus::Done && r_->end.call == index)
            return DescribeReplayEnd(r_->end) + " (under DOSBox)";
        if (r_->timedOut && r_->progress == index) {
            char limit[32];
            // %g drops trailing zeros: 30.0 reads "30" and 2.5 stays "2.5".
            std::snprintf(limit, sizeof limit, "%g", r_->timeLimitSeconds);
            return std::string("the call did not return within the time limit of ") + limit +
                   " seconds under DOSBox";
        }
        return "S4RUN ended under DOSBox before it had made this call";
    }

    std::shared_ptr<const DosboxReplay> r_;
    Machine& m_;
    size_t next_ = 0;
};

// The calls of a run, kept.
class KeptCalls final : public CallSource {
  public:
    // Keeps a reference, and Next hands out pointers to the elements, so the vector must outlive
    // this source and not change while it is read.
    explicit KeptCalls(const std::vector<ScriptCall>& calls) : calls_(calls) {}
    const ScriptCall* Next(std::string*) override {
        return next_ < calls_.size() ? &calls_[next_++] : nullptr;
    }

  private:
    const std::vector<ScriptCall>& calls_;
    size_t next_ = 0;
};

// The error_code overload returns false for a path that cannot be examined, where the other would
// throw.
bool IsFile(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

}  // namespace

std::unique_ptr<Engine> MakeReplayEngine(const EngineOptions& options, Machine& machine,
                                         std::string* why) {
    if (!options.replay) {
        *why = "the dosbox engine has no run to replay";
        return nullptr;
    }
    return std::make_unique<ReplayEngine>(options.replay, machine);
}

// Works in two passes: it reads the whole script into a call file and runs that under DOSBox, then
// gives the same calls to Run with the recorded results attached. Status 2 marks a refusal, status
// 1 an S4RUN that never started.
RunResult RunOnDosbox(CallSource& calls, const RunOptions& options, std::ostream& json,
                      std::ostream& console) {
    RunResult refused;
    refused.status = 2;
    if (options.checkHost) {
        refused.error =
            "--check-host needs the driver's state after every call, and "
            "--engine dosbox gives only the state at the end of the run";
        return refused;
    }
    DosboxSetup setup;
    setup.dosbox =
        options.engine.dosboxPath.empty() ? DefaultDosboxPath() : options.engine.dosboxPath;
    setup.image = options.engine.imagePath.empty() ? DefaultImagePath() : options.engine.imagePath;
    setup.s4run = DefaultS4runPath();
    setup.timeLimitSeconds = options.engine.timeLimitSeconds;
    if (!IsFile(setup.dosbox)) {
        refused.error = "there is no dosbox-sigma400 at '" + setup.dosbox +
                        "': build it with scripts/build-dosbox, or name another build with "
                        "--dosbox PATH";
        return refused;
    }
    if (!IsFile(setup.s4run)) {
        refused.error = "there is no DOS host program at '" + setup.s4run +
                        "': it is built beside the command (target sigma400_s4run)";
        return refused;
    }
    std::vector<uint8_t> imageBytes;
    uint16_t residentParagraphs = 0;
    {
        std::ifstream in(setup.image, std::ios::binary);
        // Reading through the buffer iterator does not alter the stream's state, so in still tells
        // below whether the file could be opened.
        if (in) imageBytes.assign(std::istreambuf_iterator<char>(in), {});
        std::string why;
        const std::optional<DriverImage> image =
            in ? ReadDriverImage(imageBytes, &why) : std::nullopt;
        if (!image) {
            refused.error = "cannot load the image '" + setup.image +
                            "': " + (in ? why : std::string("it cannot be read"));
            return refused;
        }
        residentParagraphs = image->layout.residentParagraphs;
    }

    auto replay = std::make_shared<DosboxReplay>();
    std::vector<ScriptCall> kept;
    CallFileWriter writer(options.hostMagic, true);
    std::string error;
    for (size_t i = 0; i < options.callLimit; ++i) {
        const ScriptCall* call = calls.Next(&error);
        if (!call) break;
        writer.Add(*call);
        // slots, kept and the call file grow together, so one index means the same call in all of
        // them.
        replay->slots.push_back(call->slot);
        kept.push_back(*call);
    }
    // Next returns null both at the end and on an error; only the text tells them apart. An error
    // anywhere in the script refuses the run before DOSBox is started.
    if (!error.empty()) {
        refused.error = error;
        return refused;
    }
    std::vector<DosboxJob> jobs(1);
    jobs[0].callFile = writer.Bytes();
    std::string why;
    if (!RunDosboxJobs(setup, jobs, &why)) {
        refused.error = why;
        return refused;
    }
    DosboxJob& job = jobs[0];
    replay->finished = job.finished;
    replay->end = job.end;
    replay->timedOut = job.timedOut;
    replay->progress = job.progress;
    replay->timeLimitSeconds = setup.timeLimitSeconds;
    replay->state = std::move(job.state);
    replay->scratch = std::move(job.scratch);
    replay->planes = std::move(job.planes);
    replay->console = std::move(job.console);
    // The slots are needed to read the results, and job.results is still in place because only the
    // other buffers were moved. If nothing can be read, loaded stays false and the replayed
    // LoadEntry faults.
    if (auto results = ReadReplayResults(job.results, replay->slots)) {
        replay->results = *results;
        replay->loaded = true;
    }
    replay->residentParagraphs = residentParagraphs;
    // A LoadEntry that failed is reported by the runner; so is a later call.
    if (!job.finished && !job.timedOut && !job.started) {
        refused.status = 1;
        refused.error = "S4RUN did not run under DOSBox ('" + setup.dosbox + "')";
        return refused;
    }

    // The caller's options stay as they are; the copy carries the replay that MakeReplayEngine
    // requires.
    RunOptions replayed = options;
    replayed.engine.replay = replay;
    KeptCalls source(kept);
    return Run(source, replayed, json, console);
}

}  // namespace sigma400::cli
