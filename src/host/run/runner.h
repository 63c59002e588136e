// The runner: a host that loads the driver image into a machine, calls LoadEntry, and then
// every call of a checked script through the EntryTable, reporting results as JSON lines.
#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "frame/driver.h"
#include "frame/handshake.h"
#include "host/engines/engine.h"
#include "host/run/run_progress.h"
#include "host/script/script.h"
#include "platform/machine.h"

namespace sigma400::host {

using sigma400::kQuietHostMagic;

// What a call's out pointers hold after it, by the slot's argument index: the byte or the
// first word written through each (0 for the other arguments).
struct CallOuts {
    uint16_t value[8] = {};
};

// Watches every call as the runner makes it (the host checker is one): before the driver runs
// the call, and after it with what its out pointers hold.
class CallObserver {
  public:
    virtual ~CallObserver() = default;
    virtual void Before(const ScriptCall& call, const DriverState& state) = 0;
    virtual void After(const ScriptCall& call, const DriverState& state, const CallOuts& outs) = 0;
    // Then the slot's result, as the far call returned it.
    virtual void Returned(const ScriptCall&, const SlotResult&) {}
};

struct RunOptions {
    uint16_t hostMagic = kQuietHostMagic;
    uint16_t conventionalKb = 640;
    bool card = true;         // false (--no-card): a machine without the SIGMA 400 card
    bool reportCalls = true;  // the JSON lines on `json`
    EngineOptions engine;     // how the calls reach the driver
    bool checkHost = false;   // --check-host: warn where the script breaks a host limit
    bool strict = false;      // --strict: a warning makes the run exit 4
    CallObserver* observer = nullptr;
    uint8_t* hostMemory = nullptr;    // the embedder's own 1 MiB (nullptr: the machine's own)
    size_t callLimit = SIZE_MAX;      // the calls to make at most, after LoadEntry
    RunProgress* progress = nullptr;  // told of a long run's progress (nullptr: nobody)
    uint64_t spoolLimit = kMaxSpooledBytes;  // the most of a script read from a pipe
};

// The machine and the driver as the run left them.
struct Session {
    std::unique_ptr<Machine> machine;
    std::unique_ptr<Engine> engine;
    Driver* driver = nullptr;  // the native engine's driver; null on the x86 engine
    uint16_t dataSegment = 0;
    uint16_t imageSegment = 0;
    // The host's copy of the EntryTable, taken right after the load.
    bool loaded = false;
    FarPtr entryTable{};
    uint16_t entries[kSlotCount] = {};
    size_t callsMade = 0;  // slot calls after LoadEntry
    bool faulted = false;  // the driver failed inside a call: nothing it left can be trusted
};

// What LoadEntry handed back through the HandshakeRecord.
struct LoadInfo {
    uint16_t result = 0;
    uint16_t interfaceCode = 0;
    FarPtr entryTable{};
    uint16_t colourCount = 0;
    bool signOnPrinted = false;
};

// The driver's state as the run has it: what --state writes and the host checker reads.
DriverState DriverStateOf(const Session& session);

// How a run ended, first thing wrong first.
enum class RunOutcome : uint8_t {
    Ran,               // the calls were made and the requested files written
    BadRequest,        // options or outputs that cannot be carried out: nothing ran
    ScriptUnreadable,  // the script cannot be read, or read again for the run
    ScriptErrors,      // the script has errors (RunResult::errors): nothing ran
    ScriptChanged,     // the script changed after it was checked, or could not be read again:
                       // the run stopped there, and no session is kept
    NoEngine,          // the engine cannot be made: the x86 engine's image is unusable
    NoRoom,            // conventional memory cannot hold the runner's data and the image
    DriverRefused,     // the driver refused a call, or the call's entry is no entry point
    DriverFault,       // the driver failed inside a call: nothing it left can be trusted
    OutputsFailed,     // a requested file could not be written
    HostLimits,        // --strict, and the script broke a limit the driver trusts its host to keep
};

// The outcome's name, as tests and messages about it print it ("DriverFault").
const char* OutcomeName(RunOutcome outcome);

// An error at its place in a script: line and column from 1 (column 0: the whole line).
struct RunError {
    std::string path;
    int line = 0;
    int column = 0;
    std::string message;
};

struct RunResult {
    RunOutcome outcome = RunOutcome::Ran;
    std::string error;             // what went wrong, for an outcome but Ran and ScriptErrors
    std::vector<RunError> errors;  // ScriptErrors: the errors, in line order
    bool tooManyErrors = false;    // ScriptErrors: the check stopped at the last one shown
    std::unique_ptr<Session> session;

    bool Faulted() const { return outcome == RunOutcome::DriverFault; }
};

// Conventional memory the runner accepts, in KB.
inline constexpr uint16_t kMinConventionalKb = 1;
inline constexpr uint16_t kMaxConventionalKb = 640;

// The calls of a run, handed on one at a time in script order, so that a run need not hold
// its script.
class CallSource {
  public:
    virtual ~CallSource() = default;
    // The next call; nullptr at the end, or when the calls cannot be read (`error` then says
    // why, and the run ends ScriptChanged with no session).
    virtual const ScriptCall* Next(std::string* error) = 0;
    // Starts again from the first call, for an engine that reads the calls twice (dosbox:
    // once into its call file, once to hand out the results). False when the source cannot.
    virtual bool Restart() { return false; }
};

// Runs the calls of `calls`, each of which must be Runnable (as the script checker makes
// them). JSON lines go to `json`, what the driver prints through the operating system to
// `console`. The run object (script_run.h) is built on it.
RunResult RunCalls(CallSource& calls, const RunOptions& options, std::ostream& json,
                   std::ostream& console);

// The machine with the runner's data block and the image in place, the driver not yet loaded:
// what a run does before LoadEntry. BadRequest, NoEngine or NoRoom (and `error`) when the
// options do not fit.
RunResult OpenSession(const RunOptions& options);

// Far-calls LoadEntry with a fresh HandshakeRecord and copies the EntryTable. What the
// driver prints goes to `console`. False (with `error`) when the image refuses the call or
// fails inside it (then the session is marked faulted).
bool LoadDriver(Session& session, uint16_t hostMagic, std::ostream& console, LoadInfo* info,
                std::string* error);

// Far-calls slot `slot` through the host's copy of the EntryTable with `count` argument words
// in push order; what the driver prints goes to `console`. False (with `error`) when the
// entry is no entry point of the driver, or when the driver fails inside the call (then the
// session is marked faulted).
bool CallSlot(Session& session, int slot, const uint16_t* words, size_t count,
              std::ostream& console, SlotResult* r, std::string* error);

}  // namespace sigma400::host
