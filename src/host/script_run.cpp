/*
 * Takes a script through a check, a run and a finish, with the state handed from step to step in
 * members. For a script read from a source, the check counts its calls, loads its literal files
 * and rewinds the source; the run then streams the calls from that position and holds them to that
 * count, so it depends on a check that succeeded. A script already in memory skips the reading and
 * the count. The finish works on the session and the host checker that the run left behind.
 */
#include "host/script_run.h"

#include <optional>
#include <utility>

#include "host/run/dosbox_run.h"
#include "host/run/run_progress.h"
#include "host/script/call_data.h"

namespace sigma400::host {

namespace {

// The second pass: the script read again, each call checked again as it is read (so that a
// script changed in between is caught rather than run half-checked).
class ScriptStream final : public CallSource {
  public:
    // The source must already stand at its start, since nothing is rewound here. The paths, files
    // and progress are held by reference and must outlive the stream.
    ScriptStream(ByteSource& source, const std::string& path, const std::string& shownPath,
                 LiteralFiles& files, uint64_t total, RunProgress& progress)
        : source_(source),
          path_(path),
          files_(files),
          lines_(std::in_place, source),
          checker_(std::in_place, path, files),
          shownPath_(shownPath),
          total_(total),
          progress_(progress) {}

    // The script read from its start once more, and checked again as it is read.
    bool Restart() override {
        std::string why;
        // Rewinding comes first, so a failure leaves the reader, the checker and the count as they
        // were.
        if (!source_.Rewind(&why)) return false;
        lines_.emplace(source_);
        checker_.emplace(path_, files_);
        // Without this the second round would go on from the old count, and its first call could
        // already seem one too many.
        done_ = 0;
        return true;
    }

    // The call handed out is the one member `call_`, overwritten by the next request, so the
    // pointer holds only until then. A null return with `error` untouched is the normal end; with
    // `error` set, the run has to stop.
    const ScriptCall* Next(std::string* error) override {
        ScriptLine line;
        ScriptError wrong;
        while (lines_->Next(&line)) {
            if (!checker_->Line(line, &call_, &wrong)) {
                *error = FormatError(shownPath_, wrong) +
                         " (the script changed after it was checked; the run stops here)";
                return nullptr;
            }
            // A line that holds no call is still checked, but is neither handed out nor counted.
            if (!call_.slot) continue;
            // Tested before the count goes up: with a total of 3, the fourth call finds `done_` at
            // 3 and is refused before it can be made.
            if (done_ == total_) {
                *error = "the script changed after it was checked: it now holds more than its " +
                         std::to_string(total_) + " calls";
                return nullptr;
            }
            progress_.Running(++done_, total_);
            return &call_;
        }
        // A read failure is looked at first, because it also leaves the count short and would
        // otherwise be reported as a changed script.
        if (!lines_->Failure().empty()) {
            *error = "cannot read script '" + shownPath_ + "' again: " + lines_->Failure();
        } else if (done_ != total_) {
            *error = "the script changed after it was checked: it now ends after " +
                     std::to_string(done_) + " of its " + std::to_string(total_) + " calls";
        }
        return nullptr;
    }

  private:
    ByteSource& source_;
    const std::string& path_;
    LiteralFiles& files_;
    std::optional<LineReader> lines_;
    std::optional<ScriptChecker> checker_;
    const std::string& shownPath_;
    uint64_t total_;
    RunProgress& progress_;
    ScriptCall call_;
    uint64_t done_ = 0;
};

// The host checker and the client's own observer, both told of every call.
class BothObservers final : public CallObserver {
  public:
    // Both observers are borrowed and must outlive this object; the first is told of each event
    // before the second.
    BothObservers(CallObserver& first, CallObserver& second) : first_(first), second_(second) {}
    void Before(const ScriptCall& call, const DriverState& state) override {
        first_.Before(call, state);
        second_.Before(call, state);
    }
    void After(const ScriptCall& call, const DriverState& state, const CallOuts& outs) override {
        first_.After(call, state, outs);
        second_.After(call, state, outs);
    }
    void Returned(const ScriptCall& call, const SlotResult& result) override {
        first_.Returned(call, result);
        second_.Returned(call, result);
    }

