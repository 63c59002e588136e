// The run of a whole script on the dosbox engine: the calls collected into a call file,
// replayed by S4RUN.COM in dosbox-sigma400, and then handed to the runner one by one through
// the replay engine, so that the JSON lines and the output files come from the same code as
// on the other engines.
#include "host/run/dosbox_run.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "host/engines/x86/engine_x86.h"
#include "host/files/output_file.h"

namespace sigma400::host {

namespace {

// The calls of a run, kept.
class KeptCalls final : public CallSource {
  public:
    explicit KeptCalls(const std::vector<ScriptCall>& calls) : calls_(calls) {}
    const ScriptCall* Next(std::string*) override {
        return next_ < calls_.size() ? &calls_[next_++] : nullptr;
    }

  private:
    const std::vector<ScriptCall>& calls_;
    size_t next_ = 0;
};

bool IsFile(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

}  // namespace

bool DosboxRun::Prepare(CallSource& calls, const RunOptions& options, RunResult* refused) {
    options_ = options;
    refused->outcome = RunOutcome::NoEngine;
    if (options.conventionalKb != kMaxConventionalKb) {
        refused->outcome = RunOutcome::BadRequest;
        refused->error =
            "--conventional-kb cannot be used with --engine dosbox: DOSBox's DOS has "
            "its own 640 KB, of which COMMAND.COM and S4RUN take their part";
        return false;
    }
    setup_.dosbox = options.engine.dosbox.dosboxPath.empty() ? DefaultDosboxPath()
                                                             : options.engine.dosbox.dosboxPath;
    setup_.image = options.engine.imagePath.empty() ? DefaultImagePath() : options.engine.imagePath;
    setup_.s4run = options.engine.dosbox.s4runPath.empty() ? DefaultS4runPath()
                                                           : options.engine.dosbox.s4runPath;
    setup_.timeLimitSeconds = options.engine.dosbox.timeLimitSeconds;
    if (!IsFile(setup_.dosbox)) {
        refused->error = "there is no dosbox-sigma400 at '" + setup_.dosbox +
                         "': build it with scripts/build-dosbox, or name another build with "
                         "--dosbox PATH";
        return false;
    }
    if (!IsFile(setup_.s4run)) {
        refused->error = "there is no DOS host program at '" + setup_.s4run +
                         "': it is built beside the command (target sigma400_s4run)";
        return false;
    }
    const DosboxOptions& dosbox = options.engine.dosbox;
    if (!dosbox.recordPath.empty()) {
        setup_.recorder = dosbox.recorderPath.empty() ? DefaultRecorderPath() : dosbox.recorderPath;
        if (!IsFile(setup_.recorder)) {
            refused->error = "there is no recording driver at '" + setup_.recorder +
                             "': it is built beside the command (target sigma400_s4rec)";
            return false;
        }
    }
    std::vector<uint8_t> imageBytes;
    std::ifstream in(setup_.image, std::ios::binary);
    if (in) imageBytes.assign(std::istreambuf_iterator<char>(in), {});
    std::string why;
    const std::optional<DriverImage> image = in ? ReadDriverImage(imageBytes, &why) : std::nullopt;
    if (!image) {
        refused->error = "cannot load the image '" + setup_.image +
                         "': " + (in ? why : std::string("it cannot be read"));
        return false;
    }
    replay_ = std::make_shared<DosboxReplay>();
    replay_->residentParagraphs = image->layout.residentParagraphs;
    // An observer (the host checker) sees the state before and after every call: S4RUN then
    // writes the image's own state after each call into its record.
    if (options.observer) replay_->stateBytes = image->layout.driverStateBytes;
    CallFileWriter writer(options.hostMagic,
                          static_cast<uint16_t>(kCallFileWantsScratch |
                                                (options.observer ? kCallFileWantsStates : 0)));
    std::string error;
    for (size_t i = 0; i < options.callLimit; ++i) {
        const ScriptCall* call = calls.Next(&error);
        if (!call) break;
        writer.Add(*call);
        replay_->slots.push_back(call->slot);
        kept_.push_back(*call);
    }
    if (!error.empty()) {
        refused->outcome = RunOutcome::ScriptChanged;
        refused->error = error;
        return false;
    }
    job_.callFile = writer.Bytes();
    return true;
}

RunResult DosboxRun::Finish(std::ostream& json, std::ostream& console) {
    DosboxReplay& r = *replay_;
    r.finished = job_.finished;
    r.end = job_.end;
    r.timedOut = job_.timedOut;
    r.timeLimitSeconds = setup_.timeLimitSeconds;
    r.state = std::move(job_.state);
    r.scratch = std::move(job_.scratch);
    r.planes = std::move(job_.planes);
    r.console = std::move(job_.console);
    if (auto results = ReadReplayResults(job_.results, r.slots, r.stateBytes)) {
        r.results = *results;
        r.loaded = true;
    }
    // Every record is on disk before the next call: the first call without one never returned.
    r.progress = r.loaded ? static_cast<uint32_t>(r.results.calls.size()) : kLoadEntryIndex;
    if (!job_.finished && !job_.timedOut && !job_.started) {
        RunResult failed;
        failed.outcome = RunOutcome::NoEngine;
        failed.error = "S4RUN did not run under DOSBox ('" + setup_.dosbox + "')";
        return failed;
    }
    RunOptions replayed = options_;
    replayed.engine.dosbox.replay = replay_;
    KeptCalls source(kept_);
    RunResult result = RunCalls(source, replayed, json, console);
    const std::string& recordPath = options_.engine.dosbox.recordPath;
    if (!recordPath.empty()) {
        // The recording is kept whatever became of the run: it shows how far the calls got.
        const std::string why = job_.recorded
                                    ? WriteFileWhole(recordPath, job_.recording)
                                    : std::string("the recording driver left no recording");
        if (!why.empty() && (result.outcome == RunOutcome::Ran)) {
            result.outcome = RunOutcome::OutputsFailed;
            result.error = "cannot write the recording '" + recordPath + "': " + why;
        }
    }
    return result;
}

RunResult RunOnDosbox(CallSource& calls, const RunOptions& options, std::ostream& json,
                      std::ostream& console) {
    DosboxRun run;
    RunResult refused;
    if (!run.Prepare(calls, options, &refused)) return refused;
    std::vector<DosboxJob*> jobs{&run.Job()};
    std::string why;
    if (!RunDosboxJobs(run.Setup(), jobs, &why)) {
        refused.outcome = RunOutcome::NoEngine;
        refused.error = why;
        return refused;
    }
    return run.Finish(json, console);
}

RunResult RunOnEngine(CallSource& calls, const RunOptions& options, std::ostream& json,
                      std::ostream& console) {
    // On dosbox the whole run is made first, then replayed through the engine seam.
    if (options.engine.kind == EngineKind::Dosbox && !options.engine.dosbox.replay)
        return RunOnDosbox(calls, options, json, console);
    return RunCalls(calls, options, json, console);
}

}  // namespace sigma400::host
