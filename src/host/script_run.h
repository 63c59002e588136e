// The two passes of `sigma400 run` over a script that is never held whole: the first checks
// every line and counts the calls, the second reads the script again and runs each call as
// it is read.
#pragma once

#include <istream>
#include <ostream>
#include <string>

#include "host/outputs.h"
#include "host/runner.h"
#include "host/script.h"
#include "host/script_source.h"

namespace sigma400::cli {

// Checks `source` whole, then, when no line is wrong, runs it and writes the requested
// files. `path` gives the folder of @PATH literals, `shownPath` names the script in
// messages. The exit status.
int CheckAndRun(ByteSource& source, const std::string& path, const std::string& shownPath,
                LiteralFiles& files, const RunOptions& options, const OutputRequest& request,
                std::ostream& out, std::ostream& err);

// After a run: reports its failure, writes the requested files when it left a machine to
// write them from (not after a fault), and hands the session on when the request asks for
// it. The exit status.
int FinishRun(RunResult run, const OutputRequest& request, std::ostream& out, std::ostream& err);

// `sigma400 run`: reads and checks the script at `path` ("-": standard input), runs it and
// writes the requested files. Returns the exit status.
int RunCommand(const std::string& path, const RunOptions& options, const OutputRequest& request,
               std::istream& in, std::ostream& out, std::ostream& err);

// Checks and runs script text whose name in messages is `shownPath`; `path` gives the folder
// of @PATH literals, which `loader` reads.
int RunText(const std::string& text, const std::string& path, const std::string& shownPath,
            const RunOptions& options, const OutputRequest& request, std::ostream& out,
            std::ostream& err, const FileLoader& loader = ReadFileBytes);

// Runs a checked script and writes the requested files; the exit status.
int RunScript(const Script& script, const RunOptions& options, const OutputRequest& request,
              std::ostream& out, std::ostream& err);

}  // namespace sigma400::cli