  private:
    CallObserver& first_;
    CallObserver& second_;
};

}  // namespace

ScriptRun::ScriptRun(ByteSource& source, ScriptPlace place, const RunOptions& options,
                     const OutputRequest& request, std::ostream& messages)
    : source_(&source),
      place_(std::move(place)),
      options_(options),
      request_(request),
      messages_(messages) {}

// `source_` stays null and `place_` keeps its defaults; the steps tell the two kinds of script
// apart by whether `script_` is set.
ScriptRun::ScriptRun(const Script& script, const RunOptions& options, const OutputRequest& request,
                     std::ostream& messages)
    : script_(&script), options_(options), request_(request), messages_(messages) {}

ScriptRun::~ScriptRun() = default;

// The result is false in every case, so that a step can record, print and leave in one return
// statement.
bool ScriptRun::Fail(RunOutcome outcome, std::string error) {
    result_.outcome = outcome;
    result_.error = std::move(error);
    messages_ << "sigma400: " << result_.error << '\n';
    return false;
}

bool ScriptRun::Check() {
    // The outputs' names are tested before any reading, so a bad request ends at once.
    const std::string wrong = CheckOutputs(request_, place_.scriptFile);
    if (!wrong.empty()) return Fail(RunOutcome::BadRequest, wrong);
    if (script_) {
        for (const ScriptCall& call : script_->calls) {
            if (!Runnable(call)) {
                return Fail(RunOutcome::BadRequest,
                            "line " + std::to_string(call.line) +
                                ": the call does not match its slot's arguments");
            }
        }
        return true;
    }
    NoProgress none;
    RunProgress& progress = options_.progress ? *options_.progress : none;
    const uint64_t size = source_->Size();
    // Kept in a member because the run's second reading uses the same loaded files.
    files_ = std::make_unique<LiteralFiles>(place_.loader);
    const std::string& shown = place_.shownPath;
    const CheckSummary check = CheckLines(
        *source_, place_.path, *files_,
        [&](const ScriptCall& call, uint64_t read) {
            progress.Checking(read, size, call.line);
            if (place_.onCall) place_.onCall(call);
        },
        [&](const ScriptError& error) {
            progress.Clear();
            messages_ << FormatError(shown, error) << '\n';
            result_.errors.push_back(RunError{shown, error.line, error.column, error.message});
        });
    progress.Clear();
    if (check.tooMany) {
        result_.tooManyErrors = true;
        messages_ << shown << ": too many errors, the rest of the script is not checked\n";
    }
    // An unreadable script outranks the errors found in it: with both, the outcome is
    // ScriptUnreadable, though the errors stay listed.
    if (!check.failure.empty()) {
        return Fail(RunOutcome::ScriptUnreadable,
                    "cannot read script '" + (place_.path == "-" ? std::string("-") : shown) +
                        "': " + check.failure);
    }
    // Each error has been printed by now, so the outcome is set directly and no summary line
    // follows.
    if (check.errors > 0) {
        result_.outcome = RunOutcome::ScriptErrors;
        return false;
    }
    // The files the script reads are known now: no output may replace one.
    const std::string reads = CheckOutputs(request_, place_.scriptFile, files_->Paths());
    if (!reads.empty()) return Fail(RunOutcome::BadRequest, reads);
    calls_ = check.calls;
    std::string why;
    // This leaves the source at its start for the run's stream, and a source that cannot be read
    // twice is refused before any call is made.
    if (!source_->Rewind(&why))
        return Fail(RunOutcome::ScriptUnreadable,
                    "cannot read script '" + shown + "' again: " + why);
    return true;
}

bool ScriptRun::Run(std::ostream& json) {
    RunOptions options = options_;
    // Declared out here because `options.observer` may point to it until the engine returns.
    std::unique_ptr<BothObservers> both;
    // The dosbox engine copies DOSBox's memory out only when it is to be written.
    options.engine.dosbox.keepMemory = !request_.memory.empty();
    if (options.checkHost) {
        // A member rather than a local, since the finish still asks it for its warnings.
        checker_ =
            std::make_unique<HostChecker>(script_ ? script_->path : place_.shownPath, messages_);
        if (options.observer) {
            both = std::make_unique<BothObservers>(*checker_, *options.observer);
            options.observer = both.get();
        } else {
            options.observer = checker_.get();
        }
    }
    NoProgress none;
    RunProgress& progress = options_.progress ? *options_.progress : none;
    RunResult run;
    if (script_) {
        ScriptCalls calls(*script_);
        run = RunOnEngine(calls, options, json, messages_);
    } else {
        progress.StartRunning();
        ScriptStream stream(*source_, place_.path, place_.shownPath, *files_, calls_, progress);
        run = RunOnEngine(stream, options, json, messages_);
        progress.Clear();
    }
    result_.outcome = run.outcome;
    result_.error = std::move(run.error);
    // The session is taken over even when the run failed, so that the finish can still write files
    // from it.
    result_.session = std::move(run.session);
    if (result_.outcome == RunOutcome::Ran) return true;
    messages_ << "sigma400: " << result_.error << '\n';
    return false;
}

bool ScriptRun::Finish(std::ostream& out) {
    if (result_.session && !result_.Faulted()) {
        const bool written = WriteOutputs(*result_.session, request_, out, messages_) == 0;
        // Only a run that had gone well becomes OutputsFailed; an earlier failure keeps its own
        // outcome.
        if (!written && result_.outcome == RunOutcome::Ran)
            result_.outcome = RunOutcome::OutputsFailed;
    }
    if (checker_) {
        checker_->Finish();
        // Strictness likewise applies only while the outcome is still Ran, so failed outputs take
        // precedence over broken host limits.
        if (options_.strict && result_.outcome == RunOutcome::Ran && checker_->Warnings() > 0) {
            result_.outcome = RunOutcome::HostLimits;
            messages_ << "sigma400: --strict: the script broke a host limit "
                      << checker_->Warnings() << (checker_->Warnings() == 1 ? " time" : " times")
                      << " (exit status 4)\n";
        }
    }
    return result_.outcome == RunOutcome::Ran;
}

RunResult& ScriptRun::Whole(std::ostream& out) {
    if (Check()) {
        // The run's answer is not tested, because the finish has work to do after a failed run
        // too. The JSON lines give way to an output file on standard output, which they would
        // otherwise be mixed into.
        Run(request_.WritesStandardOutput() ? messages_ : out);
        Finish(out);
    }
    return result_;
}

}  // namespace sigma400::host
