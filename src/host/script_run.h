// A run of a script: one object with three named steps. Check reads the whole script and
// checks every line (and the outputs' names); Run reads the script again and makes each
// call as it is read, so that a run never holds its script; Finish writes the requested
// files from the machine the run left. Each step says whether the run goes on; Result()
// holds how it ended, with the errors at their places, for its client to report.
//
// The steps write the run's messages, worded as `sigma400 run` prints them, to the
// `messages` stream as they happen (what the driver prints and the host checker's warnings
// among them), so that the command and the library give the same text.
#pragma once

#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "host/check/host_check.h"
#include "host/outputs/outputs.h"
#include "host/run/runner.h"
#include "host/script/script.h"
#include "host/script/script_source.h"

namespace sigma400::host {

// The calls of a script in memory, handed to a run one at a time.
class ScriptCalls final : public CallSource {
  public:
    explicit ScriptCalls(const Script& script) : script_(script) {}
    const ScriptCall* Next(std::string*) override {
        return next_ < script_.calls.size() ? &script_.calls[next_++] : nullptr;
    }
    bool Restart() override {
        next_ = 0;
        return true;
    }

  private:
    const Script& script_;
    size_t next_ = 0;
};

// Where a script read from a source comes from, as messages and @PATH literals see it.
struct ScriptPlace {
    std::string path = "-";             // the folder of @PATH literals ("-": the current one)
    std::string shownPath = "<stdin>";  // the script's name in messages
    std::string scriptFile = "-";       // the script's own file, which no output may replace
    FileLoader loader = ReadFileBytes;  // how @PATH literals are read
    // Told of each call as the check reads it (none: nobody asks), for a client that names
    // the calls of a script without keeping the script.
    std::function<void(const ScriptCall&)> onCall;
};

class ScriptRun {
  public:
    // A script read from `source`, which the caller keeps alive for the run.
    ScriptRun(ByteSource& source, ScriptPlace place, const RunOptions& options,
              const OutputRequest& request, std::ostream& messages);
    // A script already in memory, as ParseScript made it or put together by other means: its
    // check makes sure each call matches its slot.
    ScriptRun(const Script& script, const RunOptions& options, const OutputRequest& request,
              std::ostream& messages);
    ~ScriptRun();
    ScriptRun(const ScriptRun&) = delete;
    ScriptRun& operator=(const ScriptRun&) = delete;

    // The outputs' names, then every line. False when the run cannot go on.
    bool Check();
    // The calls, their JSON lines to `json`. False when a call failed or the script could
    // not be read again. Call after a Check that returned true.
    bool Run(std::ostream& json);
    // The requested files ("-": `out`), unless the run left no machine to write them from or
    // its driver faulted; then, with --strict, the host checker's verdict. False when the run
    // ended other than Ran.
    bool Finish(std::ostream& out);

    // All three steps, the JSON lines to `out`, or to `messages` when an output file goes to
    // standard output.
    RunResult& Whole(std::ostream& out);

    RunResult& Result() { return result_; }

  private:
    bool Fail(RunOutcome outcome, std::string error);

    ByteSource* source_ = nullptr;
    const Script* script_ = nullptr;
    ScriptPlace place_;
    RunOptions options_;
    OutputRequest request_;
    std::ostream& messages_;
    std::unique_ptr<LiteralFiles> files_;
    std::unique_ptr<HostChecker> checker_;
    uint64_t calls_ = 0;
    RunResult result_;
};

}  // namespace sigma400::host
