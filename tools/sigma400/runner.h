// The runner: a host that loads the driver image into a machine, calls LoadEntry, and then
// every call of a checked script through the EntryTable, reporting results as JSON lines.
#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

#include "frame/driver.h"
#include "platform/machine.h"
#include "script.h"

namespace sigma400::cli {

inline constexpr uint16_t kQuietHostMagic = 0xA55A;

struct RunOptions {
    uint16_t hostMagic = kQuietHostMagic;
    uint16_t conventionalKb = 640;
    bool reportCalls = true;                 // the JSON lines on `json`
    bool progress = false;                   // a progress line on the error stream (a terminal)
    uint64_t spoolLimit = kMaxSpooledBytes;  // the most of a script read from a pipe
};

// The machine and the driver as the run left them.
struct Session {
    std::unique_ptr<Machine> machine;
    std::unique_ptr<Driver> driver;
    uint16_t dataSegment = 0;
    uint16_t imageSegment = 0;
};

struct RunResult {
    int status =
        0;  // 0 ran; 2 a call or the machine unfit for the run; 1 the driver refused a call
    std::string error;  // for a status other than 0
    std::unique_ptr<Session> session;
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
    // why, and the run ends with status 2 and no session).
    virtual const ScriptCall* Next(std::string* error) = 0;
};

// Runs the calls of `calls`, each of which must be Runnable (as the script checker makes
// them). JSON lines go to `json`, what the driver prints through the operating system to
// `console`.
RunResult Run(CallSource& calls, const RunOptions& options, std::ostream& json,
              std::ostream& console);

// Runs `script` as ParseScript made it. A call that does not match its slot (which only a
// script put together by other means can hold) is refused before anything runs, status 2.
// JSON lines go to `json`, what the driver prints through the operating system to
// `console`.
RunResult Run(const Script& script, const RunOptions& options, std::ostream& json,
              std::ostream& console);

}  // namespace sigma400::cli
