// The dosbox engine: S4RUN.COM, a DOS host program, run in dosbox-sigma400 (DOSBox with the
// SIGMA 400 card) on a call file, and the replay engine that hands what it left to the runner
// call by call (run/dosbox_run.h makes a whole run of it).
#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "host/engines/dosbox/call_file.h"
#include "host/engines/engine.h"

namespace sigma400::host {

// What S4RUN's run gave back, for the engine to hand out call by call.
struct DosboxReplay {
    std::vector<const SlotInfo*> slots;  // the calls written, in order
    ReplayResults results;
    bool loaded = false;  // RESULTS.BIN holds LoadEntry's record
    bool finished = false;
    ReplayEnd end;
    bool timedOut = false;
    uint32_t progress = 0;  // the call a run that timed out was making (kLoadEntryIndex: LoadEntry)
    double timeLimitSeconds = 0;
    std::vector<uint8_t> state, scratch, planes;
    std::string console;
    uint16_t residentParagraphs = 0;
    size_t stateBytes = 0;  // the DriverState's size when each record ends in it, else 0
};

// The dosbox-sigma400 beside the command (dosbox/dosbox-sigma400 in its folder), and
// S4RUN.COM beside the command.
std::string DefaultDosboxPath();
std::string DefaultS4runPath();
// The recording driver beside the command (s4rec.drv).
std::string DefaultRecorderPath();
// Where the recorder finds the real driver, and the file it records to, under DOSBox.
inline constexpr const char* kRecorderRealDriver = "S4REAL.DRV";
inline constexpr const char* kRecorderFile = "S4CALLS.REC";

// One run of S4RUN: the call file it replays, and what it left.
struct DosboxJob {
    std::vector<uint8_t> callFile;
    // Filled in by RunDosboxJobs:
    bool finished = false;  // END.BIN was written
    bool timedOut = false;  // DOSBox was ended by the time limit before this job finished
    bool started = false;   // S4RUN began: RESULTS.BIN or END.BIN exists
    ReplayEnd end;
    std::vector<uint8_t> results, state, scratch, planes;
    bool recorded = false;  // the recorder left a recording (`recording`)
    std::vector<uint8_t> recording;
    std::string console;
};

struct DosboxSetup {
    std::string dosbox;            // the emulator
    std::string image;             // the driver image
    std::string s4run;             // the host program
    std::string recorder;          // the recording driver in front of the image; empty: none
    double timeLimitSeconds = 20;  // the longest a call may take: more, and it has hung
};

// Runs every job in one DOSBox, each in a folder of its own on drive C:, in a private
// temporary folder removed afterwards. False (with `why`) when DOSBox cannot be run or its
// files cannot be made; a job that did not finish is reported in the job itself.
bool RunDosboxJobs(const DosboxSetup& setup, const std::vector<DosboxJob*>& jobs, std::string* why);

// The engine that serves the runner the calls S4RUN made; made by MakeEngine when
// `options.dosbox.replay` is set.
std::unique_ptr<Engine> MakeReplayEngine(const EngineOptions& options, Machine& machine,
                                         std::string* why);

}  // namespace sigma400::host
