// The dosbox engines: S4RUN.COM, a DOS host program, run on a call file in a DOS emulator with
// the SIGMA 400 card (dosbox-sigma400 or dosbox-x-sigma400, emulator.h), and the replay engine
// that hands what it left to the runner call by call (run/dosbox_run.h makes a whole run of
// it).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "host/engines/dosbox/call_file.h"
#include "host/engines/dosbox/emulator.h"
#include "host/engines/engine.h"
#include "host/files/temp_file_hooks.h"

namespace sigma400::host {

// S4RUN.COM beside the command.
std::string DefaultS4runPath();
// The recording driver beside the command (s4rec.drv).
std::string DefaultRecorderPath();
// Where the recorder finds the real driver, and the file it records to, under DOSBox.
inline constexpr const char* kRecorderRealDriver = "S4REAL.DRV";
inline constexpr const char* kRecorderFile = "S4CALLS.REC";

// A folder of a run's own, made by mkdtemp in TMPDIR (mode 0700, a name nobody else holds),
// and removed with all it holds when the owner goes. It is held through the temporary-file
// hooks, so that a signal which ends the run removes it too.
class DosboxFolder {
  public:
    DosboxFolder() = default;
    DosboxFolder(const DosboxFolder&) = delete;
    DosboxFolder& operator=(const DosboxFolder&) = delete;
    ~DosboxFolder();
    // False with `why`: the folder cannot be made (TMPDIR missing, not writable, full).
    bool Make(std::string* why);
    const std::string& Path() const { return path_; }

  private:
    std::string path_;
    std::optional<HeldTempFile> held_;
};

// How the emulator's run ended.
struct DosboxExit {
    bool timedOut = false;  // ended by the time limit: no call came back within it
    int signal = 0;         // ended by this signal, which the command did not send
    int status = 0;         // else its exit status
};

// One run of S4RUN: the folder that holds its call file, where S4RUN leaves its files.
struct DosboxJob {
    std::string folder;
    // Filled in by RunDosboxJobs:
    DosboxExit exit;
    std::optional<ReplayEnd> end;  // END.BIN, when it is there and whole
    bool started = false;          // S4RUN began: RESULTS.BIN or END.BIN exists
    std::string console;           // CONSOLE.TXT
    // The bytes free on the job folder's file system when DOSBox had ended, before the run's
    // own files were removed: DOSBox drops the writes a full disk cannot take.
    uint64_t freeBytes = 0;
};

// DOSBox's own start, before the first call's record, has this many seconds more than the
// time limit.
inline constexpr int kDosboxStartSeconds = 10;

struct DosboxSetup {
    const Emulator* emulator = EmulatorOf(EngineKind::Dosbox);
    std::string dosbox;          // the emulator's program, as an absolute path
    std::vector<uint8_t> image;  // the driver image's bytes, as read and checked
    // The recording driver's bytes: S4RUN loads it under the driver's name and it loads the
    // image, recording into each job's folder. Empty: no recorder.
    std::vector<uint8_t> recorder;
    std::vector<std::string> dosCommands;                // run before the jobs
    std::string s4run;                                   // the host program
    double timeLimitSeconds = kDefaultTimeLimitSeconds;  // the longest a call may take
    bool card = true;  // false: the emulator's card switched off (sigma400=false)
};

// Runs every job in one DOSBox, each in its own folder (linked into drive C:), in a private
// temporary folder removed afterwards. False (with `why`) when DOSBox cannot be run or its
// files cannot be made; how each job ended is reported in the job itself.
bool RunDosboxJobs(const DosboxSetup& setup, const std::vector<DosboxJob*>& jobs, std::string* why);

// What S4RUN's run left, for the replay engine to hand out call by call: its folder, read in
// step with the calls, and what was found wrong with it.
struct DosboxReplay {
    std::string folder;
    size_t stateBytes = 0;  // the DriverState's size when each record ends in it, else 0
    uint16_t residentParagraphs = 0;
    std::string console;
    ReplayEnd end;
    // The first call S4RUN left no whole record for (kLoadEntryIndex: LoadEntry), and why;
    // failedCall is the number of calls when every call came back.
    uint32_t failedCall = 0;
    std::string why;
    std::vector<uint8_t> state, scratch, planes, memory;  // read at the end of the run
};

// The engine that serves the runner the calls S4RUN made; made by MakeEngine when
// `options.dosbox.replay` is set: it reads
// RESULTS.BIN a record at a time.
std::unique_ptr<Engine> MakeReplayEngine(const EngineOptions& options, Machine& machine,
                                         std::string* why);

}  // namespace sigma400::host
