// The files a run leaves: the screen as a PNG, the planes, the ScratchBuffer, host memory and
// the driver state. Each is written to a temporary name beside it and renamed, so a file is
// there whole or not at all.
#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "host/outputs/png_writer.h"
#include "host/run/runner.h"

namespace sigma400::host {

struct OutputRequest {
    std::string png;
    std::string planes;
    std::string scratch;
    std::string memory;
    std::string state;
    int scale = 1;
    ScreenArea crop;  // the part of the screen the PNG shows

    // Whether one of the files is standard output, "-" or another name for it (the JSON
    // lines then go to standard error).
    bool WritesStandardOutput() const;
};

// Why the request cannot be carried out, or "": an empty name, or one file named for two
// outputs, or for an output and the script `script` or one of the files it reads, `inputs`.
std::string CheckOutputs(const OutputRequest& request, const std::string& script,
                         const std::set<std::string, std::less<>>& inputs = {});

inline constexpr int kMaxScale = 16;

// Writes every requested file; each failure is reported on `err` naming the file. Returns 0,
// or 2 when any file could not be written.
// A file named "-" goes to `out`.
int WriteOutputs(const Session& session, const OutputRequest& request, std::ostream& out,
                 std::ostream& err);
int WriteOutputs(const Session& session, const OutputRequest& request, std::ostream& err);

// The four planes as the card holds them, plane 0 first.
std::vector<uint8_t> PlaneBytes(const Machine& machine);

// The driver state as one JSON object (the text of --state).
std::string StateJson(const Session& session);

}  // namespace sigma400::host
