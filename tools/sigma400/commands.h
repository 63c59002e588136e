// The subcommands of `sigma400` as functions, so that they run without a process.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "host/engines/engine.h"
#include "host/outputs/outputs.h"
#include "host/run/runner.h"
#include "host/script/script.h"

namespace sigma400::cli {

// `sigma400 run`: reads and checks the script at `path` ("-": standard input), runs it and
// writes the requested files. Returns the exit status.
int RunCommand(const std::string& path, const host::RunOptions& options,
               const host::OutputRequest& request, std::istream& in, std::ostream& out,
               std::ostream& err);

// `sigma400 script REC`: the recording REC as a call script on `out`, its warnings on `err`.
// Returns the exit status: 2 when it cannot be read or is refused.
int ScriptCommand(const std::string& path, std::ostream& out, std::ostream& err);

// `sigma400 dxf`: converts the DXF drawing `file` into its call script and writes it to
// `output` (standard output when empty or "-"), or, when `output` ends in .png or `request`
// asks for any output of a run, or the options ask for the host checker, runs the script as
// `run` would (its JSON lines are not shown) and writes those outputs. The converter's
// warnings go to `err`. Returns the exit status.
int DxfCommand(const std::string& file, const std::string& output, host::RunOptions options,
               host::OutputRequest request, std::ostream& out, std::ostream& err);

// The exit status of a run that ended so: 0 ran, 1 the driver failed a call, 4 --strict and
// a host limit broken, 2 anything else.
int ExitStatus(host::RunOutcome outcome);

// When the first word of the command line is neither an option nor one of `commands`, says
// so, lists them and returns 2; else 0. Without a word at all, the same list.
int UnknownCommand(int argc, const char* const* argv, const std::vector<std::string_view>& commands,
                   std::ostream& err);

// `sigma400 slots`.
void ListSlots(std::ostream& out);

// A slot's arguments as `sigma400 slots` lists them: "s16 x1, s16 y1, ..." or "none".
std::string ArgumentSummary(const SlotInfo& slot);

// `sigma400 demo`: renders the built-in demo drawing into `png`.
int DemoCommand(const std::string& png, int scale, const host::EngineOptions& engine,
                std::ostream& err);

}  // namespace sigma400::cli
