// Reading an input file whole: regular files only, opened without waiting, so that a named
// pipe, a device or a folder given where a file belongs is refused with its reason.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sigma400::host {

// Reads a regular file only, and never waits to open it: anything else is refused.
std::optional<std::vector<uint8_t>> ReadFileBytes(const std::string& path, size_t limit,
                                                  std::string* why);

// Why a file of mode `mode` (from stat) is not read: "it is a named pipe, and only a regular
// file is read".
std::string NotRegular(unsigned mode);

}  // namespace sigma400::host
