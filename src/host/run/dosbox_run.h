// A whole run on the dosbox engine: the calls collected into a call file, S4RUN.COM run on it
// under DOSBox, and what it left handed to the runner through the replay engine.
#pragma once

#include <memory>
#include <ostream>
#include <vector>

#include "host/engines/dosbox/engine_dosbox.h"
#include "host/run/runner.h"

namespace sigma400::host {

// One run on dosbox in two halves, so that many runs can share one DOSBox: Prepare streams
// the calls into a call file in a folder of the run's own, RunDosboxJobs runs the job, Finish
// checks that S4RUN's files are whole and hands what S4RUN left to the runner as an engine
// would give it, reading the calls again (a source that cannot restart is kept in memory).
class DosboxRun {
  public:
    // False (with `refused` set) when the run cannot be made.
    bool Prepare(CallSource& calls, const RunOptions& options, RunResult* refused);
    DosboxJob& Job() { return job_; }
    const DosboxSetup& Setup() const { return setup_; }
    // `calls`: the source Prepare read, read again.
    RunResult Finish(CallSource& calls, std::ostream& json, std::ostream& console);

  private:
    void Verify();
    RunResult Replay(CallSource& calls, std::ostream& json, std::ostream& console);

    RunOptions options_;
    DosboxSetup setup_;
    DosboxFolder folder_;
    DosboxJob job_;
    uint32_t calls_ = 0;
    size_t imageStateBytes_ = 0;
    bool keep_ = false;
    std::vector<ScriptCall> kept_;
    std::shared_ptr<DosboxReplay> replay_;
};

// The run on dosbox: the calls collected and written to a call file, replayed by S4RUN, and
// the results handed to the runner as an engine would give them.
RunResult RunOnDosbox(CallSource& calls, const RunOptions& options, std::ostream& json,
                      std::ostream& console);

// The run of `calls` on the engine `options` names: on dosbox the whole run is made first and
// then replayed through the engine seam; on the others the calls are made as they are read.
RunResult RunOnEngine(CallSource& calls, const RunOptions& options, std::ostream& json,
                      std::ostream& console);

}  // namespace sigma400::host
